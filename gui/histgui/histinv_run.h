// A run of the inversion program histinv as a child process: its command
// line, its progress (one JSON object a line on standard output), its
// messages (standard error), a stop by SIGINT (histinv then writes a
// checkpoint and ends with status 130) and the resumption of a stopped run.
#pragma once

#include "project_file.h"

#include <QObject>
#include <QProcess>
#include <QStringList>

#include <optional>

// One line of "histinv --progress-json".
struct RunProgress {
    QString phase;                 // burn-in, sampling, writing, done, interrupted
    double iteration = 0, total = 0;
    double rate = 0;               // iterations per second
    double acceptance = 0;         // 0 to 1
    double secondsLeft = 0;
};

// Reads one line; nothing when it is not such an object (a line with no
// phase, or with values of the wrong kind or not finite).
std::optional<RunProgress> parse_progress(const QByteArray& line);

// What a run folder holds: no run, or a run that is complete, interrupted
// or still running (the status line of its run.txt).
enum class FolderState { Empty, Complete, Interrupted, Running, Unknown };
FolderState folder_state(const QString& folder);

// The arguments of a new run and of a resumed one.
QStringList run_arguments(const QString& sample, const QString& constraints, const QString& output,
                          const RunSettings& settings, bool overwrite);
QStringList resume_arguments(const QString& output, const RunSettings& settings);

class HistinvRun : public QObject {
    Q_OBJECT
public:
    explicit HistinvRun(QObject* parent = nullptr);
    ~HistinvRun() override;

    void start(const QString& program, const QStringList& arguments);
    // Asks histinv to stop (SIGINT): it writes a checkpoint and ends.
    void stop();
    bool running() const { return process_.state() != QProcess::NotRunning; }
    QStringList arguments() const { return process_.arguments(); }
    QProcess& process() { return process_; }

    // histinv's messages of this run, in order (the last ones kept).
    QStringList messages() const { return messages_; }
    static constexpr int kKeptMessages = 200;

signals:
    void progress(const RunProgress& p);
    void message(const QString& line);
    // exitCode is the program's status (130: stopped, with a checkpoint);
    // a run that could not start or crashed reports -1 and why.
    void finished(int exitCode, const QString& why);

private:
    void readOutput();
    void readErrors();
    void ended(int exitCode, QProcess::ExitStatus status);
    void failedToStart(QProcess::ProcessError error);

    QProcess process_;
    QByteArray outputRest_, errorRest_;
    QStringList messages_;
};
