// The application object: start-up, documents to open (at launch, later, or
// from a second launch), the menus and the choice of compiler.
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "app/configwindow.h"
#include "app/corvane.h"
#include "app/instance.h"
#include "app/menubar1.h"
#include "app/resultwindows.h"
#include "app/tickerlabel.h"
#include "app/window1.h"
#include "core/worklock.h"
#include "guitest.h"
#include "update/aboutwindow.h"

using namespace guitest;

class TestCorvane : public QObject {
    Q_OBJECT

private:
    // A private resource folder: the compiler choice written here is seen by no
    // other test running beside this one.
    QTemporaryDir resources;
    const QString settingFile = resources.filePath("setiasl");
    QTemporaryDir tables;
    // The settings the program remembers (the offline notice, folders, the
    // thorough choice) go here, not to the user's, which other runs of this
    // test share.
    QTemporaryDir settings;
    QString okTable;
    std::unique_ptr<FeedServer> feed;
    std::unique_ptr<WorkingFolder> work;
    std::unique_ptr<Corvane> app;

    // Start-up with a feed that names the program's own version: no dialog.
    void start() {
        app = std::make_unique<Corvane>();
        app->Event_Open();
        QVERIFY(app->window1());
    }

private slots:
    void initTestCase() {
        QCoreApplication::setApplicationVersion("1.2.3");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        for (const char* program : {"iasl32", "iasl64"})
            QVERIFY(QFile::copy(QStringLiteral(CORVANE_BUNDLE_DIR "/Resources/") + program, resources.filePath(program)));
        corvane::Folders::setResourceOverride(corvane::fs::path(resources.path().toStdString()));
        okTable = compiledFixture("gui_ok.dsl", tables.path(), "gui_ok.aml");
        QVERIFY(!okTable.isEmpty());
        feed = std::make_unique<FeedServer>();
        feed->body = "1.2.3\thttps://corvane.org/download";
        qputenv("CORVANE_APPCAST", feed->url().toLatin1());
    }
    void cleanupTestCase() {
        corvane::Folders::setResourceOverride(std::nullopt);
        qunsetenv("CORVANE_APPCAST");
    }
    void init() {
        work = std::make_unique<WorkingFolder>();
        QVERIFY(writeAll(settingFile, "iasl64"));
    }
    void cleanup() {
        app.reset();
        work.reset();
    }

    void startUp() {
        for (const char* name : {"dsdt.dsl", "dsdt.aml", "dsdt.orig.aml", "dsdt.orig.dsl", "keep.txt", "dsdt.dat"})
            QVERIFY(writeAll(work->file(name), "old"));
        QVERIFY(writeAll(settingFile, "iasl32"));
        ModalWatcher dialogs;
        const int before = feed->requests;
        start();
        // The working folder loses exactly the four result files.
        QCOMPARE(work->files(), (QStringList{"dsdt.dat", "keep.txt"}));
        QCOMPARE(app->iaslbin, QStringLiteral("iasl32"));
        Window1* w = app->window1();
        QVERIFY(w->isVisible());
        QCOMPARE(w->iaslbin, QStringLiteral("iasl32"));
        QVERIFY(w->timerintro->isActive());
        QCOMPARE(w->menuBar1(), w->menuBar());
        // The update check ran in the background and, the program being
        // current, said nothing.
        QTRY_COMPARE(feed->requests, before + 1);
        QTRY_VERIFY(!app->updateChecker());
        QVERIFY(dialogs.seen.isEmpty());
    }

    void startUpLeavesAFolderInUseAlone() {
        for (const char* name : {"dsdt.dsl", "dsdt.aml", "dsdt.orig.dsl"}) QVERIFY(writeAll(work->file(name), "busy"));
        corvane::WorkingFolderLock other(work->path().toStdString());
        QVERIFY(other.tryLock());  // a command-line run in progress
        start();
        QCOMPARE(work->files(), (QStringList{"dsdt.aml", "dsdt.dsl", "dsdt.orig.dsl"}));
    }

