// The version feed: a plain-text page of TAB-separated fields, the newest
// version first and the download page's address second.
#pragma once

#include <QString>

namespace corvane::update {

// A real feed is a few dozen bytes: more than this is no feed, and reading on
// would let a server fill the memory.
inline constexpr qint64 kFeedLimit = 64 * 1024;
// A server that has not sent the whole feed after this long is given up.
inline constexpr int kFeedTimeoutMs = 30 * 1000;

// The built-in feed address, or CORVANE_APPCAST when that is set.
QString appCastAddress();

struct Feed {
    QString version;  // field 1: the newest version, such as 1.2.3
    QString address;  // field 2: the download page; empty when the body has no TAB
};

// Field 1 runs to the first TAB (the whole body without one), field 2 to the
// next TAB, without the line end and blanks a feed file ends with; anything
// after that is ignored.
Feed parseFeed(const QString& body);

// A version with its dots removed, read as a decimal number from its leading
// digits (an optional sign first, blanks before it skipped); no digits give 0.
// Wraps like a 32-bit signed integer.
qint32 versionNumber(const QString& version);

// Only web pages are opened from the feed.
bool isWebAddress(const QString& address);

}  // namespace corvane::update
