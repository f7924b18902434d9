/*
 * Runs the main window. It takes a table from the firmware, a drop, the Open dialog or another
 * instance, and hands a RunRequest to the single BackgroundRun. startRun is the one gate: it
 * refuses while a run goes on, takes the working-folder lock, numbers the run, marks earlier
 * result windows as stale and disables the inputs. runEnded releases the lock, enables the inputs
 * again and fills the verdict window with the run number. stageStarted and progressed build a
 * status line, which the ticker label shows only while none of the three ticker timers runs.
 */
#include "app/window1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLayout>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>
#include <QSettings>

#include "app/backgroundrun.h"
#include "app/menubar1.h"
#include "app/opendialog.h"
#include "app/popup.h"
#include "app/resultwindows.h"
#include "app/ticker.h"
#include "app/tickerlabel.h"
#include "core/acquire.h"
#include "core/firmwarecopy.h"
#include "core/tables/acquisition.h"
#include "core/workfiles.h"
#include "widgets/backdrop.h"
#include "widgets/identity.h"
#include "widgets/tabledrops.h"

using namespace corvane;

namespace {

// The get button shows the second caption while a run is being set up or is going on.
// restoreGetButton puts the first one back.
const QString kGetCaption = QStringLiteral("Get DSDT from Reg");
const QString kLoadedCaption = QStringLiteral("DSDT file loaded");

// localPath converts through QFile::encodeName, the local file-name encoding, so names with
// non-ASCII characters reach the filesystem in its own encoding.
QString text(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
fs::path localPath(const QString& file) { return fs::path(QFile::encodeName(file).toStdString()); }
// The remembered setting of the menu item that sends new tables through the thorough path.
const QString kThoroughSetting = QStringLiteral("runs/thoroughByDefault");

}  // namespace

DropZone::DropZone(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    // Both document types are taken: compiled tables first, then sources.
    setAcceptDrops(true);
}

// This returns the first local URL whose suffix is .aml or .dsl in any letter case, or that
// looksLikeMachineInput accepts. Remote URLs are skipped. For a drop of [photo.png, dsdt.aml] it
// returns dsdt.aml. Null data or data without URLs gives an empty string.
QString DropZone::firstAcceptedFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix == QLatin1String("aml") || suffix == QLatin1String("dsl")) return path;
        // A machine's tables: a folder, an acpidump text, a DSDT of any name.
        if (looksLikeMachineInput(localPath(path))) return path;
    }
    return {};
}

// An unset accepting function means the zone always accepts. Enter and move both check, so the
// cursor never shows that a drop is allowed while it would be refused.
void DropZone::dragEnterEvent(QDragEnterEvent* e) {
    if ((!accepting || accepting()) && !firstAcceptedFile(e->mimeData()).isEmpty()) e->acceptProposedAction();
    else e->ignore();
}

void DropZone::dragMoveEvent(QDragMoveEvent* e) {
    if ((!accepting || accepting()) && !firstAcceptedFile(e->mimeData()).isEmpty()) e->acceptProposedAction();
    else e->ignore();
}

// The check runs again at the drop, since a run may have started during the drag. Only the first
// accepted file is emitted; the rest of the drop is ignored.
void DropZone::dropEvent(QDropEvent* e) {
    const QString file = firstAcceptedFile(e->mimeData());
    if (file.isEmpty() || (accepting && !accepting())) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    emit fileDropped(file);
}

