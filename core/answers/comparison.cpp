// Comparing answers with the firmware's (see comparison.h).
#include "core/answers/comparison.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <future>
#include <set>
#include <sstream>

#include "core/answers/declarations.h"
#include "core/answers/queries.h"
#include "core/compiler.h"
#include "core/workfiles.h"

namespace corvane::answers {
namespace {

// Stands for an answer one run lacks, so a missing object differs from any real answer but equals
// another absence.
constexpr const char* kAbsent = "no such object";

std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string l;
    while (std::getline(in, l)) out.push_back(l);
    return out;
}

std::vector<int> hexBytes(const std::string& s) {
    std::vector<int> out;
    std::istringstream in(s);
    std::string tok;
    while (in >> tok) out.push_back(std::stoi(tok, nullptr, 16));
    return out;
}

// A buffer line "[Buffer] Length 1E = 8E 19 ..." -> its head and bytes.
bool bufferLine(const std::string& line, std::string& head, std::vector<int>& bytes) {
    const size_t b = line.find("[Buffer] Length ");
    // " =" is searched from the "[Buffer]" marker on, so an equals sign earlier in the line is not
    // taken.
    const size_t eq = line.find(" =", b == std::string::npos ? 0 : b);
    if (b == std::string::npos || eq == std::string::npos) return false;
    // The head is everything before the marker; callers compare bytes only when both heads match.
    head = line.substr(0, b);
    try {
        bytes = hexBytes(line.substr(eq + 2));
    } catch (...) {
        return false;
    }
    return true;
}

// The _OSC methods declared in the texts, as paths the interpreter takes.
std::vector<std::string> callPaths(const RepairTrace& trace) {
    std::set<std::string> paths;
    // Declarations come from both the start and the end text, so an _OSC added or removed by a
    // repair is still called; the set drops duplicates and sorts the paths.
    for (const std::string* text : {&trace.start, &trace.end})
        for (const auto& d : declarationsOf(*text))
            if (d.kind == "Method" && d.path.size() >= 4 && d.path.compare(d.path.size() - 4, 4, "_OSC") == 0)
                paths.insert(d.path);
    return {paths.begin(), paths.end()};
}

std::vector<fs::path> withDsdt(const std::vector<fs::path>& firmware, const fs::path& dsdt) {
    std::vector<fs::path> out{dsdt};
    // The first path of a firmware set is its DSDT. It is replaced by `dsdt` and the other tables
    // keep their order; callers only get here with a non-empty firmware set.
    out.insert(out.end(), firmware.begin() + 1, firmware.end());
    return out;
}

// Runs the interpreter on each table set at once (two at a time at most).
std::vector<InterpreterRun> askAll(const std::vector<std::vector<fs::path>>& sets, const std::string& script,
                                   const WhileWaiting& waiting, InterpreterTime* time) {
    std::vector<std::future<InterpreterRun>> running;
    for (const auto& set : sets)
        running.push_back(std::async(std::launch::async, [&set, &script, time] {
            return askInterpreter(set, script, kRunSeconds, {}, time);
        }));
    std::vector<InterpreterRun> out;
    for (auto& r : running) {
        // Waiting in 100 ms steps lets `waiting` be called about ten times a second during a run.
        // Results come back in the order of `sets`.
        while (r.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
            if (waiting) waiting();
        out.push_back(r.get());
    }
    return out;
}

std::string trimmed(const std::string& l) {
    // Only leading spaces are removed, not tabs.
    const size_t a = l.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : l.substr(a);
}

// An answer on one line for the report. A long one is cut to its status, its
// type and the place where it differs from `other`: for a buffer, the bytes
// from the first that differs.
std::string describe(const std::string& value, const std::string& other) {
    const auto mine = lines(value), theirs = lines(other);
    std::string joined;
    // All lines are joined with their leading spaces removed; up to 110 characters, that is the
    // whole description.
    for (const auto& l : mine) joined += (joined.empty() ? "" : " ") + trimmed(l);
    if (joined.size() <= 110) return joined;
    // A longer answer keeps its first line as written, then adds only the first line that differs
    // from `other`.
    std::string out = mine.empty() ? std::string() : mine[0];
    for (size_t i = 1; i < mine.size(); ++i) {
        // A line equal to the other side's at the same index is skipped; the first that differs
        // decides the rest, and the function returns there.
        if (i < theirs.size() && theirs[i] == mine[i]) continue;
        std::string head;
        std::vector<int> a, b;
        std::string l = trimmed(mine[i]);
        if (bufferLine(l, head, a)) {
            std::string h2;
            if (i < theirs.size()) bufferLine(trimmed(theirs[i]), h2, b);
            // Example: a = 8E 19 00 05 and b = 8E 19 00 07 stop `at` at 3, giving ", from byte
            // 0x3: 05". When the other side has no such line, b is empty and `at` is 0.
            size_t at = 0;
            while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
            char buf[64];
            std::snprintf(buf, sizeof buf, ", from byte 0x%zX:", at);
            out += " " + l.substr(0, l.find(" =")) + buf;
            // At most 16 bytes from the first difference are shown, followed by " ..." when more
            // remain.
            for (size_t k = at; k < a.size() && k < at + 16; ++k) {
                std::snprintf(buf, sizeof buf, " %02X", a[k]);
                out += buf;
            }
            if (a.size() > at + 16) out += " ...";
        } else {
            // Past the second line, the second line and the line's index are added to place the
            // differing text.
            if (i > 1) out += " " + trimmed(mine[1]) + " ... line " + std::to_string(i) + ":";
            if (l.size() > 80) l = l.substr(0, 80) + "...";
            out += " " + l;
        }
        return out;
    }
    // When no line differs from `other`, the first line alone remains, cut at 160 characters.
    return out.size() > 160 ? out.substr(0, 160) + "..." : out;
}

std::string queryDescription(const std::string& q) {
    // Named queries come first. _INI and kObjectQuery are added here, and an unknown name gives an
    // empty description, which the report shows without parentheses.
    for (const Query& row : queries())
        if (q == row.name) return row.description;
    if (q == "_INI") return "run while the tables load";
    if (q == kObjectQuery) return "an object of the firmware's namespace";
    return "";
}

}  // namespace

std::optional<fs::path> RoundTrip::table(const fs::path& compiler, const std::string& text,
                                         const WhileWaiting& waiting, CompilerTime* time) {
    if (!compiled_) {
        // compiled_ is empty until the first try. It is set to false before any early return, so a
        // failed try is never repeated and later calls return nothing.
        compiled_ = false;
        if (compiler.empty() || text.empty()) return std::nullopt;
        // dir_ is shared, so the scratch folder and the table in it last as long as any RoundTrip
        // that holds it.
        dir_ = std::make_shared<QTemporaryDir>(QDir::tempPath() + "/corvane-roundtrip-XXXXXX");
        if (!dir_->isValid()) return std::nullopt;
        const WorkingFiles files(fs::path(dir_->path().toStdString()));
        try {
            // The compiler gets LF line ends, as for the working text.
            writeFile(files.source(), withLfLineEnds(text));
        } catch (const FileError&) {
            return std::nullopt;
        }
        const RunResult r = runCompiler(compiler, files.source(), files.source().parent_path(), time, waiting);
        aml_ = files.table();
        // Success needs exit status 0 and the table file on disk.
        compiled_ = r.exitStatus == 0 && fs::exists(aml_);
    }
    if (*compiled_) return aml_;
    return std::nullopt;
}

namespace {

// A _PLD buffer as the disassembler writes it and the compiler reads it back:
// an enumerated field whose value has no name (a panel above 6, a vertical or
// horizontal position above 2, a shape above 8) is written "" and becomes 0;
// the reserved bits of revision 1 are not written; a 16-byte buffer grows to
// 20 bytes; a revision-1 buffer of 20 bytes loses bytes 16 to 19 (the
// offsets revision 2 added), written back as 0.
std::vector<int> pldRoundTrip(std::vector<int> x) {
    // A 16-byte buffer grows to 20 zero-filled bytes. A revision of 1, in the low seven bits of
    // byte 0, zeroes bytes 16 to 19.
    if (x.size() == 16) x.resize(20, 0);
    if ((x[0] & 0x7F) == 1) std::fill(x.begin() + 16, x.end(), 0);
    auto bits = [&x](int at, int width) {
        int v = 0;
        // Reads `width` bits from bit offset `at`, least significant first and counting from bit 0
        // of byte 0: at 67 with width 3 reads bits 3, 4 and 5 of byte 8.
        for (int k = 0; k < width; ++k) v |= ((x[size_t((at + k) / 8)] >> ((at + k) % 8)) & 1) << k;
        return v;
    };
    auto clear = [&x](int at, int width) {
        for (int k = 0; k < width; ++k) x[size_t((at + k) / 8)] &= ~(1 << ((at + k) % 8));
    };
    const struct {
        int at, width, highest;
    } named[] = {{67, 3, 6}, {70, 2, 2}, {72, 2, 2}, {74, 4, 8}};
    for (const auto& f : named)
        if (bits(f.at, f.width) > f.highest) clear(f.at, f.width);
    // Bits 124 to 127, the top half of byte 15, are always cleared.
    clear(124, 4);
    return x;
}

// Resource descriptors in step, as the round trip writes them again: a
// SerialBus descriptor (0x8E) goes from revision 1 to revision 2, a DMA
// descriptor loses the flag bits no keyword names (3, 4 and 7). Nothing else
// may change. `what` says which of the two it saw.
bool descriptorsRoundTrip(std::vector<int> x, const std::vector<int>& y, std::string& what) {
    // Neither rewrite changes the length, so buffers of different sizes never match.
    if (x.size() != y.size()) return false;
    bool serial = false, dma = false;
    size_t p = 0;
    while (p < x.size()) {
        size_t len = 0;
        // Bit 7 marks a large descriptor, whose length is bytes 1 and 2, least significant first,
        // plus 3 for the tag and length bytes. Example: 8E 1E 00 gives 3 + 0x1E = 33 bytes.
        if (x[p] & 0x80) {
            // A large descriptor too short to hold its length ends the walk, and the remaining
            // bytes are compared as they are.
            if (p + 2 >= x.size()) break;
            len = 3 + size_t(x[p + 1] | (x[p + 2] << 8));
            // Only a 0x8E descriptor with revision 1 on the firmware side and 2 on the other is
            // rewritten, and only in the local copy x.
            if (x[p] == 0x8E && p + 3 < x.size() && x[p + 3] == 1 && y[p + 3] == 2) {
                x[p + 3] = 2;
                serial = true;
            }
        } else {
            // A small descriptor is one tag byte plus the length in its low three bits; bits 3 to
            // 6 hold the type, and type 5 is read as DMA.
            len = 1 + size_t(x[p] & 7);
            // Mask 0x98 covers bits 3, 4 and 7 of the flags byte. It matches when the firmware
            // sets some of them and the other side equals the firmware with them cleared: 0x9A
            // against 0x02.
            if (((x[p] >> 3) & 0xF) == 5 && p + 2 < x.size() && (x[p + 2] & 0x98) && y[p + 2] == (x[p + 2] & ~0x98)) {
                x[p + 2] = y[p + 2];
                dma = true;
            }
        }
        // A length that runs past the end makes p exceed the size, and the loop ends.
        p += len;
    }
    // The pattern must explain everything: at least one rewrite was seen, and after the rewrites x
    // equals y exactly.
    if ((!serial && !dma) || x != y) return false;
    what = serial && dma ? "a SerialBus descriptor of revision 1 written back as revision 2, DMA flag bits no keyword names "
                           "written back as 0"
           : serial      ? "a SerialBus descriptor of revision 1 written back as revision 2"
                         : "DMA flag bits no keyword names written back as 0";
    return true;
}

}  // namespace

bool roundTripPattern(const std::string& query, const std::string& firmware, const std::string& now,
                      std::string& why) {
    const auto a = lines(firmware), b = lines(now);
    // Answers with different line counts, or empty ones, are never put down to the round trip.
    if (a.size() != b.size() || a.empty()) return false;
    bool changed = false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        std::string ha, hb;
        std::vector<int> x, y;
        // Every differing line must be a buffer line on both sides with the same head; any other
        // difference rules out the round trip.
        if (!bufferLine(a[i], ha, x) || !bufferLine(b[i], hb, y) || ha != hb) return false;
        // _PLD is tried first: a 16- or 20-byte firmware buffer against 20 bytes now, equal once
        // pldRoundTrip is applied.
        if (query == "_PLD" && (x.size() == 16 || x.size() == 20) && y.size() == 20 && pldRoundTrip(x) == y) {
            std::vector<int> grown = x;
            grown.resize(20, 0);
            // When zero-padding alone explains the change, the shorter reason is given.
            why = grown == y ? "a 16-byte _PLD buffer written back as 20 bytes"
                             : "a _PLD buffer written back as the disassembler writes it (fields with values it has no "
                               "name for, and bytes 16 to 19 of revision 1, as 0" +
                                   std::string(x.size() == 16 ? ", 16 bytes as 20)" : ")");
            changed = true;
            continue;
        }
        if (!descriptorsRoundTrip(x, y, why)) return false;
        changed = true;
    }
    // False when no line differed at all.
    return changed;
}

