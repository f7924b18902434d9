// One running program per user and installation: a second launch hands its
// documents to the first one over a local socket and ends.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

namespace corvane {

// The socket name for this user and this installation.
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
