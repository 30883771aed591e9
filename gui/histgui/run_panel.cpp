/*
 * Builds the Run tab around one HistinvRun: spin boxes for the run's settings, an output folder
 * field, Start, Stop and Resume, a progress group and a read-only log. startRun gets the input
 * paths from the main window through inputsWanted, settles the output folder, asks what to do with
 * an earlier run there and hands the arguments to begin, which resets the displays and starts the
 * process. The run's progress, message and finished signals feed showProgress, the batched log and
 * ended. setRunning keeps the buttons and the settings widgets in step with whether a run is going
 * on; runOutput_ keeps the folder taken at begin for the end of the run.
 */
#include "run_panel.h"

#include "file_path.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

// Rounds to whole seconds, and a negative value counts as 0. For example, 271.4 gives 271, so "4
// min 31 s", and 3725 gives 3725 / 3600 = 1 hour and (3725 % 3600) / 60 = 2 minutes, so "1 h 02
// min". Seconds are dropped once the time reaches an hour, and the second field is padded to two
// digits.
QString duration_text(double seconds)
{
    const long s = std::lround(std::max(0.0, seconds));
    if (s < 60) return QStringLiteral("%1 s").arg(s);
    if (s < 3600) return QStringLiteral("%1 min %2 s").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1 h %2 min").arg(s / 3600).arg((s % 3600) / 60, 2, 10, QLatin1Char('0'));
}

namespace {

QSpinBox* spin(QWidget* parent, const char* name, int low, int high, const QString& tip)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(low, high);
    s->setToolTip(tip);
    s->setGroupSeparatorShown(false);
    s->setMinimumWidth(110);
    return s;
}

// The minimum width keeps the grid's columns from shifting as the texts change length.
QLabel* value_label(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setMinimumWidth(140);
    return l;
}

}  // namespace

