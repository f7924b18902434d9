// The application object: start-up, documents the system asks the program to
// open, the compiler name and the menu handlers.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class AboutWindow;
class UpdateNotification;
class Window1;
class configwindow;

class Corvane : public QObject {
    Q_OBJECT
public:
    explicit Corvane(QObject* parent = nullptr);
    ~Corvane() override;

    // The compiler's file name in the resource folder.
    QString iaslbin;

    // Start-up: the update check in the background, the working folder
    // cleared, the compiler name read, then the main window opened.
    void Event_Open();
    // A document to acquire; while a run is in progress it is refused.
    void Event_OpenDocument(const QString& file);

    void _AppleAbout_Action();
    void _ConfigurationSetIASL_Action();

    // "Set IASL": the setting file, the application and the main window take
    // the name at once.
    void setCompiler(const QString& name);

    Window1* window1() const { return mainWindow.get(); }
    configwindow* configWindow() const;
    AboutWindow* aboutWindow() const;
    UpdateNotification* updateChecker() const;

private:
    std::unique_ptr<Window1> mainWindow;
    QPointer<configwindow> config;
    QPointer<AboutWindow> about;
    QPointer<UpdateNotification> checker;
};
