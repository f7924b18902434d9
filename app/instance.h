// One running program per user and installation: a second launch hands its
// documents to the first one over a local socket and ends.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

namespace corvane {

// The folder for the socket: $XDG_RUNTIME_DIR when it is the user's own and
// closed to others, else <temp>/corvane-<uid> (made 0700). Empty when neither
// can be had: then every launch runs on its own.
QString privateSocketFolder();

// Whether the process at the other end of a connected local socket runs as
// this user.
bool peerIsThisUser(qintptr descriptor);

// The socket's full path for this user and this installation, in the private
// folder; empty when there is none.
QString instanceServerName();

// Hands `files` to the program listening on `server`; false when none answers.
bool sendToRunningInstance(const QString& server, const QStringList& files);

class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(QObject* parent = nullptr);
    bool listen(const QString& server);

signals:
    // A later launch asked to open these files (none: just show the window).
    void documentsRequested(const QStringList& files);

private:
    QLocalServer* server;
};

}  // namespace corvane
