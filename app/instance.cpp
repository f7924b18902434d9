// The single-instance socket (see instance.h). It lives in a folder only this
// user can enter ($XDG_RUNTIME_DIR, or a 0700 folder of the user's in the
// temporary folder), never under a guessable name in a shared one, and each
// end checks that the other runs as the same user.
#include "app/instance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/folders.h"
#include "core/scratch.h"

namespace corvane {

namespace {

constexpr qint64 kMaxMessage = 1 << 20;
constexpr int kWaitMs = 2000;

// Whether `folder` is a real folder (no link) of this user that nobody else
// may enter.
bool privateFolder(const QByteArray& folder) {
    struct stat st {};
    return ::lstat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

}  // namespace

QString privateSocketFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && privateFolder(runtime)) return QFile::decodeName(runtime);
    // Outside the process's own scratch folder: a second launch must find it.
    const QByteArray own = QByteArray::fromStdString(usersTemporaryFolder()) + "/corvane-" + QByteArray::number(::getuid());
    if (::mkdir(own.constData(), 0700) != 0 && errno != EEXIST) return {};
    struct stat st {};
    // A folder of ours left open by a mask or by hand is closed again; one of
    // another user (or a link) is never used.
    if (::lstat(own.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
        (st.st_mode & 077) != 0)
        ::chmod(own.constData(), 0700);
    return privateFolder(own) ? QFile::decodeName(own) : QString();
}

bool peerIsThisUser(qintptr descriptor) {
    struct ucred cred {};
    socklen_t size = sizeof cred;
    return ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && cred.uid == ::getuid();
}

QString instanceServerName() {
    const QString folder = privateSocketFolder();
    if (folder.isEmpty()) return {};
    const QByteArray where = QByteArray::fromStdString(Folders::fromExecutable().resources.string());
    const QByteArray hash = QCryptographicHash::hash(where, QCryptographicHash::Sha1).toHex().left(12);
    return folder + QStringLiteral("/corvane-") + QString::fromLatin1(hash);
}

bool sendToRunningInstance(const QString& server, const QStringList& files) {
    if (server.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(server);
    if (!socket.waitForConnected(500)) return false;
    // The documents go only to a program of this user.
    if (!peerIsThisUser(socket.socketDescriptor())) return false;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << files;
    socket.write(message);
    if (!socket.waitForBytesWritten(kWaitMs) && socket.bytesToWrite() > 0) return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kWaitMs);
    return true;
}

InstanceServer::InstanceServer(QObject* parent) : QObject(parent), server(new QLocalServer(this)) {
    server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            if (!peerIsThisUser(socket->socketDescriptor())) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            auto* buffer = new QByteArray;
            connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
                buffer->append(socket->readAll());
                if (buffer->size() > kMaxMessage) socket->abort();
            });
            connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
                buffer->append(socket->readAll());
                QStringList files;
                QDataStream in(*buffer);
                in >> files;
                const bool ok = in.status() == QDataStream::Ok && buffer->size() <= kMaxMessage;
                delete buffer;
                socket->deleteLater();
                if (ok) emit documentsRequested(files);
            });
        }
    });
}

bool InstanceServer::listen(const QString& name) {
    if (name.isEmpty()) return false;
    if (server->listen(name)) return true;
    // Nobody answered on this name: a socket left behind by a program that ended.
    QLocalServer::removeServer(name);
    return server->listen(name);
}

}  // namespace corvane
