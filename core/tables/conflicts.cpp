// Leaving out the SSDTs the disassembler fails with (see conflicts.h).
#include "core/tables/conflicts.h"

#include <algorithm>

#include "core/reportrepair/asltext.h"

namespace corvane {

std::string conflictingName(const std::string& output) {
    const std::string marker = "Failure creating named object [";
    size_t at = output.rfind(marker);
    if (at == std::string::npos) return {};
    size_t end = output.find(']', at);
    if (end == std::string::npos) return {};
    return output.substr(at + marker.size(), end - at - marker.size());
}

std::optional<size_t> blamedSsdt(const std::string& name, const std::vector<size_t>& set, const MachineTables& t) {
    const std::vector<std::string> segs = reportrepair::pathSegments(name);
    if (segs.empty()) return std::nullopt;
    for (auto it = set.rbegin(); it != set.rend(); ++it) {
        const std::string& bytes = t.ssdts[*it].bytes;
        if (std::all_of(segs.begin(), segs.end(), [&bytes](const std::string& s) { return bytes.find(s) != std::string::npos; }))
            return *it;
    }
    return std::nullopt;
}

namespace {

// The first SSDT of `set` whose addition to the tables before it makes the
// disassembler fail, found by halving; none when an attempt ran out of time.
std::optional<size_t> firstFailing(TableBench& bench, int slot, const std::vector<size_t>& set, int& attempts) {
    size_t good = 0, bad = set.size();  // set[0..good) works, set[0..bad) fails
    while (bad - good > 1 && attempts < kMaxConflictAttempts) {
        const size_t mid = (good + bad) / 2;
        ++attempts;
        const TableBench::Attempt a = bench.disassemble(slot, std::vector<size_t>(set.begin(), set.begin() + long(mid)), {});
        if (a.timedOut) return std::nullopt;
        (a.ok ? good : bad) = mid;
    }
    return set[bad - 1];
}

}  // namespace

TableBench::Attempt disassembleLeavingOut(TableBench& bench, int slot, const MachineTables& t,
                                          std::vector<size_t>& set, std::vector<size_t>& leftOut,
                                          const std::function<bool(bool wait)>& dsdtReadable) {
    TableBench::Attempt a = bench.disassemble(slot, set, {});
    int attempts = 1;
    std::string lastName;
    while (!a.ok && !a.timedOut && attempts < kMaxConflictAttempts) {
        // A failure that names an object defined twice is a conflict between
        // the tables: the search goes on while the DSDT alone is still being
        // read. Any other failure waits to hear whether that can be read.
        const std::string name = conflictingName(a.output);
        if (dsdtReadable && !dsdtReadable(name.empty())) return a;
        // A name blamed again means the table left out was not the one: the
        // search takes over.
        std::optional<size_t> culprit;
        if (!name.empty() && name != lastName) culprit = blamedSsdt(name, set, t);
        lastName = name;
        if (!culprit) culprit = firstFailing(bench, slot, set, attempts);
        if (!culprit) {  // the search ran out of time
            TableBench::Attempt spent;
            spent.timedOut = true;
            return spent;
        }
        leftOut.push_back(*culprit);
        set.erase(std::find(set.begin(), set.end(), *culprit));
        if (set.empty()) return {};
        ++attempts;
        a = bench.disassemble(slot, set, {});
    }
    return a;
}

}  // namespace corvane
