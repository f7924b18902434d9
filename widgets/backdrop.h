// Fixed-size windows with a background picture, and small helpers the
// windows share.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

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
