#include "app/window1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLayout>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>
#include <QWindow>

#include "widgets/backdrop.h"
#include "core/acquire.h"
#include "core/compiler.h"
#include "core/guard/guard.h"
#include "core/tables/acquisition.h"
#include "core/pipeline.h"
#include "app/ticker.h"
#include "core/untouched.h"
#include "core/workfiles.h"
#include "widgets/identity.h"
#include "widgets/tabledrops.h"
#include "app/menubar1.h"
#include "app/popup.h"
#include "app/resultwindows.h"
#include "app/tickerlabel.h"
#include "repair/pass.h"

using namespace corvane;

namespace {

const QString kGetCaption = QStringLiteral("Get DSDT from Reg");
const QString kLoadedCaption = QStringLiteral("DSDT file loaded");

QString text(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
fs::path localPath(const QString& file) { return fs::path(QFile::encodeName(file).toStdString()); }

// Lets the windows repaint and the timers run; clicks, keys and drops wait.
void repaintNow() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace

// Marks a run in progress; the outermost one tells when the run has ended.
class RunScope {
public:
    explicit RunScope(Window1& w) : w(w) { ++w.runDepth; }
    ~RunScope() {
        if (--w.runDepth > 0) return;
        w.folderLock.reset();
        emit w.runFinished();
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    Window1& w;
};

DropZone::DropZone(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    // Both document types are taken: compiled tables first, then sources.
    setAcceptDrops(true);
}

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

void DropZone::dragEnterEvent(QDragEnterEvent* e) {
    if ((!accepting || accepting()) && !firstAcceptedFile(e->mimeData()).isEmpty()) e->acceptProposedAction();
    else e->ignore();
}

void DropZone::dragMoveEvent(QDragMoveEvent* e) {
    if ((!accepting || accepting()) && !firstAcceptedFile(e->mimeData()).isEmpty()) e->acceptProposedAction();
    else e->ignore();
}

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
    BevelButton2->accepting = [this] { return !isRunning(); };

    scrtext = new TickerLabel(content);
    scrtext->setObjectName("scrtext");
    scrtext->setGeometry(0, 84, 407, 20);
    // The ticker lies on the light picture: dark text, whatever the desktop theme.
    setColours(scrtext, Qt::black, Qt::transparent);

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

    iaslbin = text(readCompilerSetting(Folders::fromExecutable()));

    connect(get, &QPushButton::clicked, this, &Window1::get_Action);
    connect(BevelButton2, &DropZone::fileDropped, this, &Window1::BevelButton2_DropObject);
    connect(timerintro, &QTimer::timeout, this, &Window1::timerintro_Action);
    connect(timerdone, &QTimer::timeout, this, &Window1::timerdone_Action);
    connect(timercompilationfailed, &QTimer::timeout, this, &Window1::timercompilationfailed_Action);
    connect(menubar->FileQuit, &QAction::triggered, this, &QWidget::close);

    // A table dropped anywhere on the program's windows starts a run.
    markTakesTableDrops(this);
    new TableDropCatcher(&DropZone::firstAcceptedFile, [this] { return !isRunning(); },
                         [this](const QString& file) { BevelButton2_DropObject(file); }, this);
}

Window1::~Window1() {
    delete compilation.data();
    delete nocompilation.data();
    delete infoWindow.data();
}

Compilation* Window1::compilationWindow() const { return compilation; }
Nocompilation* Window1::nocompilationWindow() const { return nocompilation; }
popup* Window1::popupWindow() const { return infoWindow; }

void Window1::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (opened) return;
    opened = true;
    centreOnScreen(this);
    timerintro->start();
}

void Window1::closeEvent(QCloseEvent* e) {
    // Closing the main window quits the program; the other windows go with it.
    e->accept();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible()) w->close();
    QCoreApplication::quit();
}

QString Window1::introMessage() const {
    return QStringLiteral("Active IASL binary: ") + iaslbin +
           QStringLiteral(".           Press \"Get DSDT from Reg\" or drag a DSDT file onto the button to begin...") +
           QString(87, QLatin1Char(' '));
}

QString Window1::doneMessage() { return QStringLiteral("All jobs done, thanks for using.") + QString(87, QLatin1Char(' ')); }

QString Window1::failedMessage() { return QStringLiteral("Compilation failed...  :(") + QString(88, QLatin1Char(' ')); }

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

void Window1::get_Action() {
    if (isRunning()) return;
    RunScope run(*this);
    if (!claimWorkingFolder()) return;
    const Folders f = Folders::fromExecutable();
    get->setText(kLoadedCaption);
    showInfo();
    Acquisition a = acquireFirmware(f, iaslbin.toStdString(), dsdtcode, firmwareTablePath());
    if (!a.loaded) {
        // Nothing new to repair: the working text stays as it was.
        closeInfo();
        restoreGetButton();
        tell(text(a.error));
        return;
    }
    get->setEnabled(false);
    timerintro->stop();
    Fix();
}

void Window1::BevelButton2_DropObject(const QString& file) {
    if (isRunning()) return;
    RunScope run(*this);
    if (!claimWorkingFolder()) return;
    get->setText(kLoadedCaption);
    get->setEnabled(false);
    timerintro->stop();
    timerdone->stop();
    acquireFromFile(file, iaslbin);
}

void Window1::openDocument(const QString& file, const QString& applicationIaslbin) {
    if (isRunning()) return;
    RunScope run(*this);
    if (!claimWorkingFolder()) return;
    get->setText(kLoadedCaption);
    get->setEnabled(false);
    timerintro->stop();
    acquireFromFile(file, applicationIaslbin);
}

