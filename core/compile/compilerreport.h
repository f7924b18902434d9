// Reading the compiler's report: how far the compile got, how many errors and
// warnings it counted, and every error with its number, source line, column,
// named object and message. Plain text in, plain data out: no compiler runs here.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/compile/errornumbers.h"

namespace corvane {

// The compiler stops listing errors after this many; a count at the cap is a
// lower bound.
inline constexpr long kReportedErrorCap = 200;

// The compiler's number for a syntax error. After one, the compiler skips its
// semantic checks, so the other errors of the text are not listed yet.
inline constexpr int kSyntaxError = iaslerror::kSyntax;

// One run of the compiler on a text, as a later stage can take it in place of
// compiling the same text again: the compiler gives the same report and table
// for the same text under the same file name.
struct CompileRun {
    std::string digest;  // of the text as compiled (LF line ends): textDigest
    int exitStatus = 0;
    std::string output;  // all the compiler printed
    std::string table;   // the table it wrote, when it ended with status 0
};

// The digest CompileRun::digest holds for `text` (as written, LF line ends).
std::string textDigest(std::string_view text);

// What a compiler report says about the text it compiled.
struct CompileJudgement {
    // How far the compiler got: a report that names no error count ranks below a
    // compile stopped by syntax errors, which ranks below a complete analysis.
    enum Stage { Analysed = 0, SyntaxStopped = 1, Unreadable = 2 };
    Stage stage = Unreadable;
    long errors = 0;
    long warnings = 0;
    // The report said it stopped listing errors (kReportedErrorCap).
    bool capped = false;
    // Every error of the report in order: `key` is the error without its
    // position (number, text and object), `shown` adds the source line, `line`
    // is that line's number (0 when the report names none).
    struct Error {
        std::string key;
        std::string shown;
        long line = 0;
        int number = 0;        // the compiler's error number, 6126 for a syntax error
        long column = 0;       // 1-based column of the caret, near the end of the offending token; 0 when unknown
        std::string object;    // the object the message names, "(BAR_)" -> "BAR_"; may be empty
        std::string message;   // the message without number, caret and object
        std::string source;    // the source line as the report quotes it
    };
    std::vector<Error> list;
    // The run the report came from, when this program ran the compiler on the
    // text in a folder of its own (shared: copies of a judgement are cheap).
    std::shared_ptr<const CompileRun> run;

    // The listed errors with this number.
    long count(int number) const;
    // Syntax errors: the listed ones, at least one when the compile stopped on them.
    long syntaxErrors() const;

    // Worse: a later stage, or the same stage with more errors.
    bool worseThan(const CompileJudgement& o) const {
        return stage != o.stage ? stage > o.stage : errors > o.errors;
    }
};

// Reads a report of compiling `source` (the path as given to the compiler);
// `exitStatus` other than 0 with no error counted counts as one error.
CompileJudgement judgeReport(const std::string& report, int exitStatus, const std::string& source);

}  // namespace corvane
