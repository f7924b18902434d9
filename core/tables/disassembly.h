// Disassembling a DSDT with the machine's SSDTs, so that the disassembler knows
// the argument counts of the methods they define, and inferring the counts of
// methods found on no table. SSDTs the disassembler fails with are left out
// (conflicts.h); the result is compared with the DSDT disassembled alone by
// compiling both (scoring.h), and the better one is kept, so that the
// machine's tables never make things worse; then the argument counts of
// methods on no table are inferred (inference.h).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/folders.h"
#include "core/compile/compilerreport.h"
#include "core/tables/conflicts.h"
#include "core/tables/inference.h"
#include "core/tables/scoring.h"
#include "core/tables/tables.h"

namespace corvane {

struct MachineDisassembly {
    bool ok = false;
    std::string text;                       // the disassembly, as the compiler program wrote it
    std::vector<std::size_t> used;          // indices into the SSDTs given
    std::vector<std::size_t> leftOut;       // SSDTs the disassembler failed with
    bool dsdtAloneBetter = false;           // the SSDTs made it worse, so none are used
    std::vector<std::string> declarations;  // the inferred `External (...)` lines
    TextScore score;                        // of `text`
    std::optional<CompileJudgement> report; // the compiler's report on `text`, when it compiled it
    std::string error;                      // when not ok: the disassembler's report
    std::vector<std::string> notes;
    int disassemblies = 0;
    int compiles = 0;
};

// The disassemblies of one machine together run at most this long (the DSDT
// alone, which decides whether the table can be read at all, only to its own
// limit, beside them): a real machine's need a few seconds in all, even on a
// loaded computer, while a crafted SSDT could keep every one of them busy
// until its own limit. Once it is spent the search stops with what it has.
inline constexpr int kDisassemblyBudgetSeconds = 25;

// `waiting` is called about ten times a second while outside programs run.
// Throws FileError when no scratch folder can be made.
MachineDisassembly disassembleMachine(const Folders& f, const std::string& iaslbin, const MachineTables& tables,
                                      const std::function<void()>& waiting = {},
                                      int budgetSeconds = kDisassemblyBudgetSeconds);

}  // namespace corvane
