// File names as messages show them. A name may hold any byte but "/" and NUL:
// a line break and "Compiled: ..." in a name would print a verdict line of its
// own, and escape sequences would reach the terminal. Names are therefore
// shown with their control characters escaped.
#pragma once

#include <string>
#include <string_view>

#include "core/folders.h"

namespace corvane {

// The name as it is when it holds no control character (C0, DEL, or C1
// written in UTF-8); otherwise in single quotes with each control character
// written as \n, \r, \t or \xHH, and a quote or backslash inside escaped too:
// 'two\nlines'.
std::string shownName(std::string_view name);
std::string shownName(const fs::path& path);
inline std::string shownName(const char* name) { return shownName(std::string_view(name)); }
inline std::string shownName(const std::string& name) { return shownName(std::string_view(name)); }

}  // namespace corvane
