// The second catalogue's rows, in the order they are tried for an error.
#include "core/reportrepair/catalogue.h"

namespace corvane::reportrepair {
namespace {

constexpr Row kTable[] = {
    {6022, "unreachable-case", "Removes a Case whose values all appeared before it in the Switch; a Case (Package) loses only its repeated values",
     removeUnreachableCases},
    {kSyntaxError, "switch-written-as-while", "Writes Switch for a While whose block holds only Case and Default clauses, as the disassembler leaves some Switch statements",
     whileToSwitch},
    {kSyntaxError, "stray-operand-line", "Removes lines holding only an operand (Arg0, Local1, a constant, a string) left where a call lost its arguments",
     removeStrayOperandLines},
    {6114, "no-effect-statement", "Removes an operator statement whose result is unused and that reads only arguments, locals, constants and plain names; otherwise stores its result in an unused Local",
     dropNoEffectStatement},
};

}  // namespace

const std::span<const Row> kRows{kTable};

}  // namespace corvane::reportrepair
