// The update check against a local feed server, and the About window.
#include <QLabel>
#include <QNetworkReply>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "guitest.h"
#include "update/aboutwindow.h"
#include "core/feed.h"
#include "update/updatenotification.h"

using namespace guitest;
using namespace corvane::update;

// Qt Test runs each private slot in declaration order, with each xxx_data slot feeding the
// matching test row by row. Tests that use the shared feed server set its status and body first,
// because those values carry over from the previous test.
class TestUpdate : public QObject {
    Q_OBJECT

private:
    // A local feed server. Tests set its status and body before a check, and its requests counter
    // shows whether a check actually sent a request.
    FeedServer feed;

    // Runs one check to its end and returns the dialogs it showed.
    QList<SeenDialog> check(const QString& appCast, bool displayNoUpdate, const QString& answer = {}) {
        // The watcher is handed the button caption from feedCases' press column, so each row says
        // how its dialog is to be answered.
        ModalWatcher dialogs(answer);
        UpdateNotification u;
        // The new-version dialog is expected with the buttons "Download,Cancel", so this caption
        // is the first of the two.
        u.UpdateActionButtonCaption = QStringLiteral("Download");
        u.AppCast = appCast;
        u.DisplayNoUpdateMessage = displayNoUpdate;
        // The spy exists before CheckForUpdates is called, so a finished signal emitted during the
        // call itself (as with an empty AppCast) is still counted. That is why the next line tests
        // isEmpty before waiting.
        QSignalSpy done(&u, &UpdateNotification::finished);
        u.CheckForUpdates();
        // A check whose reply is never handled fails the test, whatever dialogs it showed.
        if (done.isEmpty() && !done.wait(5000)) QTest::qFail("the check never finished", __FILE__, __LINE__);
        // An error box does not hold the check up: it is open by the time the check has finished.
        dialogs.poll();
        return dialogs.seen;
    }

private slots:
    // 1.2.3 is the running version every feed is compared with: 1.2.4 counts as newer, 1.2.3 as
    // the same, and 1.1.9 as older.
    void initTestCase() { QCoreApplication::setApplicationVersion("1.2.3"); }