RunPanel::RunPanel(const QString& program, QWidget* parent) : QWidget(parent), program_(program)
{
    setObjectName(QStringLiteral("RunPanel"));
    auto* settingsBox = new QGroupBox(tr("Run"), this);
    auto* form = new QFormLayout(settingsBox);
    // Iterations and chains start at 1 and burn-in at 0. INT_MAX is the ceiling because
    // setSettings clamps its long values to it.
    iterations_ = spin(settingsBox, "RunIterations", 1, INT_MAX, tr("Iterations of each chain after the burn-in (-n)"));
    burnin_ = spin(settingsBox, "RunBurnin", 0, INT_MAX, tr("Burn-in iterations of each chain (-b)"));
    chains_ = spin(settingsBox, "RunChains", 1, 1000, tr("Number of chains (--chains)"));
    threads_ = spin(settingsBox, "RunThreads", 0, 1024, tr("Threads (-j); 0: every core"));
    // Threads at 0 shows this text in place of the number, with the core count that Qt reports.
    threads_->setSpecialValueText(tr("every core (%1)").arg(QThread::idealThreadCount()));
    seed_ = spin(settingsBox, "RunSeed", 0, INT_MAX, tr("Seed of the random streams (--seed): the same seed gives the same results"));
    form->addRow(tr("Iterations per chain"), iterations_);
    form->addRow(tr("Burn-in per chain"), burnin_);
    form->addRow(tr("Chains"), chains_);
    form->addRow(tr("Threads"), threads_);
    form->addRow(tr("Seed"), seed_);

    auto* outputRow = new QHBoxLayout;
    output_ = new QLineEdit(settingsBox);
    output_->setObjectName(QStringLiteral("RunOutput"));
    output_->setMinimumWidth(320);
    chooseOutput_ = new QPushButton(tr("Choose..."), settingsBox);
    chooseOutput_->setObjectName(QStringLiteral("RunChooseOutput"));
    outputRow->addWidget(output_, 1);
    outputRow->addWidget(chooseOutput_);
    form->addRow(tr("Output folder"), outputRow);

    auto* buttons = new QHBoxLayout;
    start_ = new QPushButton(tr("Start"), this);
    start_->setObjectName(QStringLiteral("RunStart"));
    stop_ = new QPushButton(tr("Stop"), this);
    stop_->setObjectName(QStringLiteral("RunStop"));
    stop_->setToolTip(tr("histinv writes a checkpoint and stops; Resume continues the run"));
    resume_ = new QPushButton(tr("Resume"), this);
    resume_->setObjectName(QStringLiteral("RunResume"));
    resume_->setToolTip(tr("Continue the stopped run of the output folder"));
    for (QPushButton* b : {start_, stop_, resume_}) {
        b->setMinimumWidth(100);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);

    auto* progressBox = new QGroupBox(tr("Progress"), this);
    auto* grid = new QGridLayout(progressBox);
    bar_ = new QProgressBar(progressBox);
    bar_->setObjectName(QStringLiteral("RunProgress"));
    // The range is in tenths of a percent, so showProgress moves the bar in steps of 0.1 %, while
    // %p% still shows a whole percentage.
    bar_->setRange(0, 1000);
    bar_->setValue(0);
    bar_->setFormat(QStringLiteral("%p%"));
    phase_ = value_label(progressBox, "RunPhase");
    rate_ = value_label(progressBox, "RunRate");
    acceptance_ = value_label(progressBox, "RunAcceptance");
    left_ = value_label(progressBox, "RunLeft");
    grid->addWidget(bar_, 0, 0, 1, 4);
    grid->addWidget(new QLabel(tr("Phase:"), progressBox), 1, 0);
    grid->addWidget(phase_, 1, 1);
    grid->addWidget(new QLabel(tr("Rate:"), progressBox), 1, 2);
    grid->addWidget(rate_, 1, 3);
    grid->addWidget(new QLabel(tr("Accepted:"), progressBox), 2, 0);
    grid->addWidget(acceptance_, 2, 1);
    grid->addWidget(new QLabel(tr("Time left:"), progressBox), 2, 2);
    grid->addWidget(left_, 2, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("RunStatus"));
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    log_ = new QPlainTextEdit(this);
    log_->setObjectName(QStringLiteral("RunLog"));
    log_->setReadOnly(true);
    log_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The log holds no more blocks than pendingLog_ may hold, so the oldest lines drop out in both
    // places at the same count.
    log_->setMaximumBlockCount(HistinvRun::kKeptMessages);
    log_->setPlaceholderText(tr("histinv's messages"));

    auto* top = new QHBoxLayout;
    auto* leftColumn = new QVBoxLayout;
    leftColumn->addWidget(settingsBox);
    leftColumn->addLayout(buttons);
    leftColumn->addStretch(1);
    top->addLayout(leftColumn);
    top->addWidget(progressBox, 1, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(status_);
    layout->addWidget(new QLabel(tr("Messages of histinv:"), this));
    layout->addWidget(log_, 1);

    // Defaults go in first, then setRunning sets the buttons. setRunning reads output() and
    // folder_state, so it must come after output_ exists.
    setSettings(RunSettings{});
    setRunning(false);

    connect(start_, &QPushButton::clicked, this, &RunPanel::startRun);
    connect(stop_, &QPushButton::clicked, this, &RunPanel::stopRun);
    connect(resume_, &QPushButton::clicked, this, &RunPanel::resumeRun);
    connect(chooseOutput_, &QPushButton::clicked, this, &RunPanel::chooseOutput);
    // Each edit of the folder re-runs setRunning, so Resume lights up only while the typed folder
    // holds an interrupted run.
    connect(output_, &QLineEdit::textChanged, this, [this] {
        setRunning(running());
        emit settingsChanged();
    });
    for (QSpinBox* s : {iterations_, burnin_, chains_, threads_, seed_})
        connect(s, QOverload<int>::of(&QSpinBox::valueChanged), this, &RunPanel::settingsChanged);
    connect(&run_, &HistinvRun::progress, this, &RunPanel::showProgress);
    // The timer is single-shot: the first message after a flush starts it, and flushLog runs once
    // it times out.
    logTimer_.setSingleShot(true);
    logTimer_.setInterval(100);
    connect(&logTimer_, &QTimer::timeout, this, &RunPanel::flushLog);
    connect(&run_, &HistinvRun::message, this, [this](const QString& line) {
        pendingLog_ << line;
        // Only the lines the log keeps are laid out.
        if (pendingLog_.size() > HistinvRun::kKeptMessages) pendingLog_.removeFirst();
        // A running timer is not restarted, so a steady stream of lines still reaches the log
        // every 100 ms instead of being held back by each new line.
        if (!logTimer_.isActive()) logTimer_.start();
    });
    connect(&run_, &HistinvRun::finished, this, &RunPanel::ended);
}

RunSettings RunPanel::settings() const
{
    RunSettings s;
    s.iterations = iterations_->value();
    s.burnin = burnin_->value();
    s.chains = chains_->value();
    s.threads = threads_->value();
    s.seed = seed_->value();
    return s;
}

void RunPanel::setSettings(const RunSettings& s)
{
    // Values above INT_MAX become INT_MAX. Anything outside a box's range is then brought into it
    // by QSpinBox::setValue, which also covers chains and threads, as they are passed unclamped.
    const auto clamp = [](long v) { return static_cast<int>(std::min<long>(v, INT_MAX)); };
    iterations_->setValue(clamp(s.iterations));
    burnin_->setValue(clamp(s.burnin));
    chains_->setValue(s.chains);
    threads_->setValue(s.threads);
    seed_->setValue(clamp(s.seed));
}

QString RunPanel::output() const
{
    // Whitespace alone counts as no folder. Relative text is passed with the current working
    // directory to absolute_path.
    const QString text = output_->text().trimmed();
    return text.isEmpty() ? QString() : absolute_path(QDir::currentPath(), text);
}

void RunPanel::setOutput(const QString& folder) { output_->setText(folder); }

void RunPanel::chooseOutput()
{
    // The dialog opens at the chosen folder, or at the working directory when none is set.
    // Cancelling returns an empty string and leaves the field as it was.
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Output folder of the run"),
                                                             output().isEmpty() ? QDir::currentPath() : output());
    if (!folder.isEmpty()) setOutput(folder);
}

