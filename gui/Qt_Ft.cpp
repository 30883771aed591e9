#include "Qt_Ft.h"

#include "Qt_AlphaList.h"
#include "Qt_Geom_n.h"
#include "Qt_MC1.h"
#include "Qt_Medium.h"
#include "Qt_ScalablePixmap.h"
#include "Qt_Zonation.h"
#include "gui_style.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTextStream>
#include <QVBoxLayout>

#ifndef EJECTGUI_HELP_NAMESPACE
#error "EJECTGUI_HELP_NAMESPACE (the help project's namespace) must be defined by the build"
#endif

namespace {

const QString kProblem = QStringLiteral("Problem...");

QString micro(const char* before, const char* after)
{
    return QLatin1String(before) + QChar(0x03BC) + QLatin1String(after);
}

QLineEdit* result_field(QWidget* parent, const char* name)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setReadOnly(true);
    field->setAlignment(Qt::AlignCenter);
    field->setFixedWidth(120);
    return field;
}

// The inputs scroll on a screen too small for them, so the window can be made
// smaller than its panels; at its natural size it shows them whole, without
// scroll bars (a plain scroll area would ask for a fraction of that).
class InputsScrollArea : public QScrollArea {
public:
    explicit InputsScrollArea(QWidget* parent) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setStyleSheet(QStringLiteral("QScrollArea { background: transparent } "
                                     "QWidget#qt_scrollarea_viewport { background: transparent }"));
    }
    QSize sizeHint() const override
    {
        return widget() != nullptr ? widget()->sizeHint() : QScrollArea::sizeHint();
    }
};

bool no_result(const SimResults& r) { return !r.mass && !r.ft && !r.rsph && !r.density && !r.heRange; }

QLabel* result_label(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

}  // namespace

Qt_Ft::Qt_Ft(QWidget* parent, const QString& programDir)
    : QWidget(parent),
      programDir_(programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir),
      dialog_(new QDialog)
{
    dialog_->setWindowTitle(QStringLiteral("Alpha Ft-ejection factor"));
    dialog_->setStyleSheet(gui_style::dialog());
    dialogLayout_ = new QVBoxLayout(dialog_);

    buildInputs();
    buildButtons();
    buildResults();
    buildBanners();

    helpViewer_ = new QProcess(dialog_);

    connect(help_, &QPushButton::clicked, this, &Qt_Ft::Help);
    connect(compute_, &QPushButton::clicked, this, &Qt_Ft::ProcLaunch);
    connect(abort_, &QPushButton::clicked, this, &Qt_Ft::ProcAbort);
    connect(quit_, &QPushButton::clicked, dialog_, &QDialog::accept);
    connect(&simulator_, &QProcess::errorOccurred, this, &Qt_Ft::ProcError);
    connect(&simulator_, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &Qt_Ft::ProcFinished);
    connect(&simulator_, &QProcess::readyReadStandardOutput, this, &Qt_Ft::ProcRead);
}

Qt_Ft::~Qt_Ft()
{
    // Nothing from the children may reach this half-destroyed window.
    simulator_.disconnect(this);
    helpViewer_->disconnect(this);
    if (helpViewer_->state() != QProcess::NotRunning) {
        helpViewer_->kill();
        helpViewer_->waitForFinished(3000);
    }
    delete helpViewer_;
    delete dialog_;
    // A simulation still running ends with the simulator process object.
    if (simulator_.state() != QProcess::NotRunning) {
        simulator_.kill();
        simulator_.waitForFinished(3000);
    }
}

void Qt_Ft::buildInputs()
{
    inputs_ = new QGroupBox(QStringLiteral("Inputs"), dialog_);
    geom_ = new Qt_Geom_n(inputs_);
    alpha_ = new Qt_AlphaList(inputs_);
    mc_ = new Qt_MC1(inputs_);
    medium_ = new Qt_Medium(inputs_, programDir_);
    zonation_ = new Qt_Zonation(inputs_);

    inputsLayout_ = new QGridLayout(inputs_);
    inputsLayout_->setRowMinimumHeight(0, 10);
    inputsLayout_->addWidget(geom_->groupBox(), 1, 0, 4, 1);
    inputsLayout_->addWidget(zonation_->groupBox(), 1, 1, 1, 2);
    inputsLayout_->addWidget(medium_->groupBox(), 2, 1);
    inputsLayout_->addWidget(alpha_->groupBox(), 2, 2);
    inputsLayout_->addWidget(mc_->groupBox(), 3, 1);
    for (int row = 0; row < 4; ++row) inputsLayout_->setRowStretch(row, 0);
    inputsLayout_->setRowStretch(4, 1);
    inputsLayout_->setColumnStretch(0, 1);
    inputsLayout_->setColumnStretch(1, 0);
}

