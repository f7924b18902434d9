// Benchmark of the comparison with the firmware's answers over a corpus of
// machines: each machine's DSDT (with its SSDTs) through `fix` and
// `fix --thorough`, and for each path that compiles, how many queries the
// interpreter answered, how many answers differ and what is behind each
// difference (the round trip or a repair row), and the time the comparison
// added (its interpreter runs, compiles and withdrawals).
//
//   answers [--only ID[,ID...]] [--no-fix] [MACHINES]
//   (default MACHINES: ../shared/corpus/machines beside the source tree)
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "bench/machines.h"
#include "core/folders.h"
#include "core/runner.h"
#include "core/tables/tables.h"

using namespace corvane;

namespace {

struct PathFigures {
    int machines = 0, compiled = 0, compared = 0;
    std::vector<double> queries, seconds;
    std::map<std::string, int> causes;  // what is behind a difference -> differences
    int differences = 0, machinesWithRepairDifferences = 0;
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Reads fix --log's output into the figures of one path; a line for the machine.
std::string read(const std::string& out, bool compiled, PathFigures& f) {
    ++f.machines;
    if (!compiled) return "-";
    ++f.compiled;
    std::istringstream in(out);
    std::string line, shown, seconds;
    bool repairDiff = false, object = false;
    while (std::getline(in, line)) {
        // A difference's first line: an object of the namespace, or an answer.
        if (line.rfind("  \\", 0) == 0 || line.rfind("  load ", 0) == 0) object = false;
        if (line.rfind("  object ", 0) == 0) object = true;
        int same = 0, of = 0;
        if (std::sscanf(line.c_str(), "Compared with the firmware: answers the same to %d of %d", &same, &of) == 2) {
            ++f.compared;
            f.queries.push_back(of);
            f.differences += of - same;
            shown = std::to_string(same) + "/" + std::to_string(of);
        }
        const std::string behind = "      behind it: ";
        if (line.rfind(behind, 0) == 0) {
            std::string cause = line.substr(behind.size());
            if (cause.rfind("the disassemble/compile round trip", 0) == 0) {
                cause = "round trip";
            } else {
                repairDiff = true;
                // Compiler-guided changes are counted by their row.
                static const std::regex place(", line [0-9]+ \\(round [0-9]+\\)");
                cause = std::regex_replace(cause, place, "");
            }
            ++f.causes[object ? "[object] " + cause : cause];
        }
        double s = 0;
        int runs = 0;
        if (std::sscanf(line.c_str(), "Comparison with the firmware: %d interpreter runs, %lf s", &runs, &s) == 2) {
            f.seconds.push_back(s);
            char buf[32];
            std::snprintf(buf, sizeof buf, " %.1fs", s);
            seconds = buf;
        }
        if (line.rfind("Compared with the firmware: not done", 0) == 0) shown = "not done";
    }
    f.machinesWithRepairDifferences += repairDiff;
    return shown.empty() ? "?" : shown + seconds;
}

void summary(const char* name, const PathFigures& f) {
    std::printf("%s: %d machines, %d compiled, %d compared\n", name, f.machines, f.compiled, f.compared);
    if (f.queries.empty()) return;
    std::printf("  queries per machine: median %.0f, fewest %.0f, most %.0f\n", median(f.queries),
                *std::min_element(f.queries.begin(), f.queries.end()),
                *std::max_element(f.queries.begin(), f.queries.end()));
    std::printf("  answers that differ: %d; machines with a difference behind a repair: %d\n", f.differences,
                f.machinesWithRepairDifferences);
    for (const auto& [cause, n] : f.causes) std::printf("    %4d  %s\n", n, cause.c_str());
    if (!f.seconds.empty())
        std::printf("  time the comparison added: median %.1f s, largest %.1f s\n", median(f.seconds),
                    *std::max_element(f.seconds.begin(), f.seconds.end()));
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = bench::readMachineRun(argc, argv, "answers");
    if (!options) return 2;
    const bool withFix = options->withFix;
    std::error_code ec;
    const fs::path cli = executableFolder() / "corvane-cli";
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::cerr << "answers: no scratch folder\n";
        return 2;
    }
    const fs::path work = fs::path(scratch.path().toStdString());
    const std::vector<fs::path> list = bench::machineList(*options);

    PathFigures fix, thorough;
    std::printf("%-14s %-16s %-16s\n", "machine", "fix", "thorough");
    for (const fs::path& m : list) {
        MachineTables t = readMachineTables(m);
        if (!t.found()) continue;
        auto run = [&](std::vector<std::string> args, PathFigures& f) {
            const fs::path dir = work / "cli";
            fs::remove_all(dir, ec);
            args.insert(args.begin() + 1, {"--log", "--workdir", dir.string()});
            args.push_back((m / t.dsdt.origin).string());
            const RunResult r = runProgram(cli, args);
            return read(r.output, r.exitStatus == 0, f);
        };
        const std::string a = withFix ? run({"fix"}, fix) : "-";
        const std::string b = run({"fix", "--thorough"}, thorough);
        std::printf("%-14s %-16s %-16s\n", m.filename().c_str(), a.c_str(), b.c_str());
        std::fflush(stdout);
    }
    if (withFix) summary("fix", fix);
    summary("fix --thorough", thorough);
    return 0;
}