std::string describeAnswer(const std::string& value, const std::string& other) { return describe(value, other); }

std::vector<std::string> Comparison::repairsChangingAnswers() const {
    std::vector<std::string> out;
    // Only differences put down to repairs count; each repair name appears once, in the order
    // first seen.
    for (const auto& d : differences)
        if (d.cause == Difference::Cause::Repair)
            for (const auto& r : d.repairs)
                if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
    return out;
}

Comparison compareWithFirmware(const ComparisonInput& input, const WhileWaiting& waiting) {
    const auto start = std::chrono::steady_clock::now();
    Comparison c;
    // Stamps the elapsed time and copies the counts into the InAll totals before each return.
    auto finish = [&] {
        c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        c.secondsInAll = c.seconds;
        c.interpreterRunsInAll = c.interpreterRuns;
        return c;
    };
    if (input.firmware.empty()) {
        c.problem = "the firmware's table is not at hand";
        return finish();
    }
    const std::string script = interpreterScript(callPaths(input.trace));
    std::vector<InterpreterRun> runs;
    // When the caller gives a map, firmware runs are cached per script. On a hit only the repaired
    // set runs, and the cached run is put first, so runs[0] is always the firmware's.
    const bool known = input.firmwareRuns && input.firmwareRuns->count(script);
    if (known) {
        runs = askAll({withDsdt(input.firmware, input.repaired)}, script, waiting, input.interpreterTime);
        runs.insert(runs.begin(), input.firmwareRuns->at(script));
        c.interpreterRuns = 1;
    } else {
        runs = askAll({input.firmware, withDsdt(input.firmware, input.repaired)}, script, waiting, input.interpreterTime);
        c.interpreterRuns = 2;
        // Only a firmware run without a problem is cached.
        if (input.firmwareRuns && runs[0].problem.empty()) (*input.firmwareRuns)[script] = runs[0];
    }
    const InterpreterRun& fw = runs[0];
    const InterpreterRun& now = runs[1];
    for (const auto* r : {&fw, &now}) {
        // The first problem is kept, and the firmware's is looked at first.
        if (!r->problem.empty() && c.problem.empty())
            c.problem = (r == &fw ? "the firmware's tables: " : "the repaired table: ") + r->problem;
    }
    // A problem alone does not stop the comparison; an unloaded run does, and leaves done false.
    if (!fw.loaded || !now.loaded) return finish();

    // Compare what both runs answered: a run stopped early answers only the
    // queries it finished.
    std::set<std::string> finishedBoth;
    {
        const std::set<std::string> a(fw.finished.begin(), fw.finished.end());
        for (const auto& q : now.finished)
            if (a.count(q)) finishedBoth.insert(q);
    }
    // Answers with no command are always compared; the others only when both runs finished that
    // command.
    auto asked = [&](const Answer& a, const std::string&) { return a.command.empty() || finishedBoth.count(a.command) > 0; };
    std::set<std::string> keys;
    for (const auto& [k, a] : fw.answers)
        if (asked(a, k)) keys.insert(k);
    for (const auto& [k, a] : now.answers)
        if (asked(a, k)) keys.insert(k);
    for (const auto& key : keys) {
        auto f = fw.answers.find(key);
        auto n = now.answers.find(key);
        // The namespace's objects: each of the firmware's is asked whether the
        // table still has it, of any type (a Name may become a Method).
        const bool object = (f != fw.answers.end() ? f->second : n->second).query == kObjectQuery;
        // An object only the repaired table has is not counted: objects are asked only for the
        // firmware's namespace.
        if (object && f == fw.answers.end()) continue;
        // A call the table cannot answer at a path it lacks is no answer either side.
        const std::string fv = f == fw.answers.end() ? kAbsent : f->second.value;
        const std::string nv = n == now.answers.end() ? kAbsent : n->second.value;
        ++c.queries;
        if (object) ++c.objects;
        // An object still present counts as the same whatever its value, so a type change is no
        // difference; only a vanished object differs.
        if (fv == nv || (object && n != now.answers.end())) {
            ++c.same;
            continue;
        }
        Difference d;
        d.path = key;
        d.query = f != fw.answers.end() ? f->second.query : n->second.query;
        d.firmware = fv;
        d.now = nv;
        c.differences.push_back(std::move(d));
    }
    c.done = true;
    if (c.differences.empty()) return finish();

    // Attribution: the known rewrites of the round trip first; the round trip
    // itself (compiled and asked) only for differences they do not explain.
    bool unexplained = false;
    for (Difference& d : c.differences) {
        if (roundTripPattern(d.query, d.firmware, d.now, d.why)) d.cause = Difference::Cause::RoundTrip;
        else unexplained = true;
    }
    std::optional<InterpreterRun> rt;
    // A RoundTrip from the caller carries its compiled table and per-script runs across
    // comparisons; a fresh one lasts only for this call.
    const std::shared_ptr<RoundTrip> roundTrip = input.roundTrip ? input.roundTrip : std::make_shared<RoundTrip>();
    if (unexplained) {
        if (auto known = roundTrip->runs.find(script); known != roundTrip->runs.end()) {
            rt = known->second;
        } else if (const auto rtAml = roundTrip->table(input.compiler, input.trace.start, waiting, input.compilerTime)) {
            rt = std::move(askAll({withDsdt(input.firmware, *rtAml)}, script, waiting, input.interpreterTime)[0]);
            ++c.interpreterRuns;
            // Only a run without a problem is cached for later comparisons.
            if (rt->problem.empty()) roundTrip->runs[script] = *rt;
            else c.roundTripProblem = rt->problem;
        }
    }
    RepairTrace made;
    const RepairTrace* trace = &input.trace;
    auto repairTrace = [&]() -> const RepairTrace& {
        // The trace is built at most once, on the first difference that needs it and only when the
        // given one is invalid; afterwards `trace` points at `made`.
        if (!trace->valid && input.traceRepairs) {
            made = input.traceRepairs();
            trace = &made;
        }
        return *trace;
    };
    for (Difference& d : c.differences) {
        if (d.cause == Difference::Cause::RoundTrip) continue;  // a known rewrite
        if (rt && rt->loaded) {
            auto r = rt->answers.find(d.path);
            const std::string rv = r == rt->answers.end() ? kAbsent : r->second.value;
            // An answer the round trip alone gives too is put down to the round trip, not to a
            // repair.
            if (rv == d.now) {
                d.cause = Difference::Cause::RoundTrip;
                d.why = "the round trip alone answers so";
                continue;
            }
        }
        // With changes "hack", every remaining difference goes to the hacks, without tracing
        // repairs.
        if (input.changes == "hack") {
            d.cause = Difference::Cause::Hack;
            continue;
        }
        d.cause = Difference::Cause::Repair;
        if (repairTrace().valid) {
            std::string p = d.path;
            // The "load " or object-query prefix is stripped, then everything from the first
            // space, leaving the namespace path for stepsBehind: "load _SB.PCI0._OSC 1" becomes
            // "_SB.PCI0._OSC".
            for (const std::string& prefix : {std::string("load "), std::string(kObjectQuery) + " "})
                if (p.compare(0, prefix.size(), prefix) == 0) p = p.substr(prefix.size());
            if (const size_t sp = p.find(' '); sp != std::string::npos) p.resize(sp);
            for (const TraceStep* st : stepsBehind(*trace, p)) {
                d.repairs.push_back(st->repair);
                if (!st->key.empty()) d.repairKeys[st->repair] = st->key;
            }
        }
    }
    return finish();
}

