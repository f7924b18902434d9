/*
 * Parses the command line that the corpus benchmarks share into a MachineRun, then lists the
 * machine folders that run selects. readMachineRun collects the `--only` filter and the `--no-fix`
 * switch, resolves the machines folder through machinesFolder, and returns nothing when that path
 * is not a directory. machineList then reads the folder and keeps the subfolders the filter
 * allows. If the folder cannot be read, the error code swallows the failure and the list is empty.
 */
#include "bench/machines.h"

#include <algorithm>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;

namespace corvane::bench {
namespace {

fs::path machinesFolder(const std::string& given) {
    if (!given.empty()) return given;
    std::error_code ec;
    // Climbs from the canonical source folder through each parent. At the root, parent_path
    // returns the path itself, so the check on the loop's last line ends the climb. If
    // weakly_canonical fails it gives an empty path, and the loop is skipped.
    for (fs::path p = fs::weakly_canonical(CORVANE_SOURCE_DIR, ec); !p.empty(); p = p.parent_path()) {
        fs::path candidate = p / "shared" / "corpus" / "machines";
        if (fs::is_directory(candidate, ec)) return candidate;
        if (p == p.parent_path()) break;
    }
    return fs::path("..") / "shared" / "corpus" / "machines";
}

}  // namespace

std::optional<MachineRun> readMachineRun(int argc, char** argv, const char* name) {
    MachineRun run;
    std::string given;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--only" && i + 1 < argc) {
            std::stringstream ss(argv[++i]);
            for (std::string id; std::getline(ss, id, ',');) run.only.insert(id);
        } else if (a == "--no-fix") {
            run.withFix = false;
        } else {
            // Any other argument becomes the folder, and the last one wins. A trailing `--only`
            // with no value also lands here. Example: `--only a,b foo` filters to {a, b} in folder
            // foo.
            given = a;
        }
    }
    run.machines = machinesFolder(given);
    std::error_code ec;
    if (!fs::is_directory(run.machines, ec)) {
        std::cerr << name << ": no machines folder at " << run.machines << "\n";
        return std::nullopt;
    }
    return run;
}

std::vector<fs::path> machineList(const MachineRun& run) {
    std::vector<fs::path> list;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(run.machines, ec))
        if (e.is_directory() && (run.only.empty() || run.only.count(e.path().filename().string())))
            list.push_back(e.path());
    // directory_iterator gives no set order, so sorting by path keeps runs repeatable.
    std::sort(list.begin(), list.end());
    return list;
}

}  // namespace corvane::bench
