// Helpers for the window tests: answering modal dialogs, catching the
// addresses the program hands to the desktop, a throw-away working folder,
// the fixtures, and a small local HTTP server for the version feed.
#pragma once

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <memory>

#include "common/test_tables.h"
#include "core/folders.h"
#include "core/runner.h"
#include "core/workfiles.h"

namespace guitest {

struct SeenDialog {
    QString text;         // the message (headline)
    QString informative;  // the explanation
    QStringList buttons;  // captions, in the order they were added
    bool modal = false;   // it held back input to the other windows
};

// Answers every message box that opens while it lives, modal or not: records
// it and presses the button captioned `answer` (the escape or default button
// when empty or absent).
class ModalWatcher : public QObject {
public:
    explicit ModalWatcher(QString answer = {}) : answer(std::move(answer)) {
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, this, [this] { poll(); });
        timer.start();
    }
    // A box answered by a press still on its way is closed now, so no later test sees it open.
    ~ModalWatcher() override {
        for (const QPointer<QMessageBox>& b : handled)
            if (b && b->isVisible() && b->windowModality() == Qt::NonModal) b->close();
    }
    QList<SeenDialog> seen;
    QString answer;

    // Takes a box shown since the last look at once, without waiting for the
    // next tick: one shown before an event the test waited for is then seen.
    void poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible() && !handled.contains(b)) box = b;
        if (!box || handled.contains(box)) return;
        handled << box;
        SeenDialog d{box->text(), box->informativeText(), {}, box->windowModality() != Qt::NonModal};
        QAbstractButton* press = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            d.buttons << b->text();
            if (!answer.isEmpty() && b->text() == answer) press = b;
        }
        seen << d;
        if (!press) press = box->escapeButton() ? box->escapeButton() : box->defaultButton();
        if (!press && !box->buttons().isEmpty()) press = box->buttons().first();
        QTimer::singleShot(0, press, [press] { press->click(); });
    }

private:
    QTimer timer;
    QList<QPointer<QMessageBox>> handled;
};

// Takes the addresses the program opens, for the schemes it is told.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    explicit UrlCatcher(const QStringList& schemes) : schemes(schemes) {
        for (const QString& s : schemes) QDesktopServices::setUrlHandler(s, this, "open");
    }
    ~UrlCatcher() override {
        for (const QString& s : schemes) QDesktopServices::unsetUrlHandler(s);
    }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }

private:
    QStringList schemes;
};

// A fresh working folder for one test.
class WorkingFolder {
public:
    WorkingFolder() { corvane::Folders::setWorkingOverride(corvane::fs::path(dir.path().toStdString())); }
    ~WorkingFolder() { corvane::Folders::setWorkingOverride(std::nullopt); }
    QString path() const { return dir.path(); }
    QString file(const QString& name) const { return dir.filePath(name); }
    bool has(const QString& name) const { return QFile::exists(file(name)); }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }

private:
    QTemporaryDir dir;
};

inline QString fixture(const QString& name) { return QStringLiteral(CORVANE_FIXTURES "/") + name; }

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Compiles an ASL fixture with the bundle's compiler into `dir`; returns the
// table's path, or empty. `force` keeps a table with errors.
inline QString compiledFixture(const QString& dsl, const QString& dir, const QString& tableName, bool force = false) {
    const std::string table = corvane::testtables::compiledTable(dir.toStdString(), "compile_me",
                                                                 readAll(fixture(dsl)).toStdString(), force);
    const QString target = QDir(dir).filePath(tableName);
    return !table.empty() && writeAll(target, QByteArray::fromStdString(table)) ? target : QString();
}

// Answers every HTTP request with one fixed response and counts the requests.
class FeedServer : public QObject {
public:
    FeedServer() {
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                ++requests;
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    request += s->readAll();
                    if (!request.contains("\r\n\r\n")) return;
                    request.clear();
                    QByteArray reply = "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " +
                                       QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
                    s->write(reply);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        server.listen(QHostAddress::LocalHost);
    }
    QString url() const {
        return QStringLiteral("http://127.0.0.1:%1/Archivos/Corvane_AppCast").arg(server.serverPort());
    }
    QByteArray status = "200 OK";
    QByteArray body;
    int requests = 0;

private:
    QTcpServer server;
    QByteArray request;
};

// An address where nothing listens.
inline QString refusedUrl() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/Archivos/Corvane_AppCast").arg(port);
}

}  // namespace guitest