std::string comparisonReport(const Comparison& c) {
    std::string out;
    if (!c.done) {
        // Without done there are no counts to give, only the reason or "no answers".
        return "Compared with the firmware: not done, " + (c.problem.empty() ? std::string("no answers") : c.problem) +
               ".\n";
    }
    out = "Compared with the firmware: answers the same to " + std::to_string(c.same) + " of " +
          std::to_string(c.queries) + " queries";
    if (c.differences.empty()) {
        out += ".\n";
    } else {
        out += "; " + std::to_string(c.differences.size()) +
               (c.differences.size() == 1 ? " answer differs:\n" : " answers differ:\n");
        for (const auto& d : c.differences) {
            const std::string what = queryDescription(d.query);
            out += "  " + d.path + (what.empty() ? "" : " (" + what + ")") + "\n";
            // Each side is described against the other, so a long buffer shows both from the byte
            // where they part.
            out += "      firmware: " + describe(d.firmware, d.now) + "\n";
            out += "      now:      " + describe(d.now, d.firmware) + "\n";
            std::string behind;
            switch (d.cause) {
                case Difference::Cause::RoundTrip: behind = "the disassemble/compile round trip (" + d.why + ")"; break;
                case Difference::Cause::Hack: behind = "the hacks, or the repairs before them"; break;
                case Difference::Cause::Repair: {
                    if (d.repairs.empty()) {
                        behind = "a repair (which one was not found)";
                    } else {
                        for (const auto& r : d.repairs) behind += (behind.empty() ? "" : ", ") + r;
                    }
                    break;
                }
            }
            out += "      behind it: " + behind + "\n";
        }
    }
    // The problem note says only part of the queries were compared when a run stopped early.
    if (!c.problem.empty()) out += "Note: " + c.problem + "; the queries it did not finish were not compared.\n";
    if (!c.roundTripProblem.empty())
        out += "Note: the round trip was asked too, but " + c.roundTripProblem +
               "; the answers it did not give were put down to the repairs.\n";
    // Printed with every finished comparison, whatever its result.
    out += "Known limits: hardware registers read as zero; methods that need arguments are not called (only _OSC, "
           "with fixed capability buffers); the answers say nothing of the code the queries do not reach.\n";
    return out;
}

std::string comparisonDetail(const Comparison& c) {
    std::string out;
    for (const auto& d : c.differences) {
        out += d.path + "\n  firmware:\n";
        for (const auto& l : lines(d.firmware)) out += "    " + l + "\n";
        out += "  now:\n";
        for (const auto& l : lines(d.now)) out += "    " + l + "\n";
    }
    if (c.done) {
        char buf[96];
        // snprintf cuts the line at the buffer's 96 bytes; the totals include round-trip runs.
        std::snprintf(buf, sizeof buf, "Comparison with the firmware: %d interpreter runs, %.1f s\n",
                      c.interpreterRunsInAll, c.secondsInAll);
        out += buf;
        // Objects are counted among the queries, so the two numbers show how many were namespace
        // checks.
        out += "Of the " + std::to_string(c.queries) + " queries, " + std::to_string(c.objects) +
               " ask whether an object of the firmware's namespace is still there.\n";
    }
    return out;
}

}  // namespace corvane::answers
