/*
 * A fixed-size, minimisable window holding a single centred label that asks the user to wait. Its
 * colours are set here rather than taken from the theme, and it is centred on the screen once,
 * when built.
 */
#include "app/popup.h"

#include <QLabel>

#include "widgets/backdrop.h"

popup::popup(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint) {
    setObjectName("popup");
    setWindowTitle(QStringLiteral("Info"));
    setFixedSize(300, 74);
    info = new QLabel(QStringLiteral("\nSearch and repair in progres....\nplease wait."), this);
    info->setObjectName("info");
    info->setGeometry(9, 7, 282, 49);
    info->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    info->setTextInteractionFlags(Qt::NoTextInteraction);
    // Black text on a light background of its own, whatever the desktop theme.
    corvane::setColours(this, Qt::black, QColor(0xec, 0xec, 0xec));
    corvane::centreOnScreen(this);
}