Window1::Window1(QWidget* parent) : QMainWindow(parent, documentWindowFlags()) {
    setObjectName("Window1");
    setWindowTitle(QStringLiteral("Halvorn team\u00B4s Corvane v") + kVersion);
    setWindowIcon(picture(QStringLiteral("iconoprog")));

    auto* content = new Backdrop(QStringLiteral("fondoapp"));
    content->setFixedSize(407, 115);
    setCentralWidget(content);
    menubar = new MenuBar1(this);
    setMenuBar(menubar);
    // The window's size follows the fixed-size content plus the menu bar, and the user cannot
    // resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    GroupBox1 = new QGroupBox(content);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(15, 14, 173, 52);
    get = new QPushButton(kGetCaption, GroupBox1);
    get->setObjectName("get");
    get->setGeometry(32 - 15, 29 - 14, 138, 22);  // 32, 29 in the window
    get->setFocusPolicy(Qt::NoFocus);

    BevelButton2 = new DropZone(QStringLiteral("Drop zone"), content);
    BevelButton2->setObjectName("BevelButton2");
    BevelButton2->setGeometry(214, 14, 173, 51);
    BevelButton2->setFocusPolicy(Qt::NoFocus);
    // The drop zone refuses drags while a run goes on.
    BevelButton2->accepting = [this] { return !isRunning(); };

    scrtext = new TickerLabel(content);
    scrtext->setObjectName("scrtext");
    scrtext->setGeometry(0, 84, 407, 20);
    // The ticker lies on the light picture: dark text, whatever the desktop theme.
    setColours(scrtext, Qt::black, Qt::transparent);

    // The three tickers each advance by one character every 100 ms.
    auto timer = [this](const char* name) {
        auto* t = new QTimer(this);
        t->setObjectName(name);
        t->setInterval(100);
        t->setSingleShot(false);
        return t;
    };
    timerintro = timer("timerintro");
    timerdone = timer("timerdone");
    timercompilationfailed = timer("timercompilationfailed");

    // The compiler path is read once, here, from the saved setting in the executable's folders.
    iaslbin = text(readCompilerSetting(Folders::fromExecutable()));

    connect(get, &QPushButton::clicked, this, &Window1::get_Action);
    connect(BevelButton2, &DropZone::fileDropped, this, &Window1::BevelButton2_DropObject);
    connect(timerintro, &QTimer::timeout, this, &Window1::timerintro_Action);
    connect(timerdone, &QTimer::timeout, this, &Window1::timerdone_Action);
    connect(timercompilationfailed, &QTimer::timeout, this, &Window1::timercompilationfailed_Action);
    connect(menubar->FileQuit, &QAction::triggered, this, &QWidget::close);
    connect(menubar->FileOpen, &QAction::triggered, this, &Window1::FileOpen_Action);
    // Clicking the drop zone opens the same dialog as File > Open.
    connect(BevelButton2, &QPushButton::clicked, this, &Window1::FileOpen_Action);
    // The check state is restored before toggled is connected, so restoring it does not write the
    // setting back.
    menubar->ConfigurationThorough->setChecked(QSettings().value(kThoroughSetting, false).toBool());
    connect(menubar->ConfigurationThorough, &QAction::toggled, this,
            [](bool on) { QSettings().setValue(kThoroughSetting, on); });

    run = new BackgroundRun(this);
    connect(run, &BackgroundRun::stageStarted, this, &Window1::stageStarted);
    connect(run, &BackgroundRun::progressed, this, &Window1::progressed);
    connect(run, &BackgroundRun::finished, this, &Window1::runEnded);

    // A table dropped anywhere on the program's windows starts a run.
    markTakesTableDrops(this);
    // The catcher gets the same file test and the same not-running condition as the drop zone, and
    // hands the file to the same handler.
    new TableDropCatcher(&DropZone::firstAcceptedFile, [this] { return !isRunning(); },
                         [this](const QString& file) { BevelButton2_DropObject(file); }, this);
}

// The result windows and the popup are top-level windows without a parent, so they are deleted
// here. A QPointer that has already gone null yields a null pointer, and deleting it does nothing.
Window1::~Window1() {
    // A run in progress stops after its stage; its windows go with this one.
    delete run;
    delete compilation.data();
    delete nocompilation.data();
    delete infoWindow.data();
}

Compilation* Window1::compilationWindow() const { return compilation; }
Nocompilation* Window1::nocompilationWindow() const { return nocompilation; }
popup* Window1::popupWindow() const { return infoWindow; }

// Only the first show centres the window and starts the intro ticker. Showing it again later, for
// example after it was minimised, does neither.
void Window1::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (opened) return;
    opened = true;
    centreOnScreen(this);
    timerintro->start();
}

// Each visible top-level window is closed before quitting, so windows with WA_DeleteOnClose go
// through their close and deletion. The explicit quit is needed because main turns off
// quit-on-last-window-closed.
void Window1::closeEvent(QCloseEvent* e) {
    // Closing the main window quits the program; the other windows go with it.
    e->accept();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible()) w->close();
    QCoreApplication::quit();
}

