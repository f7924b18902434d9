#include "app/instance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

#include "core/folders.h"

namespace corvane {

namespace {
constexpr qint64 kMaxMessage = 1 << 20;
constexpr int kWaitMs = 2000;
}  // namespace

QString instanceServerName() {
    const QByteArray where = QByteArray::fromStdString(Folders::fromExecutable().resources.string());
    const QByteArray hash = QCryptographicHash::hash(where, QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("corvane-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

bool sendToRunningInstance(const QString& server, const QStringList& files) {
    QLocalSocket socket;
    socket.connectToServer(server);
    if (!socket.waitForConnected(500)) return false;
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
    if (server->listen(name)) return true;
    // Nobody answered on this name: a socket left behind by a program that ended.
    QLocalServer::removeServer(name);
    return server->listen(name);
}

}  // namespace corvane