// Asks the user in a modal box. Only an interrupted run offers Resume. Cancel is the default
// button, so Enter never removes files, and closing the box counts as Cancel.
RunPanel::Earlier RunPanel::askAboutEarlier(const QString& folder, FolderState state)
{
    QMessageBox box(QMessageBox::Question, tr("An earlier run"), QString(), QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("EarlierRunQuestion"));
    const QString what = state == FolderState::Complete      ? tr("a complete run")
                         : state == FolderState::Interrupted ? tr("a run that was stopped")
                         : state == FolderState::Running     ? tr("a run that is still going on or ended without a word")
                                                             : tr("an earlier run");
    box.setText(tr("The folder %1 holds %2.").arg(QDir::toNativeSeparators(folder), what));
    box.setInformativeText(tr("Replace it (its files are removed), resume it, or keep it and choose another folder?"));
    QPushButton* replace = box.addButton(tr("Replace it"), QMessageBox::DestructiveRole);
    replace->setObjectName(QStringLiteral("EarlierReplace"));
    QPushButton* resume = nullptr;
    if (state == FolderState::Interrupted) {
        resume = box.addButton(tr("Resume it"), QMessageBox::AcceptRole);
        resume->setObjectName(QStringLiteral("EarlierResume"));
    }
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancel);
    box.exec();
    if (box.clickedButton() == replace) return Earlier::Overwrite;
    if (resume != nullptr && box.clickedButton() == resume) return Earlier::Resume;
    return Earlier::Cancel;
}

// Steps in order: it does nothing while a run is going on; it gets the inputs; it makes sure there
// is a folder; and for a folder that is not empty it asks about the earlier run. Only Overwrite
// goes on to begin, with overwrite set.
void RunPanel::startRun()
{
    if (running()) return;
    QString sample, constraints;
    bool ok = false;
    // The receiver fills the three pointers before emit returns. With no receiver connected, ok
    // stays false and nothing starts.
    emit inputsWanted(&sample, &constraints, &ok);
    if (!ok) return;
    // An empty field offers the folder dialog once, and output() is read again afterwards.
    if (output().isEmpty()) chooseOutput();
    const QString folder = output();
    if (folder.isEmpty()) {
        status_->setText(tr("Choose the output folder first."));
        return;
    }
    const FolderState state = folder_state(folder);
    bool overwrite = false;
    if (state != FolderState::Empty) {
        switch (askAboutEarlier(folder, state)) {
        case Earlier::Cancel:
            status_->setText(tr("Not started: the folder's earlier run is kept."));
            return;
        case Earlier::Resume:
            // The resume goes through resumeRun, so it uses the current settings and the folder's
            // resume arguments rather than the sample and constraints fetched above.
            resumeRun();
            return;
        case Earlier::Overwrite:
            overwrite = true;
            break;
        }
    }
    begin(run_arguments(sample, constraints, folder, settings(), overwrite));
}

void RunPanel::resumeRun()
{
    // Ignored while a run is going on or when no folder is set. The arguments come from the folder
    // and the current settings.
    if (running() || output().isEmpty()) return;
    begin(resume_arguments(output(), settings()));
}

