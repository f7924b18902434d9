#include "widgets/backdrop.h"

#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QUrl>

#include "core/folders.h"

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
    return QPixmap(QStringLiteral(":/corvane/") + name + QStringLiteral(".png"));
}

void centreOnScreen(QWidget* w) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect area = screen->availableGeometry();
    QSize size = w->frameGeometry().size().expandedTo(w->size());
    w->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

Qt::WindowFlags documentWindowFlags() {
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
}

void openWorkingFolder(QWidget* parent) {
    const Folders f = Folders::fromExecutable();
    const QString folder = QFile::decodeName(f.working.string().c_str());
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        alert(parent, QStringLiteral("The working folder could not be opened in a file manager. Your files are in:\n") +
                          folder);
}

void alert(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Corvane"), text, QMessageBox::Ok, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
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
