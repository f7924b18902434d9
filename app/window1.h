// The main window: registry button, drop zone, status ticker and the run from
// a loaded table through the repair pass to the compiler's verdict.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "app/resulthost.h"
#include "core/folders.h"
#include "core/worklock.h"

class QGroupBox;
class QLabel;
class MenuBar1;
class Compilation;
class Nocompilation;
class popup;
class TickerLabel;

// The drop zone: a button that takes compiled tables (.aml) and ASL sources
// (.dsl) dropped on it and hands over the first such file of the drop.
class DropZone : public QPushButton {
    Q_OBJECT
public:
    explicit DropZone(const QString& caption, QWidget* parent = nullptr);
    // Whether drops are taken at the moment (not while a run is in progress).
    std::function<bool()> accepting;
    // The first dropped file of an accepted document type, or empty.
    static QString firstAcceptedFile(const class QMimeData* data);

signals:
    void fileDropped(const QString& path);

protected:
    void dragEnterEvent(class QDragEnterEvent* e) override;
    void dragMoveEvent(class QDragMoveEvent* e) override;
    void dropEvent(class QDropEvent* e) override;
};

class Window1 : public QMainWindow, public ResultHost {
    Q_OBJECT
public:
    explicit Window1(QWidget* parent = nullptr);
    ~Window1() override;

    // Working state of a run.
    std::string dsdtcode;   // the working text
    QString iaslbin;        // the compiler used by runs started here
    qint32 pbvalue = 0;     // progress of the hack pass
    QString irq1, irq2, irq3;

    // The repair pass on the working text, then Compile.
    void Fix();
    // Compiles dsdt.dsl; on success the working text becomes the new table's
    // disassembly.
    void Compile();
    // Compiles the hacked dsdt.dsl; the working text is kept.
    void Compilehack();

    // Controls.
    QGroupBox* GroupBox1 = nullptr;
    QPushButton* get = nullptr;
    DropZone* BevelButton2 = nullptr;
    TickerLabel* scrtext = nullptr;
    QTimer* timerintro = nullptr;
    QTimer* timerdone = nullptr;
    QTimer* timercompilationfailed = nullptr;
    MenuBar1* menuBar1() const override { return menubar; }

    // Ticker counters, kept across stops and starts of their timers.
    qint32 introCount = 0;
    qint32 doneCount = 0;
    qint32 failedCount = 0;

    // The ticker messages.
    QString introMessage() const;
    static QString doneMessage();
    static QString failedMessage();

    // Handlers.
    void get_Action();
    void BevelButton2_DropObject(const QString& file);
    void timerintro_Action();
    void timerdone_Action();
    void timercompilationfailed_Action();

    // Acquisition of a document the system asks the program to open, with the
    // application's compiler name (read from the setting just before).
    void openDocument(const QString& file, const QString& applicationIaslbin);

    // Repairs the untouched copy of the input again, keeping only the repairs
    // that do not add compile errors, then compiles like Compile.
    // `progress(done, total)` is told how far it got.
    void keepCompilingRepairs(const std::function<void(int, int)>& progress = {}) override;
    // Shows the hack window on the working text.
    void openHacks() override;
    QObject* hostObject() override { return this; }

    // True from the start of a run (acquisition, repair, compile) to its end;
    // a second run is not started meanwhile.
    bool isRunning() const override { return runDepth > 0; }

    // The result windows, while open.
    Compilation* compilationWindow() const;
    Nocompilation* nocompilationWindow() const;
    // The information window, while the repair pass runs.
    popup* popupWindow() const;

signals:
    // A run has ended (whatever its outcome); queued requests may start.
    void runFinished();

protected:
    void showEvent(class QShowEvent* e) override;
    void closeEvent(class QCloseEvent* e) override;

private:
    friend class RunScope;
    void acquireFromFile(const QString& file, const QString& compiler);
    // Takes the working folder for the run in progress (released when the run
    // ends); when another program's run holds it, or it cannot be written,
    // says so and returns false.
    bool claimWorkingFolder();
    void compileAndShow(const std::string& reportEnd);
    // `source` is the text that failed to compile; `repairable` whether the
    // failure window may repair the untouched input again.
    void showCompileResult(bool success, const std::string& report, const std::string& source = {},
                           bool repairable = true);
    // The information window: shown at the start of a run, before anything
    // slow, and gone from the screen before the compile.
    void showInfo();
    void closeInfo();
    void restoreGetButton();
    void tell(const QString& text);
    void tickerStep(qint32& count, const QString& message);

    MenuBar1* menubar = nullptr;
    QPointer<Compilation> compilation;
    QPointer<Nocompilation> nocompilation;
    QPointer<popup> infoWindow;
    std::unique_ptr<corvane::WorkingFolderLock> folderLock;
    int runDepth = 0;
    bool passRunning = false;
    bool opened = false;
};
