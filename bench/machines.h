// What the corpus benchmarks share: their command line
// `[--only ID[,ID...]] [--no-fix] [MACHINES]` and the machine folders it picks.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvane::bench {

struct MachineRun {
    std::filesystem::path machines;  // the folder holding one folder a machine
    std::set<std::string> only;      // the machines to run; all when empty
    bool withFix = true;             // also run `fix`, not only `fix --thorough`
};

// Reads the command line; nothing (after a line on stderr that starts with
// `name`) when the machines folder is not there. MACHINES defaults to
// shared/corpus/machines in the source tree or one of the folders above it,
// else ../shared/corpus/machines from the current folder.
std::optional<MachineRun> readMachineRun(int argc, char** argv, const char* name);

// The machine folders to run, sorted.
std::vector<std::filesystem::path> machineList(const MachineRun& run);

}  // namespace corvane::bench
