// Reading ASL source text well enough to repair it at a place the compiler
// names: line numbers, the blocks `{ … }` and what heads them, matching
// brackets, and the values of constants. String literals and comments are
// skipped wherever brackets are counted.
#pragma once

#include <cctype>
#include <cstdint>
#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::reportrepair {

// Lines numbered from 1 as the compiler numbers them; a line ends at LF.
class Lines {
public:
    explicit Lines(std::string_view text);
    long count() const { return static_cast<long>(starts_.size()); }
    size_t start(long line) const;  // offset of the line's first character
    size_t end(long line) const;    // offset of its line end (or the text's end)
    size_t next(long line) const;   // offset after its line end
    std::string_view text(long line) const { return text_.substr(start(line), end(line) - start(line)); }
    long lineAt(size_t pos) const;  // the line holding offset `pos`

private:
    std::string_view text_;
    std::vector<size_t> starts_;
};

// Where code resumes after the string literal or comment that starts at `p`
// (`p` itself when none starts there).
size_t skipLiteral(std::string_view t, size_t p);
// The first position at or after `p` that is neither white space nor a comment.
size_t skipBlank(std::string_view t, size_t p);
// The bracket that closes the one at `open` ('(' or '{'), or npos.
size_t closing(std::string_view t, size_t open);

// The arguments between the parentheses at `open` and `close`: the start of
// each (just after the '(' or ','), and its end (the ',' or ')').
std::vector<std::pair<size_t, size_t>> arguments(std::string_view t, size_t open, size_t close);

// The operands of `Keyword (a, b, c)` between the parentheses at `open` and
// `close`, split at the commas outside brackets: the start of each and its end
// (the ',' or the ')' at `close`). `()` gives one empty operand.
std::vector<std::pair<size_t, size_t>> operandSpans(std::string_view t, size_t open, size_t close);
// The same operands as text, blanks trimmed.
std::vector<std::string_view> operands(std::string_view t, size_t open, size_t close);

// Every `{ … }` block of a text, in the order they open.
struct Block {
    size_t open = 0, close = 0;  // offsets of '{' and '}'
    int parent = -1;             // index of the enclosing block
    size_t head = 0;             // start of the statement that the block belongs to
    // Parentheses still open at '{': the block is part of an expression
    // (`Package () {…}` inside `Return (…)`), not a statement list.
    bool inExpression = false;
};
class Blocks {
public:
    explicit Blocks(std::string_view text);
    const std::vector<Block>& all() const { return blocks_; }
    // The innermost block whose braces enclose `pos`, or -1.
    int enclosing(size_t pos) const;
    // The block's head: "Case (0x03)", "Method (_STA, 0, NotSerialized)".
    std::string_view headText(int b) const;
    // The head's first word: "Case", "Method", "If".
    std::string_view keyword(int b) const;
    // Blocks directly inside `b`, in order.
    std::vector<int> children(int b) const;

private:
    std::string_view text_;
    std::vector<Block> blocks_;
};

// Does this word name a statement list's block: Method, If, Else, ElseIf,
// While, Case, Default, Switch?
bool opensStatements(std::string_view keyword);
// Does this word name a block of the namespace, whose terms run when the table
// loads: DefinitionBlock, Scope, Device, Processor, ThermalZone, PowerResource?
bool opensNamespace(std::string_view keyword);

// The value of an integer constant as the disassembler writes it: Zero, One,
// Ones, 0x1F, 12.
std::optional<uint64_t> integerValue(std::string_view token);

// The text without white space at either end.
std::string_view trimmed(std::string_view s);
// A line's statement: without blanks around it and without a trailing comment
// (string literals are kept whole).
std::string_view statementOf(std::string_view line);

// Arg0 to Arg6, Local0 to Local7.
bool isArgOrLocal(std::string_view word);

// A name segment as the compiler prints it: padded with '_' to four characters.
std::string paddedSegment(std::string_view segment);
// The segments of a name path, each padded, without the root or parent
// prefixes: "\\_SB.PCI0.XYZ" gives "_SB_", "PCI0", "XYZ_".
std::vector<std::string> pathSegments(std::string_view path);
// The path as the compiler names it in a report: its segments padded and
// joined by dots, without prefixes ("^FOO.BA" gives "FOO_.BA__").
std::string normalisedPath(std::string_view path);
// The part after the last dot, backslash or caret.
std::string_view lastSegment(std::string_view path);

// Is `c` a character of a word: a letter, a digit or '_'?
inline bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Is `c` a character of an ACPI name segment or path?
inline bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '\\' ||
           c == '^' || c == '.';
}

// Calls `f(start, end)` for each name path of code in `t`: every run of name
// characters that no name character precedes, outside string literals and
// comments, in order. Stops when `f` returns false.
template <class F>
void forEachNamePath(std::string_view t, F&& f) {
    for (size_t i = 0; i < t.size();) {
        const size_t after = skipLiteral(t, i);
        if (after != i) {
            i = after;
            continue;
        }
        if (!isNameChar(t[i]) || (i > 0 && isNameChar(t[i - 1]))) {
            ++i;
            continue;
        }
        size_t e = i;
        while (e < t.size() && isNameChar(t[e])) ++e;
        if (!f(i, e)) return;
        i = e;
    }
}

}  // namespace corvane::reportrepair
