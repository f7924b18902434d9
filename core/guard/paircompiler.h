// The compiler in private folders, two texts at a time: each text is written as
// dsdt.dsl into a scratch folder of its own and compiled beside itself, away
// from the user's working folder, and its report is read.
#pragma once

#include <QTemporaryDir>

#include <functional>
#include <string>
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
    // ten times a second while the compiler runs.
    std::vector<CompileJudgement> operator()(const std::vector<std::string>& texts,
                                             const std::function<void()>& waiting);

    int runs = 0;  // texts compiled so far

private:
    CompileJudgement compile(const std::string& text, const fs::path& folder) const;

    fs::path compiler_;
    QTemporaryDir dir_;
    std::vector<fs::path> folders_;
};

}  // namespace corvane
