// A light reading of an ASL text's scopes (see declarations.h).
#include "core/answers/declarations.h"

#include <cctype>

namespace corvane::answers {
namespace {

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Upper-cases a segment and drops trailing underscores but keeps at least one character, so "_SB_"
// and "_sb" both give "_SB", and "_" stays "_".
std::string trimmedSegment(std::string_view seg) {
    std::string s(seg);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    while (s.size() > 1 && s.back() == '_') s.pop_back();
    return s;
}

// Skips a string or a comment starting at `p`; returns `p` when there is none.
size_t skipQuoted(std::string_view s, size_t p) {
    // A backslash skips the character after it, so an escaped quote does not end the string; an
    // unterminated string runs to the end of the text, and the min keeps the result inside it when
    // the skip overshoots.
    if (s[p] == '"') {
        ++p;
        while (p < s.size() && s[p] != '"') p += (s[p] == '\\') ? 2 : 1;
        return std::min(p + 1, s.size());
    }
    if (s.compare(p, 2, "//") == 0) {
        const size_t e = s.find('\n', p);
        return e == std::string_view::npos ? s.size() : e + 1;
    }
    if (s.compare(p, 2, "/*") == 0) {
        const size_t e = s.find("*/", p + 2);
        return e == std::string_view::npos ? s.size() : e + 2;
    }
    return p;
}

// The position after the parenthesis that closes the one at `open`.
size_t closeParen(std::string_view s, size_t open) {
    // Depth is counted from the parenthesis at `open` itself, so `open` must point at '('.
    // Example: "(a(b))" with open 0 reaches depth 2, falls back to 1 at the first ')' and to 0 at
    // the last, returning 6. Without a match the text's end is returned.
    int depth = 0;
    size_t p = open;
    while (p < s.size()) {
        const size_t q = skipQuoted(s, p);
        if (q != p) {
            p = q;
            continue;
        }
        if (s[p] == '(') ++depth;
        else if (s[p] == ')' && --depth == 0) return p + 1;
        ++p;
    }
    return s.size();
}

// Only these words are recognised; the scope ones make the next brace open the declared object's
// scope, while Name records a declaration without opening one.
struct Keyword {
    std::string_view word;
    bool scope;  // opens a body that holds declarations
};
constexpr Keyword kKeywords[] = {
    {"Scope", true},  {"Device", true},        {"Method", true}, {"ThermalZone", true},
    {"Processor", true}, {"PowerResource", true}, {"Name", false},
};

}  // namespace

// An absolute name starts from no segments; a relative one starts from the scope's segments, read
// from position 1 past the root backslash. Example: scope "\_SB.PCI0" and name "^BAT0._BST_" give
// _SB and PCI0, the caret drops PCI0, then BAT0 and _BST are added: "\_SB.BAT0._BST". Carets
// beyond the root are ignored.
std::string resolvePath(const std::string& scope, std::string_view name) {
    std::vector<std::string> segs;
    size_t p = 0;
    if (!name.empty() && name[0] == '\\') {
        p = 1;
    } else {
        // Start from the scope; each ^ goes one level up.
        size_t q = 1;
        while (q < scope.size()) {
            size_t e = scope.find('.', q);
            if (e == std::string::npos) e = scope.size();
            segs.emplace_back(scope.substr(q, e - q));
            q = e + 1;
        }
        while (p < name.size() && name[p] == '^') {
            if (!segs.empty()) segs.pop_back();
            ++p;
        }
    }
    while (p < name.size()) {
        size_t e = name.find('.', p);
        if (e == std::string_view::npos) e = name.size();
        // Empty segments, from doubled or trailing dots, are left out.
        if (e > p) segs.push_back(trimmedSegment(name.substr(p, e - p)));
        p = e + 1;
    }
    std::string out = "\\";
    for (size_t i = 0; i < segs.size(); ++i) out += (i ? "." : "") + segs[i];
    return out;
}

std::vector<Declaration> declarationsOf(std::string_view s) {
    std::vector<Declaration> out;
    struct Open {
        std::string path;        // the scope inside this brace
        long declaration = -1;   // index in `out` whose end this brace closes
    };
    // The root entry at the bottom is never popped, so a stray '}' is ignored rather than emptying
    // the stack.
    std::vector<Open> stack{{"\\", -1}};
    std::string pendingPath;     // a scope keyword's path, waiting for its body
    long pendingDecl = -1;
    size_t p = 0;
    while (p < s.size()) {
        const size_t q = skipQuoted(s, p);
        if (q != p) {
            p = q;
            continue;
        }
        const char c = s[p];
        if (c == '{') {
            // A brace after a scope keyword's header opens that object's scope; any other brace,
            // such as a package's or a control statement's, keeps the enclosing scope so braces
            // still balance.
            if (!pendingPath.empty()) stack.push_back({pendingPath, pendingDecl});
            else stack.push_back({stack.back().path, -1});
            pendingPath.clear();
            pendingDecl = -1;
            ++p;
            continue;
        }
        if (c == '}') {
            if (stack.size() > 1) {
                // Closing a declaration's body moves its end past this brace, replacing the
                // header's end set when it was found.
                if (stack.back().declaration >= 0) out[size_t(stack.back().declaration)].end = p + 1;
                stack.pop_back();
            }
            ++p;
            continue;
        }
        // A word counts only when no name character precedes it, so "MyDevice(" is not read as
        // Device.
        if (std::isalpha(static_cast<unsigned char>(c)) && (p == 0 || !isNameChar(s[p - 1]))) {
            size_t e = p;
            while (e < s.size() && isNameChar(s[e])) ++e;
            const std::string_view word = s.substr(p, e - p);
            const Keyword* kw = nullptr;
            for (const Keyword& k : kKeywords)
                if (word == k.word) kw = &k;
            size_t open = e;
            while (open < s.size() && (s[open] == ' ' || s[open] == '\t')) ++open;
            // The keyword must be followed by '(' after spaces or tabs only; otherwise the whole
            // word is skipped.
            if (!kw || open >= s.size() || s[open] != '(') {
                p = e;
                continue;
            }
            // The object's name: the first argument.
            size_t a = open + 1;
            while (a < s.size() && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
            size_t b = a;
            while (b < s.size() && (isNameChar(s[b]) || s[b] == '\\' || s[b] == '^' || s[b] == '.')) ++b;
            const size_t close = closeParen(s, open);
            // A first argument that is no name, such as a string, makes no declaration.
            if (b == a) {
                p = e;
                continue;
            }
            // The end starts at the header's closing parenthesis, which stays the end of a Name
            // and of a scope keyword never followed by a brace.
            Declaration d{resolvePath(stack.back().path, s.substr(a, b - a)), std::string(word), p, close};
            out.push_back(d);
            if (kw->scope) {
                pendingPath = d.path;
                pendingDecl = long(out.size() - 1);
                p = close;  // the header holds no declarations
            } else {
                p = e;      // a Name's value may hold nothing named, but braces must be counted
            }
            continue;
        }
        ++p;
    }
    return out;
}

}  // namespace corvane::answers
