#include "core/runner.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QFile>

#include <algorithm>

namespace corvane {

namespace {

// Waits for the end of `p` for at most `ms`, calling `waiting` in between.
bool finishedWithin(QProcess& p, qint64 ms, const WhileWaiting& waiting) {
    if (!waiting) return p.waitForFinished(static_cast<int>(ms));
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const qint64 left = ms - clock.elapsed();
        if (left <= 0) return p.state() == QProcess::NotRunning;
        if (p.waitForFinished(static_cast<int>(std::min<qint64>(left, 50)))) return true;
        if (p.state() == QProcess::NotRunning) return true;
        waiting();
    }
}

}  // namespace

RunResult runProgram(const fs::path& program, const std::vector<std::string>& args, const fs::path& cwd,
                     int limitSeconds, const WhileWaiting& waiting) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!cwd.empty()) p.setWorkingDirectory(QFile::decodeName(QByteArray::fromStdString(cwd.string())));
    QStringList list;
    for (const auto& a : args) list << QFile::decodeName(QByteArray::fromStdString(a));
    p.start(QFile::decodeName(QByteArray::fromStdString(program.string())), list);
    if (!p.waitForStarted(-1)) {
        return {127, program.string() + ": cannot be started: " + p.errorString().toStdString() + "\n"};
    }
    p.closeWriteChannel();
    RunResult r;
    // No table takes the compiler anywhere near this long; a program that does
    // is stopped rather than left to hang the run.
    if (!finishedWithin(p, qint64(limitSeconds) * 1000, waiting)) {
        p.kill();
        p.waitForFinished(-1);
        QByteArray out = p.readAll();
        r.output.assign(out.constData(), static_cast<size_t>(out.size()));
        r.output += "\n" + program.filename().string() + " did not finish within " +
                    std::to_string(limitSeconds) + " seconds and was stopped.\n";
        r.exitStatus = 124;
        return r;
    }
    QByteArray out = p.readAll();
    r.output.assign(out.constData(), static_cast<size_t>(out.size()));
    if (p.exitStatus() != QProcess::NormalExit) {
        r.exitStatus = 128 + 9;
        r.output += program.filename().string() + " ended abnormally\n";
    } else {
        r.exitStatus = p.exitCode();
    }
    return r;
}

}  // namespace corvane
