// Where the named objects of an ASL text are declared: a light reading of the
// scopes (Scope, Device, Method, ...) and of Name declarations, giving each
// object's full path and the span of text that declares it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane::answers {

struct Declaration {
    std::string path;   // "\_SB.PCI0.BAT0._BST": segments without trailing underscores
    std::string kind;   // "Method", "Name", "Device", "Scope", ...
    size_t start = 0;   // the keyword
    size_t end = 0;     // past the closing brace (or parenthesis of a Name)
};

std::vector<Declaration> declarationsOf(std::string_view asl);

// The full path of `name` written inside the scope `scope` (both as above):
// a path from the root, with parent prefixes, or relative to the scope.
std::string resolvePath(const std::string& scope, std::string_view name);

}  // namespace corvane::answers
