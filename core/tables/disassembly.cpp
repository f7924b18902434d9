// Disassembly with the machine's tables (see disassembly.h).
#include "core/tables/disassembly.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "core/compiler.h"
#include "core/guard/guard.h"
#include "core/reportrepair/asltext.h"
#include "core/runner.h"
#include "core/workfiles.h"

namespace corvane {

bool TextScore::betterThan(const TextScore& o) const {
    if (readable != o.readable) return readable;
    if (syntaxErrors != o.syntaxErrors) return syntaxErrors < o.syntaxErrors;
    if (syntaxStopped != o.syntaxStopped) return !syntaxStopped;
    return errors < o.errors;
}

namespace {

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            if (pos < text.size()) lines.push_back(text.substr(pos));
            break;
        }
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        pos = end + 1;
    }
    return lines;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// The statement of a line without a trailing comment.
std::string_view code(std::string_view line) {
    line = trim(line);
    bool inString = false;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        if (line[i] == '"') inString = !inString;
        if (!inString && line[i] == '/' && (line[i + 1] == '*' || line[i + 1] == '/')) return trim(line.substr(0, i));
    }
    return line;
}

using reportrepair::isNameChar;

// A name path of four-character segments in upper case: \_SB.PCI0.XYZ, ^^ABC, MDBG.
bool isNamePath(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && s[i] == '\\') ++i;
    else
        while (i < s.size() && s[i] == '^') ++i;
    if (i >= s.size()) return false;
    size_t segment = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '.') {
            if (segment == 0) return false;
            segment = 0;
            continue;
        }
        const bool ok = segment == 0 ? (std::isupper(static_cast<unsigned char>(c)) || c == '_')
                                     : (std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_');
        if (!ok || ++segment > 4) return false;
    }
    return segment > 0;
}

// A line that holds nothing but one operand: what the disassembler leaves of
// the arguments of a call whose argument count it guessed too low.
bool isOperandLine(std::string_view line) {
    std::string_view c = code(line);
    if (c.empty()) return false;
    static const std::set<std::string_view> words = {"Zero", "One", "Ones", "Revision"};
    if (words.count(c)) return true;
    if (c.size() == 4 && c.substr(0, 3) == "Arg" && c[3] >= '0' && c[3] <= '6') return true;
    if (c.size() == 6 && c.substr(0, 5) == "Local" && c[5] >= '0' && c[5] <= '7') return true;
    if (c.size() >= 2 && c.front() == '"' && c.back() == '"' && c.find('"', 1) == c.size() - 1) return true;
    if (std::isdigit(static_cast<unsigned char>(c[0]))) {
        size_t i = (c.size() > 2 && c[0] == '0' && (c[1] == 'x' || c[1] == 'X')) ? 2 : 0;
        for (; i < c.size(); ++i)
            if (!std::isxdigit(static_cast<unsigned char>(c[i]))) return false;
        return true;
    }
    return isNamePath(c);
}

// Segments of a name path, each padded to four characters, without prefixes.
std::vector<std::string> segments(std::string_view path) {
    while (!path.empty() && (path.front() == '\\' || path.front() == '^')) path.remove_prefix(1);
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t dot = path.find('.', pos);
        std::string s(path.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos));
        if (!s.empty()) {
            s.resize(4, '_');
            out.push_back(s);
        }
        if (dot == std::string_view::npos) break;
        pos = dot + 1;
    }
    return out;
}

struct NameUse {
    std::string token;
    int args = 0;  // the arguments written after it in parentheses
};

// The name paths a statement uses, in order, with the arguments each is given.
std::vector<NameUse> nameUses(std::string_view line) {
    std::vector<NameUse> out;
    std::string_view c = code(line);
    size_t i = 0;
    while (i < c.size()) {
        if (c[i] == '"') {
            size_t end = c.find('"', i + 1);
            i = end == std::string_view::npos ? c.size() : end + 1;
            continue;
        }
        if (!isNameChar(c[i])) {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < c.size() && isNameChar(c[i])) ++i;
        std::string_view token = c.substr(start, i - start);
        if (!isNamePath(token)) continue;
        NameUse use{std::string(token), 0};
        size_t j = i;
        while (j < c.size() && c[j] == ' ') ++j;
        if (j < c.size() && c[j] == '(') {
            int depth = 0;
            bool any = false;
            for (size_t k = j; k < c.size(); ++k) {
                if (c[k] == '(') ++depth;
                else if (c[k] == ')') {
                    if (--depth == 0) break;
                } else if (depth == 1 && c[k] == ',') {
                    ++use.args;
                } else if (depth >= 1 && c[k] != ' ') {
                    any = true;
                }
            }
            if (any) ++use.args;
        }
        out.push_back(std::move(use));
    }
    return out;
}

