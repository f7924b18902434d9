// The compiler in private folders, two texts at a time: each text is written as
// dsdt.dsl into a scratch folder of its own and compiled beside itself, away
// from the user's working folder, and its report is read.
#pragma once

#include <QTemporaryDir>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/folders.h"
#include "core/guard/compilerreport.h"

namespace corvane {

class PairCompiler {
public:
    static constexpr size_t kSlots = 2;

    // Throws FileError when the scratch folders cannot be made. `purpose` names
    // the work in that message ("the guarded repair").
    PairCompiler(const Folders& f, const std::string& iaslbin, const std::string& purpose = "the guarded repair");

    // Judges every text, at most kSlots at a time; `waiting` is called about
    // ten times a second while the compiler runs. A text whose report is
    // already known (see remember) is not compiled again.
    std::vector<CompileJudgement> operator()(const std::vector<std::string>& texts,
                                             const std::function<void()>& waiting);

    // Takes `judgement` as the report on `text` (as this compiler would write
    // it, with LF line ends), so that judging that text compiles nothing: the
    // compiler gives the same report on the same text every time.
    void remember(const std::string& text, CompileJudgement judgement);

    int runs = 0;  // texts compiled so far

private:
    CompileJudgement compile(const std::string& text, const fs::path& folder) const;

    fs::path compiler_;
    QTemporaryDir dir_;
    std::vector<fs::path> folders_;
    std::unordered_map<std::string, CompileJudgement> known_;  // by text
};

}  // namespace corvane
