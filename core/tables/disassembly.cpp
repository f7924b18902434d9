// Disassembly with the machine's tables (see disassembly.h).
#include "core/tables/disassembly.h"

#include <chrono>
#include <future>

namespace corvane {
namespace {

// The first disassemblies: with every SSDT (leaving out those the
// disassembler fails with) in one slot, the DSDT alone in the other, at once.
struct FirstDisassemblies {
    TableBench::Attempt withTables, alone;
    TextScore tablesScore, aloneScore;
    std::optional<CompileJudgement> tablesReport, aloneReport;
};

FirstDisassemblies disassembleBoth(TableBench& bench, const MachineTables& t, std::vector<size_t>& set,
                                   std::vector<size_t>& leftOut, const std::function<void()>& waiting) {
    FirstDisassemblies r;
    // The search for conflicting SSDTs stops once the DSDT alone is known to
    // be unreadable (or ran out of time): then no set of SSDTs will help, and
    // the search would only cost more runs. After a failure that names a
    // conflict it does not wait for that answer, so the two go on at once;
    // what the search finds does not depend on when the answer came.
    std::promise<bool> aloneRead;
    std::shared_future<bool> dsdtReadable = aloneRead.get_future().share();
    auto alone = [&] {
        bool told = false;
        try {
            // Whether the DSDT can be read at all is judged by its own limit.
            r.alone = bench.disassemble(1, {}, {}, TableBench::Limit::OwnOnly);
            told = true;
            aloneRead.set_value(r.alone.ok);
            if (r.alone.ok) r.aloneScore = bench.compile(1, r.alone.text, &r.aloneReport);
        } catch (...) {
            if (!told) aloneRead.set_value(false);  // the search must not wait for ever
            throw;
        }
    };
    auto withTables = [&] {
        r.withTables = disassembleLeavingOut(bench, 0, t, set, leftOut, [dsdtReadable](bool wait) {
            if (!wait && dsdtReadable.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return true;
            return dsdtReadable.get();
        });
        if (r.withTables.ok) r.tablesScore = bench.compile(0, r.withTables.text, &r.tablesReport);
    };
    if (set.empty()) runWaiting(alone, waiting);
    else runBoth(withTables, alone, waiting);
    return r;
}

// The better of the two, with notes on the SSDTs not used; `set` is emptied
// when the DSDT alone is taken.
InferredDisassembly chooseFirst(FirstDisassemblies& r, const MachineTables& t, std::vector<size_t>& set,
                                MachineDisassembly& d) {
    InferredDisassembly chosen{r.alone, r.aloneScore, r.aloneReport, {}};
    if (!set.empty() && r.withTables.ok) {
        if (r.aloneScore.betterThan(r.tablesScore)) {
            d.dsdtAloneBetter = true;
            d.notes.push_back("the DSDT compiles better alone than with its SSDTs; they are not used");
            set.clear();
        } else {
            chosen = {r.withTables, r.tablesScore, r.tablesReport, {}};
        }
    } else if (!t.ssdts.empty()) {
        set.clear();
        d.notes.push_back(r.withTables.timedOut
                              ? "the disassembler ran out of time with the SSDTs; the DSDT is disassembled alone"
                              : "the disassembler failed with every set of SSDTs tried; the DSDT is disassembled alone");
    }
    if (!d.leftOut.empty() && !set.empty()) {
        std::string names;
        for (size_t i : d.leftOut) names += (names.empty() ? "" : ", ") + t.ssdts[i].origin;
        d.notes.push_back("left out because the disassembler fails with them: " + names);
    }
    return chosen;
}

}  // namespace

MachineDisassembly disassembleMachine(const Folders& f, const std::string& iaslbin, const MachineTables& t,
                                      const std::function<void()>& waiting, int budgetSeconds) {
    MachineDisassembly d;
    TableBench bench(f, iaslbin, t, budgetSeconds);
    std::vector<size_t> set(t.ssdts.size());
    for (size_t i = 0; i < set.size(); ++i) set[i] = i;

    FirstDisassemblies first = disassembleBoth(bench, t, set, d.leftOut, waiting);
    if (!first.alone.ok) {
        d.error = first.alone.output;
        d.disassemblies = bench.disassemblies();
        d.compiles = bench.compiles();
        return d;
    }
    InferredDisassembly chosen = chooseFirst(first, t, set, d);
    inferArgumentCounts(bench, set, chosen, waiting);

    d.ok = true;
    d.text = std::move(chosen.chosen.text);
    d.used = set;
    d.score = chosen.score;
    d.report = std::move(chosen.report);
    for (const auto& [path, count] : chosen.declared) d.declarations.push_back(externalDeclaration(path, count));
    d.disassemblies = bench.disassemblies();
    d.compiles = bench.compiles();
    return d;
}

}  // namespace corvane