void RunPanel::begin(const QStringList& arguments)
{
    // Keeps the folder for ended and runEnded, and clears the log, pending lines, bar and labels
    // left by the previous run.
    runOutput_ = output();
    pendingLog_.clear();
    log_->clear();
    bar_->setValue(0);
    for (QLabel* l : {phase_, rate_, acceptance_, left_}) l->clear();
    // Removes the red colour that a failed run left on the status.
    status_->setStyleSheet(QString());
    status_->setText(tr("Running: histinv %1").arg(arguments.join(QLatin1Char(' '))));
    // The widgets are locked before the process starts, so the settings cannot change under it.
    setRunning(true);
    run_.start(program_, arguments);
}

void RunPanel::stopRun()
{
    if (!running()) return;
    // Every press reaches run_.stop. The button's text tells the first press from later ones, and
    // setRunning(false) sets it back to "Stop" when the run ends.
    run_.stop();
    // A second press stops at once, without a new checkpoint.
    if (stop_->text() == tr("Stop")) {
        status_->setText(tr("Stopping: histinv writes its checkpoint (Stop now ends it at once)."));
        stop_->setText(tr("Stop now"));
    }
}

void RunPanel::showProgress(const RunProgress& p)
{
    // The bar moves only when total is positive. The ratio is clamped to 0..1 and scaled to 1000:
    // iteration 2500 of 10000 gives 250, shown as 25%.
    if (p.total > 0) bar_->setValue(static_cast<int>(std::lround(1000.0 * std::clamp(p.iteration / p.total, 0.0, 1.0))));
    phase_->setText(p.phase);
    rate_->setText(tr("%1 iterations/s").arg(p.rate, 0, 'f', 0));
    // Acceptance arrives as a fraction: 0.234 shows as "23.4 %".
    acceptance_->setText(QStringLiteral("%1 %").arg(100 * p.acceptance, 0, 'f', 1));
    // In the "done" phase the time left is blanked, not shown as 0 s.
    left_->setText(p.phase == QLatin1String("done") ? QString() : duration_text(p.secondsLeft));
}

void RunPanel::flushLog()
{
    // Stopping the timer lets the next message start it again. All pending lines go in as one
    // append, and the log's block limit then trims the oldest.
    logTimer_.stop();
    if (pendingLog_.isEmpty()) return;
    log_->appendPlainText(pendingLog_.join(QLatin1Char('\n')));
    pendingLog_.clear();
}

void RunPanel::ended(int status, const QString& why)
{
    // Pending lines are flushed first, so the log is complete before the final status appears, and
    // the last message read below is in it.
    flushLog();
    // setRunning checks the folder again here, so Resume becomes available once a stopped run has
    // left the folder interrupted.
    setRunning(false);
    QString text;
    bool bad = false;
    const QString last = run_.messages().isEmpty() ? QString() : run_.messages().last();
    // 0 and 3 count as done and fill the bar, 130 and 143 as a stop with a checkpoint. Any other
    // status shows in red: a negative one with the reason given, any other with the status and
    // histinv's last message, which is empty when there were none.
    switch (status) {
    case 0:
        text = tr("Done: the results are in %1.").arg(QDir::toNativeSeparators(runOutput_));
        bar_->setValue(bar_->maximum());
        break;
    case 3:
        text = tr("Done, but the chains have not converged (see the messages): the results are in %1.")
                   .arg(QDir::toNativeSeparators(runOutput_));
        bar_->setValue(bar_->maximum());
        break;
    case 130:
    case 143:
        text = tr("Stopped: the checkpoint is written; Resume continues the run.");
        break;
    default:
        bad = true;
        text = status < 0 ? why : tr("histinv stopped with status %1: %2").arg(status).arg(last);
        break;
    }
    status_->setStyleSheet(bad ? QStringLiteral("QLabel { color: rgb(160, 0, 0); }") : QString());
    status_->setText(text);
    // Reports the folder taken at begin, not what the field holds now.
    emit runEnded(status, runOutput_);
}

void RunPanel::setRunning(bool running)
{
    start_->setEnabled(!running);
    stop_->setEnabled(running);
    if (!running) stop_->setText(tr("Stop"));
    // Resume needs no run going on, a folder, and folder_state reporting Interrupted. The folder
    // is inspected on each call, which includes each edit of the field.
    resume_->setEnabled(!running && !output().isEmpty() && folder_state(output()) == FolderState::Interrupted);
    // The list is typed as QWidget* because it mixes spin boxes, a line edit and a button. These
    // stay locked during a run, so the shown settings match the running ones.
    for (QWidget* w : std::initializer_list<QWidget*>{iterations_, burnin_, chains_, threads_, seed_, output_, chooseOutput_})
        w->setEnabled(!running);
}
