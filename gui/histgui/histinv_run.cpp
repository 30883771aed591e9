/*
 * Runs histinv through one QProcess and turns its two output streams into signals. Standard output
 * is cut into lines, and each line is parsed as a progress object. Standard error becomes
 * messages, of which only a bounded number are kept. start clears what an earlier run left, stop
 * sends SIGINT, and ended drains both streams, flushes any unterminated last line and emits
 * finished once the process exits. failedToStart emits finished only when the program never ran.
 * Free functions build the two command lines and read a run folder's status.
 */
#include "histinv_run.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <csignal>

std::optional<RunProgress> parse_progress(const QByteArray& line)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    // A blank line or plain text fails here and yields nothing.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    // phase is the only required key: without it the line is not progress.
    if (!o.value(QLatin1String("phase")).isString()) return std::nullopt;
    RunProgress p;
    p.phase = o.value(QLatin1String("phase")).toString();
    const auto number = [&](const char* key, double* target) {
        const QJsonValue v = o.value(QLatin1String(key));
        // A missing key leaves its field at the default of 0 and still counts as valid.
        if (v.isUndefined()) return true;   // a value histinv may leave out (at "done")
        // A number beyond the double range reads as an infinity: no progress
        // can be drawn from it.
        if (!v.isDouble() || !std::isfinite(v.toDouble())) return false;
        *target = v.toDouble();
        return true;
    };
    // The chain stops at the first bad key, so one wrong value discards the whole line rather than
    // giving a partial progress.
    if (!number("iteration", &p.iteration) || !number("total", &p.total) || !number("rate", &p.rate) ||
        !number("acceptance", &p.acceptance) || !number("seconds_left", &p.secondsLeft))
        return std::nullopt;
    return p;
}

FolderState folder_state(const QString& folder)
{
    QFile file(QDir(folder).filePath(QStringLiteral("run.txt")));
    // No run.txt means the folder holds no run yet.
    if (!file.exists()) return FolderState::Empty;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return FolderState::Unknown;
    while (!file.atEnd()) {
        // Each read is capped at 4096 bytes, so a longer line comes back in pieces that never
        // match a status; the first status line found wins.
        const QByteArray line = file.readLine(4096).trimmed();
        if (line == "status: complete") return FolderState::Complete;
        if (line == "status: interrupted") return FolderState::Interrupted;
        if (line == "status: running") return FolderState::Running;
    }
    // A run.txt with none of the three status lines is Unknown, as is one that cannot be opened.
    return FolderState::Unknown;
}

namespace {

QStringList common_arguments(const RunSettings& s)
{
    QStringList args;
    // A thread count of 0 or less passes no -j at all.
    if (s.threads > 0) args << QStringLiteral("-j") << QString::number(s.threads);
    // --progress-json is always passed, so readOutput receives the JSON lines that parse_progress
    // expects.
    return args << QStringLiteral("--progress-json");
}

}  // namespace

QStringList run_arguments(const QString& sample, const QString& constraints, const QString& output,
                          const RunSettings& s, bool overwrite)
{
    QStringList args{QStringLiteral("-s"), sample, QStringLiteral("-c"), constraints, QStringLiteral("-o"), output,
                     QStringLiteral("-n"), QString::number(s.iterations), QStringLiteral("-b"),
                     QString::number(s.burnin), QStringLiteral("--chains"), QString::number(s.chains),
                     QStringLiteral("--seed"), QString::number(s.seed)};
    if (overwrite) args << QStringLiteral("--overwrite");
    return args + common_arguments(s);
}

QStringList resume_arguments(const QString& output, const RunSettings& s)
{
    // A resumed run names only its output folder: the sample, constraints and counts are not
    // passed again.
    return QStringList{QStringLiteral("--resume"), output} + common_arguments(s);
}

HistinvRun::HistinvRun(QObject* parent) : QObject(parent)
{
    connect(&process_, &QProcess::readyReadStandardOutput, this, &HistinvRun::readOutput);
    connect(&process_, &QProcess::readyReadStandardError, this, &HistinvRun::readErrors);
    // QOverload selects the two-argument finished signal, the one that carries the exit status.
    connect(&process_, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, &HistinvRun::ended);
    connect(&process_, &QProcess::errorOccurred, this, &HistinvRun::failedToStart);
}