    void menus() {
        start();
        MenuBar1* bar = app->window1()->menuBar1();
        QStringList titles;
        for (QAction* a : bar->actions()) titles << a->text();
        QCOMPARE(titles, (QStringList{"&Archivo", "&Edici\u00F3n", "Configuration", "Help"}));
        auto items = [](QMenu* m) {
            QStringList out;
            for (QAction* a : m->actions())
                out << (a->isSeparator() ? QStringLiteral("-") : a->text() + "|" + a->shortcut().toString());
            return out;
        };
        QCOMPARE(items(bar->FileMenu), (QStringList{"&Abrir\u2026|Ctrl+O", "&Salir|Ctrl+Q"}));
        QCOMPARE(items(bar->EditMenu), (QStringList{"&Deshacer|Ctrl+Z", "-", "Cor&tar|Ctrl+X", "&Copiar|Ctrl+C",
                                                    "&Pegar|Ctrl+V", "&Borrar|", "-", "Seleccionar &Todo|Ctrl+A"}));
        QCOMPARE(items(bar->config), (QStringList{"Set IASL|", "Repair new tables until they compile|"}));
        // The thorough path for every new table is off until the user turns it on.
        QVERIFY(bar->ConfigurationThorough->isCheckable() && !bar->ConfigurationThorough->isChecked());
        QCOMPARE(items(bar->Help), QStringList{"About Corvane|"});

        // The About item shows one modal About window.
        bar->Appleabout->trigger();
        QPointer<AboutWindow> about = app->aboutWindow();
        QVERIFY(about && about->isVisible());
        QCOMPARE(about->windowModality(), Qt::ApplicationModal);
        bar->Appleabout->trigger();
        QCOMPARE(app->aboutWindow(), about.data());
        about->close();
        QTRY_VERIFY(!app->aboutWindow());
    }

    void editItemsActOnTheFocusedReport() {
        start();
        Window1* w = app->window1();
        w->BevelButton2_DropObject(fixture("gui_ok.dsl"));
        QTRY_VERIFY_WITH_TIMEOUT(!w->isRunning(), 60000);
        ReportArea* data = w->compilationWindow()->data;
        data->setPlainText(QStringLiteral("report text"));
        w->menuBar1()->setEditTarget(data);
        w->menuBar1()->EditSelectAll->trigger();
        w->menuBar1()->EditClear->trigger();
        QCOMPARE(data->toPlainText(), QString());
        w->menuBar1()->EditUndo->trigger();
        QCOMPARE(data->toPlainText(), QStringLiteral("report text"));
    }

    void openDocument_data() {
        QTest::addColumn<QString>("name");  // the input's file name
        QTest::addColumn<bool>("compiled");
        QTest::newRow("upper-case compiled table") << "DSDT.AML" << true;
        QTest::newRow(".aml inside the name") << "dsdt.aml.bak" << true;
        QTest::newRow("source") << "table.dsl" << false;
    }
    void openDocument() {
        QFETCH(QString, name);
        QFETCH(bool, compiled);
        const QString input = tables.filePath(name);
        QFile::remove(input);
        QVERIFY(QFile::copy(compiled ? okTable : fixture("gui_ok.dsl"), input));
        start();
        Window1* w = app->window1();
        QVERIFY(w->timerintro->isActive());
        // The document acquisition reads the setting again and uses the
        // application's name for the disassembly.
        QVERIFY(writeAll(settingFile, "iasl32"));
        app->Event_OpenDocument(input);
        QCOMPARE(app->iaslbin, QStringLiteral("iasl32"));
        QCOMPARE(w->iaslbin, QStringLiteral("iasl64"));
        QVERIFY(!w->timerintro->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!w->isRunning(), 60000);
        QVERIFY(w->compilationWindow() && w->compilationWindow()->isVisible());
        QCOMPARE(w->get->text(), QStringLiteral("Get DSDT from Reg"));
        QVERIFY(w->get->isEnabled());
        const QString untouched = compiled ? "dsdt.orig.aml" : "dsdt.orig.dsl";
        QCOMPARE(readAll(work->file(untouched)), readAll(input));
    }

    void documentsDuringARunAreRefused() {
        start();
        Window1* w = app->window1();
        app->Event_OpenDocument(fixture("gui_ok.dsl"));
        QVERIFY(w->isRunning());
        // Refused with a note that does not stop the run, and not kept for later.
        app->Event_OpenDocument(fixture("gui_bad.dsl"));
        QTRY_VERIFY_WITH_TIMEOUT(!w->isRunning(), 60000);
        QVERIFY(w->compilationWindow());
        // Once the events pending at the verdict are handled, no second run has started.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(!w->isRunning());
        QVERIFY(!w->nocompilationWindow());
        QVERIFY(w->timerdone->isActive());
    }

