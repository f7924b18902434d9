// Benchmark over a corpus of machines: for each machine folder (its DSDT and
// SSDTs) whether the table compiles after a plain round trip through the
// disassembler and compiler (the DSDT alone), after `fix`, and after
// `fix --thorough`; the error numbers left; and the time, the thorough path's
// also as a multiple of one compile of the same table (the round-trip text,
// or the thorough result when only that compiles).
//
//   corpus [--only ID[,ID...]] [--no-fix] [MACHINES]
//   (default MACHINES: ../shared/corpus/machines beside the source tree)
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "bench/machines.h"
#include "core/folders.h"
#include "core/runner.h"
#include "core/tables/tables.h"
#include "core/workfiles.h"

using namespace corvane;

namespace {

template <class F>
double seconds(F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// "Error    6126 - ..." lines of a report, counted by number.
std::map<int, int> errorNumbers(const std::string& report) {
    std::map<int, int> out;
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Error ", 0) != 0) continue;
        size_t i = 5;
        while (i < line.size() && line[i] == ' ') ++i;
        int n = std::atoi(line.c_str() + i);
        if (n > 0) ++out[n];
    }
    return out;
}

std::string shown(const std::map<int, int>& errors) {
    std::string s;
    for (const auto& [n, c] : errors) s += (s.empty() ? "" : " ") + std::to_string(n) + "x" + std::to_string(c);
    return s.empty() ? "-" : s;
}

struct Result {
    bool compiled = false;
    std::map<int, int> errors;
    double time = 0;
};

// The value below which the fraction `q` of the values lie, read off the
// sorted values by the nearest rank (the median is interpolated between the
// two middle values of an even count).
double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    if (q == 0.5 && v.size() % 2 == 0) return (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    size_t rank = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size())));
    return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