    // The rows pin down the feed format. The version comes before the first TAB and the address
    // after it, and any further fields are ignored. A trailing CR LF is not part of the address.
    // Without a TAB, the whole body, newline included, is the version and the address is empty.
    void parseFeed_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("address");
        QTest::newRow("two fields") << "1.2.4\thttps://x.org/dl" << "1.2.4" << "https://x.org/dl";
        QTest::newRow("more fields") << "1.2.4\thttps://x.org/dl\tnotes\tmore" << "1.2.4" << "https://x.org/dl";
        QTest::newRow("line end after the address") << "1.2.4\thttps://x.org/dl\r\n" << "1.2.4" << "https://x.org/dl";
        QTest::newRow("no TAB") << "1.2.4\n" << "1.2.4\n" << "";
        QTest::newRow("empty") << "" << "" << "";
    }
    void parseFeed() {
        QFETCH(QString, body);
        QFETCH(QString, version);
        QFETCH(QString, address);
        const Feed f = corvane::update::parseFeed(body);
        QCOMPARE(f.version, version);
        QCOMPARE(f.address, address);
    }

    // Digits are read with dots skipped, so "1.2.3" gives 123. Reading stops at the first other
    // character, so "1.2a" gives 12. A leading minus is kept, and a string with no digits gives 0.
    void versionNumber_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("number");
        QTest::newRow("three digits") << "1.2.3" << 123;
        QTest::newRow("leading digits only") << "1.2a" << 12;
        QTest::newRow("letters") << "abcde" << 0;
        QTest::newRow("negative") << "-1.23" << -123;
        QTest::newRow("empty") << "" << 0;
        // 4294967297 is 2^32 + 1, so keeping only the low 32 bits leaves 1.
        QTest::newRow("wraps like 32 bits") << "4294967297" << 1;
    }
    void versionNumber() {
        QFETCH(QString, version);
        QFETCH(int, number);
        QCOMPARE(corvane::update::versionNumber(version), number);
    }

    void webAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("web");
        QTest::newRow("https") << "https://corvane.org/dl" << true;
        QTest::newRow("http") << "HTTP://corvane.org/" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("command") << "/usr/bin/xterm" << false;
        QTest::newRow("no host") << "https:///x" << false;
    }
    void webAddresses() {
        QFETCH(QString, address);
        QFETCH(bool, web);
        QCOMPARE(isWebAddress(address), web);
    }

    // With CORVANE_APPCAST unset, the built-in https address is used. When it is set, its value is
    // taken unchanged. It is unset again at the end so that later checks see the default.
    void appCastAddress() {
        qunsetenv("CORVANE_APPCAST");
        QVERIFY(corvane::update::appCastAddress().startsWith(QStringLiteral("https://")));
        QVERIFY(corvane::update::appCastAddress().endsWith(QStringLiteral("/Archivos/Corvane_AppCast")));
        qputenv("CORVANE_APPCAST", "http://127.0.0.1:1/feed");
        QCOMPARE(corvane::update::appCastAddress(), QStringLiteral("http://127.0.0.1:1/feed"));
        qunsetenv("CORVANE_APPCAST");
    }

    void feedCases_data() {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("displayNoUpdate");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("shown");  // "" none, else text|informative|buttons
        QTest::addColumn<QString>("opened");

        // The program name is read at run time, so the expected texts follow whatever programName
        // returns.
        const QString name = UpdateNotification::programName();
        const QString update = "New version available|A new version (1.2.4) of " + name + " is available.|Download,Cancel";
        const QString current = "No new version available|" + name + " 1.2.3 currently is the newest version available.|OK";
        const QString failed =
            "An error occured\n\nFailed to check for new updates.|The version feed names no version of the form 1.2.3.|OK";
        const QString tooLarge = "An error occured\n\nFailed to check for new updates.|The version feed is larger than 64 KB.|OK";

        QTest::newRow("newer: Download opens the page")
            << QByteArray("200 OK") << QByteArray("1.2.4\thttps://corvane.org/dl") << false << "Download" << update
            << "https://corvane.org/dl";
        QTest::newRow("newer: Cancel opens nothing")
            << QByteArray("200 OK") << QByteArray("1.2.4\thttps://corvane.org/dl") << false << "Cancel" << update << "";
        QTest::newRow("newer without TAB: no address to open")
            << QByteArray("200 OK") << QByteArray("1.2.4") << false << "Download" << update << "";
        QTest::newRow("newer with a non-web address: not opened")
            << QByteArray("200 OK") << QByteArray("1.2.4\tfile:///etc/passwd") << false << "Download" << update << "";
        QTest::newRow("same version at start-up: silent")
            << QByteArray("200 OK") << QByteArray("1.2.3\thttps://corvane.org/dl") << false << "" << "" << "";
        QTest::newRow("older version at start-up: silent")
            << QByteArray("200 OK") << QByteArray("1.1.9\thttps://corvane.org/dl") << false << "" << "" << "";
        QTest::newRow("same version on request: no-update dialog")
            << QByteArray("200 OK") << QByteArray("1.2.3\thttps://corvane.org/dl") << true << "OK" << current << "";
        // "1.2.10" is reported as an error rather than compared: a part with two digits is not of
        // the form 1.2.3.
        QTest::newRow("two-digit part: error")
            << QByteArray("200 OK") << QByteArray("1.2.10\thttps://corvane.org/dl") << false << "" << failed << "";
        QTest::newRow("empty body: error") << QByteArray("200 OK") << QByteArray() << true << "" << failed << "";
        // "a.b.c" is not treated as an error. It reads as 0, which is below 123, so nothing is
        // shown.
        QTest::newRow("letters read as 0: no update")
            << QByteArray("200 OK") << QByteArray("a.b.c\tx") << false << "" << "" << "";
        // A 404 whose body is a valid feed is still offered as an update, so the outcome depends
        // on the body alone.
        QTest::newRow("status is not examined")
            << QByteArray("404 Not Found") << QByteArray("1.2.4\thttps://corvane.org/dl") << false << "Download"
            << update << "https://corvane.org/dl";
        QTest::newRow("address with a line end: Download opens it")
            << QByteArray("200 OK") << QByteArray("1.2.4\thttps://corvane.org/dl\r\n") << false << "Download"
            << update << "https://corvane.org/dl";
        // The header plus 70000 bytes of padding exceeds 64 KB (65536 bytes), so the size limit is
        // hit before any parsing.
        QTest::newRow("feed over 64 KB: error")
            << QByteArray("200 OK") << QByteArray("1.2.4\thttps://corvane.org/dl\t") + QByteArray(70000, 'x')
            << false << "" << tooLarge << "";
        // The 500 status alone does not cause the error. The HTML body names no version, so the
        // parse error is shown instead.
        QTest::newRow("error page: error")
            << QByteArray("500 Internal Server Error") << QByteArray("<html>oops</html>") << false << "" << failed
            << "";
    }
    void feedCases() {
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, displayNoUpdate);
        QFETCH(QString, press);
        QFETCH(QString, shown);
        QFETCH(QString, opened);
        feed.status = status;
        feed.body = body;
        UrlCatcher urls({"http", "https", "file"});
        const int before = feed.requests;
        const QList<SeenDialog> seen = check(feed.url(), displayNoUpdate, press);
        // Exactly one request per check, so neither a retry nor a skipped fetch goes unnoticed.
        QCOMPARE(feed.requests, before + 1);
        if (shown.isEmpty()) {
            QCOMPARE(seen.size(), 0);
        } else {
            QCOMPARE(seen.size(), 1);
            QCOMPARE(seen[0].text + "|" + seen[0].informative + "|" + seen[0].buttons.join(","), shown);
        }
        QList<QUrl> expected;
        if (!opened.isEmpty()) expected << QUrl(opened);
        QCOMPARE(urls.opened, expected);
    }

    // A port that refuses connections gives the reason as the informative text, and the box must
    // not be modal.
    void unreachableServer() {
        const QList<SeenDialog> seen = check(refusedUrl(), false);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].text, QStringLiteral("An error occured\n\nFailed to check for new updates."));
        // The box says why, and holds back nothing: a run goes on beside it.
        QCOMPARE(seen[0].informative, QStringLiteral("Connection refused"));
        QVERIFY(!seen[0].modal);
    }

    void offlineAtStartUpIsSaidOnce() {
        QTemporaryDir settings;
        // Settings go to a temporary folder, so the remembered "already said offline" state starts
        // empty and does not leak into the user's real settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        auto startUpCheck = [](const QString& appCast) {
            ModalWatcher dialogs;
            UpdateNotification u;
            u.AppCast = appCast;
            u.DisplayNoUpdateMessage = false;
            u.TellOfflineOnce = true;
            QSignalSpy done(&u, &UpdateNotification::finished);
            u.CheckForUpdates();
            // Returning -1 makes a hung check fail the comparison instead of stopping the test.
            if (done.isEmpty() && !done.wait(5000)) return -1;  // the check never finished
            dialogs.poll();
            return int(dialogs.seen.size());
        };
        // The sequence is: first failure shown, second failure silent, a successful check silent
        // but resetting the state, the next failure shown again.
        QCOMPARE(startUpCheck(refusedUrl()), 1);
        QCOMPARE(startUpCheck(refusedUrl()), 0);
        // Once a check has got through, the next failure is said again.
        feed.status = "200 OK";
        feed.body = "1.2.3\thttps://corvane.org/dl";
        QCOMPARE(startUpCheck(feed.url()), 0);
        QCOMPARE(startUpCheck(refusedUrl()), 1);
        // An explicit check always says it.
        QCOMPARE(check(refusedUrl(), true).size(), 1);
    }

    void endlessFeedIsCutOff() {
        // A chunked body without end and without a length: sent for as long
        // as the program reads.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        qint64 sent = 0;
        QTimer pump;
        QPointer<QTcpSocket> peer;
        // The response header is sent at once. After that the pump timer keeps feeding chunks
        // every millisecond for as long as the client reads.
        connect(&server, &QTcpServer::newConnection, &server, [&] {
            peer = server.nextPendingConnection();
            peer->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n");
            pump.start(1);
        });
        // Each chunk is "4000" (16384 in hex), CR LF, 16384 bytes of data, then CR LF.
        const QByteArray chunk = QByteArray::number(16384, 16) + "\r\n" + QByteArray(16384, 'x') + "\r\n";
        connect(&pump, &QTimer::timeout, &server, [&] {
            // QPointer turns null once the socket is destroyed, so the pump stops itself when the
            // client drops the connection.
            if (!peer || peer->state() != QAbstractSocket::ConnectedState) return pump.stop();
            // Writing only while less than 1 MiB (1 << 20) is queued keeps the test's own memory
            // bounded. sent therefore counts only what the client could have taken.
            if (peer->bytesToWrite() < 1 << 20) sent += peer->write(chunk);
        });
        const QList<SeenDialog> seen =
            check(QStringLiteral("http://127.0.0.1:%1/feed").arg(server.serverPort()), false);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].text, QStringLiteral("An error occured\n\nFailed to check for new updates."));
        // 8 << 20 is 8 MiB. Staying below it shows the reader gave up long before, near its 64 KB
        // limit.
        QVERIFY2(sent < 8 << 20, qPrintable(QString::number(sent)));
    }

    void silentServerTimesOut() {
        // Takes the connection and never answers.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        ModalWatcher dialogs;
        UpdateNotification u;
        // The default timeout is 30000 ms. Lowering it to 300 keeps the test short, and the
        // message gives it in seconds: 300 / 1000 = 0.3 s.
        QCOMPARE(u.timeoutMs, 30000);
        u.timeoutMs = 300;
        u.AppCast = QStringLiteral("http://127.0.0.1:%1/feed").arg(server.serverPort());
        QSignalSpy done(&u, &UpdateNotification::finished);
        u.CheckForUpdates();
        QVERIFY(done.wait(10000));
        // QTRY_COMPARE keeps processing events until the box has been recorded or the wait runs
        // out.
        QTRY_COMPARE(dialogs.seen.size(), 1);
        QCOMPARE(dialogs.seen[0].text, QStringLiteral("An error occured\n\nFailed to check for new updates."));
        QCOMPARE(dialogs.seen[0].informative, QStringLiteral("The server did not answer within 0.3 s."));
    }

    // With DisplayErrorMessages false, the refused connection ends the check without any box.
    void errorsCanBeSilenced() {
        ModalWatcher dialogs;
        UpdateNotification u;
        u.AppCast = refusedUrl();
        u.DisplayErrorMessages = false;
        QSignalSpy done(&u, &UpdateNotification::finished);
        u.CheckForUpdates();
        QVERIFY(done.wait(5000));
        QVERIFY(dialogs.seen.isEmpty());
    }

    // No AppCast is set here, so the check ends with the AppCast error even though
    // DisplayErrorMessages is false.
    void emptyAppCast() {
        // Said at once, whatever DisplayErrorMessages says, and nothing is asked.
        const int before = feed.requests;
        ModalWatcher dialogs;
        UpdateNotification u;
        u.DisplayErrorMessages = false;
        QSignalSpy done(&u, &UpdateNotification::finished);
        u.CheckForUpdates();
        // Finished before the call returned, with no request on its way.
        QCOMPARE(done.count(), 1);
        // No QNetworkReply child exists, which shows no request was started.
        QVERIFY(u.findChildren<QNetworkReply*>().isEmpty());
        dialogs.poll();
        QCOMPARE(dialogs.seen.size(), 1);
        QCOMPARE(dialogs.seen[0].text,
                 QStringLiteral("An error occured\n\nPlease make sure that you have entered the AppCast URL."));
        QCOMPARE(feed.requests, before);
    }

    // The About window has fixed sizes and positions. The loop tries several font sizes to check
    // the link label against the text flow.
    void aboutWindow() {
        AboutWindow about;
        QCOMPARE(about.windowTitle(), QStringLiteral("About Corvane"));
        QCOMPARE(about.size(), QSize(497, 199));
        QCOMPARE(about.Canvas1->geometry(), QRect(49, 14, 126, 131));
        QVERIFY(!about.Canvas1->pixmap().isNull());
        QCOMPARE(about.StaticText1->geometry(), QRect(187, 43, 261, 80));
        // The site name follows "visit" with a space, whatever the font: on
        // the same line, or on a line of its own when both do not fit.
        for (int points : {9, 12, 16}) {
            QFont f = about.StaticText1->font();
            f.setPointSize(points);
            about.StaticText2->setFont(f);
            about.StaticText1->setFont(f);
            const QRect link = about.StaticText2->geometry();
            const QFontMetrics m(f);
            // visitEnd is where "visit " ends on the first line, at this font, measured from the
            // left edge of StaticText1.
            const int visitEnd = about.StaticText1->x() + m.horizontalAdvance(QStringLiteral("Program by Halvorn, visit "));
            // The link passes if it starts after "visit " or sits at least one line lower. It must
            // also be wide enough for its own text.
            QVERIFY2(link.left() >= visitEnd || link.top() >= about.StaticText1->y() + m.lineSpacing(),
                     qPrintable(QString::number(points)));
            QVERIFY(link.width() >= m.horizontalAdvance(about.StaticText2->text()));
        }
        QCOMPARE(about.BevelButton1->geometry(), QRect(184, 164, 129, 22));
        QCOMPARE(about.BevelButton1->text(), QStringLiteral("Check for updates"));
        const QStringList lines = about.StaticText1->text().split('\n');
        QCOMPARE(lines.size(), 4);
        // The 21 spaces leave room on the first line for the separate link label to sit between
        // "visit" and "for".
        QCOMPARE(lines[0], QStringLiteral("Program by Halvorn, visit") + QString(21, ' ') +
                               QStringLiteral("for more Hackintosh stuff. "));
        QVERIFY(lines[1].startsWith(QStringLiteral("Icon by ")) && lines[1].endsWith('.'));
        QCOMPARE(lines[2], QStringLiteral("Iasl binary (2010/10/13) by intel."));
        QVERIFY(lines[3].startsWith(QStringLiteral("Contact: ")));
        QCOMPARE(about.StaticText2->palette().color(QPalette::WindowText), QColor(0xE9, 0x71, 0x00));

        // Only https is caught, so the one recorded URL shows the link opens a web address.
        UrlCatcher urls({"https"});
        QTest::mouseClick(about.StaticText2, Qt::LeftButton);
        QCOMPARE(urls.opened.size(), 1);
        QCOMPARE(urls.opened[0].scheme(), QStringLiteral("https"));
    }

    // Both clicks come before any reply, so two requests go out. The window is destroyed at the
    // end of the block while both checks still run. The feed's 1.2.3 equals the running version,
    // so each gives the no-update dialog.
    void aboutChecksEachPress() {
        // Two presses before any answer: two checks, two no-update dialogs.
        feed.status = "200 OK";
        feed.body = "1.2.3\thttps://corvane.org/dl";
        // CORVANE_APPCAST points the window's checks at the local feed. It is unset at the end so
        // later tests see the default address.
        qputenv("CORVANE_APPCAST", feed.url().toLatin1());
        ModalWatcher dialogs;
        const int before = feed.requests;
        {
            AboutWindow about;
            about.show();
            about.BevelButton1->click();
            about.BevelButton1->click();
        }  // the checks outlive the window
        QTRY_COMPARE(dialogs.seen.size(), 2);
        QCOMPARE(feed.requests, before + 2);
        for (const SeenDialog& d : dialogs.seen) {
            QCOMPARE(d.text, QStringLiteral("No new version available"));
            QCOMPARE(d.buttons, QStringList{"OK"});
        }
        qunsetenv("CORVANE_APPCAST");
    }
};

// QTEST_MAIN creates the application object the widgets need and runs every slot of TestUpdate.
// The two moc includes supply the meta-object code for the helper classes and for this file's
// Q_OBJECT class.
QTEST_MAIN(TestUpdate)
#include "moc_guitest.cpp"
#include "tst_update.moc"
