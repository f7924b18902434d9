/*
 * Shows the About dialog: an icon, credits, a site link and an update button. CreditsLabel paints
 * its own text; in the first line holding a run of two or more spaces, it draws the words before
 * the run and leaves room for the link, a sibling label. placeLink moves that link after those
 * words, or onto the next line when both do not fit, and stores beforeX and linkOnOwnLine, which
 * paintEvent reads. placeLink reruns on setLink, resize, move and font or style change. SiteLink
 * opens the home page on a left click, and the button starts an update check owned by the
 * application.
 */
#include "update/aboutwindow.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QtMath>
#include <QTextLayout>
#include <QUrl>

#include "widgets/backdrop.h"
#include "widgets/identity.h"
#include "core/feed.h"
#include "update/updatenotification.h"

CreditsLabel::CreditsLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setWordWrap(true);
    QFont f = font();
    f.setBold(true);
    setFont(f);
}

void CreditsLabel::setLink(QLabel* l) {
    link = l;
    // Placing at once puts the link in its slot before any resize or move event arrives.
    placeLink();
}

void CreditsLabel::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    placeLink();
}

void CreditsLabel::moveEvent(QMoveEvent* e) {
    QLabel::moveEvent(e);
    // The link is positioned in parent coordinates taken from pos(), so moving this label must
    // move the link too.
    placeLink();
}

void CreditsLabel::changeEvent(QEvent* e) {
    QLabel::changeEvent(e);
    // Font and style changes alter the widths and line spacing that placeLink measures.
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) placeLink();
}

namespace {

// The words of the first line that has a gap, before the gap; empty when none has.
QString wordsBeforeGap(const QString& text) {
    // Single spaces between words never match; only a run of two or more is a gap.
    static const QRegularExpression gap(QStringLiteral(" {2,}"));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = gap.match(line);
        if (m.hasMatch()) return line.left(m.capturedStart());
    }
    return {};
}

}  // namespace

void CreditsLabel::placeLink() {
    if (!link || !parentWidget()) return;
    const QString before = wordsBeforeGap(text());
    // With no gap the link stays where it was and the stored placement is left unchanged.
    if (before.isEmpty()) return;
    const QRectF area = contentsRect();
    const QFontMetricsF metrics(font());
    const QFontMetricsF linkMetrics(link->font());
    // The trailing space makes the link start one space after the words.
    const qreal beforeWidth = metrics.horizontalAdvance(before + QLatin1Char(' '));
    const qreal linkWidth = linkMetrics.horizontalAdvance(link->text()) + 2;
    const int height = qCeil(qMax(metrics.lineSpacing(), linkMetrics.lineSpacing()));
    // For example, a 261-wide area with words 150 wide and a link 120 wide gives 270 > 261, so the
    // link gets its own line.
    linkOnOwnLine = beforeWidth + linkWidth > area.width();
    qreal linkX;
    int linkY = int(area.top());
    if (linkOnOwnLine) {
        // On its own line the link is centred one line spacing below the words, which are centred
        // alone.
        beforeX = area.left() + qMax<qreal>(0, (area.width() - metrics.horizontalAdvance(before)) / 2);
        linkX = area.left() + qMax<qreal>(0, (area.width() - linkWidth) / 2);
        linkY += qCeil(metrics.lineSpacing());
    } else {
        beforeX = area.left() + (area.width() - beforeWidth - linkWidth) / 2;
        linkX = beforeX + beforeWidth;
    }
    link->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Adding pos() turns this label's coordinates into the parent's, since the link is a sibling.
    link->setGeometry(QRect(pos() + QPoint(qFloor(linkX), linkY), QSize(qCeil(linkWidth), height)));
    // Repaint so paintEvent uses the new beforeX and linkOnOwnLine.
    update();
}

void CreditsLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    p.setFont(font());
    const QRectF area = contentsRect();
    const QFontMetricsF metrics(font());
    QTextOption centred(Qt::AlignHCenter);
    centred.setWrapMode(QTextOption::WordWrap);
    qreal y = area.top();
    // Each paragraph wraps and centres its text from the current y and moves y past its lines, so
    // paragraphs stack.
    auto paragraph = [&](const QString& text) {
        QTextLayout layout(text, font());
        layout.setTextOption(centred);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(area.width());
            line.setPosition(QPointF(area.left(), y));
            y += line.height();
        }
        layout.endLayout();
        // The lines already hold absolute positions, so the layout is drawn at the origin.
        layout.draw(&p, QPointF(0, 0));
    };
    static const QRegularExpression gap(QStringLiteral(" {2,}"));
    for (const QString& text : this->text().split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = gap.match(text);
        // Lines without a gap, or any line before a link is set, are painted whole, spaces
        // included.
        if (!link || !m.hasMatch()) {
            paragraph(text);
            continue;
        }
        const QString before = text.left(m.capturedStart());
        const qreal width = metrics.horizontalAdvance(before);
        p.drawText(QRectF(beforeX, y, width + 1, metrics.height()), Qt::AlignLeft | Qt::AlignTop, before);
        // Skips one line, or two when the link sits on its own line, so the rest goes below the
        // link.
        y += metrics.lineSpacing() * (linkOnOwnLine ? 2 : 1);
        // The rest is trimmed, so the gap's blanks never start the wrapped text below.
        paragraph(text.mid(m.capturedEnd()).trimmed());
    }
}

SiteLink::SiteLink(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont f = font();
    f.setBold(true);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor(0xE9, 0x71, 0x00));
    setPalette(pal);
}

bool SiteLink::StaticText2_MouseDown() {
    corvane::openAddress(window(), QUrl(QString::fromLatin1(corvane::kHomePage)));
    return false;
}

void SiteLink::mousePressEvent(QMouseEvent* e) {
    // Only the left button opens the page; the base handler still runs for every press.
    if (e->button() == Qt::LeftButton) StaticText2_MouseDown();
    QLabel::mousePressEvent(e);
}

QString AboutWindow::creditsText() {
    // The 21 blanks form the gap CreditsLabel finds; the link's position comes from font
    // measurements, not from the blank count.
    return QStringLiteral("Program by Halvorn, visit") + QString(21, QLatin1Char(' ')) +
           QStringLiteral("for more Hackintosh stuff. \n") + QStringLiteral("Icon by Ilse Marrow and Teo Varga.\n") +
           QStringLiteral("Iasl binary (2010/10/13) by intel.\n") + QStringLiteral("Contact: ") +
           corvane::kSupportAddress;
}

AboutWindow::AboutWindow(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint) {
    setObjectName("AboutWindow");
    setWindowTitle(QStringLiteral("About Corvane"));
    resize(497, 199);

    Canvas1 = new QLabel(this);
    Canvas1->setObjectName("Canvas1");
    Canvas1->setGeometry(49, 14, 126, 131);
    Canvas1->setPixmap(corvane::picture(QStringLiteral("iconoprog"))
                           .scaled(126, 131, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    Canvas1->setAlignment(Qt::AlignCenter);

    StaticText1 = new CreditsLabel(creditsText(), this);
    StaticText1->setObjectName("StaticText1");
    StaticText1->setGeometry(187, 43, 261, 80);
    // The window sets its own light background with its dark text, so a
    // dark desktop theme leaves the credits readable.
    corvane::setColours(this, Qt::black, QColor(0xec, 0xec, 0xec));

    StaticText2 = new SiteLink(QString::fromLatin1(corvane::kWebSite), this);
    StaticText2->setObjectName("StaticText2");
    StaticText2->setGeometry(365, 39, 100, 20);
    // Its place follows the words before it: right after "visit".
    StaticText1->setLink(StaticText2);

    BevelButton1 = new QPushButton(QStringLiteral("Check for updates"), this);
    BevelButton1->setObjectName("BevelButton1");
    BevelButton1->setGeometry(184, 164, 129, 22);
    connect(BevelButton1, &QPushButton::clicked, this, &AboutWindow::BevelButton1_Action);
    corvane::centreOnScreen(this);
}

void AboutWindow::BevelButton1_Action() {
    // The check outlives this window: it belongs to the application.
    auto* u = new UpdateNotification(QCoreApplication::instance());
    // These settings are made before CheckForUpdates is called.
    u->UpdateActionButtonCaption = QStringLiteral("Download");
    u->AppCast = corvane::update::appCastAddress();
    u->DisplayNoUpdateMessage = true;
    u->deleteWhenDone = true;
    u->CheckForUpdates();
}
