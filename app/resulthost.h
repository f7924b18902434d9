// What the result windows need from the window that ran the compile: its menu
// bar for the report's context menu, whether a run is going on and which run
// is the latest, the thorough repair, and the hack window. The main window is
// the host; the result windows see only this.
#pragma once

class MenuBar1;
class QObject;

class ResultHost {
public:
    virtual ~ResultHost() = default;
    // The host as an object, so a window can tell when it is gone.
    virtual QObject* hostObject() = 0;
    virtual MenuBar1* menuBar1() const = 0;
    virtual bool isRunning() const = 0;
    // Whether `run` is the latest run and none is going on: a result window
    // acts on the working folder only then.
    virtual bool isLatestRun(int run) const = 0;
    // Starts the thorough repair of the untouched copy for the failure window
    // of `run`; false when it cannot start (a newer run, a run in progress).
    virtual bool repairThoroughly(int run) = 0;
    // Shows the hack window on the host's working text.
    virtual void openHacks() = 0;
};
