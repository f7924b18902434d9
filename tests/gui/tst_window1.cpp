// The main window: tickers, the three ways a table comes in, the repair and
// compile run, the result windows and the guarded repair button.
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "core/worklock.h"
#include "app/ticker.h"
#include "app/menubar1.h"
#include "app/opendialog.h"
#include "app/popup.h"
#include "app/resultwindows.h"
#include "app/tickerlabel.h"
#include "app/window1.h"
#include "guitest.h"
#include "widgets/identity.h"
#include "widgets/savefile.h"

using namespace guitest;

// gui_bad.dsl as the plain path hands it to the compiler: the header names the
// table the compiler is to write, and the line no repair touches is still there.
const QByteArray kBadSourceAsCompiled =
    "/*\n * A table with a syntax error no repair touches.\n */\n"
    "DefinitionBlock (\"./DSDT.aml\", \"DSDT\", 2, \"CORVNE\", \"GUIBAD\", 0x00000001)\n{\n"
    "    Name (GUI0, 0x01)\n    Method (GUIM, 1, NotSerialized)\n    {\n        Return (Arg0)\n    }\n"
    "    this is not ASL\n}\n";

class TestWindow1 : public QObject {
    Q_OBJECT

private:
    QTemporaryDir tables;   // compiled fixtures
    QTemporaryDir settings;
    QString okTable;        // gui_ok.dsl compiled
    std::unique_ptr<WorkingFolder> work;
    std::unique_ptr<Window1> w;