void Qt_Ft::buildButtons()
{
    buttonRow_ = new QWidget(dialog_);
    compute_ = new QPushButton(QStringLiteral("Compute"), buttonRow_);
    compute_->setObjectName(QStringLiteral("ButtonCompute"));
    abort_ = new QPushButton(QStringLiteral("Abort"), buttonRow_);
    abort_->setObjectName(QStringLiteral("ButtonAbort"));
    abort_->setStyleSheet(gui_style::abortButton());
    abort_->hide();
    progress_ = new QProgressBar(buttonRow_);
    progress_->setObjectName(QStringLiteral("ProgressBar"));
    progress_->setRange(0, 100);
    progress_->reset();
    help_ = new QPushButton(QStringLiteral("Help"), buttonRow_);
    help_->setObjectName(QStringLiteral("ButtonHelp"));
    quit_ = new QPushButton(QStringLiteral("Quit"), buttonRow_);
    quit_->setObjectName(QStringLiteral("ButtonQuit"));

    buttonLayout_ = new QHBoxLayout(buttonRow_);
    buttonLayout_->addWidget(compute_);
    buttonLayout_->addWidget(abort_);
    buttonLayout_->addWidget(progress_);
    buttonLayout_->addWidget(help_);
    buttonLayout_->addWidget(quit_);
}

void Qt_Ft::buildResults()
{
    results_ = new QGroupBox(QStringLiteral("Results"), dialog_);
    results_->setStyleSheet(gui_style::results());
    heRangeLabel_ = result_label(results_, micro("He Range (", "m)="));
    densityLabel_ = result_label(results_, QStringLiteral("Actual density (g/cm3)="));
    ftLabel_ = result_label(results_, QStringLiteral("FT="));
    massLabel_ = result_label(results_, micro("Mass (", "g) ="));
    rsphLabel_ = result_label(results_, micro("R_sph (", "m) ="));
    heRange_ = result_field(results_, "ResultHeRange");
    density_ = result_field(results_, "ResultDensity");
    ft_ = result_field(results_, "ResultFT");
    mass_ = result_field(results_, "ResultMass");
    rsph_ = result_field(results_, "ResultRsph");

    resultsLayout_ = new QGridLayout(results_);
    resultsLayout_->addWidget(heRangeLabel_, 0, 1);
    resultsLayout_->addWidget(heRange_, 0, 2);
    resultsLayout_->addWidget(densityLabel_, 0, 4);
    resultsLayout_->addWidget(density_, 0, 5);
    resultsLayout_->addWidget(ftLabel_, 1, 1);
    resultsLayout_->addWidget(ft_, 1, 2);
    resultsLayout_->addWidget(massLabel_, 1, 4);
    resultsLayout_->addWidget(mass_, 1, 5);
    resultsLayout_->addWidget(rsphLabel_, 2, 1);
    resultsLayout_->addWidget(rsph_, 2, 2);

    const int stretch[] = {1, 0, 0, 1, 0, 0, 1};
    for (int c = 0; c < 7; ++c) resultsLayout_->setColumnStretch(c, stretch[c]);

    // Below the results box, not in its grid, whose empty columns would then
    // take spacing and widen the window.
    warnings_ = new QLabel(dialog_);
    warnings_->setObjectName(QStringLiteral("ResultWarnings"));
    warnings_->setTextFormat(Qt::PlainText);
    warnings_->setWordWrap(true);
    warnings_->setStyleSheet(gui_style::warnings());
    warnings_->hide();
}

void Qt_Ft::buildBanners()
{
    bannerTop_ = QPixmap(QStringLiteral(":Banner_top_Ft.png"));
    bannerBottom_ = QPixmap(QStringLiteral(":Banner_bot_Ft.png"));
    bannerTopFrame_ = new Qt_ScalablePixmap(dialog_, &bannerTop_);
    bannerTopFrame_->setObjectName(QStringLiteral("BannerTop"));
    bannerTopFrame_->setMinimumSize(600, 160);
    bannerTopFrame_->setDeferredMinimumSize(0, 0);
    bannerBottomFrame_ = new Qt_ScalablePixmap(dialog_, &bannerBottom_);
    bannerBottomFrame_->setObjectName(QStringLiteral("BannerBottom"));
    bannerBottomFrame_->setMinimumSize(600, 40);
    bannerBottomFrame_->setDeferredMinimumSize(0, 0);

    auto* version = new QLabel(gui_style::versionLine(), dialog_);
    version->setObjectName(QStringLiteral("VersionLine"));
    version->setAlignment(Qt::AlignRight);
    version->setWordWrap(true);  // one line, unless the window is made narrow

    auto* inputsArea = new InputsScrollArea(dialog_);
    inputsArea->setObjectName(QStringLiteral("InputsArea"));
    inputsArea->setWidget(inputs_);

    // The banners share the room left by the panels as their heights do
    // (160 to 40), so each keeps its proportions.
    dialogLayout_->addWidget(bannerTopFrame_, 4);
    dialogLayout_->addWidget(inputsArea);
    dialogLayout_->addWidget(buttonRow_);
    dialogLayout_->addWidget(results_);
    dialogLayout_->addWidget(warnings_);
    dialogLayout_->addWidget(bannerBottomFrame_, 1);
    dialogLayout_->addWidget(version);
}

