// What the result windows need from the window that ran the compile: its menu
// bar for the report's context menu, whether a run is going on, the guarded
// repair, and the hack window. The main window is the host; the result windows
// see only this.
#pragma once

#include <functional>

class MenuBar1;
class QObject;

class ResultHost {
public:
    virtual ~ResultHost() = default;
    // The host as an object, so a window can tell when it is gone.
    virtual QObject* hostObject() = 0;
    virtual MenuBar1* menuBar1() const = 0;
    virtual bool isRunning() const = 0;
    // Repairs the untouched copy again, keeping only the repairs that compile.
    virtual void keepCompilingRepairs(const std::function<void(int, int)>& progress) = 0;
    // Shows the hack window on the host's working text.
    virtual void openHacks() = 0;
};
