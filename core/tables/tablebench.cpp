// Disassemblies and compiles in private folders (see tablebench.h).
#include "core/tables/tablebench.h"

#include <algorithm>
#include <chrono>
#include <future>

#include "core/compiler.h"
#include "core/runner.h"
#include "core/workfiles.h"

namespace corvane {

// Each of the kSlots slot folders gets its own copy of the DSDT, so the two slots can disassemble
// at the same time. The SSDTs are written once to the scratch folder, numbered from 1, and both
// slots read them there. Their sizes are kept so that disassemble() can set a time limit without
// looking at the files.
TableBench::TableBench(const Folders& f, const std::string& iaslbin, const MachineTables& t, int budgetSeconds)
    : compiler_(f, iaslbin, "the disassembly", "corvane-tables"),
      budgetEnds_(std::chrono::steady_clock::now() + std::chrono::seconds(budgetSeconds)) {
    dsdtBytes_ = t.dsdt.bytes.size();
    for (size_t slot = 0; slot < PairCompiler::kSlots; ++slot)
        writeFile(WorkingFiles(compiler_.slotFolder(slot)).firmwareCopy(), t.dsdt.bytes);
    const WorkingFiles shared(compiler_.scratchFolder());
    for (size_t i = 0; i < t.ssdts.size(); ++i) {
        ssdts_.push_back(shared.ssdt(i + 1));
        ssdtBytes_.push_back(t.ssdts[i].bytes.size());
        writeFile(ssdts_.back(), t.ssdts[i].bytes);
    }
}

TableBench::Attempt TableBench::disassemble(int slot, const std::vector<size_t>& set,
                                            const std::string& declarations, Limit limit) {
    // The disassembler's own time limit comes from the total bytes it will read: the DSDT plus
    // each SSDT in `set`.
    size_t bytes = dsdtBytes_;
    for (size_t i : set) bytes += ssdtBytes_[i];
    int seconds = disassemblerSeconds(bytes);
    if (limit == Limit::Budget) {
        // Rounding up counts a part of a second as a whole one. So 0.4 s left still allows a run
        // of 1 s, and only a budget that is really spent returns at once. An attempt returned this
        // way is marked timedOut, never runs and is not counted in disassemblies_.
        const auto left = std::chrono::ceil<std::chrono::seconds>(budgetEnds_ - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            Attempt spent;
            spent.timedOut = true;
            return spent;
        }
        seconds = std::min(seconds, int(left.count()));
    }
    ++disassemblies_;
    const WorkingFiles s(compiler_.slotFolder(size_t(slot)));
    // The old source is deleted first, so a file left by an earlier run in this slot can't be read
    // as this run's result.
    removeFile(s.source());
    std::vector<std::string> args = {"-d", s.firmwareCopy().string()};
    // The externals file is written and passed with -fe only when there are declarations.
    if (!declarations.empty()) {
        writeFile(s.externals(), declarations);
        args.insert(args.end(), {"-fe", s.externals().string()});
    }
    if (!set.empty()) {
        args.push_back("-e");
        for (size_t i : set) args.push_back(ssdts_[i].string());
    }
    RunResult r = runProgram(compiler_.compiler(), args, s.folder(), seconds);
    Attempt a;
    a.output = r.output;
    a.timedOut = r.exitStatus == kTimedOut;
    std::error_code ec;
    // An attempt is ok only if the program exited with 0, wrote the source file, and that file
    // holds a DefinitionBlock. If the read fails, ok stays false and text stays empty.
    if (r.exitStatus == 0 && fs::is_regular_file(s.source(), ec)) {
        try {
            a.text = readFile(s.source());
            a.ok = a.text.find("DefinitionBlock") != std::string::npos;
        } catch (const FileError&) {
        }
    }
    return a;
}

TextScore TableBench::compile(int slot, const std::string& text, std::optional<CompileJudgement>* report) {
    CompileJudgement j = compiler_.compileIn(size_t(slot), text);
    TextScore s = scoreOf(j);
    // The report is moved only after it has been scored, so the score never reads a moved-from
    // judgement.
    if (report) *report = std::move(j);
    return s;
}

void runBoth(const std::function<void()>& a, const std::function<void()>& b, const std::function<void()>& waiting) {
    auto fa = std::async(std::launch::async, a);
    auto fb = std::async(std::launch::async, b);
    // The loop waits for `a` first, then `b`, calling `waiting` every 100 ms. Both tasks run the
    // whole time, so the total wait is only as long as the slower task.
    for (auto* f : {&fa, &fb})
        while (f->wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
            if (waiting) waiting();
    // Both futures are ready by now. get() passes on an exception thrown inside a task, and `a`'s
    // exception is raised first.
    fa.get();
    fb.get();
}

void runWaiting(const std::function<void()>& a, const std::function<void()>& waiting) {
    auto fa = std::async(std::launch::async, a);
    while (fa.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        if (waiting) waiting();
    fa.get();
}

}  // namespace corvane
