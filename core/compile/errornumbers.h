// The compiler's error numbers that the program reads from its report, by
// what they say. The numbers are the compiler's own ("Error    6126 - ...").
#pragma once

namespace corvane::iaslerror {

inline constexpr int kNotAligned = 6001;                 // "Must be a multiple of alignment/granularity value"
inline constexpr int kTooFewArguments = 6005;            // "Too few arguments" for a method, by an earlier call
inline constexpr int kCaseValueRepeated = 6022;          // "Case value already specified"
inline constexpr int kAccessWidthOverRegion = 6029;      // "Access width is greater than region size"
inline constexpr int kFieldPastRegion = 6030;            // "Access width of Field Unit extends beyond region limit"
inline constexpr int kIdLength = 6033;                   // an id string of the wrong length
inline constexpr int kIdSuffixNotHex = 6035;             // an id string whose suffix is not hex
inline constexpr int kLengthFixedFlags = 6043;           // "Invalid combination of Length and Min/Max fixed flags"
inline constexpr int kGranularityWithFixedWindow = 6047; // "Granularity must be zero for fixed Min/Max"
inline constexpr int kLengthBeyondWindow = 6049;         // "Length is larger than Min/Max window"
inline constexpr int kLengthNotWindow = 6050;            // "Length is not equal to fixed Min/Max window"
inline constexpr int kMinAboveMax = 6051;                // "Address Min is greater than Address Max"
inline constexpr int kInvalidType = 6058;                // "Invalid type": an operand of a type the operator refuses
inline constexpr int kIdAsterisk = 6061;                 // an id string with a leading asterisk
inline constexpr int kNameExists = 6074;                 // "Name already exists in scope"
inline constexpr int kNoReturnValue = 6080;              // "Called method returns no value"
inline constexpr int kObjectDoesNotExist = 6084;         // "Object does not exist"
inline constexpr int kNotAMethod = 6086;                 // "Not a control method, cannot invoke"
inline constexpr int kZeroDescriptorUntagged = 6090;     // "Min/Max/Length/Gran are all zero, but no resource tag"
inline constexpr int kMustBeMethod = 6103;               // a reserved name that must be a method
inline constexpr int kReservedType = 6105;               // "Invalid object type for reserved name"
inline constexpr int kResultNotUsed = 6114;              // "Result is not used, operator has no effect"
inline constexpr int kSyntax = 6126;                     // "syntax error": the semantic checks are skipped after one
inline constexpr int kIdLowerCase = 6136;                // "Non-hex letters must be upper case"
inline constexpr int kExternalScopeInDsdt = 6148;        // "Illegal open scope on external object from within DSDT"
inline constexpr int kRecursiveCreator = 6152;           // "Illegal recursive call to method that creates named objects"
inline constexpr int kZeroRegionLength = 6162;           // "Operation Region declared with zero length"
inline constexpr int kMethodLocalExternal = 6163;        // an External of an object a method creates
inline constexpr int kProcessorUidType = 6167;           // a processor's _UID of the wrong type

}  // namespace corvane::iaslerror
