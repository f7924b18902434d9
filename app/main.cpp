// corvane: the desktop program.
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cstring>

#include "widgets/backdrop.h"
#include "app/corvane.h"
#include "widgets/identity.h"
#include "app/instance.h"
#include "app/window1.h"
#include "core/scratch.h"

namespace {

bool asksForHelpOrVersion(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        for (const char* option : {"-h", "--help", "-v", "--version"})
            if (std::strcmp(argv[i], option) == 0) return true;
    return false;
}

// --help and --version answer without a display; the manual page is written
// from this text.
int printHelpOrVersion(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvane"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(corvane::kVersion));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Corvane, the desktop program: repairs a PC's ACPI DSDT so that it compiles\n"
        "with iasl, and shows the compiler's verdict and report.\n"
        "\n"
        "Each FILE (a compiled table, ASL source, an acpidump text or a folder of\n"
        "tables) is opened as if dropped on the main window, one after the other.\n"
        "When the program is already running, the files go to that window.\n"
        "\"Get DSDT from Reg\" reads the running machine's tables; run by a user\n"
        "other than root, it asks through polkit for the right to read them."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("a table or source to open"),
                                 QStringLiteral("[FILE...]"));
    parser.process(app);  // prints the answer and exits
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (asksForHelpOrVersion(argc, argv)) return printHelpOrVersion(argc, argv);
    // The runs' scratch folders (copies of the machine's tables among them)
    // go into one folder of this process's, removed when it quits or is
    // stopped; before any thread starts.
    corvane::keepScratchInOneFolder("corvane");
    QApplication app(argc, argv);
    corvane::nameProgram();
    QApplication::setApplicationVersion(QString::fromLatin1(corvane::kVersion));
    // The desktop entry's name: the shell matches the windows to its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.corvane.Corvane"));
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
