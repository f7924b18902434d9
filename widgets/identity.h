// Who the program is and where its makers can be reached.
#pragma once

#include "core/version.h"

namespace corvane {

inline constexpr const char* kSupportAddress = "support@corvane.org";
inline constexpr const char* kWebSite = "corvane.org";
inline constexpr const char* kHomePage = "https://corvane.org/";

}  // namespace corvane
