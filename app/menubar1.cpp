/*
 * Builds the menu bar's menus and actions, then sends the Edit actions to whichever text widget
 * last held the focus. The focusChanged connection and setEditTarget both update the guarded
 * target pointer, but only for a QTextEdit, QPlainTextEdit or QLineEdit. Focus moving to a button
 * or a menu therefore leaves the earlier text area as the target. Undo, Cut, Copy, Paste and
 * Select All call the target's slot of that name by its name. Clear removes the selection itself,
 * because the three widget types offer no common slot for it.
 */
#include "app/menubar1.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {
// These are the three widget types the Edit items can act on. A null widget fails every cast, so
// it returns false.
bool isTextArea(QWidget* w) {
    return qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QLineEdit*>(w);
}
}  // namespace

MenuBar1::MenuBar1(QWidget* parent) : QMenuBar(parent) {
    setObjectName("MenuBar1");
    // Adds a captioned action to the menu and gives it an object name, so findChild can look it
    // up. It also sets the shortcut; the default empty sequence leaves the action without one.
    auto item = [](QMenu* menu, const char* name, const QString& caption, const QKeySequence& keys = {}) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        a->setShortcut(keys);
        return a;
    };

    FileMenu = addMenu(QStringLiteral("&Archivo"));
    FileMenu->setObjectName("FileMenu");
    FileOpen = item(FileMenu, "FileOpen", QStringLiteral("&Abrir\u2026"), QKeySequence(QStringLiteral("Ctrl+O")));
    FileQuit = item(FileMenu, "FileQuit", QStringLiteral("&Salir"), QKeySequence(QStringLiteral("Ctrl+Q")));
    // The role lets Qt move this item into the application menu on platforms that have one.
    FileQuit->setMenuRole(QAction::QuitRole);
    FileQuit->setShortcutContext(Qt::ApplicationShortcut);  // quits from every window

    EditMenu = addMenu(QStringLiteral("&Edici\u00F3n"));
    EditMenu->setObjectName("EditMenu");
    EditUndo = item(EditMenu, "EditUndo", QStringLiteral("&Deshacer"), QKeySequence(QStringLiteral("Ctrl+Z")));
    EditMenu->addSeparator()->setObjectName("UntitledMenu1");
    EditCut = item(EditMenu, "EditCut", QStringLiteral("Cor&tar"), QKeySequence(QStringLiteral("Ctrl+X")));
    EditCopy = item(EditMenu, "EditCopy", QStringLiteral("&Copiar"), QKeySequence(QStringLiteral("Ctrl+C")));
    EditPaste = item(EditMenu, "EditPaste", QStringLiteral("&Pegar"), QKeySequence(QStringLiteral("Ctrl+V")));
    EditClear = item(EditMenu, "EditClear", QStringLiteral("&Borrar"));
    EditMenu->addSeparator()->setObjectName("UntitledMenu0");
    EditSelectAll =
        item(EditMenu, "EditSelectAll", QStringLiteral("Seleccionar &Todo"), QKeySequence(QStringLiteral("Ctrl+A")));

    config = addMenu(QStringLiteral("Configuration"));
    config->setObjectName("config");
    ConfigurationSetIASL = item(config, "ConfigurationSetIASL", QStringLiteral("Set IASL"));
    ConfigurationThorough = item(config, "ConfigurationThorough", QStringLiteral("Repair new tables until they compile"));
    ConfigurationThorough->setCheckable(true);
    ConfigurationThorough->setToolTip(QStringLiteral(
        "Every new table goes through the thorough path at once: disassembled with the machine's SSDTs, "
        "repaired under the guard, then repaired from the compiler's report."));

    Help = addMenu(QStringLiteral("Help"));
    Help->setObjectName("Help");
    Appleabout = item(Help, "Appleabout", QStringLiteral("About Corvane"));
    Appleabout->setMenuRole(QAction::AboutRole);

    // QTextEdit, QPlainTextEdit and QLineEdit all have slots named undo, cut, copy, paste and
    // selectAll, so calling the slot by name serves all three types.
    connect(EditUndo, &QAction::triggered, this, [this] { edit("undo"); });
    connect(EditCut, &QAction::triggered, this, [this] { edit("cut"); });
    connect(EditCopy, &QAction::triggered, this, [this] { edit("copy"); });
    connect(EditPaste, &QAction::triggered, this, [this] { edit("paste"); });
    connect(EditSelectAll, &QAction::triggered, this, [this] { edit("selectAll"); });
    // Only the selection is removed. For the two text edits, a copy of the cursor is edited and
    // then set back, so the widget's own cursor sees the removal. QLineEdit::del deletes the
    // selection, or with none, the character after the cursor.
    connect(EditClear, &QAction::triggered, this, [this] {
        if (auto* t = qobject_cast<QTextEdit*>(target.data())) {
            QTextCursor c = t->textCursor();
            c.removeSelectedText();
            t->setTextCursor(c);
        } else if (auto* p = qobject_cast<QPlainTextEdit*>(target.data())) {
            QTextCursor c = p->textCursor();
            c.removeSelectedText();
            p->setTextCursor(c);
        } else if (auto* l = qobject_cast<QLineEdit*>(target.data())) {
            l->del();
        }
    });

    // A change of focus to something that is not a text area leaves target unchanged.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (isTextArea(now)) target = now;
    });
}

// A widget that is not a text area is ignored, and the earlier target stays.
void MenuBar1::setEditTarget(QWidget* w) {
    if (isTextArea(w)) target = w;
}

void MenuBar1::edit(const char* operation) {
    // The QPointer turns null once the target widget is deleted, so an Edit item does nothing
    // after that instead of reaching a destroyed widget.
    if (target) QMetaObject::invokeMethod(target.data(), operation);
}
