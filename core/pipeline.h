// One run, from a machine's table to the compiler's verdict:
//   acquire -> repair (plain, guarded or thorough) -> write -> compile -> verdict
// The stages are a table (a name, a line that says what it does, when it
// applies, a function), run in order by a small engine that tells a sink what
// happens. corvane-cli and the desktop program both ask it for runs; neither
// orchestrates one itself. A new stage is a row of the table: it reads and
// writes the run's state (the request's paths, the machine's tables, the
// working text, the repair log, the compile's outcome).
#pragma once

#include <functional>
#include <future>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/answers/interpreter.h"
#include "core/compile/compilerreport.h"
#include "core/compile/compilertime.h"
#include "core/compiler.h"
#include "core/folders.h"
#include "core/guard/guard.h"
#include "core/reportrepair/rounds.h"
#include "core/tables/tables.h"
#include "repair/engine.h"

namespace corvane {

enum class RepairMode {
    Plain,     // the catalogue as it stands
    Guarded,   // the catalogue, withdrawing every row that adds compiler errors
    Thorough,  // with the machine's SSDTs, under the guard, then repairs read from the compiler's report
};

// What a run is asked to do.
struct RunRequest {
    enum class From {
        File,       // `input`: a table, ASL source, an acpidump text or a folder of tables
        Firmware,   // `input`: the firmware's DSDT file; its SSDTs are the SSDT* files beside it
        Untouched,  // the untouched copy (and SSDTs) an earlier run kept in the working folder
        Written,    // dsdt.dsl as it stands in the working folder (`text` is the working text it was written from)
    };
    From from = From::File;
    fs::path input;
    RepairMode mode = RepairMode::Plain;  // From::Written is compiled as it stands, without repairs
    std::string text;                     // From::Written: the working text
    // After a successful compile the working text becomes the new table's
    // disassembly; a hacked text is kept as it is.
    bool reloadText = true;
    Folders folders;      // the resource folder (compiler programs) and the working folder
    std::string iaslbin;  // the compiler program's name in the resource folder
    // What the front end writes once the verdict is known: the repaired
    // source as it went to the compiler, whether it compiled or not, and the
    // Linux table override archive, only after a successful compile. Carried
    // here so that a stage can refuse outputs that would replace an input.
    std::optional<fs::path> sourceOutput;
    std::optional<fs::path> archiveOutput;
    // The rows the thorough path's compiler-guided rounds offer (another
    // table only in tests).
    std::span<const reportrepair::Row> guidedRows = reportrepair::kRows;
    // The seconds all compiles of the run may take together (less only in tests).
    int compileSeconds = kCompileSeconds;
    // The seconds all interpreter runs of the run's comparisons may take
    // together (less only in tests); never more than is left of the run's
    // kRunTargetSeconds.
    int answerSeconds = answers::kAnswerSeconds;
};

// How a run ended.
struct RunOutcome {
    enum class End {
        Compiled,       // the repaired table compiled
        NotCompiled,    // it did not, or the repair stopped before a compile
        Refused,        // bad input: nothing was repaired (the last results may stay)
        Undisassembled, // the compiled table could not be disassembled: nothing to repair
        Stopped,        // the run could not go on (a file could not be written, a pass failed)
    };
    End end = End::Stopped;
    std::string stage;    // the stage that ended the run early, if one did
    std::string error;    // Refused, Stopped: why, as the system or the check says it
    std::string message;  // Stopped: the sentence a window shows

    std::string compileReport;  // the compiler's report, its paths shortened
    std::string notice;         // something about the compile the user should know
    std::string disassemblerOutput;          // Undisassembled: what the disassembler said
    std::vector<repair::LogEntry> log;       // catalogue rows that changed the text, and notes
    std::string withdrawn;                   // the guard's withdrawn rows, as reported
    std::string tablesReport;                // the thorough path's report lines
    std::string repairLog;                   // the compiler-guided repairs, line by line
    std::string repairFailure;               // the thorough path stopped before a compile: why
    std::vector<std::string> notes;          // about the input (kept as, skipped, ...)
    // Every file the run read (the table, the SSDTs beside it or in its
    // folder, the firmware's files): a result saved later must replace none.
    std::vector<fs::path> inputs;
    // Compiled: how the new table's answers compare with the firmware's (the
    // report's closing text), and every difference in full (for --log).
    std::string answers;
    std::string answersDetail;

