// A run of the pipeline on a worker thread. The windows see only what its sink
// reports, as signals on the thread that owns this object; the user interface
// never waits for the run.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

#include "core/pipeline.h"

class QThread;

class BackgroundRun : public QObject {
    Q_OBJECT
public:
    explicit BackgroundRun(QObject* parent = nullptr);
    // Asks a run in progress to stop after its stage and waits for it.
    ~BackgroundRun() override;

    // Starts `request` on a worker thread; false (and nothing starts) while a
    // run is in progress.
    bool start(const corvane::RunRequest& request);
    bool running() const { return thread_ != nullptr; }
    // Asks the run in progress to stop once its stage has ended.
    void stop() { stopping_->store(true); }

signals:
    void stageStarted(const QString& name, const QString& description, int index, int count);
    void progressed(int done, int total, int compiles);
    void repaired(const QString& name, const QString& what);
    void noted(const QString& text);
    // The run has ended; `running()` is false again.
    void finished(const corvane::RunOutcome& outcome);

private:
    QThread* thread_ = nullptr;
    std::shared_ptr<std::atomic<bool>> stopping_;
};
