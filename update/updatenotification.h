// The update check: fetches the version feed in the background, compares the
// newest version with the program's own and tells the user.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

class UpdateNotification : public QObject {
    Q_OBJECT
public:
    explicit UpdateNotification(QObject* parent = nullptr);

    QString AppCast;
    bool DisplayErrorMessages = true;
    bool DisplayNoUpdateMessage = true;
    QString UpdateWindowTitle = QStringLiteral("New version available");
    QString NoUpdateWindowTitle = QStringLiteral("No new version available");
    QString UpdateMessage;
    QString NoUpdateMessage;
    QString UpdateActionButtonCaption = QStringLiteral("More information");
    QString UpdateCancelButtonCaption = QStringLiteral("Cancel");
    QString NoUpdateButtonCaption = QStringLiteral("OK");

    // Removes itself once its one outcome has been handled.
    bool deleteWhenDone = false;
    // Being offline is said once, not at every start: a failed request is
    // shown only when the last one did not fail (the start-up check sets it).
    bool TellOfflineOnce = false;
    // A feed not received whole within this time is an error.
    int timeoutMs;

    // Starts the request and returns at once; without an AppCast says so.
    void CheckForUpdates();

    void Event_PageReceived(const QUrl& url, int status, const QList<QPair<QByteArray, QByteArray>>& headers,
                            const QByteArray& body);
    void Event_Error(int code);

    // The program's version string and its name in messages.
    static QString programVersion();
    static QString programName();

signals:
    // The outcome of the check has been handled (dialogs included).
    void finished();

private:
    void DisplayMessage(bool isUpdate, const QString& title, const QString& message, const QString& address);
    // A box that blocks nothing: "An error occured", the line, and why.
    void showError(const QString& second, const QString& reason = {});
    void requestFailed(const QString& reason);

    QNetworkAccessManager* http = nullptr;
};
