// The update check (see updatenotification.h).
#include "update/updatenotification.h"

#include <memory>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QSettings>

#include "core/feed.h"
#include "widgets/backdrop.h"

using namespace corvane::update;

// The network manager is parented to this object and is deleted with it.
UpdateNotification::UpdateNotification(QObject* parent)
    : QObject(parent), timeoutMs(kFeedTimeoutMs), http(new QNetworkAccessManager(this)) {}

QString UpdateNotification::programVersion() { return QCoreApplication::applicationVersion(); }

QString UpdateNotification::programName() {
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // Only a trailing ".exe", in any case, is dropped: "Corvane.EXE" gives "Corvane", and a name
    // without it is kept as it is.
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) name.chop(4);
    return name;
}

namespace {

// Whether the last request of a start-up check failed (the user has been told).
const QString kOfflineTold = QStringLiteral("update/offlineTold");

const QString kNoVersion = QStringLiteral("The version feed names no version of the form 1.2.3.");

}  // namespace

// Nothing owns the box and nothing waits for it, so it deletes itself when closed and this call
// returns at once.
void UpdateNotification::showError(const QString& second, const QString& reason) {
    // Not modal: a run in progress, and the rest of the program, go on.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Corvane"),
                                QStringLiteral("An error occured\n\n") + second, QMessageBox::Ok);
    box->setInformativeText(reason);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

// Every failure goes through here so that both the display switch and the once-only rule apply:
// with TellOfflineOnce, the first failure stores the flag and is shown, and later ones stay silent
// until a received page clears the flag.
void UpdateNotification::requestFailed(const QString& reason) {
    if (!DisplayErrorMessages) return;
    if (TellOfflineOnce) {
        QSettings settings;
        if (settings.value(kOfflineTold, false).toBool()) return;
        settings.setValue(kOfflineTold, true);
    }
    showError(QStringLiteral("Failed to check for new updates."), reason);
}

void UpdateNotification::CheckForUpdates() {
    // Without a feed address the error is shown even when DisplayErrorMessages is off; the ending
    // matches the reply handler's, so a caller waiting for finished, or relying on deleteWhenDone,
    // sees the same thing in both cases.
    if (AppCast.isEmpty()) {
        showError(QStringLiteral("Please make sure that you have entered the AppCast URL."));
        emit finished();
        if (deleteWhenDone) deleteLater();
        return;
    }
    QNetworkRequest request{QUrl(AppCast)};
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = http->get(request);
    // The body is taken as it arrives, and at most kFeedLimit bytes of it: a
    // bigger feed (or one announced as bigger) is given up at once.
    reply->setReadBufferSize(kFeedLimit + 1);
    // The three handlers run after this method has returned, so the body and the give-up flag are
    // shared between them through shared pointers.
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    // The flag is set before abort so that the finished handler, which runs after the abort,
    // reports the size and not a cancelled request.
    auto giveUp = [reply, tooLarge] {
        *tooLarge = true;
        reply->abort();
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, giveUp] {
        // A missing Content-Length reads as 0 and never gives up here; the read handler still caps
        // the body.
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kFeedLimit) giveUp();
    });
    connect(reply, &QNetworkReply::readyRead, this, [reply, body, giveUp, tooLarge] {
        if (*tooLarge) return;
        // Reading at most one byte more than the limit keeps the body bounded while still showing
        // an overflow: with a limit of 1000 and 990 bytes held, at most 11 are read, and 1001
        // bytes mean too large.
        body->append(reply->read(kFeedLimit + 1 - body->size()));
        if (body->size() > kFeedLimit) giveUp();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, tooLarge] {
        reply->deleteLater();
        // Bytes still buffered when the reply ends are taken under the same cap, unless the reply
        // was given up.
        if (!*tooLarge) body->append(reply->read(kFeedLimit + 1 - body->size()));
        // Any page the server sends whole is read as a feed; a request that
        // got no page, an oversized one or one cut off by the time limit is
        // an error.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Qt reports an expired transfer timeout as a cancelled operation, so both errors count as
        // the time limit here.
        const bool cutOff = *tooLarge || body->size() > kFeedLimit ||
                            reply->error() == QNetworkReply::OperationCanceledError ||
                            reply->error() == QNetworkReply::TimeoutError;
        // A valid HTTP status means the server sent a page, so even an error page such as a 404
        // goes to the feed parser.
        if (!cutOff && (reply->error() == QNetworkReply::NoError || status.isValid())) {
            // A page arrived, so the next failed start-up check is shown again.
            if (TellOfflineOnce) QSettings().setValue(kOfflineTold, false);
            Event_PageReceived(reply->url(), status.toInt(), reply->rawHeaderPairs(), *body);
        } else if (*tooLarge || body->size() > kFeedLimit) {
            requestFailed(QStringLiteral("The version feed is larger than %1 KB.").arg(kFeedLimit / 1024));
        } else if (reply->error() == QNetworkReply::OperationCanceledError ||
                   reply->error() == QNetworkReply::TimeoutError) {
            // The seconds come from timeoutMs as a decimal: 15000 prints as 15, and 2500 as 2.5.
            requestFailed(QStringLiteral("The server did not answer within %1 s.").arg(timeoutMs / 1000.0));
        } else {
            requestFailed(reply->errorString());
        }
        // This is emitted only after any dialog: the result boxes run with exec and return when
        // the user closes them, while error boxes return at once.
        emit finished();
        if (deleteWhenDone) deleteLater();
    });
}

void UpdateNotification::Event_PageReceived(const QUrl&, int, const QList<QPair<QByteArray, QByteArray>>&,
                                            const QByteArray& body) {
    // Both versions go through versionNumber and are compared as numbers; the parsed version
    // string is checked only after that.
    const Feed feed = parseFeed(QString::fromUtf8(body));
    const qint32 own = versionNumber(programVersion());
    const qint32 newest = versionNumber(feed.version);
    // Only a version string exactly five characters long passes, as in "1.2.3"; "1.10.0" has six
    // and is reported as naming no version.
    if (feed.version.size() != 5) {
        if (DisplayErrorMessages) showError(QStringLiteral("Failed to check for new updates."), kNoVersion);
        return;
    }
    if (own < newest) {
        // A text set by the caller is used as it is; the default text is built only when none is
        // set.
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

// This goes through requestFailed, so the display switch and the once-only rule apply as for a
// failed request.
void UpdateNotification::Event_Error(int code) {
    requestFailed(QStringLiteral("The request failed (network error %1).").arg(code));
}

// Runs an application-modal box and blocks until it is closed; only the update case offers the
// browser, through openAddress.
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
        // One button is both default and escape, so Enter and Esc both close the box.
        QPushButton* ok = box.addButton(NoUpdateButtonCaption, QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
        box.exec();
    }
}
