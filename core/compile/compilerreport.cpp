// Reading the compiler's report.
//
// The compiler writes each error as two lines: the source line it stands on,
// "FILE   LINE:   text", then "Error    NNNN -   ^ message (object)", where the
// caret stands under the column the compiler points at. A summary line
// "Compilation failed. N Errors, M Warnings" gives the counts; a report that
// has none (a crash, a missing program) is unreadable.
#include "core/compile/compilerreport.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <limits>
#include <string_view>

#include <QCryptographicHash>

#include "core/blanks.h"
#include "repair/regex.h"

namespace corvane {
namespace {

// Collapses white-space runs to one blank and drops the caret that points at
// the column, so that an error reads the same wherever it stands. The caret
// stands alone, with a blank or the end after it; a parent prefix of a name
// ("^^MCHK.DCFE", "Store (^FOO, Local0)") is always followed by a name or
// another prefix, and stays.
std::string plainMessage(std::string_view s) {
    std::string t(s);
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] == '^' && (i + 1 == t.size() || std::isspace(static_cast<unsigned char>(t[i + 1])))) t[i] = ' ';
    return foldBlanks(t);
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// "Error    6126 - ..." : the word, blanks, the error number.
bool isErrorLine(std::string_view line) {
    if (!startsWith(line, "Error ")) return false;
    size_t i = 5;
    while (i < line.size() && line[i] == ' ') ++i;
    return i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]));
}

long toLong(std::string_view digits) {
    long v = 0;
    if (std::from_chars(digits.data(), digits.data() + digits.size(), v).ec != std::errc{})
        return std::numeric_limits<long>::max();
    return v;
}

// Number, message and object of an error line; the caret's place in the line.
void readErrorLine(std::string_view line, CompileJudgement::Error& e, size_t& caret) {
    size_t i = 5;
    while (i < line.size() && line[i] == ' ') ++i;
    size_t d = i;
    while (d < line.size() && std::isdigit(static_cast<unsigned char>(line[d]))) ++d;
    e.number = static_cast<int>(std::min<long>(toLong(line.substr(i, d - i)), std::numeric_limits<int>::max()));
    size_t dash = line.find(" - ", d);
    std::string_view rest = dash == std::string_view::npos ? line.substr(d) : line.substr(dash + 3);
    size_t at = line.find('^', d);
    while (at != std::string_view::npos && at + 1 < line.size() && !std::isspace(static_cast<unsigned char>(line[at + 1])))
        at = line.find('^', at + 1);
    caret = at;
    std::string message = plainMessage(rest);
    // A trailing parenthesised part names the object: "Object does not exist (BAR_)".
    if (!message.empty() && message.back() == ')') {
        int depth = 0;
        for (size_t k = message.size(); k-- > 0;) {
            if (message[k] == ')') ++depth;
            else if (message[k] == '(' && --depth == 0) {
                if (k > 0 && message[k - 1] == ' ') {
                    e.object = message.substr(k + 1, message.size() - k - 2);
                    message.resize(k - 1);
                }
                break;
            }
        }
    }
    e.message = std::move(message);
}

}  // namespace

long CompileJudgement::count(int number) const {
    return std::count_if(list.begin(), list.end(), [&](const Error& e) { return e.number == number; });
}

long CompileJudgement::syntaxErrors() const {
    long n = count(kSyntaxError);
    return stage == SyntaxStopped ? std::max(n, 1L) : n;
}

CompileJudgement judgeReport(const std::string& report, int exitStatus, const std::string& source) {
    CompileJudgement j;
    static const repair::Regex summary("Compilation (?:complete|successful|failed)\\.\\s+(\\d+)\\s+Errors?");
    static const repair::Regex warnings("(\\d+)\\s+Warnings?");
    repair::Match m;
    if (summary.find(report, 0, m) == repair::Regex::Result::Found) {
        j.stage = report.find("parser-detected syntax error") != std::string::npos ? CompileJudgement::SyntaxStopped
                                                                                    : CompileJudgement::Analysed;
        j.errors = toLong(m.group(1));
        repair::Match w;
        size_t after = static_cast<size_t>(m.group(1).data() - report.data());
        if (warnings.find(report, after, w) == repair::Regex::Result::Found) j.warnings = toLong(w.group(1));
    } else if (exitStatus == 0) {
        // A compile that succeeded needs no count to be read.
        j.stage = CompileJudgement::Analysed;
    }
    if (exitStatus != 0 && j.stage != CompileJudgement::Unreadable && j.errors == 0) j.errors = 1;
    j.capped = report.find("Maximum error count") != std::string::npos;

    const std::string name = std::filesystem::path(source).filename().string();
    std::string_view rest = report, previous;
    while (!rest.empty()) {
        size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (isErrorLine(line)) {
            CompileJudgement::Error e;
            e.key = plainMessage(line);
            e.shown = e.key;
            size_t caret = std::string_view::npos;
            readErrorLine(line, e, caret);
            // An object named from the root and the same path without the root
            // prefix are one error to compare (a repair that only writes the
            // prefix leaves the error as it was).
            if (e.object.size() > 1 && e.object[0] == '\\') {
                const std::string named = "(" + e.object + ")";
                if (const size_t at = e.key.rfind(named); at != std::string::npos)
                    e.key.replace(at, named.size(), "(" + e.object.substr(1) + ")");
            }
            // The line before names the source line: "FILE   LINE:   text", the
            // file as the compiler was given it, or its bare name.
            std::string_view file = !source.empty() && startsWith(previous, source) ? std::string_view(source)
                                    : !name.empty() && startsWith(previous, name)    ? std::string_view(name)
                                                                                     : std::string_view{};
            if (!file.empty()) {
                std::string_view at = previous.substr(file.size());
                size_t colon = at.find(':');
                if (colon != std::string_view::npos) {
                    std::string number = plainMessage(at.substr(0, colon));
                    std::string code = plainMessage(at.substr(colon + 1));
                    bool numbered = !number.empty() && std::all_of(number.begin(), number.end(), [](char c) {
                        return std::isdigit(static_cast<unsigned char>(c));
                    });
                    if (numbered) std::from_chars(number.data(), number.data() + number.size(), e.line);
                    if (numbered && !code.empty()) e.shown += " [line " + number + ": " + code + "]";
                    // The quoted source starts one blank after the colon.
                    const size_t textStart = file.size() + colon + 2;
                    if (numbered && previous.size() >= textStart) e.source = std::string(previous.substr(textStart));
                    if (numbered && caret != std::string_view::npos && caret >= textStart)
                        e.column = static_cast<long>(caret - textStart) + 1;
                }
            }
            j.list.push_back(std::move(e));
        }
        previous = line;
    }
    return j;
}

std::string textDigest(std::string_view text) {
    const QByteArray d = QCryptographicHash::hash(QByteArrayView(text.data(), qsizetype(text.size())),
                                                  QCryptographicHash::Sha256);
    return std::string(d.constData(), size_t(d.size()));
}

}  // namespace corvane
