// The menu bar: Spanish File and Edit menus, the compiler setting and About.
#pragma once

#include <QMenuBar>
#include <QPointer>

class MenuBar1 : public QMenuBar {
    Q_OBJECT
public:
    explicit MenuBar1(QWidget* parent = nullptr);

    QMenu* FileMenu = nullptr;
    QAction* FileOpen = nullptr;  // "Abrir…": a table, source, acpidump text or folder
    QAction* FileQuit = nullptr;

    QMenu* EditMenu = nullptr;
    QAction* EditUndo = nullptr;
    QAction* EditCut = nullptr;
    QAction* EditCopy = nullptr;
    QAction* EditPaste = nullptr;
    QAction* EditClear = nullptr;
    QAction* EditSelectAll = nullptr;

    QMenu* config = nullptr;
    QAction* ConfigurationSetIASL = nullptr;
    // Checked: every new table goes through the thorough path (remembered).
    QAction* ConfigurationThorough = nullptr;

    QMenu* Help = nullptr;
    QAction* Appleabout = nullptr;

    // The text area the Edit items act on: the one that last had the focus.
    QWidget* editTarget() const { return target; }
    void setEditTarget(QWidget* w);

private:
    void edit(const char* operation);
    QPointer<QWidget> target;
};
