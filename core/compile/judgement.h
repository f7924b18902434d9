// Judging one compiler report against another: which errors are new, whether a
// text keeps what an earlier one achieved, and whether it is progress.
#pragma once

#include <string>
#include <vector>

#include "core/compile/compilerreport.h"

namespace corvane {

// The errors of `now` that `before` did not have (as often), in report order.
std::vector<const CompileJudgement::Error*> newErrors(const CompileJudgement& now, const CompileJudgement& before);

// Does `now` keep everything `before` achieved: no lower rank, and no error that
// `before` did not have as often? (The guard's test for a catalogue row.)
bool holdsUp(const CompileJudgement& now, const CompileJudgement& before);

// The first error of `now` that `before` did not have, as shown to the user.
std::string firstNewError(const CompileJudgement& now, const CompileJudgement& before);

// Is `now` progress over `before`? Syntax errors count first: the compiler
// skips its other checks after one, so a text with fewer syntax errors is
// progress even when the errors they hid now show. With as many syntax errors,
// `now` must show no new error and fewer errors in all. A report listing the
// maximum number of errors hides the rest, so its new errors are not held
// against the text that followed it; when both list the maximum, errors of
// `before` gone (by their source lines) are progress as long as the others are
// of kinds `before` listed.
bool isProgress(const CompileJudgement& now, const CompileJudgement& before);

}  // namespace corvane
