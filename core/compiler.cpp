// The compile driver (see compiler.h).
#include "core/compiler.h"

#include "core/acpitable.h"
#include "core/compile/compilerreport.h"
#include "core/compile/compilertime.h"
#include "core/layout.h"
#include "core/workfiles.h"
#include "repair/engine.h"

namespace corvane {

using repair::Engine;

// Only resolves the name in the resource folder; nothing here checks that the program exists.
fs::path compilerPath(const Folders& f, const std::string& iaslbin) { return f.resource(iaslbin); }

RunResult runCompiler(const fs::path& compiler, const fs::path& source, const fs::path& cwd, CompilerTime* time,
                      const WhileWaiting& waiting) {
    // begin() hands out the seconds this compile may use. 0 means the run's budget is spent, so
    // the compiler is not started and the result looks like a timeout, with notStarted's line.
    // end() then reports whether the compiler was stopped for time.
    const int seconds = time ? time->begin() : kCompileSeconds;
    if (seconds == 0) return {kTimedOut, time->notStarted(compiler.filename().string())};
    RunResult r = runProgram(compiler, {source.string()}, cwd, seconds, waiting);
    if (time) time->end(r.exitStatus == kTimedOut);
    return r;
}

int disassemblerSeconds(std::size_t tableBytes) {
    // `>> 20` counts whole MiB, rounded down. A 650 KB table gives 0, so 10 s; 2.5 MiB gives 2, so
    // 30 s; 5 MiB gives 60, which is cut to 40.
    const std::size_t seconds = 10 + 10 * (tableBytes >> 20);
    return int(seconds < 40 ? seconds : 40);
}

RunResult disassemble(const Folders& f, const std::string& iaslbin, const fs::path& file,
                      const WhileWaiting& waiting) {
    std::error_code ec;
    const std::uintmax_t bytes = fs::file_size(file, ec);
    // A file whose size cannot be read gets the 10-second minimum.
    int seconds = disassemblerSeconds(ec ? 0 : std::size_t(bytes));
    // Within a run, no later than the run's end.
    if (f.compilerTime) {
        // This only reads runLeft and neither begins nor ends a CompilerTime share as runCompiler
        // does. When no time is left, the program is not started and a timeout result is returned.
        const int left = f.compilerTime->runLeft();
        if (left == 0) return {kTimedOut, f.compilerTime->notStarted(compilerPath(f, iaslbin).filename().string())};
        seconds = std::min(seconds, left);
    }
    return runProgram(compilerPath(f, iaslbin), {"-d", file.string()}, f.working, seconds, waiting);
}

std::string shortenReport(std::string report) {
    Engine e(report);
    // The character class holds both \s and \S, so it matches any character, line ends included.
    // The lazy `+?` stops at the first dsdt.dsl. The file name goes with the path, so "ASL Input:
    // /tmp/a/dsdt.dsl - 12 lines" becomes "ASL Input: - 12 lines". The output label is matched
    // with an uppercase DSDT.aml.
    e.applyGuarded(e.regex("ASL Input: [0-9 A-Z \\s \\S]+?dsdt.dsl"), [](const auto&) { return "ASL Input:"; });
    e.applyGuarded(e.regex("AML Output: [0-9 A-Z \\s \\S]+?DSDT.aml"), [](const auto&) { return "AML Output:"; });
    return report;
}

void normaliseDisassembly(std::string& dsdtcode) {
    Engine e(dsdtcode);
    // Whatever path the DefinitionBlock names becomes ./dsdt.aml, so a disassembly made in a
    // scratch folder reads the same as one made in the working folder.
    e.replaceAll(e.regex("DefinitionBlock \\(\"[0-9 A-Z \\S]*?.aml\""), "DefinitionBlock (\"./dsdt.aml\"");
    e.replaceAll(e.regex("Disassembly of[0-9 A-Z \\S]*?.aml"), "Disassembly of ./dsdt.aml");
}

namespace {

RunResult compileDsl(const Folders& f, const std::string& iaslbin, const WhileWaiting& waiting) {
    return runCompiler(compilerPath(f, iaslbin), f.files().source(), f.working, f.compilerTime.get(), waiting);
}

// A failed compile leaves neither dsdt.aml nor dsdt.dsl behind; the working text survives only in
// memory. `why` is appended on a line of its own, and a line break is added first only when the
// report does not already end with one.
CompileOutcome failure(const Folders& f, const RunResult& r, const std::string& why = {}) {
    CompileOutcome o;
    o.success = false;
    removeFile(f.files().table());
    removeFile(f.files().source());
    o.report = shortenReport(r.output);
    if (!why.empty()) o.report += (o.report.empty() || o.report.back() == '\n' ? "" : "\n") + why + "\n";
    return o;
}

// A compile counts only when it left one whole DSDT or SSDT: iasl also turns
// data-table sources (an FACP, say) into tables, and can end with status 0
// after a write that failed.
std::string compiledTableProblem(const Folders& f) {
    try {
        // An empty result from tableProblem means the table is usable, and then the empty string
        // is returned as it is.
        const std::string problem = tableProblem(readFile(f.files().table(), kLargestTable));
        return problem.empty() ? problem : "The compiled dsdt.aml is not usable: " + problem + ".";
    } catch (const FileError& e) {
        return std::string("The compiled table could not be read: ") + e.what();
    }
}

}  // namespace

namespace {

// `Compile` after the compiler's run `r` on dsdt.dsl, the reload left out.
CompileOutcome afterCompile(const Folders& f, const RunResult& r) {
    // The exit status is checked first and the table second, because status 0 alone does not prove
    // a usable table. On success only dsdt.dsl is removed, and dsdt.aml stays for the reload.
    if (r.exitStatus != 0) return failure(f, r);
    if (std::string why = compiledTableProblem(f); !why.empty()) return failure(f, r, why);
    CompileOutcome o;
    o.success = true;
    o.report = shortenReport(r.output);
    removeFile(f.files().source());
    return o;
}

}  // namespace

ReloadedText reloadCompiledText(const Folders& f, const std::string& iaslbin, const WhileWaiting& waiting) {
    ReloadedText out;
    RunResult d;
    try {
        // The exit status is not checked; what counts is whether a new dsdt.dsl appears.
        // afterCompile already removed the old file, so an earlier text cannot be read back as
        // this disassembly.
        d = disassemble(f, iaslbin, f.files().table(), waiting);
        std::string text = readFile(f.files().source(), kLargestTable);
        if (!wholeDisassembly(text)) throw FileError("the disassembly is incomplete");
        normaliseDisassembly(text);
        out.text = std::move(text);
        out.ok = true;
    } catch (const std::exception&) {
        // Any exception gives ok false. If disassemble itself threw, `d` is still empty and the
        // notice gets no second line.
        out.notice = "The compiled table could not be disassembled again; the repaired text was kept.";
        // The disassembler's last words say why (a full disk, say).
        if (const std::string why = lastLine(d.output); !why.empty()) out.notice += "\n" + why;
    }
    return out;
}

void takeReload(CompileOutcome& o, std::string& dsdtcode, ReloadedText reloaded) {
    if (reloaded.ok) {
        dsdtcode = std::move(reloaded.text);
        o.textReloaded = true;
    } else {
        o.notice = std::move(reloaded.notice);
    }
}

CompileOutcome compileWorkingTextOnly(const Folders& f, const std::string& iaslbin, const CompileRun* known,
                                      const WhileWaiting& waiting) {
    if (!known) return afterCompile(f, compileDsl(f, iaslbin, waiting));
    if (known->exitStatus == 0) {
        try {
            writeFile(f.files().table(), known->table);
        } catch (const FileError&) {
            // The working folder cannot take it: the compiler's own run says why.
            return afterCompile(f, compileDsl(f, iaslbin, waiting));
        }
    } else {
        removeFile(f.files().table());
    }
    return afterCompile(f, RunResult{known->exitStatus, known->output});
}

CompileOutcome compileWorkingText(const Folders& f, const std::string& iaslbin, std::string& dsdtcode,
                                  const WhileWaiting& waiting) {
    CompileOutcome o = compileWorkingTextOnly(f, iaslbin, nullptr, waiting);
    // Reloading runs only after success, when dsdt.aml exists and dsdt.dsl has just been removed.
    if (o.success) takeReload(o, dsdtcode, reloadCompiledText(f, iaslbin, waiting));
    return o;
}

CompileOutcome compileWorkingText(const Folders& f, const std::string& iaslbin, std::string& dsdtcode,
                                  const CompileRun& known, const WhileWaiting& waiting) {
    CompileOutcome o = compileWorkingTextOnly(f, iaslbin, &known, waiting);
    if (o.success) takeReload(o, dsdtcode, reloadCompiledText(f, iaslbin, waiting));
    return o;
}

// Unlike compileWorkingText, the disassembly here runs after dsdt.dsl is removed, and neither its
// result nor the dsdt.dsl it writes is read back.
CompileOutcome compileHacked(const Folders& f, const std::string& iaslbin, const WhileWaiting& waiting) {
    RunResult r = compileDsl(f, iaslbin, waiting);
    if (r.exitStatus != 0) return failure(f, r);
    if (std::string why = compiledTableProblem(f); !why.empty()) return failure(f, r, why);
    CompileOutcome o;
    o.success = true;
    removeFile(f.files().source());
    disassemble(f, iaslbin, f.files().table(), waiting);
    o.report = shortenReport(r.output);
    return o;
}

}  // namespace corvane
