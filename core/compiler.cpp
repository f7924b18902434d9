#include "core/compiler.h"

#include "core/workfiles.h"
#include "repair/engine.h"

namespace corvane {

using repair::Engine;

fs::path compilerPath(const Folders& f, const std::string& iaslbin) { return f.resource(iaslbin); }

RunResult disassemble(const Folders& f, const std::string& iaslbin, const fs::path& file,
                      const WhileWaiting& waiting) {
    return runProgram(compilerPath(f, iaslbin), {"-d", file.string()}, f.working, kRunLimitSeconds, waiting);
}

std::string shortenReport(std::string report) {
    Engine e(report);
    e.applyGuarded(e.regex("ASL Input: [0-9 A-Z \\s \\S]+?dsdt.dsl"), [](const auto&) { return "ASL Input:"; });
    e.applyGuarded(e.regex("AML Output: [0-9 A-Z \\s \\S]+?DSDT.aml"), [](const auto&) { return "AML Output:"; });
    return report;
}

void normaliseDisassembly(std::string& dsdtcode) {
    Engine e(dsdtcode);
    e.replaceAll(e.regex("DefinitionBlock \\(\"[0-9 A-Z \\S]*?.aml\""), "DefinitionBlock (\"./dsdt.aml\"");
    e.replaceAll(e.regex("Disassembly of[0-9 A-Z \\S]*?.aml"), "Disassembly of ./dsdt.aml");
}

namespace {

RunResult compileDsl(const Folders& f, const std::string& iaslbin, const WhileWaiting& waiting) {
    return runProgram(compilerPath(f, iaslbin), {f.work("dsdt.dsl").string()}, f.working, kRunLimitSeconds, waiting);
}

CompileOutcome failure(const Folders& f, const RunResult& r) {
    CompileOutcome o;
    o.success = false;
    removeFile(f.work("dsdt.aml"));
    removeFile(f.work("dsdt.dsl"));
    o.report = shortenReport(r.output);
    return o;
}

}  // namespace

CompileOutcome compileWorkingText(const Folders& f, const std::string& iaslbin, std::string& dsdtcode,
                                  const WhileWaiting& waiting) {
    RunResult r = compileDsl(f, iaslbin, waiting);
    if (r.exitStatus != 0) return failure(f, r);
    CompileOutcome o;
    o.success = true;
    o.report = shortenReport(r.output);
    removeFile(f.work("dsdt.dsl"));
    disassemble(f, iaslbin, f.work("dsdt.aml"), waiting);
    try {
        dsdtcode = readFile(f.work("dsdt.dsl"));
        normaliseDisassembly(dsdtcode);
        o.textReloaded = true;
    } catch (const FileError&) {
        o.notice = "The compiled table could not be disassembled again; the repaired text was kept.";
    }
    return o;
}

CompileOutcome compileHacked(const Folders& f, const std::string& iaslbin, const WhileWaiting& waiting) {
    RunResult r = compileDsl(f, iaslbin, waiting);
    if (r.exitStatus != 0) return failure(f, r);
    CompileOutcome o;
    o.success = true;
    removeFile(f.work("dsdt.dsl"));
    disassemble(f, iaslbin, f.work("dsdt.aml"), waiting);
    o.report = shortenReport(r.output);
    return o;
}

}  // namespace corvane
