// Running an outside program (see runner.h). The program starts a process
// group of its own, so that stopping it also stops whatever it started (the
// compiler programs run the real iasl as a child): a program that runs too
// long or writes too much is stopped with its whole group, and a group member
// still running after the program ended is stopped as well.
#include "core/runner.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <mutex>
#include <set>

#include "core/shownname.h"

namespace corvane {

namespace {

void stopGroup(qint64 pid) {
    if (pid > 0) ::kill(-pid_t(pid), SIGKILL);
}

// The process groups of the programs running now.
std::mutex runningMutex;
std::set<qint64> running;

// Keeps a running program's group in `running` for as long as it lives.
struct Running {
    explicit Running(qint64 pid) : pid(pid) {
        std::lock_guard<std::mutex> hold(runningMutex);
        running.insert(pid);
    }
    ~Running() {
        std::lock_guard<std::mutex> hold(runningMutex);
        running.erase(pid);
    }
    qint64 pid;
};

}  // namespace

void stopRunningPrograms() {
    std::lock_guard<std::mutex> hold(runningMutex);
    for (qint64 pid : running) stopGroup(pid);
}

std::string lastLine(std::string_view output) {
    const auto end = output.find_last_not_of(" \n");
    if (end == std::string_view::npos) return {};
    const auto newline = output.rfind('\n', end);
    const auto start = newline == std::string_view::npos ? 0 : newline + 1;
    return std::string(output.substr(start, end + 1 - start));
}

RunResult runProgram(const fs::path& program, const std::vector<std::string>& args, const fs::path& cwd,
                     int limitSeconds, const WhileWaiting& waiting, const std::string* input,
                     qsizetype outputLimit, std::uint64_t dataLimit) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Its own group, so that it can be stopped whole; and stopped when this
    // program ends (an interrupted command line), since the terminal's
    // signals no longer reach that group.
    const pid_t parent = ::getpid();
    p.setChildProcessModifier([parent, dataLimit] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        if (dataLimit > 0) {
            const rlimit data{rlim_t(dataLimit), rlim_t(dataLimit)};
            if (::setrlimit(RLIMIT_DATA, &data) != 0) ::_exit(127);
        }
    });
    if (!cwd.empty()) p.setWorkingDirectory(QFile::decodeName(QByteArray::fromStdString(cwd.string())));
    QStringList list;
    for (const auto& a : args) list << QFile::decodeName(QByteArray::fromStdString(a));
    p.start(QFile::decodeName(QByteArray::fromStdString(program.string())), list);
    if (!p.waitForStarted(-1)) {
        return {127, shownName(program) + ": cannot be started: " + p.errorString().toStdString() + "\n"};
    }
    if (input) p.write(input->data(), qint64(input->size()));
    p.closeWriteChannel();  // written out once the pipe takes it, then closed
    const qint64 pid = p.processId();
    const Running listed(pid);
    const std::string name = program.filename().string();

    // No table takes the compiler anywhere near the time limit, and no report
    // comes near the output limit; a program that does is stopped rather than
    // left to hang the run or fill the memory.
    QByteArray out;
    bool timedOut = false, tooMuch = false;
    QElapsedTimer clock;
    clock.start();
    while (p.state() != QProcess::NotRunning && !p.waitForFinished(50)) {
        out += p.readAll();
        if (qsizetype(out.size()) > outputLimit) {
            tooMuch = true;
            break;
        }
        if (clock.elapsed() >= qint64(limitSeconds) * 1000) {
            timedOut = true;
            break;
        }
        if (waiting) waiting();
    }
    if (timedOut || tooMuch) {
        stopGroup(pid);
        p.waitForFinished(-1);
    }
    out += p.readAll();
    stopGroup(pid);  // whatever the program left running behind it

    RunResult r;
    if (tooMuch) out.truncate(outputLimit);
    r.output.assign(out.constData(), static_cast<size_t>(out.size()));
    if (timedOut) {
        r.output += "\n" + name + " did not finish within " + std::to_string(limitSeconds) +
                    " seconds and was stopped.\n";
        r.exitStatus = kTimedOut;
    } else if (tooMuch) {
        r.output += "\n" + name + " wrote more than " + std::to_string(outputLimit) +
                    " bytes of messages and was stopped.\n";
        r.exitStatus = 125;
    } else if (p.exitStatus() != QProcess::NormalExit) {
        // On a crash the exit code is the signal that ended the program.
        r.exitStatus = 128 + p.exitCode();
        r.output += "\n" + name + " crashed (signal " + std::to_string(p.exitCode()) + ")\n";
    } else {
        r.exitStatus = p.exitCode();
    }
    return r;
}

}  // namespace corvane
