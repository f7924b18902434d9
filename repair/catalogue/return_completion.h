// The return completion row: a method that falls off its end is recognised by
// its declaration (head) and characteristic statements (anchors), and the
// closing braces after the last anchor are replaced by a return statement and
// the same braces.
//
//   pattern:     ⟨1: head anchors⟩ ⟨2: closing part⟩
//   replacement: group 1 + tail
//
// The closing part is `braces` closing braces, each of which may be preceded by
// white space, unless `closing` spells it out (for the few rows whose closing
// part differs). The tail is written in the replacement notation, for example
//   R"~("Return (Zero)}")~"   or   R"~(line break + "Return (Zero)" + line break + "}")~"
#pragma once

#include "repair/rule.h"

namespace corvane::repair::catalogue {

Rule returnCompletion(const char* name, const char* head, const char* anchors, int braces, const char* tail,
                      const char* closing = nullptr);

}  // namespace corvane::repair::catalogue