    std::string source;  // the text as it went to the compiler (empty: none was made)
    std::string text;    // the working text as the run left it: after a compile, the new table's disassembly
    std::string table;   // Compiled: the compiled table's bytes
    bool repairable = true;  // the untouched copy may be repaired again

    bool compiled() const { return end == End::Compiled; }
    // 0 compiled, 1 did not compile, 2 bad input or a file that could not be written.
    int exitStatus() const { return end == End::Compiled ? 0 : end == End::NotCompiled ? 1 : 2; }
    // The report a result window shows: the compiler's, and what the run adds.
    std::string windowReport() const;
};

// What a window or a terminal is told while a run goes on. Called on the
// thread that runs the pipeline.
class RunSink {
public:
    virtual ~RunSink() = default;
    // A stage begins: its name, one line on what it does, its place among the
    // stages that apply.
    virtual void stageStarted(const char* /*name*/, const char* /*description*/, int /*index*/, int /*count*/) {}
    // How far the running stage is: `done` of `total` (rows, rounds; total 0
    // when unknown) and the compiler runs of the whole run so far.
    virtual void progress(int /*done*/, int /*total*/, int /*compiles*/) {}
    // A repair was kept: the rule or repair's name and what it did.
    virtual void repaired(const std::string& /*name*/, const std::string& /*what*/) {}
    // Something the user should know at once (the input is a working file, ...).
    virtual void note(const std::string& /*text*/) {}
    // The run has ended.
    virtual void finished(const RunOutcome& /*outcome*/) {}
    // Asked before each stage: true ends the run there (the program is closing).
    virtual bool stopRequested() const { return false; }
};

// The state the stages share.
struct RunState {
    const RunRequest& request;
    RunSink& sink;
    MachineTables tables{};  // the firmware's tables as acquired (the DSDT's bytes, the SSDTs) when the input had them
    std::string text{};      // the working text
    std::vector<std::string> reportLines{};        // what the thorough stages report
    std::optional<CompileJudgement> lastReport{};  // the compiler's report on `text` as it stands, when known
    CompileOutcome compile{};
    // After a successful compile, the new table's disassembly, made while the
    // later stages go on, and the working text it is to replace.
    std::future<ReloadedText> reload{};
    std::string reloadFor{};
    RunOutcome outcome{};
    bool ended = false;  // a stage ended the run: only the closing stages run
    long compilesAtStart = 0;
    // What the repairs are traced and judged by: the disassembly they started
    // from, the text after the catalogue, the catalogue rows withdrawn, the
    // compiler-guided repairs kept (each change, as the rounds made it), and
    // the catalogue rows and compiler-guided repairs left out before the
    // repair began (they changed an answer), with the reason for each.
    std::string disassembly{};
    size_t disassemblyReportLines = 0;
    std::string afterCatalogue{};
    std::set<std::string> catalogueWithdrawn{};
    std::vector<std::string> guidedRepairs{};
    std::vector<ReportRepairEntry> guidedApplied{};
    std::vector<WithdrawnRule> withdrawnBefore{};
    std::vector<LeftOutRepair> guidedLeftOut{};

    // Ends the run here.
    void end(RunOutcome::End how, const std::string& error = {}, const std::string& message = {});
    // Tells the sink how far the stage is, with the compiles so far.
    void progress(int done, int total);
};

struct RunStage {
    const char* name;
    const char* description;  // one line
    bool (*applies)(const RunState&);
    void (*run)(RunState&);
};

// The stages in the order they run.
std::span<const RunStage> runStages();

// Runs the stages that apply, in order, and tells `sink` the outcome. A stage
// that throws ends the run as Stopped.
RunOutcome runPipeline(const RunRequest& request, RunSink& sink, std::span<const RunStage> stages = runStages());

}  // namespace corvane
