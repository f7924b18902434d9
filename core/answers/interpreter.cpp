// Running acpiexec and reading its answers (see interpreter.h).
#include "core/answers/interpreter.h"

#include "core/answers/queries.h"

#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace corvane::answers {
namespace {

// One trailing '\r' is stripped from each line; a final line break adds no empty last line, but
// blank lines inside are kept, and readValue stops at them.
std::vector<std::string_view> splitLines(std::string_view s) {
    std::vector<std::string_view> out;
    size_t pos = 0;
    while (pos < s.size()) {
        size_t end = s.find('\n', pos);
        if (end == std::string_view::npos) end = s.size();
        std::string_view line = s.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        pos = end + 1;
    }
    return out;
}

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Drops addresses ("0x55b4b7b33a50"): they differ from run to run.
std::string withoutAddresses(std::string_view s) {
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        // Only "0x" followed by at least eight hex digits is dropped, so short constants such as
        // "0x0A" stay; spaces after a dropped address go with it, and trailing spaces are trimmed.
        if (s[i] == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
            size_t j = i + 2;
            while (j < s.size() && isHex(s[j])) ++j;
            if (j - i - 2 >= 8) {
                i = j;
                while (i < s.size() && s[i] == ' ') ++i;
                continue;
            }
        }
        out += s[i++];
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The bytes of a hex dump line "    0010: 00 01 02 ...   // ..." after its
// offset, or false when the line is no dump line.
bool dumpBytes(std::string_view line, std::string& bytes) {
    size_t p = 0;
    while (p < line.size() && line[p] == ' ') ++p;
    // The offset must be four hex digits and a colon, as "0010:"; each " XX" group followed by a
    // space or the line's end is a byte, and reading stops at the first other text, leaving out
    // the trailing comment.
    if (p + 5 > line.size() || line[p + 4] != ':') return false;
    for (size_t k = 0; k < 4; ++k)
        if (!isHex(line[p + k])) return false;
    p += 5;
    for (;;) {
        if (p + 3 <= line.size() && line[p] == ' ' && isHex(line[p + 1]) && isHex(line[p + 2]) &&
            (p + 3 == line.size() || line[p + 3] == ' ')) {
            bytes += ' ';
            bytes.append(line.substr(p + 1, 2));
            p += 3;
        } else {
            break;
        }
    }
    return true;
}

// Value lines of one object as the interpreter prints them -> the answer's lines.
std::string normalisedValue(const std::vector<std::string_view>& lines) {
    std::string out;
    std::vector<std::string> kept;
    for (std::string_view raw : lines) {
        std::string bytes;
        // A dump line following a kept line has its bytes appended to that line, so a buffer
        // printed over many lines becomes one line.
        if (!kept.empty() && dumpBytes(raw, bytes)) {
            kept.back() += bytes;
            continue;
        }
        std::string line = withoutAddresses(raw);
        // "[Buffer] Length 0A =     0000: 47 01 ..." keeps its bytes on the same line.
        const size_t eq = line.find("] Length ");
        // When a Buffer header carries its first dump line, the text after " =" is replaced by
        // just its bytes; a rest that is no dump line is dropped.
        if (eq != std::string::npos && line.find("[Buffer]") != std::string::npos) {
            const size_t sign = line.find(" =", eq);
            if (sign != std::string::npos) {
                std::string rest = line.substr(sign + 2);
                line.resize(sign + 2);
                std::string b;
                if (dumpBytes(rest, b)) line += b;
            }
        }
        kept.push_back(std::move(line));
    }
    // Each kept line gets a leading newline, so the result is empty for no lines and otherwise can
    // be appended straight after a status such as "AE_OK".
    for (const auto& k : kept) out += "\n" + k;
    return out;
}

// A label for a call with arguments: which identifier it was asked with.
std::string callLabel(std::string_view command) {
    // Calls on the same path whose arguments hold different byte sequences get different labels,
    // so their answers land under different keys instead of one overwriting the other.
    if (command.find("(5B 4D DB 33") != std::string_view::npos) return " (PCI)";
    if (command.find("(6C B0 11 08") != std::string_view::npos) return " (platform)";
    return "";
}

std::string segmentOf(std::string_view command) {
    // "All _BST" -> "_BST"; "Evaluate \_SB._OSC ..." -> "_OSC"
    if (startsWith(command, "All ")) return std::string(command.substr(4, 4));
    size_t sp = command.find(' ', 9);
    std::string_view path = command.substr(9, sp == std::string_view::npos ? std::string_view::npos : sp - 9);
    return path.size() >= 4 ? std::string(path.substr(path.size() - 4)) : std::string(path);
}

// A line of the namespace listing, "  3   Method        _SB.PCI0._OSC": its
// path from the root and its type, or false for any other line.
bool namespaceLine(std::string_view line, std::string& path, std::string& type) {
    // A listing line is a depth number, then a type word and a path word, each after at least one
    // space, and nothing more; any extra word rejects the line.
    size_t p = line.find_first_not_of(' ');
    if (p == std::string_view::npos || !std::isdigit(static_cast<unsigned char>(line[p]))) return false;
    while (p < line.size() && std::isdigit(static_cast<unsigned char>(line[p]))) ++p;
    auto word = [&](std::string& out) {
        const size_t a = line.find_first_not_of(' ', p);
        if (a == std::string_view::npos || a == p) return false;
        const size_t b = std::min(line.find(' ', a), line.size());
        out = std::string(line.substr(a, b - a));
        p = b;
        return true;
    };
    if (!word(type) || !word(path)) return false;
    return line.find_first_not_of(' ', p) == std::string_view::npos;
}

// The objects every namespace of the interpreter starts with, and its own
// test object \_TI with what lies below it.
bool predefined(const std::string& path) {
    // Listing paths have no root backslash, so only top-level entries with exactly these names are
    // left out, while children such as "_SB.PCI0" are kept, except those below _TI.
    static constexpr std::string_view kRoot[] = {"_GPE", "_PR", "_SB", "_SI", "_TZ", "_REV", "_OS", "_GL", "_OSI"};
    for (std::string_view r : kRoot)
        if (path == r) return true;
    return path == "_TI" || path.rfind("_TI.", 0) == 0;
}

}  // namespace

// Trailing underscores are dropped from each segment, keeping the root "\_" and single characters,
// and no dot follows a lone root backslash. Example: "\_SB_.BAT0._BST" gives "\_SB.BAT0._BST", the
// same form resolvePath produces.
std::string pathKey(std::string_view p) {
    std::string out;
    size_t i = 0;
    while (i < p.size()) {
        size_t end = i;
        while (end < p.size() && p[end] != '.') ++end;
        std::string seg(p.substr(i, end - i));
        while (seg.size() > 1 && seg.back() == '_' && seg != "\\_") seg.pop_back();
        if (!out.empty() && out.back() != '\\') out += '.';
        out += seg;
        i = end + 1;
    }
    return out;
}

fs::path interpreterPath() {
    // A non-empty environment variable takes precedence over a search of PATH; the fixed path is
    // returned last even when nothing is there.
    if (const char* env = std::getenv("CORVANE_ACPIEXEC"); env && *env) return env;
    const QString found = QStandardPaths::findExecutable("acpiexec");
    if (!found.isEmpty()) return found.toStdString();
    return "/usr/bin/acpiexec";
}

InterpreterRun readInterpreterOutput(const std::string& output, const std::string& script) {
    InterpreterRun run;
    const auto lines = splitLines(output);
    // The commands in the order sent: the interpreter echoes each after its
    // prompt "- ", but output of its other threads may come between the two.
    const auto commands = splitLines(script);
    size_t next = 0;
    // Only the next expected command can match, so commands are taken in order and a repeated
    // output line cannot match an earlier one. A line matches when it is the command, the command
    // after "- ", or ends with it with "- " somewhere before. Without a script any prompt line is
    // a command.
    auto echo = [&](std::string_view line) -> std::optional<std::string> {
        if (next < commands.size()) {
            const std::string_view c = commands[next];
            if (line == c || (startsWith(line, "- ") && line.substr(2) == c) ||
                (line.size() > c.size() && line.substr(line.size() - c.size()) == c &&
                 line.substr(0, line.size() - c.size()).find("- ") != std::string_view::npos)) {
                ++next;
                return std::string(c);
            }
            return std::nullopt;
        }
        if (commands.empty() && startsWith(line, "- ")) return std::string(line.substr(2));
        return std::nullopt;
    };
    std::string command;      // the command being answered ("" while loading)
    std::string pendingPath;  // an Evaluate whose answer has not been read yet
    size_t i = 0;
    // A later answer under the same key replaces an earlier one; each answer records the command
    // it came from.
    auto add = [&](const std::string& key, std::string query, std::string value) {
        run.answers[key] = Answer{std::move(query), command, std::move(value)};
    };
    // Value lines follow "Evaluation of X returned object ..." up to a blank line.
    auto readValue = [&](size_t& at) {
        // Reading stops at a blank line or a prompt and leaves `at` there; "ACPI Exec:" lines in
        // between are skipped.
        std::vector<std::string_view> v;
        while (at < lines.size() && !lines[at].empty() && !startsWith(lines[at], "- ")) {
            if (!startsWith(lines[at], "ACPI Exec:")) v.push_back(lines[at]);
            ++at;
        }
        return normalisedValue(v);
    };
    auto finishCommand = [&] {
        // An Evaluate that got no "Evaluation of" line is recorded as "AE_OK" with no value; a
        // command is listed as finished only once the next command or a final quit is seen.
        if (!pendingPath.empty()) add(pendingPath, segmentOf(command), "AE_OK");  // returned nothing
        pendingPath.clear();
        if (!command.empty()) run.finished.push_back(command);
    };
    while (i < lines.size()) {
        std::string_view line = lines[i];
        // askInterpreter reports the tables as not loaded unless this line was seen.
        if (startsWith(line, "ACPI table initialization:")) run.loaded = true;
        if (const auto c = echo(line)) {
            finishCommand();
            command = *c;
            if (startsWith(command, "Evaluate ")) {
                const size_t sp = command.find(' ', 9);
                pendingPath = pathKey(command.substr(9, sp - 9)) + callLabel(command);
            }
            ++i;
            continue;
        }
        // Before the first echoed command the lines come from loading the tables; failures there
        // go under "load <path>" keys with the query _INI.
        if (command.empty()) {
            // Loading: methods that failed while the namespace was initialised.
            static constexpr std::string_view kFailed = "ACPI Error: Method execution failed ";
            static constexpr std::string_view kDuring = ", during ";
            // The path runs to the first space after the prefix, and the status lies between "("
            // and the next ")".
            if (startsWith(line, kFailed)) {
                const std::string_view rest = line.substr(kFailed.size());
                const size_t sp = rest.find(' ');
                const size_t st = rest.find("(AE_");
                if (sp != std::string_view::npos && st != std::string_view::npos) {
                    const size_t se = rest.find(')', st);
                    add("load " + pathKey(rest.substr(0, sp)), "_INI", std::string(rest.substr(st + 1, se - st - 1)));
                }
            } else if (startsWith(line, "ACPI Error: AE_") && line.find(kDuring) != std::string_view::npos) {
                const size_t d = line.find(kDuring);
                const std::string_view status = line.substr(12, line.find(',') - 12);
                const std::string_view rest = line.substr(d + kDuring.size());
                add("load " + pathKey(rest.substr(0, rest.find(' '))), "_INI", std::string(status));
            }
            ++i;
            continue;
        }
        if (command == kNamespaceCommand) {
            std::string path, type;
            // Each listed object that is not predefined becomes an answer under kObjectQuery and
            // its path, with its type as the value.
            if (namespaceLine(line, path, type) && !predefined(path))
                add(std::string(kObjectQuery) + " " + pathKey("\\" + path), kObjectQuery, type);
        } else if (startsWith(command, "All ")) {
            // "\_SB_.BAT0._BST                  returned AE_OK"
            const size_t r = line.find(" returned AE_");
            // The status begins ten characters after " returned", at "AE_". When an object
            // follows, its value lines are appended, and `i` already points past them, hence the
            // continue without stepping.
            if (!line.empty() && line[0] == '\\' && r != std::string_view::npos) {
                const std::string_view path = line.substr(0, line.find(' '));
                std::string value(line.substr(r + 10));
                ++i;
                if (i < lines.size() && startsWith(lines[i], "Evaluation of ") &&
                    lines[i].find(" returned object ") != std::string_view::npos) {
                    ++i;
                    value += readValue(i);
                }
                add(pathKey(path), command.substr(4, 4), std::move(value));
                continue;
            }
        } else if (!pendingPath.empty() && startsWith(line, "Evaluation of ")) {
            const size_t failed = line.find(" failed with status ");
            if (failed != std::string_view::npos) {
                // " failed with status " is twenty characters, so the status text follows it
                // directly.
                add(pendingPath, segmentOf(command), std::string(line.substr(failed + 20)));
                pendingPath.clear();
            } else if (line.find(" returned object ") != std::string_view::npos) {
                ++i;
                add(pendingPath, segmentOf(command), "AE_OK" + readValue(i));
                pendingPath.clear();
                continue;
            }
        }
        ++i;
    }
    // The last command was answered whole only when the interpreter went on to quit.
    if (command == "quit" || command == "Quit") {
        finishCommand();
    } else if (!command.empty()) {
        pendingPath.clear();
    }
    return run;
}

InterpreterRun askInterpreter(const std::vector<fs::path>& tables, const std::string& script, int limitSeconds,
                              const WhileWaiting& waiting, InterpreterTime* time) {
    if (time) {
        // A shared budget gives the seconds left: zero means the interpreter is not started at
        // all, and otherwise this run's limit is capped to what is left.
        const int left = time->begin();
        if (left == 0) {
            InterpreterRun none;
            none.problem = "the interpreter was not started: this run's comparisons have used their " +
                           std::to_string(time->seconds()) + " seconds";
            return none;
        }
        limitSeconds = std::min(limitSeconds, left);
    }
    // -dt: without its allocation tracking the interpreter answers the same,
    // but a large table no longer takes a time that grows with the square of
    // its objects (an 840 KB SSDT of processor states: over a minute, then 1 s).
    std::vector<std::string> args{"-dt", "-to", std::to_string(kLoopSeconds)};
    for (const auto& t : tables) args.push_back(t.string());
    // The measured time covers the program's run and the reading of its output.
    const auto start = std::chrono::steady_clock::now();
    RunResult r = runProgram(interpreterPath(), args, {}, limitSeconds, waiting, &script, kOutputBytes, kDataBytes);
    // The shared time is ended whatever the outcome, told whether this run timed out.
    if (time) time->end(r.exitStatus == kTimedOut);
    InterpreterRun run = readInterpreterOutput(r.output, script);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Checked in order: stopped by a limit, not startable, tables not loaded, then a signal read
    // as the status minus 128. Only the first two mark the run stopped, and a normal exit after
    // loading leaves no problem whatever the answers.
    if (r.exitStatus == 124 || r.exitStatus == 125) {
        run.stopped = true;
        run.problem = r.exitStatus == 124 ? "the interpreter did not finish within " + std::to_string(limitSeconds) +
                                                " seconds and was stopped"
                                          : "the interpreter wrote too much and was stopped";
    } else if (r.exitStatus == 127) {
        run.problem = "the interpreter acpiexec cannot be started (install acpica-tools)";
    } else if (!run.loaded) {
        run.problem = "the interpreter could not load the tables";
    } else if (r.exitStatus >= 128) {
        run.problem = "the interpreter crashed (signal " + std::to_string(r.exitStatus - 128) + ")";
    }
    return run;
}

}  // namespace corvane::answers
