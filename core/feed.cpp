// The version feed (see feed.h).
#include "core/feed.h"

#include <QUrl>

namespace corvane::update {

namespace {
const char* const kBuiltInAppCast = "https://corvane.org/Archivos/Corvane_AppCast";
}

QString appCastAddress() {
    // qEnvironmentVariableIsSet is true even for a variable set to an empty value, and that empty
    // value is then returned.
    if (qEnvironmentVariableIsSet("CORVANE_APPCAST")) return qEnvironmentVariable("CORVANE_APPCAST");
    return QString::fromLatin1(kBuiltInAppCast);
}

Feed parseFeed(const QString& body) {
    Feed f;
    // Without a TAB, the whole body, line end included, becomes the version. "1.2.3\tPAGE\n" gives
    // version "1.2.3" and address "PAGE" once the trailing newline is chopped.
    const qsizetype tab = body.indexOf(QLatin1Char('\t'));
    if (tab < 0) {
        f.version = body;
        return f;
    }
    f.version = body.left(tab);
    const qsizetype next = body.indexOf(QLatin1Char('\t'), tab + 1);
    f.address = next < 0 ? body.mid(tab + 1) : body.mid(tab + 1, next - tab - 1);
    while (!f.address.isEmpty() && f.address.back().isSpace()) f.address.chop(1);
    return f;
}

// Dots are removed before reading, so "1.10" gives 110 and "1.9" gives 19. The arithmetic is
// unsigned so that overflow wraps in a defined way; "-5" becomes 0u - 5, which the cast turns into
// -5.
qint32 versionNumber(const QString& version) {
    QString digits = version;
    digits.remove(QLatin1Char('.'));
    qsizetype i = 0;
    while (i < digits.size() && (digits[i] == QLatin1Char(' ') || digits[i] == QLatin1Char('\t'))) ++i;
    bool negative = false;
    if (i < digits.size() && (digits[i] == QLatin1Char('-') || digits[i] == QLatin1Char('+'))) {
        negative = digits[i] == QLatin1Char('-');
        ++i;
    }
    quint32 value = 0;
    for (; i < digits.size() && digits[i] >= QLatin1Char('0') && digits[i] <= QLatin1Char('9'); ++i)
        value = value * 10u + quint32(digits[i].unicode() - '0');
    if (negative) value = 0u - value;
    return qint32(value);
}

bool isWebAddress(const QString& address) {
    // StrictMode rejects malformed addresses. An address also needs a host and an http or https
    // scheme, compared without regard to case.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

}  // namespace corvane::update
