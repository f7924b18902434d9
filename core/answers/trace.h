// How the repairs changed a text, repair by repair: the edits that lead from
// the disassembly to the repaired text, each under the name of the repair that
// made it. A difference in the answers is traced back through them to the
// repairs that changed the objects it concerns.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/guard/edits.h"

namespace corvane::answers {

struct TraceStep {
    std::string repair;  // the row's name, or how a compiler-guided change is shown
    Edit edit;           // from the text before this step to the text after it
    // What identifies a compiler-guided change when the repair runs again
    // (see guidedRepairKey); empty for a catalogue row.
    std::string key;
};

struct RepairTrace {
    std::string start;   // the disassembly the repairs started from
    std::vector<TraceStep> steps;
    std::string end;     // the text after the last step
    bool valid = false;  // `end` is the repaired text that was compiled
};

// Runs the repair catalogue again over `start`, leaving out the rows named in
// `skip` (those the guard withdrew), and records each row's edit. The trace is
// valid when it ends at `repaired`.
RepairTrace traceCatalogue(const std::string& start, const std::string& repaired,
                           const std::set<std::string>& skip = {});

// Adds one step from the trace's end to `text`, under `repair`.
void addStep(RepairTrace& trace, const std::string& repair, const std::string& text);

// Adds one step that replaces `length` characters at `at` of the trace's end
// by `replacement`.
void addChange(RepairTrace& trace, const std::string& repair, const std::string& key, size_t at, size_t length,
               const std::string& replacement);

// A compiler-guided change as a key, and back: the row and the lines before
// and after it.
std::string guidedRepairKey(const std::string& repair, const std::string& before, const std::string& after);
bool readGuidedRepairKey(const std::string& key, std::string& repair, std::string& before, std::string& after);

// The repairs whose edits touch the declaration of the object at `path` (a
// path as in the answers, "\_SB.BAT0._BST"), or the declarations of the names
// that declaration uses, in the order they ran.
std::vector<std::string> repairsBehind(const RepairTrace& trace, const std::string& path);
// The same as steps: the first step of each repair behind it.
std::vector<const TraceStep*> stepsBehind(const RepairTrace& trace, const std::string& path);

}  // namespace corvane::answers
