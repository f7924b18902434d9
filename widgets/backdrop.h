// Fixed-size windows with a background picture, and small helpers the
// windows share.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QUrl;

namespace corvane {

// The program's pictures: "fondoapp", "fondoresults", "fondohacks", "iconoprog".
QPixmap picture(const QString& name);

// Places a window in the middle of the main screen.
void centreOnScreen(QWidget* w);

// Window flags of a document window with close and minimise boxes and no zoom box.
Qt::WindowFlags documentWindowFlags();

// Opens the working folder in the desktop's file manager; tells the user
// when that is not possible.
void openWorkingFolder(QWidget* parent);

// A modal alert with an OK button.
void alert(QWidget* parent, const QString& text);

// Opens a web address in the desktop's browser; when none opens it, shows the
// address in a message the user can copy it from.
void openAddress(QWidget* parent, const QUrl& address);

// Gives a surface that paints itself a text and a background colour together,
// so that a dark or light desktop theme cannot leave text on a background of
// the same tone.
void setColours(QWidget* w, const QColor& text, const QColor& background);

// The text broken between words into lines of at most `width` characters
// (line breaks of its own are kept), for tooltips that would otherwise run
// across the screen.
QString wrappedToolTip(const QString& text, int width = 60);

// From now on every plain-text tooltip of the application shows wrapped as
// above; the widgets keep their tooltip texts as they are.
void wrapToolTips();

}  // namespace corvane

// A widget painted with a picture that fills it.
class Backdrop : public QWidget {
    Q_OBJECT
public:
    explicit Backdrop(const QString& pictureName, QWidget* parent = nullptr, Qt::WindowFlags flags = {});

protected:
    void paintEvent(class QPaintEvent* e) override;

private:
    QPixmap pic;
};
