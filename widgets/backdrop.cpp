/*
 * Shared window helpers and a widget that fills itself with a picture. Pictures come from
 * compiled-in resources that are registered once at static start-up, and again (at no cost) on
 * each lookup; Backdrop loads its picture through that same lookup and scales it to cover itself.
 * Folders and web addresses are opened through openOutside, and each caller falls back to a modal
 * message when nothing opens. Tooltip wrapping is one event filter on the whole application, found
 * again by its object name so that repeated calls install only one.
 */
#include "widgets/backdrop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QUrl>

#include "core/folders.h"
#include "core/scratch.h"

static void registerPictures() {
    // The pictures are linked from a static library: register them explicitly.
    static const bool done = [] {
        Q_INIT_RESOURCE(corvane);
        return true;
    }();
    (void)done;
}

// Registered at start, so every window of the program finds the pictures.
static const bool picturesRegistered = (registerPictures(), true);

namespace corvane {

QPixmap picture(const QString& name) {
    registerPictures();
    // For "fondoapp" the path is ":/corvane/fondoapp.png"; an unknown name gives a null pixmap,
    // which Backdrop paints as nothing.
    return QPixmap(QStringLiteral(":/corvane/") + name + QStringLiteral(".png"));
}

void centreOnScreen(QWidget* w) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect area = screen->availableGeometry();
    // Before a window is shown its frame may not yet include the title bar, so the larger of frame
    // and client size is used; an 800 by 600 window on a 1920 by 1040 area at the origin moves to
    // (559, 219).
    QSize size = w->frameGeometry().size().expandedTo(w->size());
    w->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

Qt::WindowFlags documentWindowFlags() {
    // CustomizeWindowHint drops the default decorations so only the listed ones appear, and
    // leaving out the maximise hint is what removes the zoom box.
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
}

namespace {

// The program that shows the address outlives this one: it gets the user's
// temporary folder, not this process's scratch folder.
bool openOutside(const QUrl& address) {
    bool opened = false;
    withUsersTemporaryFolder([&] { opened = QDesktopServices::openUrl(address); });
    return opened;
}

}  // namespace

void openWorkingFolder(QWidget* parent) {
    const Folders f = Folders::fromExecutable();
    // The path is decoded from the file system's local encoding, so folder names outside ASCII
    // come through intact.
    const QString folder = QFile::decodeName(f.working.string().c_str());
    if (!openOutside(QUrl::fromLocalFile(folder)))
        alert(parent, QStringLiteral("The working folder could not be opened in a file manager. Your files are in:\n") +
                          folder);
}

void alert(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Corvane"), text, QMessageBox::Ok, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void openAddress(QWidget* parent, const QUrl& address) {
    if (openOutside(address)) return;
    QMessageBox box(QMessageBox::Information, QStringLiteral("Corvane"),
                    QStringLiteral("No web browser could be opened. The address is:"), QMessageBox::Ok, parent);
    box.setInformativeText(address.toString());
    // Selectable text lets the user copy the address when no browser opened.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void setColours(QWidget* w, const QColor& text, const QColor& background) {
    QPalette pal = w->palette();
    // All three colour groups get the same colours, so the text stays readable when the window is
    // inactive or the widget is disabled.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(g, QPalette::WindowText, text);
        pal.setColor(g, QPalette::Text, text);
        pal.setColor(g, QPalette::Window, background);
    }
    w->setPalette(pal);
    // A fully transparent background turns filling off, so the parent shows through instead of a
    // painted fill.
    w->setAutoFillBackground(background.alpha() > 0);
}

QString wrappedToolTip(const QString& text, int width) {
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QString current;
        for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // Greedy fill: a word starts a new line only when the current line is not empty and
            // the word plus one space would pass the width; with width 10, "aaa bbb cccc dd"
            // becomes "aaa bbb" and "cccc dd". A word longer than the width stands alone,
            // unbroken.
            if (!current.isEmpty() && current.size() + 1 + word.size() > width) {
                out << current;
                current.clear();
            }
            current += (current.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        // Pushed even when empty, so blank lines of the text are kept; runs of spaces collapse
        // into one.
        out << current;
    }
    return out.join(QLatin1Char('\n'));
}

namespace {

class ToolTipWrapper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::ToolTip || !o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        const QString tip = w->toolTip();
        // Rich text, and tips that wrapping would leave unchanged, are passed on for Qt to show as
        // usual.
        if (tip.isEmpty() || Qt::mightBeRichText(tip)) return false;
        const QString wrapped = wrappedToolTip(tip);
        if (wrapped == tip) return false;
        // Showing the wrapped text and returning true consumes the event, so the widget's own
        // unwrapped tip does not also appear.
        QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), wrapped, w);
        return true;
    }
};

}  // namespace

void wrapToolTips() {
    const QString name = QStringLiteral("corvaneToolTipWrapper");
    // The filter is a direct child of the application under the name above; if it is found, it is
    // already installed and nothing is added.
    if (!qApp || qApp->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return;
    auto* wrapper = new ToolTipWrapper(qApp);
    wrapper->setObjectName(name);
    qApp->installEventFilter(wrapper);
}

}  // namespace corvane

Backdrop::Backdrop(const QString& pictureName, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), pic(corvane::picture(pictureName)) {}

void Backdrop::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (pic.isNull()) return;
    // Fill the widget, keeping the picture's proportions and its centre.
    QSizeF scaled = QSizeF(pic.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
    QRectF target(QPointF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(target, pic, QRectF(pic.rect()));
}
