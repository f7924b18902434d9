// Benchmark: the repair pass on a large ASL text against iasl's compile of the
// same text, reported as a ratio, with the pass's peak memory against the
// text's size.
//
//   pass_bench [TABLE.aml|TABLE.dsl]   (default: the largest table of ../shared/corpus)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <iostream>

#include "core/compiler.h"
#include "core/folders.h"
#include "core/runner.h"
#include "core/workfiles.h"
#include "repair/pass.h"

using namespace corvane;

namespace {

// ru_maxrss is the process's peak resident size so far, in kilobytes on Linux. It is a high-water
// mark and never drops, so the growth reported below counts only what the pass adds beyond the
// earlier peak.
long peakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Wall-clock seconds for one call of f, taken on the monotonic clock so changes to the system
// clock do not skew it.
template <class F>
double seconds(F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    Folders bundle = Folders::fromExecutable();
    fs::path table = argc > 1 ? fs::path(argv[1])
                              : fs::path(CORVANE_SOURCE_DIR) / ".." / "shared" / "corpus" / "04D719F81681.aml";
    fs::path tmp = fs::temp_directory_path() / "corvane-bench";
    fs::create_directories(tmp);
    Folders f{bundle.resources, tmp};

    std::string text;
    // A compiled table is first disassembled with iasl64 in the temporary folder, and the
    // resulting source file becomes the text.
    if (table.extension() == ".aml") {
        fs::copy_file(table, f.files().table(), fs::copy_options::overwrite_existing);
        RunResult r = disassemble(f, "iasl64", f.files().table());
        if (r.exitStatus != 0) {
            std::cerr << r.output;
            return 1;
        }
        text = readFile(f.files().source());
    } else {
        text = readFile(table);
    }
    // plain.dsl holds the unrepaired text, so the timed compile below works on the same input the
    // pass starts from.
    writeWorkingText(f, text, "plain.dsl");

    long before = peakRssKb();
    // The pass edits its argument in place, so it works on a copy, and text keeps the original
    // size for the MB figures.
    std::string repaired = text;
    size_t rules = 0;
    double pass = seconds([&] { rules = repair::runPass(repaired).size(); });
    long after = peakRssKb();

    // The timing includes starting the iasl process. Its result is ignored; only the duration
    // counts.
    double compile = seconds([&] { runProgram("iasl", {"-p", (tmp / "plain").string(), f.work("plain.dsl").string()}, tmp); });

    double mb = static_cast<double>(text.size()) / 1e6;
    std::printf("table            %s (%.2f MB of ASL)\n", table.filename().c_str(), mb);
    std::printf("repair pass      %.3f s  (%zu rules changed the text)\n", pass, rules);
    std::printf("iasl compile     %.3f s\n", compile);
    std::printf("pass / compile   %.3f  (target below 0.25)\n", pass / compile);
    // Example: a peak of 100 MB before, 130 MB after and 5 MB of text gives a growth/text of 6.00.
    std::printf("peak memory      %.1f MB before the pass, %.1f MB after; text %.1f MB; growth/text %.2f (target below 10)\n",
                before / 1024.0, after / 1024.0, mb, (after - before) / 1024.0 / mb);
    return 0;
}
