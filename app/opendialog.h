// "Abrir…": the dialog that asks for a table to repair. It takes what a drop
// takes: a compiled table, ASL source, an acpidump text, or a folder that
// holds a machine's tables.
#pragma once

#include <QString>

#include <functional>

class QWidget;

// The chosen file or folder, or empty when the user cancelled.
QString chooseTableToOpen(QWidget* parent);

// Replaces the dialog (for tests); an empty chooser brings the dialog back.
void setOpenChooser(std::function<QString(QWidget*)> chooser);