HistinvRun::~HistinvRun()
{
    // Disconnecting first keeps the signals of the ending process, during the waits below, from
    // reaching this object as it is destroyed.
    process_.disconnect(this);
    if (process_.state() != QProcess::NotRunning) {
        // The window is closing: the run stops with its checkpoint, so it can
        // be resumed; one that does not stop in time is ended.
        stop();
        // Waits up to 10 s for the checkpoint to be written, then kills the process and allows 3 s
        // more for it to end.
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }
}

void HistinvRun::start(const QString& program, const QStringList& arguments)
{
    // Partial lines and messages of a previous run are dropped so they do not mix with this run's.
    outputRest_.clear();
    errorRest_.clear();
    messages_.clear();
    // Opened read only: nothing is ever written to histinv's input.
    process_.start(program, arguments, QIODevice::ReadOnly);
}

void HistinvRun::stop()
{
    // processId is 0 when no process runs, so stop then sends nothing.
    const qint64 pid = process_.processId();
    if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGINT);
}

namespace {

// Complete lines of a stream read so far; what follows the last line break
// stays in *rest. A line that runs on past a bound is cut (a program that
// writes without line breaks cannot fill the memory).
QList<QByteArray> complete_lines(QByteArray* rest, const QByteArray& chunk)
{
    // 64 KiB is the longest line kept.
    constexpr int kMaxLine = 1 << 16;
    rest->append(chunk);
    QList<QByteArray> lines;
    int from = 0;
    // Example: rest "a\nb\nc" gives lines "a" and "b", from ends at 4, and "c" stays in rest for
    // the next chunk.
    for (int nl; (nl = rest->indexOf('\n', from)) >= 0; from = nl + 1) lines << rest->mid(from, nl - from);
    rest->remove(0, from);
    // An over-long unterminated rest is emitted as one line of its first 65536 bytes, and
    // everything after those bytes is dropped.
    if (rest->size() > kMaxLine) {
        lines << rest->left(kMaxLine);
        rest->clear();
    }
    return lines;
}

}  // namespace

void HistinvRun::readOutput()
{
    // Lines that are not progress objects are skipped without notice.
    for (const QByteArray& line : complete_lines(&outputRest_, process_.readAllStandardOutput()))
        if (const auto p = parse_progress(line)) emit progress(*p);
}

void HistinvRun::readErrors()
{
    for (QByteArray line : complete_lines(&errorRest_, process_.readAllStandardError())) {
        // The terminal progress line of histinv redraws itself with carriage
        // returns: only its last state is a message.
        if (const int cr = line.lastIndexOf('\r'); cr >= 0) line = line.mid(cr + 1);
        if (line.trimmed().isEmpty()) continue;
        const QString text = QString::fromUtf8(line);
        messages_ << text;
        // Only the last kKeptMessages (200) are kept, oldest dropped first; every line is still
        // emitted.
        if (messages_.size() > kKeptMessages) messages_.removeFirst();
        emit message(text);
    }
}

void HistinvRun::ended(int exitCode, QProcess::ExitStatus status)
{
    // Data still buffered at the exit is read first, so lines that arrive with the end of the
    // process are not lost.
    readOutput();
    readErrors();
    // No more data will come, so any text after the last line break is handled as a final line.
    for (QByteArray* rest : {&outputRest_, &errorRest_}) {
        if (!rest->isEmpty()) {
            const QByteArray last = *rest + '\n';
            rest->clear();
            if (rest == &outputRest_) {
                if (const auto p = parse_progress(last.trimmed())) emit progress(*p);
            } else {
                const QString text = QString::fromUtf8(last.trimmed());
                messages_ << text;
                emit message(text);
            }
        }
    }
    // A crash reports -1 with Qt's reason; any normal exit, including 130 after a stop, passes its
    // code through.
    if (status == QProcess::CrashExit)
        emit finished(-1, QStringLiteral("histinv ended abnormally (%1)").arg(process_.errorString()));
    else
        emit finished(exitCode, QString());
}

void HistinvRun::failedToStart(QProcess::ProcessError error)
{
    // QProcess emits no finished after FailedToStart, so this is the only report of such a run.
    if (error != QProcess::FailedToStart) return;   // a crash ends with finished()
    emit finished(-1, QStringLiteral("cannot start %1: %2").arg(process_.program(), process_.errorString()));
}
