// The disassembly layout the repair catalogue was written for.
//
// Today's disassembler annotates its output: reserved-name descriptions after
// declarations (`Method (_WAK, 1, NotSerialized)  // _WAK: Wake`), descriptions
// of EISA ids and UUIDs, resolved-path comments after statements
// (`Store (Zero, GOSI) /* \GOSI */`) and notification descriptions. The older
// layout has none of them, and the repair rules match statements that follow one
// another with nothing but white space between. These functions bring a
// disassembly back to that layout; every other comment (descriptor field names,
// buffer offsets, argument counts, the header block) and everything inside
// string literals stays.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

std::string toLegacyLayout(std::string_view dsl, std::string_view amlName);

// Whether a disassembly is whole: it declares a DefinitionBlock and its last
// character, blanks aside, is the brace that closes it (a write cut short by a
// full disk ends anywhere else).
bool wholeDisassembly(std::string_view dsl);

}  // namespace corvane
