/*
 * Runs corvane::runPipeline on a worker thread and turns each report of its sink into a signal of
 * BackgroundRun on the owner's thread. The sink queues every callback as a call on the owner, so
 * signals keep the pipeline's order. The worker polls a shared atomic stop flag that stop() sets.
 * start() makes a fresh flag and outcome for each run.
 */
#include "app/backgroundrun.h"

#include <QPointer>
#include <QThread>

namespace {

QString text(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Hands each event to the owner's thread, where the windows live.
class ForwardingSink : public corvane::RunSink {
public:
    ForwardingSink(BackgroundRun* owner, std::shared_ptr<std::atomic<bool>> stopping)
        : owner_(owner), stopping_(std::move(stopping)) {}

    void stageStarted(const char* name, const char* description, int index, int count) override {
        // The C strings become QStrings now, on the worker thread, so the queued lambda holds its
        // own copies and not the caller's pointers.
        post([=, n = QString::fromUtf8(name), d = QString::fromUtf8(description)](BackgroundRun* o) {
            emit o->stageStarted(n, d, index, count);
        });
    }
    void progress(int done, int total, int compiles) override {
        post([=](BackgroundRun* o) { emit o->progressed(done, total, compiles); });
    }
    void repaired(const std::string& name, const std::string& what) override {
        post([n = text(name), w = text(what)](BackgroundRun* o) { emit o->repaired(n, w); });
    }
    void note(const std::string& t) override {
        post([n = text(t)](BackgroundRun* o) { emit o->noted(n); });
    }
    bool stopRequested() const override { return stopping_->load(); }

private:
    template <class F>
    void post(F&& f) {
        // If the BackgroundRun is destroyed before the queued call runs, the guarded pointer is
        // null and nothing is emitted.
        QPointer<BackgroundRun> o = owner_;
        QMetaObject::invokeMethod(
            owner_, [o, f = std::forward<F>(f)] { if (o) f(o.data()); }, Qt::QueuedConnection);
    }
    BackgroundRun* owner_;
    std::shared_ptr<std::atomic<bool>> stopping_;
};

}  // namespace

BackgroundRun::BackgroundRun(QObject* parent) : QObject(parent) {}

// With no thread there is no flag yet, so stop() is called only when a run exists. Waiting keeps
// the worker from calling back into a destroyed owner.
BackgroundRun::~BackgroundRun() {
    if (!thread_) return;
    stop();
    thread_->wait();
    delete thread_;
}

bool BackgroundRun::start(const corvane::RunRequest& request) {
    if (thread_) return false;
    stopping_ = std::make_shared<std::atomic<bool>>(false);
    auto outcome = std::make_shared<corvane::RunOutcome>();
    // The worker copies the request, and shares the outcome and flag through shared_ptr, so none
    // of them depends on this object's members.
    thread_ = QThread::create([this, request, outcome, stopping = stopping_] {
        ForwardingSink sink(this, stopping);
        *outcome = corvane::runPipeline(request, sink);
    });
    // Queued after every event the sink posted: the outcome comes last.
    connect(thread_, &QThread::finished, this, [this, outcome] {
        // deleteLater, not delete, because this slot is running from the thread's own finished
        // signal. Clearing thread_ first makes running() false when finished is emitted.
        thread_->deleteLater();
        thread_ = nullptr;
        emit finished(*outcome);
    });
    thread_->start();
    return true;
}
