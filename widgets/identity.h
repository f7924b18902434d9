// Who the program is and where its makers can be reached.
#pragma once

#include <QCoreApplication>
#include <QString>

#include "core/version.h"

namespace corvane {

inline constexpr const char* kSupportAddress = "support@corvane.org";
inline constexpr const char* kWebSite = "corvane.org";
inline constexpr const char* kHomePage = "https://corvane.org/";

// Names the program to Qt. Remembered settings then live in one file,
// ~/.config/Corvane/corvane.conf, read by every window at start.
inline void nameProgram() {
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("corvane"));
}

}  // namespace corvane
