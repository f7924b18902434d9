// corvane: the desktop program.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include "widgets/backdrop.h"
#include "app/corvane.h"
#include "widgets/identity.h"
#include "app/instance.h"
#include "app/window1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvane"));
    QApplication::setApplicationVersion(QString::fromLatin1(corvane::kVersion));
    QApplication::setWindowIcon(corvane::picture(QStringLiteral("iconoprog")));
    QApplication::setQuitOnLastWindowClosed(false);  // closing the main window quits
    corvane::wrapToolTips();

    // Every argument is a document to open.
    QStringList files;
    const QStringList args = QApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) files << QFileInfo(args[i]).absoluteFilePath();

    const QString serverName = corvane::instanceServerName();
    if (corvane::sendToRunningInstance(serverName, files)) return 0;

    Corvane corvane;
    corvane::InstanceServer instance;
    QObject::connect(&instance, &corvane::InstanceServer::documentsRequested, &corvane,
                     [&corvane](const QStringList& requested) {
                         if (Window1* w = corvane.window1()) {
                             w->showNormal();
                             w->raise();
                             w->activateWindow();
                         }
                         for (const QString& file : requested) corvane.Event_OpenDocument(file);
                     });
    instance.listen(serverName);

    corvane.Event_Open();
    // Documents named at launch are opened once the main window is up.
    QTimer::singleShot(0, &corvane, [&corvane, files] {
        for (const QString& file : files) corvane.Event_OpenDocument(file);
    });
    return app.exec();
}