// The external a use refers to: the absolute path matches exactly, a relative
// one by its last segments when only one external ends so.
const ExternalName* resolve(const std::string& token, const std::vector<ExternalName>& externals) {
    const std::vector<std::string> want = segments(token);
    if (want.empty()) return nullptr;
    const bool absolute = token[0] == '\\';
    const ExternalName* found = nullptr;
    for (const auto& e : externals) {
        const std::vector<std::string> have = segments(e.path);
        if (absolute ? have != want
                     : (have.size() < want.size() || !std::equal(want.rbegin(), want.rend(), have.rbegin())))
            continue;
        if (found) return nullptr;
        found = &e;
    }
    return found;
}

// An external whose argument count the disassembler did not know: a method it
// guessed for, or a name it took for a value.
bool countUnknown(const ExternalName& e) {
    return (e.type == "MethodObj" && e.guessed >= 0) || e.type == "IntObj" || e.type == "UnknownObj";
}

std::string declaration(const std::string& path, int count) {
    std::string p = path;
    if (p.empty() || p[0] != '\\') p = "\\" + p;
    return "External (" + p + ", MethodObj, " + std::to_string(count) + ")";
}

// The compiler's private folders: the tables, and two slots where a
// disassembly and its compile run, two at a time.
class Bench {
public:
    Bench(const Folders& f, const std::string& iaslbin, const MachineTables& t)
        : compiler_(compilerPath(f, iaslbin)), dir_(QDir::tempPath() + "/corvane-tables-XXXXXX") {
        if (!dir_.isValid())
            throw FileError("cannot create a scratch folder for the disassembly: " + dir_.errorString().toStdString());
        root_ = fs::path(QFile::encodeName(dir_.path()).toStdString());
        for (int i = 0; i < 2; ++i) {
            slots_[i] = root_ / ("slot" + std::to_string(i + 1));
            std::error_code ec;
            fs::create_directories(slots_[i], ec);
            if (ec) throw FileError("cannot create " + slots_[i].string() + ": " + ec.message());
            writeFile(slots_[i] / "dsdt.dat", t.dsdt.bytes);
        }
        for (size_t i = 0; i < t.ssdts.size(); ++i) {
            ssdts_.push_back(root_ / ("ssdt" + std::to_string(i + 1) + ".aml"));
            writeFile(ssdts_.back(), t.ssdts[i].bytes);
        }
    }

    struct Attempt {
        bool ok = false;
        std::string text;
        std::string output;
    };

    Attempt disassemble(int slot, const std::vector<size_t>& set, const std::string& declarations) {
        ++disassemblies;
        const fs::path& s = slots_[slot];
        removeFile(s / "dsdt.dsl");
        std::vector<std::string> args = {"-d", (s / "dsdt.dat").string()};
        if (!declarations.empty()) {
            writeFile(s / "externals.txt", declarations);
            args.insert(args.end(), {"-fe", (s / "externals.txt").string()});
        }
        if (!set.empty()) {
            args.push_back("-e");
            for (size_t i : set) args.push_back(ssdts_[i].string());
        }
        RunResult r = runProgram(compiler_, args, s);
        Attempt a;
        a.output = r.output;
        std::error_code ec;
        if (r.exitStatus == 0 && fs::is_regular_file(s / "dsdt.dsl", ec)) {
            try {
                a.text = readFile(s / "dsdt.dsl");
                a.ok = a.text.find("DefinitionBlock") != std::string::npos;
            } catch (const FileError&) {
            }
        }
        return a;
    }

