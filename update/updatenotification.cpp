#include "update/updatenotification.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>

#include "core/feed.h"
#include "widgets/backdrop.h"

using namespace corvane::update;

UpdateNotification::UpdateNotification(QObject* parent) : QObject(parent), http(new QNetworkAccessManager(this)) {}

QString UpdateNotification::programVersion() { return QCoreApplication::applicationVersion(); }

QString UpdateNotification::programName() {
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) name.chop(4);
    return name;
}

void UpdateNotification::showError(const QString& second) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Corvane"), QStringLiteral("An error occured\n\n") + second,
                    QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void UpdateNotification::CheckForUpdates() {
    if (AppCast.isEmpty()) {
        showError(QStringLiteral("Please make sure that you have entered the AppCast URL."));
        emit finished();
        if (deleteWhenDone) deleteLater();
        return;
    }
    QNetworkReply* reply = http->get(QNetworkRequest(QUrl(AppCast)));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        // Any page the server sends is read as a feed; only a request that
        // got no page at all is an error.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (reply->error() == QNetworkReply::NoError || status.isValid())
            Event_PageReceived(reply->url(), status.toInt(), reply->rawHeaderPairs(), reply->readAll());
        else
            Event_Error(int(reply->error()));
        emit finished();
        if (deleteWhenDone) deleteLater();
    });
}

void UpdateNotification::Event_PageReceived(const QUrl&, int, const QList<QPair<QByteArray, QByteArray>>&,
                                            const QByteArray& body) {
    const Feed feed = parseFeed(QString::fromUtf8(body));
    const qint32 own = versionNumber(programVersion());
    const qint32 newest = versionNumber(feed.version);
    if (feed.version.size() != 5) {
        if (DisplayErrorMessages) showError(QStringLiteral("Failed to check for new updates."));
        return;
    }
    if (own < newest) {
        if (UpdateMessage.isEmpty())
            UpdateMessage = QStringLiteral("A new version (") + feed.version + QStringLiteral(") of ") + programName() +
                            QStringLiteral(" is available.");
        DisplayMessage(true, UpdateWindowTitle, UpdateMessage, feed.address);
    } else if (DisplayNoUpdateMessage) {
        if (NoUpdateMessage.isEmpty())
            NoUpdateMessage = programName() + QStringLiteral(" ") + programVersion() +
                              QStringLiteral(" currently is the newest version available.");
        DisplayMessage(false, NoUpdateWindowTitle, NoUpdateMessage, feed.address);
    }
}

void UpdateNotification::Event_Error(int) {
    if (DisplayErrorMessages) showError(QStringLiteral("Failed to check for new updates."));
}

void UpdateNotification::DisplayMessage(bool isUpdate, const QString& title, const QString& message,
                                        const QString& address) {
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("Corvane"));
    box.setIcon(QMessageBox::Information);
    box.setWindowModality(Qt::ApplicationModal);
    box.setText(title);
    box.setInformativeText(message);
    if (isUpdate) {
        QPushButton* action = box.addButton(UpdateActionButtonCaption, QMessageBox::AcceptRole);
        QPushButton* cancel = box.addButton(UpdateCancelButtonCaption, QMessageBox::RejectRole);
        box.setDefaultButton(action);
        box.setEscapeButton(cancel);
        box.exec();
        // The feed comes from outside: only a web page is handed to the browser.
        if (box.clickedButton() == action && isWebAddress(address)) corvane::openAddress(nullptr, QUrl(address));
    } else {
        QPushButton* ok = box.addButton(NoUpdateButtonCaption, QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
        box.exec();
    }
}