    void compilerSelection() {
        start();
        Window1* w = app->window1();
        app->_ConfigurationSetIASL_Action();
        QPointer<configwindow> c = app->configWindow();
        QVERIFY(c && c->isVisible());
        QCOMPARE(c->windowTitle(), QStringLiteral("Set IASL"));
        QCOMPARE(c->size(), QSize(307, 78));
        QCOMPARE(c->choose->geometry(), QRect(81, 14, 145, 20));
        QCOMPARE(c->BevelButton1->geometry(), QRect(123, 46, 60, 22));
        QCOMPARE(c->BevelButton1->text(), QStringLiteral("Set"));
        QCOMPARE(c->choose->count(), 2);
        QCOMPARE(c->choose->itemText(0), QStringLiteral("iasl32"));
        QCOMPARE(c->choose->itemText(1), QStringLiteral("iasl64"));
        // The list shows the compiler in use.
        QCOMPARE(c->choose->currentText(), QStringLiteral("iasl64"));
        app->_ConfigurationSetIASL_Action();
        QCOMPARE(app->configWindow(), c.data());  // one window, brought to the front

        for (int i = 0; i < 22; ++i) w->timerintro_Action();
        c->choose->setCurrentIndex(0);
        c->BevelButton1->click();
        QCOMPARE(readAll(settingFile), QByteArray("iasl32"));
        QCOMPARE(app->iaslbin, QStringLiteral("iasl32"));
        QCOMPARE(w->iaslbin, QStringLiteral("iasl32"));
        QTRY_VERIFY(!c);
        // The intro ticker shows the new name from its next tick on.
        w->timerintro_Action();
        w->timerintro_Action();
        w->timerintro_Action();
        w->timerintro_Action();
        QCOMPARE(w->scrtext->text(), QStringLiteral("Active IASL binary: iasl32"));

        // A new window shows the new choice; Set without a change keeps it.
        app->_ConfigurationSetIASL_Action();
        c = app->configWindow();
        QCOMPARE(c->choose->currentText(), QStringLiteral("iasl32"));
        c->BevelButton1->click();
        QCOMPARE(readAll(settingFile), QByteArray("iasl32"));
        QCOMPARE(w->iaslbin, QStringLiteral("iasl32"));

        // Escape closes it, changing nothing.
        QTRY_VERIFY(!app->configWindow());
        app->_ConfigurationSetIASL_Action();
        c = app->configWindow();
        c->choose->setCurrentIndex(1);
        c->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(c.data()));
        QTest::keyClick(c.data(), Qt::Key_Escape);
        QTRY_VERIFY(!c);
        QCOMPARE(readAll(settingFile), QByteArray("iasl32"));
        QTRY_VERIFY(!app->configWindow());

