// The second catalogue: repairs read from the compiler's report. Each row maps
// an error number to a repair function that looks at the place the compiler
// names and proposes a change of the text there, or nothing when the place is
// not one it knows how to repair. Rows keep what the table does at run time,
// or write what the firmware's author plainly meant; none deletes working code
// to silence an error.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/compile/compilerreport.h"
#include "core/reportrepair/asltext.h"

namespace corvane::reportrepair {

// Replace `length` characters at `at` by `text`.
struct Change {
    size_t at = 0;
    size_t length = 0;
    std::string text;
    bool operator==(const Change&) const = default;
};

// What a repair function sees: the text the compiler read, its lines and
// blocks, the error it is asked to repair, and the whole report.
struct Place {
    std::string_view text;
    const Lines& lines;
    const Blocks& blocks;
    const CompileJudgement::Error& error;
    const CompileJudgement& report;
};

// Changes that do not overlap, in any order; none when the row does not apply.
using RepairFn = std::vector<Change> (*)(const Place&);

struct Row {
    int error;                // the compiler's error number
    const char* name;
    const char* description;  // one line
    RepairFn repair;
};

// The rows, tried in order for each error: the first that proposes a change wins.
extern const std::span<const Row> kRows;

// The repair functions, one per kind of place (cases.cpp, statements.cpp,
// declarations.cpp, objects.cpp, descriptors.cpp, and below).
std::vector<Change> removeUnreachableCases(const Place& p);
std::vector<Change> whileToSwitch(const Place& p);
std::vector<Change> switchOfIfChain(const Place& p);
std::vector<Change> removeStrayOperandLines(const Place& p);
std::vector<Change> dropNoEffectStatement(const Place& p);
std::vector<Change> redeclareMethodLocalExternal(const Place& p);
std::vector<Change> removeMethodLocalExternal(const Place& p);
std::vector<Change> declareMissingExternal(const Place& p);
std::vector<Change> idAsMethod(const Place& p);
std::vector<Change> valueAsMethod(const Place& p);
std::vector<Change> returnThroughLocal(const Place& p);
std::vector<Change> tagZeroDescriptor(const Place& p);
// Objects moved out of a method or a scope (scopes.cpp).
std::vector<Change> hoistConstantObjects(const Place& p);
std::vector<Change> scopeToPaths(const Place& p);
std::vector<Change> dropUnreachableExternalScope(const Place& p);
// Calls and declarations written as the table's bytes allow (calls.cpp).
std::vector<Change> removeUnprintableExternal(const Place& p);
std::vector<Change> nameForEmptyCall(const Place& p);
std::vector<Change> implicitReturn(const Place& p);
std::vector<Change> dropArgumentsBeyondLastCall(const Place& p);

// A field unit created again under a load-time If, read through a method (rebinding.cpp).
std::vector<Change> rebindFieldUnitByCondition(const Place& p);
// Store operators written as the interpreter reads them (stores.cpp).
std::vector<Change> storeSourceThroughReference(const Place& p);
std::vector<Change> storeIntoExternalCallByName(const Place& p);

// Values the compiler refuses where the firmware's bytes hold them (descriptorvalues.cpp).
std::vector<Change> refusedDescriptorAsBuffer(const Place& p);
std::vector<Change> zeroRegionLength(const Place& p);
std::vector<Change> regionLengthBeyondCheck(const Place& p);

}  // namespace corvane::reportrepair
