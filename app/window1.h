// The main window: registry button, drop zone, status ticker, and the runs it
// asks the core's pipeline for. A run goes on a worker thread; the window shows
// what it reports (the stage, the round, the compiles so far) and its verdict.
// While a run goes on, the controls that start one are disabled and a request
// that comes anyway is refused, never queued.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "core/folders.h"
#include "core/pipeline.h"
#include "core/worklock.h"

class QGroupBox;
class QLabel;
class BackgroundRun;
class MenuBar1;
class Compilation;
class Nocompilation;
class popup;
class TickerLabel;

// The drop zone: a button that takes compiled tables (.aml) and ASL sources
// (.dsl) dropped on it and hands over the first such file of the drop; a click
// asks for a file to open.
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

class Window1 : public QMainWindow {
    Q_OBJECT
public:
    explicit Window1(QWidget* parent = nullptr);
    ~Window1() override;

    // The working text and the hack pass's state.
    std::string dsdtcode;   // the working text
    QString iaslbin;        // the compiler used by runs started here
    qint32 pbvalue = 0;     // progress of the hack pass
    QString irq1, irq2, irq3;

    // Compiles dsdt.dsl as written from the working text; on success the
    // working text becomes the new table's disassembly.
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
    MenuBar1* menuBar1() const { return menubar; }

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
    // "Abrir…" and a click on the drop zone: a file dialog, then a run as a drop starts one.
    void FileOpen_Action();
    void timerintro_Action();
    void timerdone_Action();
    void timercompilationfailed_Action();

    // Acquisition of a document the system asks the program to open, with the
    // application's compiler name (read from the setting just before).
    void openDocument(const QString& file, const QString& applicationIaslbin);

    // The thorough repair of the untouched copy, asked for by the failure
    // window of run `run`: only while that run's files are the working
    // folder's and no run goes on.
    bool repairThoroughly(int run);
    // The hack window on the working text.
    void openHacks();
    bool isRunning() const;
    bool isLatestRun(int run) const { return run == verdictRun && !isRunning(); }

    // Whether new tables go through the thorough path (a remembered setting).
    bool thoroughByDefault() const;

    // The result windows, while open.
    Compilation* compilationWindow() const;
    Nocompilation* nocompilationWindow() const;
    // The information window, while a run repairs.
    popup* popupWindow() const;
    // The line that tells how far the run is ("" when none runs).
    QString progressText() const { return progressLine; }

signals:
    // A run has ended (whatever its outcome).
    void runFinished();

protected:
    void showEvent(class QShowEvent* e) override;
    void closeEvent(class QCloseEvent* e) override;

private:
    // What started a run: it decides what the window says when the run is refused.
    enum class Origin { Registry, File, Thorough, Compile, HackCompile };

    // Drop, open dialog and open-document requests all come here.
    void openTable(const QString& file, const QString& compiler);
    // Starts `request` off the UI thread; false, saying why when it matters,
    // when it cannot start.
    bool startRun(corvane::RunRequest request, Origin origin);
    corvane::RunRequest requestFor(corvane::RunRequest::From from, const QString& compiler) const;
    void runEnded(const corvane::RunOutcome& o);
    void stageStarted(const QString& name, const QString& description, int index, int count);
    void progressed(int done, int total, int compiles);
    void showProgress();
    void setControlsEnabled(bool enabled);
    // Takes the working folder for the run in progress (released when the run
    // ends); when another program's run holds it, or it cannot be written,
    // says so and returns false.
    bool claimWorkingFolder();
    // `source` is the text that failed to compile; `repairable` whether the
    // failure window may repair the untouched input again.
    void showCompileResult(bool success, const std::string& report, const std::string& source = {},
                           bool repairable = true);
    void showInfo();
    void closeInfo();
    void restoreGetButton();
    void tell(const QString& text);
    void tickerStep(qint32& count, const QString& message);

    MenuBar1* menubar = nullptr;
    QPointer<Compilation> compilation;
    QPointer<Nocompilation> nocompilation;
    QPointer<popup> infoWindow;
    // The run in progress, and what it is.
    BackgroundRun* run = nullptr;
    std::unique_ptr<corvane::WorkingFolderLock> folderLock;
    // The private copies of the firmware's tables a registry run reads, when
    // they had to be asked for; released when the run ends.
    std::shared_ptr<QTemporaryDir> firmwareCopies;
    Origin origin = Origin::File;
    int runNumber = 0;   // the latest run; result windows name the run they report
    int verdictRun = 0;  // the run whose files the working folder holds
    // The files read by the latest run that read the user's tables (a repair
    // of the untouched copy, or a compile of the working text, carries on
    // from them): the result windows' save buttons never replace one.
    std::vector<corvane::fs::path> inputsRead;
    QString stageLine, progressLine;
    bool opened = false;
};