        // Closing by the close box changes nothing.
        app->_ConfigurationSetIASL_Action();
        c = app->configWindow();
        c->choose->setCurrentIndex(1);
        c->close();
        QCOMPARE(readAll(settingFile), QByteArray("iasl32"));
        QCOMPARE(app->iaslbin, QStringLiteral("iasl32"));
    }

    void secondLaunchHandsOverItsDocuments() {
        const QString name = QStringLiteral("corvane-test-%1").arg(QCoreApplication::applicationPid());
        QVERIFY(!corvane::sendToRunningInstance(name, {"/nobody/listens.dsl"}));
        corvane::InstanceServer server;
        QVERIFY(server.listen(name));
        QSignalSpy spy(&server, &corvane::InstanceServer::documentsRequested);
        const QStringList files{"/t/a b.dsl", "/t/line\nbreak.aml", QString::fromUtf8("/t/\u00E9t\u00E9.dsl")};
        QVERIFY(corvane::sendToRunningInstance(name, files));
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toStringList(), files);
        QVERIFY(corvane::sendToRunningInstance(name, {}));
        QTRY_COMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toStringList(), QStringList());
    }

    void instanceSocketLivesInAPrivateFolder() {
        QTemporaryDir base;
        const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR"), savedTmp = qgetenv("TMPDIR");
        QVERIFY(QDir(base.path()).mkpath("run") && QDir(base.path()).mkpath("tmp"));
        const QString runtime = base.filePath("run");
        qputenv("TMPDIR", QFile::encodeName(base.filePath("tmp")));
        const QString fallback = base.filePath("tmp") + QStringLiteral("/corvane-%1").arg(::getuid());
        auto mode = [](const QString& path) {
            struct stat st {};
            return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
        };

        // The user's own runtime folder, closed to others, is used as it is.
        QCOMPARE(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        QCOMPARE(corvane::privateSocketFolder(), runtime);
        QVERIFY(corvane::instanceServerName().startsWith(runtime + QStringLiteral("/corvane-")));
        // One that others may enter, or none, gives a 0700 folder of the user's.
        QCOMPARE(::chmod(QFile::encodeName(runtime).constData(), 0755), 0);
        QCOMPARE(corvane::privateSocketFolder(), fallback);
        QCOMPARE(mode(fallback), 0700);
        qunsetenv("XDG_RUNTIME_DIR");
        QCOMPARE(corvane::privateSocketFolder(), fallback);
        // Left open by hand: closed again.
        QCOMPARE(::chmod(QFile::encodeName(fallback).constData(), 0777), 0);
        QCOMPARE(corvane::privateSocketFolder(), fallback);
        QCOMPARE(mode(fallback), 0700);
        // A link put there first (by anyone) is never used: no socket at all.
        QVERIFY(QDir(fallback).removeRecursively());
        QVERIFY(QFile::link(runtime, fallback));
        QCOMPARE(corvane::privateSocketFolder(), QString());
        QCOMPARE(corvane::instanceServerName(), QString());
        QVERIFY(!corvane::sendToRunningInstance(corvane::instanceServerName(), {"/t/a.dsl"}));

        if (savedRuntime.isNull()) qunsetenv("XDG_RUNTIME_DIR"); else qputenv("XDG_RUNTIME_DIR", savedRuntime);
        if (savedTmp.isNull()) qunsetenv("TMPDIR"); else qputenv("TMPDIR", savedTmp);
    }

    // Stopped while its disassembler hangs, the program stops it, removes its
    // scratch folder (where the runs and the programs they start keep their
    // temporary files) and ends by the signal.
    void aStoppedProgramLeavesNoScratchFolderBehind() {
        // The program in a bundle of its own, whose compiler tells where it was
        // told to keep temporary files, then hangs.
        QTemporaryDir bundle;
        QDir b(bundle.path());
        for (const char* folder : {"bin", "Resources", "tmp", "run", "home"}) QVERIFY(b.mkpath(folder));
        QCOMPARE(::chmod(QFile::encodeName(b.filePath("run")).constData(), 0700), 0);
        const QString program = b.filePath("bin/corvane"), tmp = b.filePath("tmp"), told = b.filePath("told");
        // A copy, not a link: the program finds its resources beside itself.
        QVERIFY(QFile::copy(QStringLiteral(CORVANE_BUNDLE_DIR "/bin/corvane"), program));
        for (const char* compiler : {"iasl64", "iasl32"}) {
            const QString path = b.filePath(QStringLiteral("Resources/") + compiler);
            QVERIFY(writeAll(path, "#!/bin/sh\necho \"$TMPDIR\" > '" + QFile::encodeName(told) + "'\nexec sleep 300\n"));
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
            QFile::remove(told);
            QProcess run;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("TMPDIR", tmp);
            env.insert("XDG_RUNTIME_DIR", b.filePath("run"));
            env.insert("HOME", b.filePath("home"));
            env.insert("XDG_CONFIG_HOME", b.filePath("home"));
            env.insert("QT_QPA_PLATFORM", "offscreen");
            env.insert("CORVANE_APPCAST", feed->url());
            run.setProcessEnvironment(env);
            run.start(program, {okTable});
            QVERIFY(run.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(!readAll(told).isEmpty(), 30000);
            const QString scratch = QString::fromUtf8(readAll(told).trimmed());
            QVERIFY2(scratch.startsWith(tmp + QStringLiteral("/corvane-%1-").arg(run.processId())), qPrintable(scratch));
            QVERIFY(QFileInfo(scratch).isDir());
            ::kill(pid_t(run.processId()), sig);
            QVERIFY(run.waitForFinished(20000));
            QCOMPARE(run.exitStatus(), QProcess::CrashExit);
            QCOMPARE(run.exitCode(), sig);
            QCOMPARE(QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        }
    }

    void documentsGoOnlyToAProgramOfTheSameUser() {
        if (::getuid() != 0) QSKIP("running a listener as another user needs root");
        // Another user listens first, on a socket anyone may reach.
        QTemporaryDir open;
        QVERIFY(::chmod(QFile::encodeName(open.path()).constData(), 0777) == 0);
        const QByteArray path = QFile::encodeName(open.filePath("sock"));
        int report[2];
        QVERIFY(::pipe(report) == 0);
        const pid_t child = ::fork();
        if (child == 0) {
            int received = -1;
            if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
                const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un addr{};
                addr.sun_family = AF_UNIX;
                std::strncpy(addr.sun_path, path.constData(), sizeof addr.sun_path - 1);
                if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                    ::chmod(path.constData(), 0777) == 0 && ::listen(s, 1) == 0) {
                    (void)!::write(report[1], "L", 1);
                    const int c = ::accept(s, nullptr, nullptr);
                    char buffer[4096];
                    received = 0;
                    for (ssize_t n; c >= 0 && (n = ::read(c, buffer, sizeof buffer)) > 0;) received += int(n);
                }
            }
            (void)!::write(report[1], &received, sizeof received);
            ::_exit(0);
        }
        char listening = 0;
        QCOMPARE(::read(report[0], &listening, 1), ssize_t(1));
        QVERIFY(!corvane::sendToRunningInstance(QFile::decodeName(path), {"/home/me/secret.dsl"}));
        int received = -1;
        QCOMPARE(::read(report[0], &received, sizeof received), ssize_t(sizeof received));
        ::waitpid(child, nullptr, 0);
        ::close(report[0]);
        ::close(report[1]);
        QCOMPARE(received, 0);
    }
};

QTEST_MAIN(TestCorvane)
#include "moc_guitest.cpp"
#include "tst_corvane.moc"
