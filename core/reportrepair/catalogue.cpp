// The second catalogue's rows, in the order they are tried for an error.
#include "core/reportrepair/catalogue.h"

namespace corvane::reportrepair {
namespace {

using namespace iaslerror;

// Each row is positional: the error it answers, its name, its description, and the function that
// builds the changes. One error may head several rows, and one function may serve several errors
// (idAsMethod answers five). Each function shown returns no changes when the text at the error
// lacks the shape it handles, so a row's place decides which shape is tried first. For a syntax
// error on `External (****, UnknownObj)` at the root, whileToSwitch and switchOfIfChain find no
// While or Switch around the line and give nothing. removeUnprintableExternal then deletes the
// line, because '*' is no name character.
constexpr Row kTable[] = {
    {kCaseValueRepeated, "unreachable-case", "Removes a Case whose values all appeared before it in the Switch; a Case (Package) loses only its repeated values",
     removeUnreachableCases},
    {kSyntaxError, "switch-written-as-while", "Writes Switch for a While whose block holds only Case and Default clauses, as the disassembler leaves some Switch statements",
     whileToSwitch},
    {kSyntaxError, "switch-holding-if-chain", "Writes a Switch that holds the If chain on a temporary as the loop it compiles to: the value stored in the temporary, the chain run once in While (One)",
     switchOfIfChain},
    {kSyntaxError, "stray-operand-line", "Removes lines holding only an operand (Arg0, Local1, a constant, a string) left where a call lost its arguments",
     removeStrayOperandLines},
    {kResultNotUsed, "no-effect-statement", "Removes an operator statement whose result is unused and that reads only arguments, locals, constants and plain names; otherwise stores its result in an unused Local",
     dropNoEffectStatement},
    {kMethodLocalExternal, "method-local-external-at-root", "Declares an External of an object a method creates by its last name segment at the root",
     redeclareMethodLocalExternal},
    {kMethodLocalExternal, "method-local-external-removed", "Removes an External of an object a method creates, which declares nothing the table can reach",
     removeMethodLocalExternal},
    {kObjectDoesNotExist, "missing-external", "Declares External at the root a name no line defines: a method when it is called, else of unknown type",
     declareMissingExternal},
    {kIdLength, "id-length-as-method", "Returns an id string of the wrong length from a method of no arguments, its value unchanged", idAsMethod},
    {kIdSuffixNotHex, "id-suffix-as-method", "Returns an id string whose suffix is not hex from a method of no arguments, its value unchanged", idAsMethod},
    {kIdAsterisk, "id-asterisk-as-method", "Returns an id string with an asterisk from a method of no arguments, its value unchanged", idAsMethod},
    {kIdLowerCase, "id-lower-case-as-method", "Returns an id string with lower-case letters from a method of no arguments, its value unchanged", idAsMethod},
    {kMustBeMethod, "reserved-method", "Turns a reserved name that must be a method into a method of no arguments returning the same value", idAsMethod},
    {kReservedType, "reserved-type-as-method", "Returns a reserved name's value of an unexpected type from a method, through a Local, its value unchanged", valueAsMethod},
    {kReservedType, "reserved-return-through-local", "Returns a reserved method's constant of an unexpected type through an unused Local, its value unchanged", returnThroughLocal},
    {kProcessorUidType, "processor-uid-as-method", "Returns a processor's _UID string from a method, through a Local, its value unchanged", valueAsMethod},
    {kZeroDescriptorUntagged, "zero-descriptor-tag", "Gives an all-zero address descriptor a tag name no line uses; its bytes stay the same", tagZeroDescriptor},

    // Descriptor and region values the compiler refuses where the OS reads only the bytes.
    {kMinAboveMax, "min-above-max-template-as-buffer", "Writes a resource template whose descriptor has its minimum above its maximum as a Buffer of the same bytes; its names' references become offsets",
     refusedDescriptorAsBuffer},
    {kGranularityWithFixedWindow, "granularity-template-as-buffer", "Writes a resource template whose fixed window has a granularity as a Buffer of the same bytes; its names' references become offsets",
     refusedDescriptorAsBuffer},
    {kLengthFixedFlags, "length-flags-template-as-buffer", "Writes a resource template whose length does not suit its fixed flags as a Buffer of the same bytes; its names' references become offsets",
     refusedDescriptorAsBuffer},
    {kLengthBeyondWindow, "length-beyond-window-template-as-buffer", "Writes a resource template whose length exceeds its window as a Buffer of the same bytes; its names' references become offsets",
     refusedDescriptorAsBuffer},
    {kLengthNotWindow, "length-not-window-template-as-buffer", "Writes a resource template whose length differs from its fixed window as a Buffer of the same bytes; its names' references become offsets",
     refusedDescriptorAsBuffer},
    {kNotAligned, "alignment-template-as-buffer", "Writes a resource template whose value is not a multiple of its alignment as a Buffer of the same bytes; its names' references become offsets",
     refusedDescriptorAsBuffer},
    {kZeroRegionLength, "zero-region-length", "Writes a region's zero length as Zero, the same value, which the compiler does not check", zeroRegionLength},
    {kAccessWidthOverRegion, "region-width-length-as-sum", "Writes the length of a region narrower than its fields' access width as a sum with Zero, which the compiler folds to the same constant after its checks",
     regionLengthBeyondCheck},
    {kFieldPastRegion, "field-width-region-length-as-sum", "Writes the length of a region a field's access width runs past as a sum with Zero, which the compiler folds to the same constant after its checks",
     regionLengthBeyondCheck},

    // Where objects are created, and calls written as the table's bytes allow.
    {kRecursiveCreator, "recursive-method-constant-objects-lifted", "Declares a recursive method's operation regions at constant addresses, and their fields, once in its enclosing scope under names no line uses, its uses renamed",
     hoistConstantObjects},
    {kExternalScopeInDsdt, "external-scope-as-paths", "Declares the objects of a Scope opened on an External object by their whole paths, when all can be (no fields)",
     scopeToPaths},
    {kExternalScopeInDsdt, "unreachable-external-scope-as-externals", "Writes an If (CondRefOf (X)) run at load that opens a Scope on X, an External object, as External declarations of the scope's objects: X cannot exist while the DSDT loads, so the block never runs",
     dropUnreachableExternalScope},
    {kNameExists, "field-unit-again-under-load-if", "Renames a field unit created again under an If at load, and reads the name elsewhere in its scope through a method that returns the second unit when the If ran, else the first",
     rebindFieldUnitByCondition},
    {kInvalidType, "store-source-through-reference", "Writes the source of a Store that is a device, processor, thermal zone, power resource, mutex, event or region as DerefOf (RefOf (X)), which the interpreter refuses at the same Store",
     storeSourceThroughReference},
    {kInvalidType, "store-into-external-call-by-name", "Declares a method on no table that a Store writes into the call of as UnknownObj and writes its calls without arguments as the name: the same bytes",
     storeIntoExternalCallByName},
    {kSyntaxError, "unprintable-external", "Removes an External the disassembler wrote for a name it could not print (****), which declares nothing",
     removeUnprintableExternal},
    {kNotAMethod, "empty-call-of-object", "Writes a call without arguments of an object that is no method as the name alone: the same bytes", nameForEmptyCall},
    {kNoReturnValue, "implicit-return-of-last-result", "Returns the Local that a method without Return stores its last result in, the value the interpreter returns",
     implicitReturn},
    {kTooFewArguments, "external-call-arguments-beyond-count", "Drops operands without effect that calls of a method on no table took beyond the count a call ending its block shows",
     dropArgumentsBeyondLastCall},
};

}  // namespace

// kRows views kTable in place, with every row in the same order. kTable has static storage, so the
// span stays valid for the whole run. Its size follows the array's, so a row added to kTable
// appears here without further change.
const std::span<const Row> kRows{kTable};

}  // namespace corvane::reportrepair