void Qt_Ft::showDialog()
{
    // Open at the natural size where the screen allows it (Qt would cap a new
    // window at two thirds of the screen and squeeze the banners).
    QSize size = dialog_->sizeHint();
    if (const QScreen* screen = dialog_->screen()) size = size.boundedTo(screen->availableGeometry().size());
    dialog_->resize(size.expandedTo(dialog_->minimumSizeHint()));
    dialog_->show();
}

QString Qt_Ft::simulatorPath() const
{
    QDir dir(programDir_);
    dir.cdUp();
    dir.cd(QStringLiteral("MC"));  // without MC the parent directory is used
    return dir.absoluteFilePath(QStringLiteral("ejectsim"));
}

SimInput Qt_Ft::collectInput() const
{
    SimInput in;
    in.medium = medium_->medium();
    in.defaultDensity = medium_->defaultDensity();
    in.density = medium_->density();
    in.alphaSource = alpha_->source();
    in.alphaValue = alpha_->value();
    in.events = mc_->events();
    // The grain on screen is stored first, so the file shows what the user sees.
    for (int n = 0; n < geom_->activeCount(); ++n)
        if (const auto g = geom_->grain(n)) in.grains.push_back(*g);
    in.zonation = zonation_->enabled();
    in.zoneCount = zonation_->zoneCount();
    in.zones.assign(zonation_->zones().begin(), zonation_->zones().end());
    return in;
}

void Qt_Ft::ProcLaunch()
{
    aborted = false;
    compute_->setEnabled(false);
    compute_->hide();
    quit_->setEnabled(false);
    abort_->show();
    for (QLineEdit* field : {heRange_, density_, ft_, mass_, rsph_}) field->clear();
    warnings_->clear();
    warnings_->hide();
    simulatorMessages_.clear();

    // Qt gives an empty path for a TMPDIR that does not exist, which would put
    // the files in the working directory: keep the named one, so the failure
    // below tells the user which directory is wrong.
    QString tempPath = QDir::tempPath();
    if (tempPath.isEmpty()) tempPath = QString::fromLocal8Bit(qgetenv("TMPDIR"));
    const QDir temp(tempPath);
    const QString inputTemplate = temp.absoluteFilePath(QStringLiteral("ejectsim_inp"));
    const QString outputTemplate = temp.absoluteFilePath(QStringLiteral("ejectsim_out"));

    input_ = std::make_unique<QTemporaryFile>(inputTemplate);
    input_->setAutoRemove(removeTemporaryFiles);
    if (!input_->open()) {
        problem(QStringLiteral("Impossible to create the input file with template\n") + inputTemplate);
        return;
    }
    input_->setTextModeEnabled(true);
    inputName_ = input_->fileName();
    QTextStream out(input_.get());
    write_sim_input(out, collectInput());
    out.flush();
    const bool written = out.status() == QTextStream::Ok && input_->error() == QFileDevice::NoError;
    input_->close();
    if (!written) {
        // A truncated input file must not reach the simulator.
        problem(QStringLiteral("Impossible to write the input file\n") + inputName_);
        return;
    }

    output_ = std::make_unique<QTemporaryFile>(outputTemplate);
    output_->setAutoRemove(removeTemporaryFiles);
    if (!output_->open()) {
        problem(QStringLiteral("Impossible to create the output file with template\n") + outputTemplate);
        return;
    }
    outputName_ = output_->fileName();
    output_->close();

    const QStringList arguments = {QStringLiteral("-i"), QDir::toNativeSeparators(inputName_),
                                   QStringLiteral("-o"), QDir::toNativeSeparators(outputName_)};
    simulator_.setProcessChannelMode(QProcess::MergedChannels);
    simulator_.setReadChannel(QProcess::StandardOutput);
    simulator_.start(simulatorPath(), arguments, QIODevice::ReadWrite);
}

void Qt_Ft::ProcRead()
{
    const QByteArray chunk = simulator_.readAllStandardOutput();
    simulatorMessages_.add(chunk);
    if (const auto percent = progress_percent(chunk, mc_->events())) progress_->setValue(*percent);
}

