/*
 * Opening the hack window only shows a notice box with no parent.
 */
#include <QMessageBox>

#include "app/hackwindow.h"

void openHackWindow(Window1&) {
    QMessageBox::information(nullptr, "Hacks", "The hack window is not available yet.");
}
