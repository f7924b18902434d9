// The compile driver's logic: compile dsdt.dsl, take the verdict from the exit
// status, tidy the working folder, and after a success bring the new table's
// disassembly back as the working text. Windows only show the outcome.
#pragma once

#include <string>

#include "core/folders.h"
#include "core/runner.h"

namespace corvane {

struct CompileOutcome {
    bool success = false;
    std::string report;        // the compiler's output, shortened for display
    bool textReloaded = false; // Compile: the working text is now the new table's disassembly
    std::string notice;        // set when something the user should know went wrong
};

// The compiler program chosen by name in the resource folder.
fs::path compilerPath(const Folders& f, const std::string& iaslbin);

class CompilerTime;

// Compiles `source` (the table lands beside it) with `compiler` in `cwd`, for
// as long as `time` leaves (kCompileSeconds without one). A compile that
// `time` no longer allows is not started and, like one stopped for time, ends
// with status kTimedOut and a line that says why.
RunResult runCompiler(const fs::path& compiler, const fs::path& source, const fs::path& cwd, CompilerTime* time,
                      const WhileWaiting& waiting = {});

// How long one disassembler run may take on `tableBytes` bytes of tables: 10 s
// and 10 s more per MiB, at most 40 s. The largest real DSDT (650 KB) takes
// under 2 s; a crafted one (a body of 64 KiB of zero bytes takes a minute)
// is stopped within seconds and counts as a table the disassembler cannot read.
int disassemblerSeconds(std::size_t tableBytes);

// Runs "C -d FILE" (FILE's disassembly lands beside it as .dsl), within
// disassemblerSeconds() of FILE's size.
RunResult disassemble(const Folders& f, const std::string& iaslbin, const fs::path& file,
                      const WhileWaiting& waiting = {});

// `Compile`: on success the working text becomes the normalised disassembly of
// the new dsdt.aml; on failure dsdt.aml and dsdt.dsl are deleted and the text
// is kept. When the re-disassembly leaves no dsdt.dsl the text is kept and the
// outcome's notice says so.
// `waiting` is called while the compiler programs run.
CompileOutcome compileWorkingText(const Folders& f, const std::string& iaslbin, std::string& dsdtcode,
                                  const WhileWaiting& waiting = {});

// The same for dsdt.dsl holding exactly the text of `known`, a compile made in
// a folder of its own under the same file name: its report and table are
// taken as this compile's, and the compiler does not run again.
struct CompileRun;
CompileOutcome compileWorkingText(const Folders& f, const std::string& iaslbin, std::string& dsdtcode,
                                  const CompileRun& known, const WhileWaiting& waiting = {});

// The two halves of `Compile`. The compile alone: verdict, report, and on
// success dsdt.aml with dsdt.dsl removed; from `known` when given (as above).
CompileOutcome compileWorkingTextOnly(const Folders& f, const std::string& iaslbin, const CompileRun* known = nullptr,
                                      const WhileWaiting& waiting = {});
// Then the new dsdt.aml disassembled again as dsdt.dsl beside it: its text
// normalised, or the notice why there is none. It reads only dsdt.aml and
// writes only dsdt.dsl, so it may run while other work reads the table.
struct ReloadedText {
    bool ok = false;
    std::string text;
    std::string notice;
};
ReloadedText reloadCompiledText(const Folders& f, const std::string& iaslbin, const WhileWaiting& waiting = {});
// Takes the reloaded text as the working text, or its notice into the outcome.
void takeReload(CompileOutcome& o, std::string& dsdtcode, ReloadedText reloaded);

// `Compilehack`: like compileWorkingText, but the working text is never reloaded.
CompileOutcome compileHacked(const Folders& f, const std::string& iaslbin, const WhileWaiting& waiting = {});

// Removes the absolute paths after "ASL Input: " and "AML Output: ".
std::string shortenReport(std::string report);

// Makes a disassembly independent of the path it was made from.
void normaliseDisassembly(std::string& dsdtcode);

}  // namespace corvane