// "median M, 90th percentile P, largest L" of the values, with a unit.
std::string spread(const std::vector<double>& v, const char* unit) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "median %.1f%s, 90th percentile %.1f%s, largest %.1f%s", quantile(v, 0.5), unit,
                  quantile(v, 0.9), unit, quantile(v, 1.0), unit);
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = bench::readMachineRun(argc, argv, "corpus");
    if (!options) return 2;
    const bool withFix = options->withFix;
    std::error_code ec;
    Folders bundle = Folders::fromExecutable();
    const fs::path cli = executableFolder() / "corvane-cli";
    const fs::path compiler = bundle.resource("iasl64");
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::cerr << "corpus: no scratch folder\n";
        return 2;
    }
    const fs::path work = fs::path(scratch.path().toStdString());

    const std::vector<fs::path> list = bench::machineList(*options);

    std::printf("%-14s %-5s %-5s %-5s %8s %8s %8s %8s %6s  %s\n", "machine", "plain", "fix", "thor", "compile",
                "fix s", "thor s", "thor/c", "ssdts", "errors left after thorough");
    int plainOk = 0, fixOk = 0, thoroughOk = 0, regressions = 0, counted = 0;
    std::map<int, int> plainLeft, fixLeft, thoroughLeft;  // error number -> machines showing it
    std::vector<double> ratios, times;
    std::string slowest;
    double slowestTime = 0;
    std::map<int, std::vector<std::string>> leftOn;  // error number -> machines it is left on after thorough
    double totalPlain = 0, totalFix = 0, totalThorough = 0;
    for (const fs::path& m : list) {
        MachineTables t = readMachineTables(m);
        if (!t.found()) {
            std::printf("%-14s %s\n", m.filename().c_str(), t.error.c_str());
            continue;
        }
        const fs::path dsdtFile = m / t.dsdt.origin;
        ++counted;
        // Plain round trip: the DSDT alone, disassembled and compiled.
        Result plain;
        double oneCompile = 0;
        {
            fs::path dir = work / "plain";
            fs::remove_all(dir, ec);
            fs::create_directories(dir, ec);
            writeFile(WorkingFiles(dir).table(), t.dsdt.bytes);
            plain.time = seconds([&] {
                runProgram(compiler, {"-d", "./dsdt.aml"}, dir);
                RunResult r;
                oneCompile = seconds([&] { r = runProgram(compiler, {WorkingFiles(dir).source().string()}, dir); });
                plain.compiled = r.exitStatus == 0;
                plain.errors = errorNumbers(r.output);
            });
        }
        auto runCli = [&](std::vector<std::string> args) {
            Result res;
            fs::path dir = work / "cli";
            fs::remove_all(dir, ec);
            args.insert(args.begin() + 1, {"--workdir", dir.string()});
            args.push_back(dsdtFile.string());
            RunResult r;
            res.time = seconds([&] { r = runProgram(cli, args); });
            res.compiled = r.exitStatus == 0;
            res.errors = errorNumbers(r.output);
            return res;
        };
        Result fix = withFix ? runCli({"fix"}) : Result{};
        Result thorough = runCli({"fix", "--thorough"});
        plainOk += plain.compiled;
        fixOk += fix.compiled;
        thoroughOk += thorough.compiled;
        regressions += plain.compiled && !thorough.compiled;
        for (const auto& [n, c] : plain.errors) ++plainLeft[n];
        for (const auto& [n, c] : fix.errors) ++fixLeft[n];
        for (const auto& [n, c] : thorough.errors) ++thoroughLeft[n];
        // A compile stopped by syntax errors ends early: when the round trip
        // did not compile, one compile is timed on the thorough result instead.
        if (!plain.compiled && thorough.compiled) {
            const fs::path dir = work / "cli";
            RunResult r;
            const double t1 = seconds([&] { r = runProgram(compiler, {WorkingFiles(dir).source().string()}, dir); });
            if (r.exitStatus == 0) oneCompile = t1;
        }
        const double ratio = oneCompile > 0 ? thorough.time / oneCompile : 0;
        if (oneCompile > 0) ratios.push_back(ratio);
        times.push_back(thorough.time);
        if (thorough.time > slowestTime) {
            slowestTime = thorough.time;
            slowest = m.filename().string();
        }
        for (const auto& [n, c] : thorough.errors) leftOn[n].push_back(m.filename().string());
        totalPlain += plain.time;
        totalFix += fix.time;
        totalThorough += thorough.time;
        std::printf("%-14s %-5s %-5s %-5s %8.2f %8.2f %8.2f %8.1f %6zu  %s\n", m.filename().c_str(),
                    plain.compiled ? "yes" : "no", withFix ? (fix.compiled ? "yes" : "no") : "-",
                    thorough.compiled ? "yes" : "no", oneCompile, fix.time, thorough.time, ratio, t.ssdts.size(),
                    shown(thorough.errors).c_str());
        std::fflush(stdout);
    }
    std::printf("\nTotal over %d machines:\n", counted);
    std::printf("  compile after a plain round trip: %d\n", plainOk);
    if (withFix) std::printf("  compile after fix:                %d\n", fixOk);
    std::printf("  compile after fix --thorough:     %d\n", thoroughOk);
    std::printf("  compiled plainly but not thoroughly: %d\n", regressions);
    std::printf("  machines showing each error number (plain / fix / thorough):\n");
    std::set<int> numbers;
    for (auto* m : {&plainLeft, &fixLeft, &thoroughLeft})
        for (const auto& [n, c] : *m) numbers.insert(n);
    for (int n : numbers)
        std::printf("    %d: %d / %d / %d\n", n, plainLeft[n], withFix ? fixLeft[n] : 0, thoroughLeft[n]);
    std::printf("  time: plain %.1f s, fix %.1f s, thorough %.1f s\n", totalPlain, totalFix, totalThorough);
    std::printf("  thorough time: %s (%s)\n", spread(times, " s").c_str(), slowest.empty() ? "-" : slowest.c_str());
    std::printf("  thorough time in compiles of the same table: %s\n", spread(ratios, "").c_str());
    int over30 = 0;
    for (double t : times) over30 += t > 30;
    std::printf("  machines over 30 s: %d\n", over30);
    std::printf("  error numbers left after thorough:%s\n", leftOn.empty() ? " none" : "");
    for (const auto& [n, machines] : leftOn) {
        std::string list;
        for (const auto& id : machines) list += (list.empty() ? "" : ", ") + id;
        std::printf("    %d on %zu: %s\n", n, machines.size(), list.c_str());
    }
    return 0;
}