// TickerLabel draws the trailing blanks. Once the words are complete, the ticker keeps growing
// with blanks that push the text left, until nextTickerCount starts over.
QString Window1::introMessage() const {
    return QStringLiteral("Active IASL binary: ") + iaslbin +
           QStringLiteral(".           Press \"Get DSDT from Reg\" or drag a DSDT file onto the button to begin...") +
           QString(87, QLatin1Char(' '));
}

QString Window1::doneMessage() { return QStringLiteral("All jobs done, thanks for using.") + QString(87, QLatin1Char(' ')); }

QString Window1::failedMessage() { return QStringLiteral("Compilation failed...  :(") + QString(88, QLatin1Char(' ')); }

// Example: a message of 5 characters with count 2 shows the first 3 characters. With count 5 it
// wraps to 1 and shows only the first character.
void Window1::tickerStep(qint32& count, const QString& message) {
    count = nextTickerCount(count, message.size());
    scrtext->setText(message.left(count));
}

void Window1::timerintro_Action() { tickerStep(introCount, introMessage()); }
void Window1::timerdone_Action() { tickerStep(doneCount, doneMessage()); }
void Window1::timercompilationfailed_Action() { tickerStep(failedCount, failedMessage()); }


void Window1::restoreGetButton() {
    get->setText(kGetCaption);
    get->setEnabled(true);
}

void Window1::tell(const QString& message) { alert(this, message); }

// This is false before the BackgroundRun exists.
bool Window1::isRunning() const { return run && run->running(); }

bool Window1::thoroughByDefault() const { return menubar->ConfigurationThorough->isChecked(); }

// A lock that is still held is reused. On failure, the lock's own problem text is shown, or else a
// message naming the busy folder, and no lock is kept.
bool Window1::claimWorkingFolder() {
    if (folderLock && folderLock->held()) return true;
    const fs::path working = Folders::fromExecutable().working;
    auto lock = std::make_unique<WorkingFolderLock>(working);
    if (lock->tryLock()) {
        folderLock = std::move(lock);
        return true;
    }
    if (!lock->problem().empty()) tell(text(lock->problem()));
    else
        tell(QStringLiteral("Another Corvane run is using the working folder ") + text(working.string()) +
             QStringLiteral(". Try again when it has finished."));
    return false;
}

void Window1::setControlsEnabled(bool enabled) {
    get->setEnabled(enabled);
    BevelButton2->setEnabled(enabled);
    menubar->FileOpen->setEnabled(enabled);
}

// The mode follows the menu item. Callers may override it, as repairThoroughly does.
RunRequest Window1::requestFor(RunRequest::From from, const QString& compiler) const {
    RunRequest r;
    r.from = from;
    r.folders = Folders::fromExecutable();
    r.iaslbin = compiler.toStdString();
    r.mode = thoroughByDefault() ? RepairMode::Thorough : RepairMode::Plain;
    return r;
}

// The lock comes before any other change of state, so a refused request does not use up a run
// number or mark older windows as stale. The information popup appears only for runs that start
// from the firmware or from a file.
bool Window1::startRun(RunRequest request, Origin how) {
    // Requests made during a run are refused, never queued.
    if (isRunning()) return false;
    if (!claimWorkingFolder()) {
        restoreGetButton();
        return false;
    }
    origin = how;
    ++runNumber;
    // The result windows of earlier runs no longer act on the working folder.
    if (compilation) compilation->setLatest(false);
    if (nocompilation) nocompilation->setLatest(false);
    setControlsEnabled(false);
    stageLine.clear();
    progressLine.clear();
    if (how == Origin::Registry || how == Origin::File) showInfo();
    run->start(request);
    return true;
}

