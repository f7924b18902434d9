// Whether a repaired table answers as the firmware did: the firmware's DSDT and
// SSDTs and then the repaired DSDT with the same SSDTs are loaded into the
// interpreter, asked the queries of queries.h, and the answers compared. Each
// difference is put down to the disassemble/compile round trip or to the
// repairs behind it.
#pragma once

#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/answers/interpreter.h"
#include "core/answers/trace.h"
#include "core/folders.h"

namespace corvane::answers {

// The disassemble/compile round trip of one run: the disassembly compiled
// without repairs, and the interpreter's answers for it with the firmware's
// SSDTs. Every comparison of a run starts from the same disassembly, so the
// table is compiled once, when a comparison first needs it, and asked once
// per script.
struct RoundTrip {
    // The compiled table, compiling `text` with `compiler` on the first call
    // (`waiting` is called while it runs); nothing when it does not compile.
    std::optional<fs::path> table(const fs::path& compiler, const std::string& text, const WhileWaiting& waiting = {},
                                  CompilerTime* time = nullptr);
    // Its answers by script.
    std::map<std::string, InterpreterRun> runs;

private:
    std::shared_ptr<QTemporaryDir> dir_;
    std::optional<bool> compiled_;
    fs::path aml_;
};

struct ComparisonInput {
    std::vector<fs::path> firmware;  // the firmware's DSDT, then its SSDTs
    fs::path repaired;               // the compiled repaired DSDT (loaded with the same SSDTs)
    fs::path compiler;               // compiles the round trip (trace.start); empty: not compiled
    CompilerTime* compilerTime = nullptr;  // the run's, when it has one
    InterpreterTime* interpreterTime = nullptr;  // the time the run's interpreter runs share, when it has one
    RepairTrace trace;               // the disassembly, the repairs and the repaired text
    // Makes `trace` when the repairs behind a difference are looked for and
    // `trace` holds only the disassembly and the repaired text.
    std::function<RepairTrace()> traceRepairs;
    // What changed the table: "repair" (judged and named) or "hack" (listed).
    std::string changes = "repair";
    // The interpreter's runs on the firmware's tables, by script: a table set
    // answers the same every time, so comparisons with one firmware share them.
    std::shared_ptr<std::map<std::string, InterpreterRun>> firmwareRuns;
    // The run's round trip, shared by its comparisons; when empty, each
    // comparison compiles its own.
    std::shared_ptr<RoundTrip> roundTrip;
};

struct Difference {
    enum class Cause { RoundTrip, Repair, Hack };
    std::string path;      // "\_SB.BAT0._BST"
    std::string query;     // "_BST"
    std::string firmware;  // the answers, as in Answer::value; "no such object" when absent
    std::string now;
    Cause cause = Cause::Repair;
    std::vector<std::string> repairs;  // the rows behind it (Cause::Repair), when found
    // Of those, the compiler-guided changes: shown name -> key (TraceStep::key).
    std::map<std::string, std::string> repairKeys;
    std::string why;                   // how the round trip was recognised
};

struct Comparison {
    bool done = false;          // the interpreter answered for both table sets
    std::string problem;        // why not, or what was cut short
    std::string roundTripProblem;  // why the round trip gave no answers to put differences down to
    int queries = 0;            // answers compared
    int objects = 0;            // of them, the firmware's objects looked for in the new namespace
    int same = 0;
    std::vector<Difference> differences;
    int interpreterRuns = 0;
    double seconds = 0;
    // With the withdrawals of a guarded path: every compile, interpreter run
    // and repeated repair that judging by the answers took.
    int interpreterRunsInAll = 0;
    double secondsInAll = 0;
    // The rows behind differences caused by repairs.
    std::vector<std::string> repairsChangingAnswers() const;
};

// Compares. `waiting` is called about ten times a second on the calling thread
// while the interpreter runs. Never throws for a table the interpreter cannot
// take: the outcome says so.
Comparison compareWithFirmware(const ComparisonInput& input, const WhileWaiting& waiting = {});

// The report: one line saying to how many queries the table answers the same,
// then each difference (object, firmware's answer, new answer, what is behind
// it), then the known limits. Ends with a line break.
std::string comparisonReport(const Comparison& c);

// An answer on one line, a long one cut to where it differs from `other`.
std::string describeAnswer(const std::string& value, const std::string& other);

// Every difference with both answers in full (for --log).
std::string comparisonDetail(const Comparison& c);

// Whether `now` is `firmware` as the disassemble/compile round trip writes it
// again (SerialBus descriptors of revision 1 become revision 2; DMA
// descriptors lose the flag bits no keyword names; _PLD fields whose value
// has no name become 0, and 16-byte _PLD
// buffers of revision 1 grow to 20 bytes); `why` says which.
bool roundTripPattern(const std::string& query, const std::string& firmware, const std::string& now, std::string& why);

}  // namespace corvane::answers
