// The windows that show the compiler's verdict: `Compilation` after a
// successful compile, `Nocompilation` after a failed one. Each exists at most
// once; a later compile reuses it and replaces its report.
#pragma once

#include <QPointer>
#include <QTextEdit>

#include <filesystem>
#include <string>
#include <vector>

#include "widgets/backdrop.h"

class MenuBar1;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;

// The report area: editable, with a context menu of the Edit items.
class ReportArea : public QTextEdit {
    Q_OBJECT
public:
    // `bar`: the menu bar whose Edit items the context menu offers.
    ReportArea(MenuBar1* bar, QWidget* parent);
    // Appends Copy, Paste, Cut and Select All of the menu bar to `menu`.
    void data_ConstructContextualMenu(QMenu& menu);

protected:
    void contextMenuEvent(class QContextMenuEvent* e) override;
    // Dropped files are never typed into the report as their paths: a table
    // starts a run (the drop catcher takes it first), any other file is refused.
    bool canInsertFromMimeData(const QMimeData* source) const override;

private:
    QPointer<MenuBar1> bar;
};

// A result window belongs to the run it reports: its buttons that act on the
// working folder (open it, add hacks, repair again) work only while that run is
// the latest and no other runs; a new run disables them until its own verdict
// reuses the window. Saving works on the window's own copy at any time. The
// windows ask the main window for hacks and repairs by signals: they never
// call it.
class Compilation : public Backdrop {
    Q_OBJECT
public:
    explicit Compilation(MenuBar1* bar);
    // The run this window now reports: its working-folder buttons work again.
    void setRun(int run);
    // False while a newer run goes on or has reported elsewhere.
    void setLatest(bool latest);
    int run() const { return run_; }
    void setReport(const std::string& report);
    // The compiled table the report is about (empty: none to save).
    void setTable(const std::string& compiled);
    // The files the run read: the save buttons never replace one.
    void setInputs(std::vector<std::filesystem::path> files) { inputs = std::move(files); }

    ReportArea* data = nullptr;
    QLabel* StaticText1 = nullptr;
    QPushButton* BevelButton1 = nullptr;
    QPushButton* BevelButton2 = nullptr;
    QPushButton* closeButton = nullptr;  // "close"
    QPushButton* saveTable = nullptr;     // "Save table…"
    QPushButton* saveOverride = nullptr;  // "Save override archive…"

    void BevelButton1_Action();
    void BevelButton2_Action();
    void close_Action();
    // Saves the compiled table where the user chooses.
    void saveTable_Action();
    // Saves the Linux table override archive of the compiled table.
    void saveOverride_Action();

signals:
    // "Letz add some hackz", after the window has closed.
    void hacksRequested();

private:
    std::string table;
    std::vector<std::filesystem::path> inputs;
    int run_ = 0;
    bool latest = true;
};

class Nocompilation : public Backdrop {
    Q_OBJECT
public:
    explicit Nocompilation(MenuBar1* bar);
    void setRun(int run);
    void setLatest(bool latest);
    int run() const { return run_; }
    // How far the thorough repair started here is; total 0 with no text hides the bar.
    void showProgress(int done, int total, const QString& text);
    void setReport(const std::string& report);
    // The repaired source that failed (empty: there is none, as when the table
    // could not be disassembled).
    void setSource(const std::string& source);
    // Whether the untouched input can be repaired again (not when it could not
    // be disassembled).
    void setRepairable(bool repairable);
    // The files the run read: the save button never replaces one.
    void setInputs(std::vector<std::filesystem::path> files) { inputs = std::move(files); }

    ReportArea* data = nullptr;
    QLabel* StaticText1 = nullptr;
    QPushButton* BevelButton1 = nullptr;
    QPushButton* closeButton = nullptr;  // "close"
    // Repairs the input again keeping only the repairs that compile.
    QPushButton* guard = nullptr;
    QProgressBar* guardbar = nullptr;
    QPushButton* saveSource = nullptr;  // "Save source…"

    // Writes the repaired source that failed into the working folder as
    // dsdt.dsl, then opens the folder.
    void BevelButton1_Action();
    void close_Action();
    void guard_Action();
    // Saves the repaired source that failed, as .dsl, where the user chooses.
    void saveSource_Action();

signals:
    // The repair button: repair the untouched copy of run `run` thoroughly.
    void thoroughRepairRequested(int run);

private:
    void enableButtons();
    bool latest = true;
    bool repairable = true;
    std::string source;
    std::vector<std::filesystem::path> inputs;
    int run_ = 0;
};