void Window1::acquireFromFile(const QString& file, const QString& compiler) {
    const Folders f = Folders::fromExecutable();
    // A large table takes a while to disassemble: show first that the run has started.
    showInfo();
    Acquisition a = acquireInput(f, compiler.toStdString(), localPath(file), dsdtcode);
    if (!a.error.empty()) {
        closeInfo();
        restoreGetButton();
        tell(QStringLiteral("The file could not be loaded:\n") + text(a.error));
        return;
    }
    if (!a.loaded) {
        // The compiled table could not be disassembled. Repairing the previous
        // working text would report on some other table: show the
        // disassembler's report as a failed compile instead.
        removeFile(f.files().table());
        removeFile(f.files().source());
        closeInfo();
        // Nothing was repaired, and repairing the input again cannot start either.
        showCompileResult(false, "The table could not be disassembled.\n" + shortenReport(a.disassemblerOutput), {},
                          false);
        return;
    }
    Fix();
}

void Window1::Fix() {
    if (passRunning) return;
    RunScope run(*this);
    if (!claimWorkingFolder()) return;
    passRunning = true;
    showInfo();

    // The pass works on its own copy: nothing that runs while a scan lets
    // pending events through can change the text under it.
    std::string work = dsdtcode;
    std::string failure;
    try {
        repair::runPass(work, [] { QCoreApplication::processEvents(); });
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // Gone from the screen before the file is written and compiled.
    closeInfo();
    passRunning = false;
    if (!failure.empty()) {
        restoreGetButton();
        tell(QStringLiteral("The repair pass stopped: ") + text(failure));
        return;
    }
    dsdtcode = std::move(work);
    timerintro->stop();
    try {
        writeWorkingText(Folders::fromExecutable(), dsdtcode);
    } catch (const FileError& e) {
        restoreGetButton();
        tell(QStringLiteral("The repaired table could not be written, so it was not compiled:\n") + text(e.what()));
        return;
    }
    Compile();
}

void Window1::Compile() { compileAndShow({}); }

void Window1::compileAndShow(const std::string& reportEnd) {
    RunScope run(*this);
    if (!claimWorkingFolder()) return;
    // The windows repaint while the compiler runs; a second run is refused meanwhile.
    CompileOutcome o = compileWorkingText(Folders::fromExecutable(), iaslbin.toStdString(), dsdtcode, repaintNow);
    std::string report = o.report;
    if (!o.notice.empty()) report += "\n" + o.notice + "\n";
    report += reportEnd;
    // A failure keeps the working text: the source that failed.
    showCompileResult(o.success, report, o.success ? std::string() : dsdtcode);
}

void Window1::Compilehack() {
    if (passRunning) {
        tell(QStringLiteral("A repair is still running; compile again when it has finished."));
        return;
    }
    RunScope run(*this);
    if (!claimWorkingFolder()) return;
    CompileOutcome o = compileHacked(Folders::fromExecutable(), iaslbin.toStdString(), repaintNow);
    showCompileResult(o.success, o.report, o.success ? std::string() : dsdtcode);
}

void Window1::showInfo() {
    if (!infoWindow) {
        infoWindow = new popup();
        infoWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    infoWindow->show();
    infoWindow->raise();
    // Let the window (and the button's caption) appear before the run takes
    // the thread: wait briefly for the desktop to map it.
    QElapsedTimer clock;
    clock.start();
    while (infoWindow && clock.elapsed() < 250 &&
           !(infoWindow->windowHandle() && infoWindow->windowHandle()->isExposed()))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    repaintNow();
}

void Window1::closeInfo() {
    if (!infoWindow) return;
    // It deletes itself once closed; the next run makes a new one.
    infoWindow->close();
    infoWindow.clear();
    repaintNow();
}

void Window1::showCompileResult(bool success, const std::string& report, const std::string& source,
                                bool repairable) {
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
        if (!compilation) compilation = new Compilation(this);
        compilation->setReport(report);
        compilation->setTable(table);
        compilation->show();
        compilation->raise();
        compilation->activateWindow();
    } else {
        if (!nocompilation) nocompilation = new Nocompilation(this);
        nocompilation->setReport(report);
        nocompilation->setSource(source);
        nocompilation->setRepairable(repairable);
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

namespace {

// Tells the failure window's bar how far the thorough repair is; the windows
// repaint meanwhile.
class ProgressSink : public RunSink {
public:
    explicit ProgressSink(const std::function<void(int, int)>& progress) : progress_(progress) {}
    void progress(int done, int total, int) override {
        if (progress_) progress_(done, total);
        // Repaint and keep timers going; no clicks or drops meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    const std::function<void(int, int)>& progress_;
};

}  // namespace

void Window1::keepCompilingRepairs(const std::function<void(int, int)>& progress) {
    if (isRunning()) return;
    RunScope run(*this);
    if (!claimWorkingFolder()) return;
    RunRequest r;
    r.from = RunRequest::From::Untouched;
    r.mode = RepairMode::Thorough;
    r.folders = Folders::fromExecutable();
    r.iaslbin = iaslbin.toStdString();
    get->setText(kLoadedCaption);
    get->setEnabled(false);
    timerintro->stop();
    passRunning = true;
    ProgressSink sink(progress);
    RunOutcome o = runPipeline(r, sink);
    passRunning = false;
    using End = RunOutcome::End;
    if (o.end == End::Refused || o.end == End::Stopped) {
        restoreGetButton();
        tell(text(o.end == End::Refused ? o.error : o.message));
        return;
    }
    if (!o.text.empty()) dsdtcode = o.text;
    showCompileResult(o.compiled(), o.windowReport(), o.compiled() ? std::string() : o.source);
}