// On an error the caption is restored and the message is shown. Otherwise the firmware copies are
// kept until runEnded resets them.
void Window1::get_Action() {
    if (isRunning()) return;
    get->setText(kLoadedCaption);
    RunRequest r = requestFor(RunRequest::From::Firmware, iaslbin);
    // A user other than root is asked through polkit for the right to read
    // the tables; the window repaints meanwhile but takes no input.
    FirmwareTables firmware = FirmwareTables::obtain(
        r.folders, [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    if (!firmware.error.empty()) {
        restoreGetButton();
        tell(text(firmware.error));
        return;
    }
    r.input = firmware.dsdt;
    firmwareCopies = firmware.copies;
    startRun(r, Origin::Registry);
}

// Stopping the done ticker lets showProgress write the new run's status line, because it writes
// only while no ticker runs.
void Window1::BevelButton2_DropObject(const QString& file) {
    if (isRunning()) return;
    timerdone->stop();
    openTable(file, iaslbin);
}

// The notice is non-modal and deletes itself on close, so it does not block the window while the
// run goes on.
void Window1::openDocument(const QString& file, const QString& applicationIaslbin) {
    if (isRunning()) {
        // Refused, not kept for later: the user opens it again when the run has ended.
        auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Corvane"),
                                    QStringLiteral("A table is being repaired; open ") + file +
                                        QStringLiteral(" again when it has finished."),
                                    QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->show();
        return;
    }
    openTable(file, applicationIaslbin);
}

// The check runs again after the dialog, because its event loop can start a run in the meantime,
// for example through a request from another instance.
void Window1::FileOpen_Action() {
    if (isRunning()) return;
    const QString file = chooseTableToOpen(this);
    if (file.isEmpty() || isRunning()) return;
    BevelButton2_DropObject(file);
}

// The intro ticker stops only if the run actually started.
void Window1::openTable(const QString& file, const QString& compiler) {
    get->setText(kLoadedCaption);
    RunRequest r = requestFor(RunRequest::From::File, compiler);
    r.input = localPath(file);
    if (startRun(r, Origin::File)) timerintro->stop();
}

// When a run is going on, startRun refuses this silently. Compilehack tells the user instead.
void Window1::Compile() {
    RunRequest r = requestFor(RunRequest::From::Written, iaslbin);
    r.text = dsdtcode;
    startRun(r, Origin::Compile);
}

void Window1::Compilehack() {
    if (isRunning()) {
        tell(QStringLiteral("A repair is still running; compile again when it has finished."));
        return;
    }
    RunRequest r = requestFor(RunRequest::From::Written, iaslbin);
    r.text = dsdtcode;
    r.reloadText = false;
    startRun(r, Origin::HackCompile);
}

// Thorough mode is forced here, whatever the menu item says. The failure window's bar starts as a
// busy indicator (0 of 1), with the repair button's caption as its tooltip.
bool Window1::repairThoroughly(int runOfWindow) {
    if (!isLatestRun(runOfWindow)) return false;
    RunRequest r = requestFor(RunRequest::From::Untouched, iaslbin);
    r.mode = RepairMode::Thorough;
    get->setText(kLoadedCaption);
    if (!startRun(r, Origin::Thorough)) return false;
    timerintro->stop();
    if (nocompilation) nocompilation->showProgress(0, 1, nocompilation->guard->text());
    return true;
}

// Example: name "repair", index 2, count 5 gives "Step 3 of 5: repair". For a firmware run, the
// stages named check, acquire and read tables keep the intro ticker going.
void Window1::stageStarted(const QString& name, const QString& description, int index, int count) {
    Q_UNUSED(description);
    // The registry's table is read: the intro ticker stops once there is one to repair.
    if (origin == Origin::Registry && name != QLatin1String("check") && name != QLatin1String("acquire") &&
        name != QLatin1String("read tables"))
        timerintro->stop();
    // The information window goes before the repaired text is written and compiled.
    if (name == QLatin1String("write") || name == QLatin1String("compile")) closeInfo();
    stageLine = QStringLiteral("Step %1 of %2: %3").arg(index + 1).arg(count).arg(name);
    progressLine = stageLine;
    showProgress();
}

// Example: stageLine "Step 3 of 5: repair" with done 2, total 6 and compiles 14 gives "Step 3 of
// 5: repair, round 2 of 6, 14 compiles". A total of 1 or less drops the rounds, and zero compiles
// drops the count.
void Window1::progressed(int done, int total, int compiles) {
    QString line = stageLine;
    if (total > 1) line += QStringLiteral(", round %1 of %2").arg(done).arg(total);
    if (compiles > 0) line += QStringLiteral(", %1 compiles").arg(compiles);
    progressLine = line;
    showProgress();
    if (origin == Origin::Thorough && nocompilation) nocompilation->showProgress(done, total, line);
}

void Window1::showProgress() {
    // The ticker label tells how far the run is while no ticker runs.
    if (!timerintro->isActive() && !timerdone->isActive() && !timercompilationfailed->isActive())
        scrtext->setText(progressLine + QLatin1Char(' '));
}

// The lock, the popup, the status line and the inputs are handled first, whatever the ending. The
// list of inputs read is kept from the previous run when this one was refused or read nothing.
void Window1::runEnded(const RunOutcome& o) {
    folderLock.reset();
    closeInfo();
    progressLine.clear();
    setControlsEnabled(true);
    using End = RunOutcome::End;
    // A refused input left the working folder as the last verdict left it.
    if (o.end == End::Refused) {
        if (compilation && compilation->run() == verdictRun) compilation->setLatest(true);
        if (nocompilation && nocompilation->run() == verdictRun) nocompilation->setLatest(true);
    }
    if (o.end != End::Refused && !o.inputs.empty()) inputsRead = o.inputs;
    switch (o.end) {
        case End::Refused:
            restoreGetButton();
            tell(origin == Origin::File ? QStringLiteral("The file could not be loaded:\n") + text(o.error)
                                        : text(o.error));
            break;
        case End::Stopped:
            restoreGetButton();
            tell(text(o.message));
            break;
        case End::Undisassembled:
            // Nothing was repaired, and repairing the input again cannot start either.
            showCompileResult(false, o.windowReport(), {}, false);
            break;
        case End::Compiled:
        case End::NotCompiled:
            // dsdtcode changes only when the outcome carries text, so an ending without text keeps
            // the earlier text.
            if (!o.text.empty()) dsdtcode = o.text;
            // The success of a thorough repair replaces the failure window it started from.
            if (origin == Origin::Thorough && o.compiled() && nocompilation) nocompilation->close();
            showCompileResult(o.compiled(), o.windowReport(), o.compiled() ? std::string() : o.source);
            break;
    }
    // The failure window's bar is hidden after every ending.
    if (nocompilation) nocompilation->showProgress(0, 0, {});
    firmwareCopies.reset();
    emit runFinished();
}

// An existing popup is reused and only brought to the front.
void Window1::showInfo() {
    if (!infoWindow) {
        infoWindow = new popup();
        infoWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    infoWindow->show();
    infoWindow->raise();
}

void Window1::closeInfo() {
    if (!infoWindow) return;
    // It deletes itself once closed; the next run makes a new one.
    infoWindow->close();
    infoWindow.clear();
}

// verdictRun records which run the windows now report, so that a later refused run can make them
// the latest again. A table file that cannot be read leaves the table empty, and the save buttons
// disabled. The signal connections are made only when a window is created, and a window deleted on
// close is connected again when it is rebuilt.
void Window1::showCompileResult(bool success, const std::string& report, const std::string& source,
                                bool repairable) {
    verdictRun = runNumber;
    if (success) {
        std::string table;
        try {
            table = readFile(Folders::fromExecutable().files().table());
        } catch (const FileError&) {
            // Nothing to save: the buttons stay disabled.
        }
        timerintro->stop();
        timercompilationfailed->stop();
        scrtext->clear();
        timerdone->start();
        restoreGetButton();
        if (!compilation) {
            compilation = new Compilation(menubar);
            connect(compilation, &Compilation::hacksRequested, this, &Window1::openHacks);
        }
        compilation->setReport(report);
        compilation->setTable(table);
        compilation->setInputs(inputsRead);
        compilation->setRun(runNumber);
        compilation->show();
        compilation->raise();
        compilation->activateWindow();
    } else {
        if (!nocompilation) {
            nocompilation = new Nocompilation(menubar);
            connect(nocompilation, &Nocompilation::thoroughRepairRequested, this, &Window1::repairThoroughly);
        }
        nocompilation->setReport(report);
        nocompilation->setSource(source);
        nocompilation->setInputs(inputsRead);
        nocompilation->setRepairable(repairable);
        nocompilation->setRun(runNumber);
        nocompilation->show();
        nocompilation->raise();
        nocompilation->activateWindow();
        scrtext->clear();
        timerintro->stop();
        timerdone->stop();
        timercompilationfailed->start();
        restoreGetButton();
    }
}
