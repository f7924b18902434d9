// Disassembling a DSDT with the machine's SSDTs, so that the disassembler knows
// the argument counts of the methods they define, and inferring the counts of
// methods found on no table.
//
// Some machines' SSDTs conflict (they define the same name) and the
// disassembler then writes nothing: the SSDTs that make it fail are left out,
// keeping the largest set that works. The result is compared with the DSDT
// disassembled alone by compiling both, and the better one is kept, so that the
// machine's tables never make things worse.
//
// A method on no table (`If (CondRefOf (MDBG)) { Return (MDBG (Arg0)) }`) gets a
// guessed argument count: the call is written short, with its arguments left
// on lines of their own (`Return (MDBG)` then `Arg0`), and the compiler stops
// at them with syntax errors. The count is read from those operand lines, or,
// for a guess that is too high, found by trying smaller counts; it goes into a
// declaration file `External (\MDBG, MethodObj, 1)` for a second disassembly.
// Rounds continue while the syntax errors fall, a bounded number of times.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/folders.h"
#include "core/guard/compilerreport.h"
#include "core/tables/tables.h"

namespace corvane {

// At most this many disassembly attempts look for the SSDTs that conflict.
inline constexpr int kMaxConflictAttempts = 16;
// At most this many rounds of argument-count inference.
inline constexpr int kMaxInferenceRounds = 4;
// At most this many trial counts, over all rounds, for guesses that are too high.
inline constexpr int kMaxCountTrials = 6;

// What a compile of a disassembly said, ranked: syntax errors first (the
// compiler skips its other checks after one), then whether the analysis ran
// to its end, then all errors.
struct TextScore {
    bool readable = false;  // the report gave an error count
    long syntaxErrors = 0;
    bool syntaxStopped = false;
    long errors = 0;
    std::vector<long> syntaxLines;  // the lines of the syntax errors

    bool betterThan(const TextScore& o) const;
};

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

// `waiting` is called about ten times a second while outside programs run.
// Throws FileError when no scratch folder can be made.
MachineDisassembly disassembleMachine(const Folders& f, const std::string& iaslbin, const MachineTables& tables,
                                      const std::function<void()>& waiting = {});

// The pieces, for tests.
struct ExternalName {
    std::string path;   // as declared, without a leading backslash: "_SB_.PCI0.SDSM"
    std::string type;   // "MethodObj", "IntObj", "UnknownObj", ...
    int guessed = -1;   // the count the disassembler guessed for a method, else -1
};
std::vector<ExternalName> externalNames(const std::string& text);

// Argument counts read from operand-only lines after calls of undeclared or
// non-method externals, near the given syntax-error lines (1-based). Each
// result is a declaration line `External (\PATH, MethodObj, N)`, by path.
std::vector<std::pair<std::string, int>> countsFromOperandLines(const std::string& text,
                                                                const std::vector<long>& syntaxLines);

}  // namespace corvane
