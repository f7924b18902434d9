/*
 * The application object, which starts the update check, clears the working folder under its lock,
 * and reads the stored compiler name before showing the main window. It opens one About and one
 * Set IASL window at a time, held in QPointers that become null when they close and delete
 * themselves. setCompiler keeps iaslbin here and in the main window in step with the saved choice.
 */
#include "app/corvane.h"

#include <QFile>
#include <QTimer>

#include "widgets/backdrop.h"
#include "app/configwindow.h"
#include "core/workfiles.h"
#include "core/worklock.h"
#include "app/menubar1.h"
#include "app/window1.h"
#include "update/aboutwindow.h"
#include "core/feed.h"
#include "update/updatenotification.h"

using namespace corvane;

Corvane::Corvane(QObject* parent) : QObject(parent) { setObjectName("Corvane"); }

// These windows have no parent. They are deleted here only if still open; a closed one has already
// nulled its QPointer, and deleting null does nothing.
Corvane::~Corvane() {
    delete config.data();
    delete about.data();
}

configwindow* Corvane::configWindow() const { return config; }
AboutWindow* Corvane::aboutWindow() const { return about; }
UpdateNotification* Corvane::updateChecker() const { return checker; }

void Corvane::Event_Open() {
    // Parented to this object. It is marked to delete itself when done, so `checker` can become
    // null.
    auto* u = new UpdateNotification(this);
    u->UpdateActionButtonCaption = QStringLiteral("Download");
    u->AppCast = update::appCastAddress();
    u->DisplayNoUpdateMessage = false;
    u->deleteWhenDone = true;
    u->TellOfflineOnce = true;
    checker = u;
    u->CheckForUpdates();

    const Folders f = Folders::fromExecutable();
    // Another program's run in progress keeps its files.
    if (WorkingFolderLock lock(f.working); lock.tryLock()) clearWorkingFolder(f);
    const std::string name = readCompilerSetting(f);
    iaslbin = QString::fromUtf8(name.data(), qsizetype(name.size()));

    mainWindow = std::make_unique<Window1>();
    MenuBar1* bar = mainWindow->menuBar1();
    connect(bar->ConfigurationSetIASL, &QAction::triggered, this, &Corvane::_ConfigurationSetIASL_Action);
    connect(bar->Appleabout, &QAction::triggered, this, &Corvane::_AppleAbout_Action);
    mainWindow->iaslbin = iaslbin;
    mainWindow->show();
}

void Corvane::Event_OpenDocument(const QString& file) {
    if (!mainWindow) return;
    // While a run goes on the main window refuses the document (and says so).
    if (mainWindow->isRunning()) return mainWindow->openDocument(file, iaslbin);
    // The setting file is read again on each document, so a name saved since start-up is used.
    const std::string name = readCompilerSetting(Folders::fromExecutable());
    iaslbin = QString::fromUtf8(name.data(), qsizetype(name.size()));
    mainWindow->openDocument(file, iaslbin);
}

void Corvane::_AppleAbout_Action() {
    // One About window at a time: if it is still open it is raised, and once closed and deleted a
    // new one is made.
    if (!about) {
        about = new AboutWindow();
        about->setAttribute(Qt::WA_DeleteOnClose);
        about->setWindowModality(Qt::ApplicationModal);
    }
    about->show();
    about->raise();
    about->activateWindow();
}

void Corvane::_ConfigurationSetIASL_Action() {
    if (!config) {
        // Built with the current name so its list shows the compiler in use.
        config = new configwindow(iaslbin);
        connect(config, &configwindow::compilerChosen, this, &Corvane::setCompiler);
    }
    config->show();
    config->raise();
    config->activateWindow();
}

void Corvane::setCompiler(const QString& name) {
    try {
        writeCompilerSetting(Folders::fromExecutable(), name.toStdString());
    } catch (const FileError& e) {
        alert(mainWindow.get(), QStringLiteral("The choice could not be saved and holds until the program quits:\n") +
                                    QString::fromUtf8(e.what()));
    }
    // Applied even when saving failed, so the choice lasts until the program quits, as the alert
    // says.
    iaslbin = name;
    if (mainWindow) mainWindow->iaslbin = name;
}