void Qt_Ft::ProcError(QProcess::ProcessError error)
{
    const QString text = QStringLiteral("Error in launching : error=") + QString::number(static_cast<int>(error));
    if (!aborted) QMessageBox::critical(dialog_, kProblem, text, QMessageBox::Ok);
    setIdle();
    // A simulator that never started sends no end signal: its files go now.
    if (error == QProcess::FailedToStart && removeTemporaryFiles) releaseTemporaryFiles();
}

void Qt_Ft::ProcAbort()
{
    aborted = true;
    simulator_.kill();
}

void Qt_Ft::ProcFinished(int exitCode)
{
    // The output file is read whatever the exit code: a simulator that
    // reports a failure after writing its results still shows them.
    setIdle();
    simulatorMessages_.add(simulator_.readAllStandardOutput());
    simulatorMessages_.finish();
    // Reopened by name: a temporary-file object would reread the file it
    // created, and miss an output the simulator wrote as a new file in its
    // place.
    QFile file(outputName_);
    if (output_ && file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
        const SimResults results = read_sim_output(in);
        file.close();
        showResults(results);
        // A simulator that refused its input exits non-zero and leaves no
        // result: say why, or the run would end in silence. A crash or an
        // abort has already been dealt with by ProcError. Results come with
        // whatever the simulator warned of while computing them.
        if (!aborted && !no_result(results)) showSimulatorWarnings();
        if (!aborted && exitCode != 0 && simulator_.exitStatus() == QProcess::NormalExit && no_result(results)) {
            QString text = simulatorMessages_.last();
            if (text.isEmpty()) text = QStringLiteral("The simulator stopped with exit code %1").arg(exitCode);
            QMessageBox::critical(dialog_, kProblem, text, QMessageBox::Ok);
        }
    } else {
        QMessageBox::critical(dialog_, kProblem, QStringLiteral("Impossible to open outputfile"),
                              QMessageBox::Ok);
    }
    // The run is over either way: nothing will read its files again.
    if (removeTemporaryFiles) releaseTemporaryFiles();
}

void Qt_Ft::showResults(const SimResults& r)
{
    const auto show = [](QLineEdit* field, const std::optional<double>& v, int decimals) {
        if (v) field->setText(QLocale::c().toString(*v, 'f', decimals));
    };
    show(mass_, r.mass, 2);
    show(ft_, r.ft, 3);
    show(rsph_, r.rsph, 1);
    show(density_, r.density, 2);
    show(heRange_, r.heRange, 2);
}

void Qt_Ft::showSimulatorWarnings()
{
    if (simulatorMessages_.count() == 0) return;
    QStringList lines = simulatorMessages_.first();
    const int more = simulatorMessages_.count() - lines.size();
    if (more > 0) lines << QStringLiteral("(and %1 more)").arg(more);
    warnings_->setText(QStringLiteral("The simulator said:\n") + lines.join(QLatin1Char('\n')));
    warnings_->show();
}

void Qt_Ft::releaseTemporaryFiles()
{
    if (input_) input_->remove();
    if (output_) output_->remove();
    input_.reset();
    output_.reset();
}

void Qt_Ft::setIdle()
{
    abort_->hide();
    quit_->setEnabled(true);
    compute_->show();
    compute_->setEnabled(true);
    progress_->reset();
}

void Qt_Ft::problem(const QString& text)
{
    QMessageBox::critical(dialog_, kProblem, text, QMessageBox::Ok);
    setIdle();
}

void Qt_Ft::Help()
{
    if (helpViewer_->state() != QProcess::NotRunning) return;

    const QString collection =
        QDir(programDir_ + QStringLiteral("/hlp")).absoluteFilePath(QStringLiteral("Qt_hlp_Ft.qhc"));
    const QStringList arguments = {QStringLiteral("-collectionFile"), QDir::toNativeSeparators(collection),
                                   QStringLiteral("-enableRemoteControl")};
    helpViewer_->start(QDir(programDir_).absoluteFilePath(QStringLiteral("assistant")), arguments,
                       QIODevice::ReadWrite);
    if (!helpViewer_->waitForStarted(3000)) {
        helpViewer_->start(QStringLiteral("assistant"), arguments, QIODevice::ReadWrite);
        if (!helpViewer_->waitForStarted(3000)) {
            QMessageBox::critical(nullptr, kProblem, QStringLiteral("Impossible to launch the assistant"),
                                  QMessageBox::Ok);
            return;
        }
    }
    QByteArray commands("hide bookmarks;show index;show contents;expandToc -1;setSource qthelp://");
    commands += EJECTGUI_HELP_NAMESPACE;
    commands += "/Ft/Qt_hlp_Ft.htm\n";
    commands += '\0';
    helpViewer_->write(commands);
}