    void dropFiles(const QList<QUrl>& urls, bool expectAccepted = true) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w->BevelButton2, &enter);
        QCOMPARE(enter.isAccepted(), expectAccepted);
        if (!expectAccepted) return;
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w->BevelButton2, &drop);
    }
    void drop(const QString& file) {
        dropFiles({QUrl::fromLocalFile(file)});
        waitForRun();
    }
    // Runs go on a worker thread: the window's state is the run's once it has ended.
    void waitForRun() { QTRY_VERIFY_WITH_TIMEOUT(!w->isRunning(), 60000); }

    // A drag and drop of `file` as the desktop delivers it to `target`.
    bool dropOn(QWidget* target, const QString& file) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        data.setText(file);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        if (!enter.isAccepted()) return false;
        QDragMoveEvent move(QPoint(6, 6), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        QDropEvent drop(QPointF(6, 6), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }

    // The state every finished run leaves: the registry button is back.
    void checkButtonRestored() {
        waitForRun();
        QCOMPARE(w->get->text(), QStringLiteral("Get DSDT from Reg"));
        QVERIFY(w->get->isEnabled());
        QVERIFY(!w->isRunning());
    }
    void checkSucceeded() {
        checkButtonRestored();
        QVERIFY(w->compilationWindow() && w->compilationWindow()->isVisible());
        QVERIFY(w->timerdone->isActive());
        QVERIFY(!w->timerintro->isActive());
        QVERIFY(!w->timercompilationfailed->isActive());
        QVERIFY(work->has("dsdt.aml"));
        QVERIFY(work->has("dsdt.dsl"));
        // The working text is the disassembly of the new table, made independent of the folder.
        QVERIFY(QString::fromStdString(w->dsdtcode).contains(QStringLiteral("DefinitionBlock (\"./dsdt.aml\"")));
        QVERIFY(!QString::fromStdString(w->dsdtcode).contains(work->path()));
    }
    void checkFailed() {
        checkButtonRestored();
        QVERIFY(w->nocompilationWindow() && w->nocompilationWindow()->isVisible());
        QVERIFY(w->timercompilationfailed->isActive());
        QVERIFY(!w->timerintro->isActive());
        QVERIFY(!w->timerdone->isActive());
        QVERIFY(!work->has("dsdt.aml"));
        QVERIFY(!work->has("dsdt.dsl"));
    }

private slots:
    void initTestCase() {
        // Remembered folders go to a throw-away settings folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        QVERIFY(QFile::exists(QStringLiteral(CORVANE_BUNDLE_DIR "/Resources/iasl64")));
        okTable = compiledFixture("gui_ok.dsl", tables.path(), "gui_ok.aml");
        QVERIFY(!okTable.isEmpty());
    }
    void init() {
        work = std::make_unique<WorkingFolder>();
        w = std::make_unique<Window1>();
        w->iaslbin = QStringLiteral("iasl64");
    }
    void cleanup() {
        for (QWidget* other : QApplication::topLevelWidgets())
            if (other != w.get() && other->isVisible()) other->close();
        w.reset();
        work.reset();
    }

    void rememberedThoroughSettingReadOnStart() {
        // The setting as the program keeps it on disk: a new window starts
        // with the check item as the file says, and a change goes back there.
        const QString oldOrganization = QCoreApplication::organizationName();
        const QString oldName = QCoreApplication::applicationName();
        corvane::nameProgram();
        QSettings(QStringLiteral("Corvane"), QStringLiteral("corvane")).setValue("runs/thoroughByDefault", true);
        w = std::make_unique<Window1>();
        QVERIFY(w->menuBar1()->ConfigurationThorough->isChecked());
        w->menuBar1()->ConfigurationThorough->setChecked(false);
        QCOMPARE(QSettings(QStringLiteral("Corvane"), QStringLiteral("corvane")).value("runs/thoroughByDefault"),
                 QVariant(false));
        QCoreApplication::setOrganizationName(oldOrganization);
        QCoreApplication::setApplicationName(oldName);
    }

    void mainWindowLayout() {
        w->show();
        QCOMPARE(w->windowTitle(), QStringLiteral("Halvorn team\u00B4s Corvane v1.2.3"));
        QCOMPARE(w->centralWidget()->size(), QSize(407, 115));
        QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(w->get->mapTo(w->centralWidget(), QPoint(0, 0)), QPoint(32, 29));
        QCOMPARE(w->get->size(), QSize(138, 22));
        QCOMPARE(w->GroupBox1->geometry(), QRect(15, 14, 173, 52));
        QCOMPARE(w->BevelButton2->geometry(), QRect(214, 14, 173, 51));
        QCOMPARE(w->BevelButton2->text(), QStringLiteral("Drop zone"));
        QCOMPARE(w->scrtext->geometry(), QRect(0, 84, 407, 20));
        QVERIFY(w->scrtext->alignment() & Qt::AlignRight);
        QCOMPARE(w->get->focusPolicy(), Qt::NoFocus);
        QCOMPARE(w->BevelButton2->focusPolicy(), Qt::NoFocus);
        // Opening the window starts the intro ticker, and only it.
        QVERIFY(w->timerintro->isActive());
        QVERIFY(!w->timerdone->isActive() && !w->timercompilationfailed->isActive());
        for (QTimer* t : {w->timerintro, w->timerdone, w->timercompilationfailed}) {
            QCOMPARE(t->interval(), 100);
            QVERIFY(!t->isSingleShot());
        }
    }

    void tickerCount_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("next");
        QTest::newRow("first step shows one character") << 0 << 5 << 1;
        QTest::newRow("grows by one") << 3 << 5 << 4;
        QTest::newRow("reaches the whole message") << 4 << 5 << 5;
        QTest::newRow("starts again after the whole message") << 5 << 5 << 1;
        QTest::newRow("message became shorter") << 40 << 10 << 1;
        QTest::newRow("largest counter") << std::numeric_limits<qint32>::max() << 5 << 1;
    }
    void tickerCount() {
        QFETCH(int, count);
        QFETCH(int, length);
        QFETCH(int, next);
        QCOMPARE(corvane::nextTickerCount(count, length), next);
    }

    void tickerMessages() {
        QCOMPARE(w->introMessage(),
                 QStringLiteral("Active IASL binary: iasl64.           Press \"Get DSDT from Reg\" or drag a DSDT file "
                                "onto the button to begin...") +
                     QString(87, ' '));
        QCOMPARE(Window1::doneMessage(), QStringLiteral("All jobs done, thanks for using.") + QString(87, ' '));
        QCOMPARE(Window1::failedMessage(), QStringLiteral("Compilation failed...  :(") + QString(88, ' '));
    }

    void tickerCycle() {
        // Every step shows one more character; after the whole message
        // (trailing blanks included) the first character comes back.
        const QString message = Window1::doneMessage();
        for (int i = 1; i <= message.size(); ++i) {
            w->timerdone_Action();
            QCOMPARE(w->scrtext->text(), message.left(i));
        }
        w->timerdone_Action();
        QCOMPARE(w->scrtext->text(), QStringLiteral("A"));
        // Each ticker keeps its own counter.
        w->timercompilationfailed_Action();
        QCOMPARE(w->scrtext->text(), QStringLiteral("C"));
        w->timerdone_Action();
        QCOMPARE(w->scrtext->text(), QStringLiteral("Al"));
    }

    void introTickerShowsCompilerAtNextTick() {
        for (int i = 0; i < 24; ++i) w->timerintro_Action();
        QCOMPARE(w->scrtext->text(), QStringLiteral("Active IASL binary: iasl"));
        w->iaslbin = QStringLiteral("iasl32");
        w->timerintro_Action();
        w->timerintro_Action();
        w->timerintro_Action();
        QCOMPARE(w->scrtext->text(), QStringLiteral("Active IASL binary: iasl32."));
    }

    void tickerRunsOnItsTimer() {
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(w->scrtext->text().size() >= 3, 3000);
        QVERIFY(w->introMessage().startsWith(w->scrtext->text()));
    }

    void acceptedDrops_data() {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("expected");
        auto f = [](const char* p) { return QUrl::fromLocalFile(QString::fromLatin1(p)); };
        QTest::newRow("compiled table") << QList<QUrl>{f("/t/DSDT.AML")} << "/t/DSDT.AML";
        QTest::newRow("source") << QList<QUrl>{f("/t/table.dsl")} << "/t/table.dsl";
        QTest::newRow("first of several") << QList<QUrl>{f("/t/a.dsl"), f("/t/b.aml")} << "/t/a.dsl";
        QTest::newRow("first of the accepted types") << QList<QUrl>{f("/t/notes.txt"), f("/t/b.aml")} << "/t/b.aml";
        QTest::newRow("other types only") << QList<QUrl>{f("/t/notes.txt"), f("/t/dsdt.aml.bak")} << "";
        QTest::newRow("not a local file") << QList<QUrl>{QUrl("https://example.org/dsdt.aml")} << "";
    }
    void acceptedDrops() {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, expected);
        QMimeData data;
        data.setUrls(urls);
        QCOMPARE(DropZone::firstAcceptedFile(&data), expected);
    }

    void machineInputsAreTakenByContent() {
        // The compiled fixture as an acpidump text, as a table of another
        // name, and in a folder: each is taken and its DSDT repaired.
        const QByteArray table = readAll(okTable);
        QString dump = QStringLiteral("DSDT @ 0x00000000BFF5E000\n");
        for (int off = 0; off < table.size(); off += 16) {
            dump += QStringLiteral("    %1:").arg(off, 4, 16, QLatin1Char('0')).toUpper();
            for (int i = off; i < off + 16 && i < table.size(); ++i)
                dump += QStringLiteral(" %1").arg(uchar(table[i]), 2, 16, QLatin1Char('0')).toUpper();
            dump += QStringLiteral("\n");
        }
        QTemporaryDir inputs;
        QVERIFY(QDir(inputs.path()).mkdir("machine"));
        const QString dumpFile = inputs.filePath("acpi.log"), anyName = inputs.filePath("machine/DSDT");
        QFile d(dumpFile), t(anyName);
        QVERIFY(d.open(QIODevice::WriteOnly) && d.write(dump.toLatin1()) > 0);
        QVERIFY(t.open(QIODevice::WriteOnly) && t.write(table) == table.size());
        d.close();
        t.close();
        for (const QString& input : {dumpFile, anyName, inputs.filePath("machine")}) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(input)});
            QCOMPARE(DropZone::firstAcceptedFile(&data), input);
            w->show();
            drop(input);
            checkSucceeded();
            QCOMPARE(readAll(work->file("dsdt.orig.aml")), table);
        }
    }

    void dropRunsToVerdict_data() {
        QTest::addColumn<QString>("input");  // a fixture, or "table" for the compiled fixture
        QTest::addColumn<bool>("compiles");
        QTest::addColumn<QString>("untouched");
        QTest::newRow("source that compiles") << "gui_ok.dsl" << true << "dsdt.orig.dsl";
        QTest::newRow("source that fails") << "gui_bad.dsl" << false << "dsdt.orig.dsl";
        QTest::newRow("compiled table") << "table" << true << "dsdt.orig.aml";
    }
    void dropRunsToVerdict() {
        QFETCH(QString, input);
        QFETCH(bool, compiles);
        QFETCH(QString, untouched);
        const QString file = input == "table" ? okTable : fixture(input);
        const QByteArray original = readAll(file);
        w->show();
        drop(file);
        if (compiles) checkSucceeded();
        else checkFailed();
        // The untouched copy is the input's bytes; the input itself is left alone.
        QCOMPARE(readAll(work->file(untouched)), original);
        QCOMPARE(readAll(file), original);
        QStringList expected{untouched};
        if (compiles) expected << "dsdt.aml" << "dsdt.dsl";
        expected.sort();
        QCOMPARE(work->files(), expected);
        // The information window has gone before the verdict.
        QTRY_VERIFY(!w->popupWindow());
        if (!compiles) {
            QVERIFY(QString::fromStdString(w->dsdtcode).contains(QStringLiteral("this is not ASL")));
            QVERIFY(w->nocompilationWindow()->data->toPlainText().contains(QStringLiteral("syntax error")));
        } else {
            // The report names no folder after its input and output labels.
            const QString report = w->compilationWindow()->data->toPlainText();
            QVERIFY(report.contains(QStringLiteral("Compilation successful")));
            QVERIFY2(!report.contains(work->path()), qPrintable(report));
        }
    }

    void verdictSwitchesTickersAndReusesWindows() {
        w->show();
        drop(fixture("gui_ok.dsl"));
        Compilation* first = w->compilationWindow();
        QVERIFY(first);
        drop(fixture("gui_bad.dsl"));
        checkFailed();
        QVERIFY(w->compilationWindow() == first && first->isVisible());  // both may be open
        Nocompilation* failure = w->nocompilationWindow();
        first->data->setPlainText(QStringLiteral("edited"));
        drop(fixture("gui_ok.dsl"));
        checkSucceeded();
        QCOMPARE(w->compilationWindow(), first);
        QVERIFY(first->data->toPlainText().contains(QStringLiteral("Compilation successful")));
        QCOMPARE(w->nocompilationWindow(), failure);
        // A closed window is made anew by the next verdict.
        first->close();
        QTRY_VERIFY(!w->compilationWindow());
        drop(fixture("gui_ok.dsl"));
        QVERIFY(w->compilationWindow() && w->compilationWindow()->isVisible());
    }

    void dropAfterSuccessStopsSuccessTicker() {
        drop(fixture("gui_ok.dsl"));
        QVERIFY(w->timerdone->isActive());
        // An input that cannot be read: nothing runs, but the drop has
        // stopped the tickers as it began.
        ModalWatcher dialogs;
        w->BevelButton2_DropObject(work->file("missing.dsl"));
        waitForRun();
        QCOMPARE(dialogs.seen.size(), 1);
        QVERIFY(dialogs.seen[0].text.contains(QStringLiteral("could not be loaded")));
        QVERIFY(!w->timerdone->isActive());
        checkButtonRestored();
    }

    void inputThatIsNoTableIsExplained_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");  // "<folder>" makes a folder of that name
        QTest::addColumn<QString>("says");
        QByteArray facp = readAll(okTable);
        facp.replace(0, 4, "FACP");
        QTest::newRow("empty table") << "empty.aml" << QByteArray() << "the file is empty";
        QTest::newRow("empty source") << "empty.dsl" << QByteArray() << "the file is empty";
        QTest::newRow("text") << "garbage.aml" << QByteArray("this is no table") << "not an ACPI table";
        QTest::newRow("folder") << "x.aml" << QByteArray("<folder>") << "holds no DSDT";
        QTest::newRow("another table") << "facp.aml" << facp << "signature FACP";
    }
    void inputThatIsNoTableIsExplained() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, says);
        const QString input = tables.filePath(name);
        if (bytes == "<folder>") QVERIFY(QDir().mkpath(input));
        else QVERIFY(writeAll(input, bytes));
        QVERIFY(writeAll(work->file("dsdt.aml"), "the last result"));
        w->dsdtcode = "previous text";
        ModalWatcher dialogs;
        w->BevelButton2_DropObject(input);
        waitForRun();
        QCOMPARE(dialogs.seen.size(), 1);
        QVERIFY2(dialogs.seen[0].text.contains(input) && dialogs.seen[0].text.contains(says),
                 qPrintable(dialogs.seen[0].text));
        checkButtonRestored();
        QCOMPARE(w->dsdtcode, std::string("previous text"));
        QVERIFY(!w->compilationWindow() && !w->nocompilationWindow());
        QCOMPARE(readAll(work->file("dsdt.aml")), QByteArray("the last result"));
    }

    void inputInsideTheWorkingFolderIsKept() {
        drop(fixture("gui_ok.dsl"));
        checkSucceeded();
        // A rerun on the last result: the table is read before the folder is cleared.
        const QByteArray previous = readAll(work->file("dsdt.aml"));
        drop(work->file("dsdt.aml"));
        checkSucceeded();
        QCOMPARE(readAll(work->file("dsdt.orig.aml")), previous);
        // The window says so, as the command line does.
        const QString report = w->compilationWindow()->data->toPlainText();
        QVERIFY2(report.contains(QStringLiteral("dsdt.aml is one of the working folder's own files; its bytes are kept "
                                                "as dsdt.orig.aml.")),
                 qPrintable(report));
    }

    void runOnAFolderInUseIsRefused() {
        corvane::WorkingFolderLock other(work->path().toStdString());
        QVERIFY(other.tryLock());
        ModalWatcher dialogs;
        w->BevelButton2_DropObject(fixture("gui_ok.dsl"));
        QCOMPARE(dialogs.seen.size(), 1);
        QVERIFY2(dialogs.seen[0].text.contains(QStringLiteral("Another Corvane run is using the working folder ") +
                                               work->path()),
                 qPrintable(dialogs.seen[0].text));
        QVERIFY(!w->compilationWindow() && !w->nocompilationWindow());
        QVERIFY(work->files().isEmpty());
        checkButtonRestored();
        other.unlock();
        drop(fixture("gui_ok.dsl"));
        checkSucceeded();
        QVERIFY(other.tryLock());  // the run let go of the folder when it ended
    }

    void unwritableWorkingFolderIsNamed() {
        QVERIFY(writeAll(work->file("plain"), "a file, not a folder"));
        const QString folder = work->file("plain") + QStringLiteral("/files");
        corvane::Folders::setWorkingOverride(corvane::fs::path(folder.toStdString()));
        ModalWatcher dialogs;
        w->BevelButton2_DropObject(fixture("gui_ok.dsl"));
        corvane::Folders::setWorkingOverride(corvane::fs::path(work->path().toStdString()));
        QCOMPARE(dialogs.seen.size(), 1);
        QVERIFY2(dialogs.seen[0].text.contains(QStringLiteral("The working folder ") + folder +
                                               QStringLiteral(" cannot be created")),
                 qPrintable(dialogs.seen[0].text));
        checkButtonRestored();
    }

    void firmwareTable() {
        qputenv("CORVANE_FIRMWARE_DSDT", okTable.toLocal8Bit());
        w->show();
        w->get_Action();
        qunsetenv("CORVANE_FIRMWARE_DSDT");
        checkSucceeded();
        // Beside the disassembly, the firmware's table itself is kept for the
        // failure window's repair button.
        QCOMPARE(work->files(), (QStringList{"dsdt.aml", "dsdt.dsl", "dsdt.orig.aml", "dsdt.orig.dsl"}));
        QVERIFY(readAll(work->file("dsdt.orig.dsl")).contains("GUIM"));
        QCOMPARE(readAll(work->file("dsdt.orig.aml")), readAll(okTable));
    }

    void unreadableFirmwareTable() {
        qputenv("CORVANE_FIRMWARE_DSDT", work->file("no-such-table").toLocal8Bit());
        w->show();
        w->dsdtcode = "previous text";
        ModalWatcher dialogs;
        w->get_Action();
        qunsetenv("CORVANE_FIRMWARE_DSDT");
        waitForRun();
        QCOMPARE(dialogs.seen.size(), 1);
        QVERIFY(dialogs.seen[0].text.contains(QStringLiteral("could not be read")));
        checkButtonRestored();
        QCOMPARE(w->dsdtcode, std::string("previous text"));
        QVERIFY(!w->compilationWindow() && !w->nocompilationWindow());
        QVERIFY(w->timerintro->isActive());
    }

    void secondRequestDuringARunStartsNothing() {
        // While a run goes on, the controls that start one are disabled, and
        // a request that comes anyway is refused, not replayed afterwards.
        w->show();
        int asked = 0;
        setOpenChooser([&](QWidget*) {
            ++asked;
            return fixture("gui_bad.dsl");
        });
        dropFiles({QUrl::fromLocalFile(fixture("gui_ok.dsl"))});
        QVERIFY(w->isRunning());
        QVERIFY(!w->get->isEnabled());
        QVERIFY(!w->BevelButton2->isEnabled());
        QVERIFY(!w->menuBar1()->FileOpen->isEnabled());
        QVERIFY(w->popupWindow() && w->popupWindow()->isVisible());
        QCOMPARE(w->popupWindow()->info->text(), QStringLiteral("\nSearch and repair in progres....\nplease wait."));
        QTest::mouseClick(w->get, Qt::LeftButton);
        QTest::mouseClick(w->BevelButton2, Qt::LeftButton);
        w->menuBar1()->FileOpen->trigger();
        dropFiles({QUrl::fromLocalFile(fixture("gui_bad.dsl"))}, false);
        w->BevelButton2_DropObject(fixture("gui_bad.dsl"));
        w->get_Action();
        w->FileOpen_Action();
        checkSucceeded();
        // Nothing was waiting for its turn: once the events pending at the verdict are handled, no run has started.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(!w->isRunning());
        QCOMPARE(asked, 0);
        QVERIFY(!w->nocompilationWindow());
        QCOMPARE(readAll(work->file("dsdt.orig.dsl")), readAll(fixture("gui_ok.dsl")));
        setOpenChooser({});
    }

    void staleResultWindowCannotActOnANewerRun() {
        UrlCatcher urls({"file"});
        w->show();
        drop(fixture("gui_bad.dsl"));
        QPointer<Nocompilation> stale = w->nocompilationWindow();
        QVERIFY(stale->guard->isEnabled() && stale->BevelButton1->isEnabled());
        // A newer run: while it goes on, and after its verdict, the older
        // failure window's buttons that act on the working folder are off.
        dropFiles({QUrl::fromLocalFile(fixture("gui_ok.dsl"))});
        QVERIFY(!stale->guard->isEnabled() && !stale->BevelButton1->isEnabled());
        checkSucceeded();
        QVERIFY(stale && stale->isVisible());
        QVERIFY(!stale->guard->isEnabled() && !stale->BevelButton1->isEnabled());
        // Pressed anyway, they do nothing to the newer run's table and folder.
        const QStringList files = work->files();
        const QByteArray table = readAll(work->file("dsdt.aml"));
        stale->guard_Action();
        QVERIFY(!w->isRunning());
        stale->BevelButton1_Action();
        QVERIFY(urls.opened.isEmpty());
        QCOMPARE(work->files(), files);
        QCOMPARE(readAll(work->file("dsdt.aml")), table);
        QVERIFY(stale->data->toPlainText().contains(QStringLiteral("syntax error")));
        // Its own source can still be saved: it is the window's copy.
        QVERIFY(stale->saveSource->isEnabled());
    }

    void openDialogStartsARunAsADropDoes() {
        QString answer = fixture("gui_ok.dsl");
        int asked = 0;
        setOpenChooser([&](QWidget*) {
            ++asked;
            return answer;
        });
        w->show();
        w->menuBar1()->FileOpen->trigger();
        checkSucceeded();
        QCOMPARE(readAll(work->file("dsdt.orig.dsl")), readAll(fixture("gui_ok.dsl")));
        // A click on the drop zone asks too; cancelling starts nothing.
        answer.clear();
        QTest::mouseClick(w->BevelButton2, Qt::LeftButton);
        QCOMPARE(asked, 2);
        QVERIFY(!w->isRunning());
        QVERIFY(w->timerdone->isActive());
        setOpenChooser({});
    }

    void compilehackKeepsTheHackedText() {
        w->dsdtcode = "the hacked text";
        corvane::writeWorkingText(corvane::Folders::fromExecutable(), readAll(fixture("gui_ok.dsl")).toStdString());
        w->Compilehack();
        waitForRun();
        QCOMPARE(w->dsdtcode, std::string("the hacked text"));
        QVERIFY(w->compilationWindow() && w->compilationWindow()->isVisible());
        QVERIFY(w->timerdone->isActive());
        QVERIFY(work->has("dsdt.aml") && work->has("dsdt.dsl"));
    }

    void reportContextMenu() {
        drop(fixture("gui_ok.dsl"));
        ReportArea* data = w->compilationWindow()->data;
        QMenu menu;
        data->data_ConstructContextualMenu(menu);
        QStringList captions;
        for (QAction* a : menu.actions()) captions << a->text();
        QCOMPARE(captions, (QStringList{"&Copiar", "&Pegar", "Cor&tar", "Seleccionar &Todo"}));
        menu.actions()[3]->trigger();
        menu.actions()[0]->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), data->toPlainText());
    }

    void resultButtons() {
        UrlCatcher urls({"file"});
        drop(fixture("gui_ok.dsl"));
        QPointer<Compilation> ok = w->compilationWindow();
        QCOMPARE(ok->geometry().size(), QSize(600, 369));
        ok->BevelButton1->click();
        QCOMPARE(urls.opened, QList<QUrl>{QUrl::fromLocalFile(work->path())});
        QTRY_VERIFY(!ok);

        drop(fixture("gui_bad.dsl"));
        QPointer<Nocompilation> failed = w->nocompilationWindow();
        QVERIFY(!work->has("dsdt.dsl"));
        failed->BevelButton1->click();
        // The folder it opens holds the source that failed.
        QCOMPARE(readAll(work->file("dsdt.dsl")), kBadSourceAsCompiled);
        QCOMPARE(urls.opened.size(), 2);
        QCOMPARE(urls.opened[1], QUrl::fromLocalFile(work->path()));
        QTRY_VERIFY(!failed);

        // "Letz add some hackz" closes the success window before the hack window shows.
        drop(fixture("gui_ok.dsl"));
        ok = w->compilationWindow();
        ModalWatcher dialogs;
        bool closedFirst = false;
        connect(ok.data(), &QObject::destroyed, this, [&] { closedFirst = true; });
        ok->BevelButton2->click();
        QTRY_VERIFY(!ok);
        QVERIFY(closedFirst);
    }

    void keepOnlyRepairsThatCompile_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("untouched");
        QTest::addColumn<QStringList>("reportHas");
        QTest::addColumn<QString>("textHas");
        QTest::newRow("source") << "gui_ok.dsl" << "dsdt.orig.dsl"
                                << QStringList{"Tables: the ASL source as given",
                                               "Compiler-guided repairs: 0 kept, 0 withdrawn, 0 rounds"}
                                << "GUIM";
        QTest::newRow("compiled table") << "table" << "dsdt.orig.aml"
                                        << QStringList{"Disassembled with: the DSDT alone",
                                                       "Compiler-guided repairs: 0 kept, 0 withdrawn, 0 rounds"}
                                        << "GUIM";
        // A table whose disassembly needs two rounds of repairs read from the
        // compiler's report: each is in the report, with its line before and after.
        QTest::newRow("table that needs rounds")
            << "rounds" << "dsdt.orig.aml"
            << QStringList{"Disassembled with: the DSDT alone",
                           "Compiler-guided repairs: 3 kept, 0 withdrawn, 2 rounds",
                           "  switch-holding-if-chain, line 25 (round 1)\n      -         Switch (Arg0)\n",
                           "  reserved-type-as-method, line 47 (round 2)\n      -         Name (_STA, \"abc\")\n"
                           "      +         Method (_STA, 0, NotSerialized)\n"}
            << "Method (_STA, 0, NotSerialized)";
    }
    void keepOnlyRepairsThatCompile() {
        QFETCH(QString, input);
        QFETCH(QString, untouched);
        QFETCH(QStringList, reportHas);
        QFETCH(QString, textHas);
        QString file = input == "table" ? okTable : fixture(input);
        if (input == "rounds") {
            file = compiledFixture("thorough_rounds.dsl", tables.path(), "rounds.aml", true);
            QVERIFY(!file.isEmpty());
        }

        // A run whose repaired text failed, with the untouched input still in the folder.
        w->show();
        drop(file);
        w->dsdtcode = readAll(fixture("gui_bad.dsl")).toStdString();
        corvane::writeWorkingText(corvane::Folders::fromExecutable(), w->dsdtcode);
        w->Compile();
        checkFailed();
        if (QTest::currentTestFailed()) return;
        QPointer<Nocompilation> failed = w->nocompilationWindow();
        QCOMPARE(failed->guard->text(), QStringLiteral("Repair until it compiles"));
        QVERIFY(failed->guard->isEnabled());
        QVERIFY(failed->geometry().height() >= 337);

        QPointer<Compilation> before = w->compilationWindow();
        if (before) before->close();
        QTRY_VERIFY(!w->compilationWindow());
        failed->guard->click();
        QVERIFY(w->isRunning());
        QVERIFY(failed->guardbar->isVisible());
        checkSucceeded();
        if (QTest::currentTestFailed()) return;  // no window to read the report from
        const QString report = w->compilationWindow()->data->toPlainText();
        QVERIFY(report.contains(QStringLiteral("Compilation successful")));
        // The thorough path ran: the report names the tables it used and the rounds.
        for (const QString& part : reportHas) QVERIFY2(report.contains(part), qPrintable(part + "\n---\n" + report));
        QVERIFY(QString::fromStdString(w->dsdtcode).contains(textHas));
        // The untouched copy stays, and no other table file is left behind.
        QStringList expected{untouched, "dsdt.aml", "dsdt.dsl"};
        expected.sort();
        QCOMPARE(work->files().filter(QRegularExpression("^dsdt")), expected);
        // The success window replaces the failure window the repair started from.
        QTRY_VERIFY(!failed);
    }

    void keepOnlyRepairsWithoutUntouchedCopy() {
        drop(fixture("gui_bad.dsl"));
        QVERIFY(QFile::remove(work->file("dsdt.orig.dsl")));
        ModalWatcher dialogs;
        w->nocompilationWindow()->guard->click();
        waitForRun();
        QCOMPARE(dialogs.seen.size(), 1);
        QVERIFY(dialogs.seen[0].text.contains(QStringLiteral("no untouched copy")));
        QVERIFY(!w->compilationWindow());
        checkButtonRestored();
    }

    void dropOnResultWindowsStartsRun() {
        // The report areas take text drops, but a dropped table starts a run
        // and its path is never typed into the report.
        drop(fixture("gui_ok.dsl"));
        QPointer<Compilation> ok = w->compilationWindow();
        QVERIFY(dropOn(ok->data->viewport(), fixture("gui_bad.dsl")));
        checkFailed();
        QVERIFY(!ok->data->toPlainText().contains(QStringLiteral("gui_bad")));
        QPointer<Nocompilation> failed = w->nocompilationWindow();
        QVERIFY(dropOn(failed->data->viewport(), fixture("gui_ok.dsl")));
        checkSucceeded();
        QVERIFY(!failed->data->toPlainText().contains(QStringLiteral("gui_ok")));
        // Any other file is refused, not typed in either.
        const QString notes = tables.filePath("notes.txt");
        QVERIFY(writeAll(notes, "some notes"));
        QVERIFY(!dropOn(failed->data->viewport(), notes));
        QVERIFY(!failed->data->toPlainText().contains(QStringLiteral("notes")));
        QVERIFY(dropOn(failed->saveSource, okTable));
        checkSucceeded();
        QVERIFY(work->has("dsdt.orig.aml"));
        // While a run is in progress a drop is refused and leaves the report alone.
        dropFiles({QUrl::fromLocalFile(fixture("gui_ok.dsl"))});
        QVERIFY(w->isRunning());
        QVERIFY(!dropOn(ok->data->viewport(), fixture("gui_bad.dsl")));
        checkSucceeded();
        QVERIFY(!ok->data->toPlainText().contains(QStringLiteral("gui_bad")));
        // Escape closes a result window.
        ok->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ok.data()));
        QTest::keyClick(ok->data, Qt::Key_Escape);
        QTRY_VERIFY(!ok);
    }

    void saveButtons() {
        QTemporaryDir target;
        QStringList suggested;
        QString answer;
        corvane::setSaveFileChooser([&](QWidget*, const QString&, const QString& path, const QString&) {
            suggested << path;
            return answer;
        });
        drop(fixture("gui_ok.dsl"));
        QPointer<Compilation> ok = w->compilationWindow();
        const QByteArray table = readAll(work->file("dsdt.aml"));
        answer = target.filePath("mine.aml");
        ok->saveTable->click();
        QCOMPARE(readAll(answer), table);
        // The next dialog starts in the folder saved to.
        answer = target.filePath("override.cpio");
        ok->saveOverride->click();
        QCOMPARE(suggested.last(), target.filePath("acpi_override.cpio"));
        QVERIFY(readAll(answer).startsWith("070701"));  // a newc cpio archive (its content: core tests)
        QVERIFY(readAll(answer).contains("kernel/firmware/acpi/dsdt.aml"));
        // Cancelling writes nothing.
        answer.clear();
        ok->saveTable->click();
        QCOMPARE(QDir(target.path()).entryList(QDir::Files).size(), 2);

        // The failure window saves the source that failed; the success window
        // still saves the table it reports on, though the folder has lost it.
        drop(fixture("gui_bad.dsl"));
        QPointer<Nocompilation> failed = w->nocompilationWindow();
        QVERIFY(failed->saveSource->isEnabled());
        answer = target.filePath("failed.dsl");
        failed->saveSource->click();
        QCOMPARE(suggested.last(), target.filePath("dsdt.dsl"));
        QCOMPARE(readAll(answer), kBadSourceAsCompiled);
        answer = target.filePath("again.aml");
        ok->saveTable->click();
        QCOMPARE(readAll(answer), table);

        // The untouched copy is never replaced.
        {
            ModalWatcher dialogs;
            const QByteArray untouched = readAll(work->file("dsdt.orig.dsl"));
            answer = work->file("dsdt.orig.dsl");
            failed->saveSource->click();
            QCOMPARE(dialogs.seen.size(), 1);
            QCOMPARE(readAll(work->file("dsdt.orig.dsl")), untouched);
        }

        // A table that could not be disassembled: no source to save, nothing to repair again.
        // (A whole DSDT header over a body whose opening Scope names no path.)
        const QString garbage = tables.filePath("unreadable.aml");
        QVERIFY(writeAll(garbage, QByteArray::fromStdString(corvane::testtables::tableBytes(
                                      "DSDT", std::string("\x10\x0f\x5c\x2f\x03", 5), {.oemTableId = "GARBAGE!"}))));
        drop(garbage);
        QCOMPARE(w->nocompilationWindow(), failed.data());
        QVERIFY(!failed->saveSource->isEnabled());
        QVERIFY(!failed->guard->isEnabled());
        corvane::setSaveFileChooser({});
    }

    // The files a run read (its table, the SSDTs beside it, any name that
    // leads to one of them) are never replaced by a save button.
    void saveButtonsNeverReplaceWhatTheRunRead() {
        QTemporaryDir machine;
        const QString dsdt = machine.filePath("DSDT.aml"), ssdt = machine.filePath("SSDT1.aml"),
                      link = machine.filePath("link.aml"), source = machine.filePath("bad.dsl");
        QVERIFY(QFile::copy(okTable, dsdt));
        QVERIFY(writeAll(ssdt, QByteArray::fromStdString(corvane::testtables::tableBytes("SSDT"))));
        QVERIFY(QFile::link(dsdt, link));
        QVERIFY(QFile::copy(fixture("gui_bad.dsl"), source));
        QString answer;
        corvane::setSaveFileChooser([&](QWidget*, const QString&, const QString&, const QString&) { return answer; });
        drop(dsdt);
        QPointer<Compilation> ok = w->compilationWindow();
        QVERIFY(ok);
        drop(source);
        QPointer<Nocompilation> failed = w->nocompilationWindow();
        QVERIFY(failed);
        struct Case {
            QPushButton* button;
            QString target;
        } cases[] = {{ok->saveTable, dsdt}, {ok->saveOverride, ssdt}, {ok->saveTable, link}, {failed->saveSource, source}};
        for (const Case& c : cases) {
            const QByteArray before = readAll(c.target);
            ModalWatcher dialogs;
            answer = c.target;
            c.button->click();
            QCOMPARE(dialogs.seen.size(), 1);
            QVERIFY2(dialogs.seen[0].text.contains("this run reads; choose another name to write to"),
                     qPrintable(dialogs.seen[0].text));
            QCOMPARE(readAll(c.target), before);
        }
        // Any other name is written.
        answer = machine.filePath("fixed.aml");
        ok->saveTable->click();
        QVERIFY(readAll(answer).startsWith("DSDT"));
        corvane::setSaveFileChooser({});
    }

    void closingMainWindowClosesTheOthers() {
        w->show();
        drop(fixture("gui_ok.dsl"));
        QPointer<Compilation> ok = w->compilationWindow();
        w->close();
        QTRY_VERIFY(!ok);
    }
};

QTEST_MAIN(TestWindow1)
#include "moc_guitest.cpp"
#include "tst_window1.moc"
