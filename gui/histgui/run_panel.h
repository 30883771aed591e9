// The Run tab: the settings of a run (iterations, burn-in, chains, threads,
// seed) and its output folder; Start, Stop (histinv writes a checkpoint) and
// Resume; the progress bar, phase, rate, acceptance and time left from
// histinv's JSON progress lines; and histinv's messages. A folder that
// holds an earlier run is replaced only when the user says so.
#pragma once

#include "histinv_run.h"
#include "project_file.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

class RunPanel : public QWidget {
    Q_OBJECT
public:
    // program: the histinv to run.
    explicit RunPanel(const QString& program, QWidget* parent = nullptr);

    RunSettings settings() const;
    void setSettings(const RunSettings& s);
    QString output() const;
    void setOutput(const QString& folder);
    QString program() const { return program_; }
    HistinvRun* run() { return &run_; }
    bool running() const { return run_.running(); }
    QProgressBar* progressBar() const { return bar_; }

    // What to do with a folder that holds an earlier run, asked of the user.
    enum class Earlier { Overwrite, Resume, Cancel };

public slots:
    // Starts a run of the files the main window gives (through inputs()).
    void startRun();
    void stopRun();
    void resumeRun();
    void chooseOutput();

signals:
    // Before a start: the main window saves the sample and the constraints
    // and gives their paths (false: the run does not start).
    void inputsWanted(QString* sample, QString* constraints, bool* ok);
    void settingsChanged();
    // A run ended: status as histinv gave it (0 done, 130 stopped ...).
    void runEnded(int status, const QString& output);

private:
    Earlier askAboutEarlier(const QString& folder, FolderState state);
    void begin(const QStringList& arguments);
    void showProgress(const RunProgress& p);
    void ended(int status, const QString& why);
    void setRunning(bool running);
    void flushLog();

    QString program_;
    HistinvRun run_;
    QString runOutput_;
    QSpinBox* iterations_;
    QSpinBox* burnin_;
    QSpinBox* chains_;
    QSpinBox* threads_;
    QSpinBox* seed_;
    QLineEdit* output_;
    QPushButton* chooseOutput_;
    QPushButton* start_;
    QPushButton* stop_;
    QPushButton* resume_;
    QProgressBar* bar_;
    QLabel* phase_;
    QLabel* rate_;
    QLabel* acceptance_;
    QLabel* left_;
    QLabel* status_;
    QPlainTextEdit* log_;
    // histinv's messages wait here and reach the log a tenth of a second at
    // a time: a program that writes thousands of lines a second must not
    // keep the window busy laying out each one.
    QStringList pendingLog_;
    QTimer logTimer_;
};

// "4 min 31 s", "1 h 02 min", "12 s".
QString duration_text(double seconds);