    // The score of `text`; `report`, when given, receives the whole report.
    TextScore compile(int slot, const std::string& text, std::optional<CompileJudgement>* report = nullptr) {
        ++compiles;
        const fs::path source = slots_[slot] / "dsdt.dsl";
        writeFile(source, text);
        removeFile(slots_[slot] / "dsdt.aml");
        RunResult r = runProgram(compiler_, {source.string()}, slots_[slot]);
        CompileJudgement j = judgeReport(r.output, r.exitStatus, source.string());
        TextScore s;
        s.readable = j.stage != CompileJudgement::Unreadable;
        s.syntaxStopped = j.stage == CompileJudgement::SyntaxStopped;
        s.errors = j.errors;
        for (const auto& e : j.list) {
            if (e.number == kSyntaxError) {
                ++s.syntaxErrors;
                s.syntaxLines.push_back(e.line);
            }
        }
        if (report) *report = std::move(j);
        return s;
    }

    std::atomic<int> disassemblies = 0;  // two slots count at once
    std::atomic<int> compiles = 0;

private:
    fs::path compiler_;
    QTemporaryDir dir_;
    fs::path root_;
    fs::path slots_[2];
    std::vector<fs::path> ssdts_;
};

// Runs both at once, calling `waiting` while they run.
template <class A, class B>
void both(A&& a, B&& b, const std::function<void()>& waiting) {
    auto fa = std::async(std::launch::async, std::forward<A>(a));
    auto fb = std::async(std::launch::async, std::forward<B>(b));
    for (auto* f : {&fa, &fb})
        while (f->wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
            if (waiting) waiting();
    fa.get();
    fb.get();
}

template <class A>
void wait(A&& a, const std::function<void()>& waiting) {
    auto fa = std::async(std::launch::async, std::forward<A>(a));
    while (fa.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        if (waiting) waiting();
    fa.get();
}

// The SSDT the disassembler's report blames: "Failure creating named object
// [\_SB.PC00.RP09._S0W], AE_ALREADY_EXISTS" names what two tables define; the
// last table of the set that holds all its segments is left out.
// The object a failed disassembly names, or empty.
std::string conflictingName(const std::string& output) {
    const std::string marker = "Failure creating named object [";
    size_t at = output.rfind(marker);
    if (at == std::string::npos) return {};
    size_t end = output.find(']', at);
    if (end == std::string::npos) return {};
    return output.substr(at + marker.size(), end - at - marker.size());
}

std::optional<size_t> blamed(const std::string& name, const std::vector<size_t>& set, const MachineTables& t) {
    std::vector<std::string> segs = segments(name);
    if (segs.empty()) return std::nullopt;
    for (auto it = set.rbegin(); it != set.rend(); ++it) {
        const std::string& bytes = t.ssdts[*it].bytes;
        if (std::all_of(segs.begin(), segs.end(), [&bytes](const std::string& s) { return bytes.find(s) != std::string::npos; }))
            return *it;
    }
    return std::nullopt;
}

}  // namespace

std::vector<ExternalName> externalNames(const std::string& text) {
    std::vector<ExternalName> out;
    for (std::string_view line : splitLines(text)) {
        std::string_view t = trim(line);
        if (t.rfind("External (", 0) != 0) continue;
        size_t comma = t.find(',');
        size_t close = t.find(')');
        if (comma == std::string_view::npos || close == std::string_view::npos || close < comma) continue;
        ExternalName e;
        e.path = std::string(trim(t.substr(10, comma - 10)));
        if (!e.path.empty() && e.path[0] == '\\') e.path.erase(0, 1);
        e.type = std::string(trim(t.substr(comma + 1, close - comma - 1)));
        if (size_t c2 = e.type.find(','); c2 != std::string::npos) e.type = std::string(trim(std::string_view(e.type).substr(0, c2)));
        std::string_view rest = t.substr(close + 1);
        const std::string_view guess = "guessing ";
        if (size_t g = rest.find(guess); g != std::string_view::npos) {
            e.guessed = std::atoi(std::string(rest.substr(g + guess.size(), 2)).c_str());
        } else if (rest.find("From external reference file") != std::string_view::npos) {
            // A count this program declared: later rounds may correct it.
            size_t n = rest.find_first_of("0123456789");
            e.guessed = n == std::string_view::npos ? 0 : std::atoi(std::string(rest.substr(n, 2)).c_str());
        }
        if (isNamePath(e.path) || isNamePath("\\" + e.path)) out.push_back(std::move(e));
    }
    return out;
}

std::vector<std::pair<std::string, int>> countsFromOperandLines(const std::string& text,
                                                                const std::vector<long>& syntaxLines) {
    const std::vector<ExternalName> externals = externalNames(text);
    const std::vector<std::string_view> lines = splitLines(text);
    std::map<std::string, std::map<int, int>> votes;  // path -> count -> sites
    for (size_t i = 0; i < lines.size();) {
        if (!isOperandLine(lines[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < lines.size() && isOperandLine(lines[j])) ++j;
        // Lines i..j-1 hold operands; the compiler reports the first of them or
        // the line after (numbered from 1).
        const bool near = std::any_of(syntaxLines.begin(), syntaxLines.end(), [i, j](long s) {
            return s >= long(i) + 1 && s <= long(j) + 1;
        });
        if (near) {
            const ExternalName* callee = nullptr;
            int shown = 0;
            long stray = long(j - i);
            // The call itself can be the first of these lines (`\MDBG`), or the
            // statement before them (`Return (\MDBG)`).
            if (const ExternalName* e = resolve(std::string(code(lines[i])), externals); e && countUnknown(*e)) {
                callee = e;
                --stray;
            } else if (i > 0) {
                std::vector<NameUse> uses = nameUses(lines[i - 1]);
                for (auto u = uses.rbegin(); u != uses.rend() && !callee; ++u)
                    if (const ExternalName* e = resolve(u->token, externals); e && countUnknown(*e)) {
                        callee = e;
                        shown = u->args;
                    }
            }
            if (callee && stray > 0 && shown + stray <= 7) ++votes[callee->path][shown + int(stray)];
        }
        i = j;
    }
    std::vector<std::pair<std::string, int>> out;
    for (const auto& [path, counts] : votes) {
        auto best = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second != b.second ? a.second < b.second : a.first < b.first;
        });
        out.emplace_back(path, best->first);
    }
    return out;
}

MachineDisassembly disassembleMachine(const Folders& f, const std::string& iaslbin, const MachineTables& t,
                                      const std::function<void()>& waiting) {
    MachineDisassembly d;
    Bench bench(f, iaslbin, t);
    std::vector<size_t> set(t.ssdts.size());
    for (size_t i = 0; i < set.size(); ++i) set[i] = i;

    // With every SSDT (leaving out those the disassembler fails with), and the
    // DSDT alone for comparison, at once.
    Bench::Attempt withTables, alone;
    TextScore aloneScore, tablesScore;
    std::optional<CompileJudgement> aloneReport, tablesReport;  // kept for the next stage
    auto disassembleAlone = [&] {
        alone = bench.disassemble(1, {}, {});
        if (alone.ok) aloneScore = bench.compile(1, alone.text, &aloneReport);
    };
    // Leave out the SSDTs the disassembler fails with: the one its report
    // blames, else the first whose addition to the tables before it fails.
    auto disassembleWithTables = [&] {
        withTables = bench.disassemble(0, set, {});
        int attempts = 1;
        std::string lastName;
        while (!withTables.ok && attempts < kMaxConflictAttempts) {
            // A name blamed again means the table left out was not the one:
            // the search takes over.
            const std::string name = conflictingName(withTables.output);
            std::optional<size_t> culprit;
            if (!name.empty() && name != lastName) culprit = blamed(name, set, t);
            lastName = name;
            if (!culprit) {
                size_t good = 0, bad = set.size();  // set[0..good) works, set[0..bad) fails
                while (bad - good > 1 && attempts < kMaxConflictAttempts) {
                    size_t mid = (good + bad) / 2;
                    ++attempts;
                    const bool ok = bench.disassemble(0, std::vector<size_t>(set.begin(), set.begin() + long(mid)), {}).ok;
                    (ok ? good : bad) = mid;
                }
                culprit = set[bad - 1];
            }
            d.leftOut.push_back(*culprit);
            set.erase(std::find(set.begin(), set.end(), *culprit));
            if (set.empty()) return;
            ++attempts;
            withTables = bench.disassemble(0, set, {});
        }
        if (withTables.ok) tablesScore = bench.compile(0, withTables.text, &tablesReport);
    };
    if (set.empty()) wait(disassembleAlone, waiting);
    else both(disassembleWithTables, disassembleAlone, waiting);
    if (!alone.ok) {
        d.error = alone.output;
        d.disassemblies = bench.disassemblies;
        d.compiles = bench.compiles;
        return d;
    }

    Bench::Attempt chosen = alone;
    TextScore score = aloneScore;
    std::optional<CompileJudgement> report = aloneReport;
    if (!set.empty() && withTables.ok) {
        if (aloneScore.betterThan(tablesScore)) {
            d.dsdtAloneBetter = true;
            d.notes.push_back("the DSDT compiles better alone than with its SSDTs; they are not used");
            set.clear();
        } else {
            chosen = withTables;
            score = tablesScore;
            report = tablesReport;
        }
    } else if (!t.ssdts.empty()) {
        set.clear();
        d.notes.push_back("the disassembler failed with every set of SSDTs tried; the DSDT is disassembled alone");
    }
    if (!d.leftOut.empty() && !set.empty()) {
        std::string names;
        for (size_t i : d.leftOut) names += (names.empty() ? "" : ", ") + t.ssdts[i].origin;
        d.notes.push_back("left out because the disassembler fails with them: " + names);
    }

    // Argument counts of methods on no table, while the syntax errors fall.
    std::map<std::string, int> declared;
    int trials = 0;
    std::set<std::string> tried;
    for (int round = 0; round < kMaxInferenceRounds && score.syntaxErrors > 0; ++round) {
        std::map<std::string, int> next = declared;
        for (const auto& [path, count] : countsFromOperandLines(chosen.text, score.syntaxLines)) next[path] = count;
        std::vector<std::map<std::string, int>> candidates;
        if (next != declared) candidates.push_back(next);
        // A guess that is too high leaves no operand lines: try smaller counts
        // for the guessed method called nearest before a syntax error.
        if (candidates.empty()) {
            const std::vector<ExternalName> externals = externalNames(chosen.text);
            const std::vector<std::string_view> lines = splitLines(chosen.text);
            for (long s : score.syntaxLines) {
                if (trials + long(candidates.size()) >= kMaxCountTrials) break;
                for (long l = std::min<long>(s, long(lines.size())) - 1; l >= 0 && l >= s - 30; --l) {
                    const ExternalName* hit = nullptr;
                    int shown = 0;
                    for (const NameUse& u : nameUses(lines[size_t(l)]))
                        if (const ExternalName* e = resolve(u.token, externals);
                            e && e->type == "MethodObj" && e->guessed > 0) {
                            hit = e;
                            shown = e->guessed;
                        }
                    if (!hit) continue;
                    for (int c = 0; c < shown && trials + long(candidates.size()) < kMaxCountTrials; ++c) {
                        std::string key = hit->path + "=" + std::to_string(c);
                        if (!tried.insert(key).second) continue;
                        auto m = declared;
                        m[hit->path] = c;
                        candidates.push_back(m);
                    }
                    break;
                }
            }
            trials += int(candidates.size());
        }
        if (candidates.empty()) break;
        bool improved = false;
        for (size_t c = 0; c < candidates.size() && !improved; c += 2) {
            Bench::Attempt a[2];
            TextScore s[2];
            std::optional<CompileJudgement> r[2];
            auto run = [&](int slot) {
                return [&, slot] {
                    size_t k = c + size_t(slot);
                    if (k >= candidates.size()) return;
                    std::string decl;
                    for (const auto& [path, count] : candidates[k]) decl += declaration(path, count) + "\n";
                    a[slot] = bench.disassemble(slot, set, decl);
                    if (a[slot].ok) s[slot] = bench.compile(slot, a[slot].text, &r[slot]);
                };
            };
            both(run(0), run(1), waiting);
            for (int slot = 0; slot < 2; ++slot) {
                if (c + size_t(slot) >= candidates.size() || !a[slot].ok || !s[slot].betterThan(score)) continue;
                if (improved && !s[slot].betterThan(score)) continue;
                chosen = a[slot];
                score = s[slot];
                report = r[slot];
                declared = candidates[c + size_t(slot)];
                improved = true;
            }
        }
        if (!improved) break;
    }

    d.ok = true;
    d.text = std::move(chosen.text);
    d.used = set;
    d.score = score;
    d.report = std::move(report);
    for (const auto& [path, count] : declared) d.declarations.push_back(declaration(path, count));
    d.disassemblies = bench.disassemblies;
    d.compiles = bench.compiles;
    return d;
}

}  // namespace corvane
