/*
 * Builds the four tabs and ties them together. A project is the sample and constraints paths plus
 * the run's output folder and settings; project() reads these back from the panels each time.
 * saved_ holds the project as last loaded, saved or created. Comparing against it, together with
 * each panel's modified flag, drives the title's modified mark and the question asked on quitting.
 * Before a run the window checks and saves the inputs the run panel asks for. After a run that
 * ends with status 0 or 3, its folder is shown in the Results tab. Help opens in a separate Qt
 * Assistant process.
 */
#include "main_window.h"

#include "constraints_panel.h"
#include "results_panel.h"
#include "run_panel.h"
#include "sample_panel.h"
#include "sample_sheet.h"
#include "constraints_file.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QStatusBar>
#include <QTabWidget>

#ifndef HISTGUI_HELP_NAMESPACE
#error "HISTGUI_HELP_NAMESPACE (the help project's namespace) must be defined by the build"
#endif

MainWindow::MainWindow(const QString& histinv, const QString& helpDir, QWidget* parent)
    : QMainWindow(parent), helpDir_(helpDir)
{
    setObjectName(QStringLiteral("HistguiWindow"));
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("MainTabs"));
    sample_ = new SamplePanel(tabs_);
    constraints_ = new ConstraintsPanel(tabs_);
    run_ = new RunPanel(histinv, tabs_);
    results_ = new ResultsPanel(tabs_);
    tabs_->addTab(sample_, tr("Sample"));
    tabs_->addTab(constraints_, tr("Constraints"));
    tabs_->addTab(run_, tr("Run"));
    tabs_->addTab(results_, tr("Results"));
    setCentralWidget(tabs_);
    helpViewer_ = new QProcess(this);
    buildMenus();

    // The run panel asks for its inputs through out pointers, so checks and saves happen here,
    // where both file panels are known.
    connect(run_, &RunPanel::inputsWanted, this, &MainWindow::provideInputs);
    connect(run_, &RunPanel::runEnded, this, &MainWindow::runEnded);
    // Every change that can alter project() or a modified flag refreshes the title.
    connect(sample_, &SamplePanel::pathChanged, this, &MainWindow::updateTitle);
    connect(sample_, &SamplePanel::modifiedChanged, this, &MainWindow::updateTitle);
    connect(constraints_, &ConstraintsPanel::pathChanged, this, &MainWindow::updateTitle);
    connect(constraints_, &ConstraintsPanel::modifiedChanged, this, &MainWindow::updateTitle);
    connect(run_, &RunPanel::settingsChanged, this, &MainWindow::updateTitle);
    // The baseline is taken once the panels exist, so a fresh window starts unmodified.
    saved_ = project();
    updateTitle();
    statusBar()->showMessage(tr("histinv: %1").arg(QDir::toNativeSeparators(histinv)));
}

MainWindow::~MainWindow()
{
    // Disconnecting before the kill keeps signals of the ending viewer from reaching the window
    // while it is destroyed.
    helpViewer_->disconnect(this);
    if (helpViewer_->state() != QProcess::NotRunning) {
        // The viewer is killed, not asked to close, and given up to 3 s to end.
        helpViewer_->kill();
        helpViewer_->waitForFinished(3000);
    }
}

void MainWindow::buildMenus()
{
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(tr("&New project"), this, &MainWindow::newProject, QKeySequence::New);
    file->addAction(tr("&Open project..."), this, &MainWindow::openProject, QKeySequence::Open);
    file->addAction(tr("&Save project"), this, &MainWindow::saveProjectFile, QKeySequence::Save);
    file->addAction(tr("Save project &as..."), this, &MainWindow::saveProjectAs, QKeySequence::SaveAs);
    file->addSeparator();
    file->addAction(tr("&Quit"), this, &QWidget::close, QKeySequence::Quit);
    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->addAction(tr("histgui &guide"), this, &MainWindow::showHelp, QKeySequence::HelpContents);
    help->addAction(tr("&About histgui"), this, [this] {
        QMessageBox::about(this, tr("About histgui"),
                           tr("histgui: a front end of histinv, the inversion of a sample's ages and track "
                              "lengths into thermal histories. Made with the Qt 5 toolkit."));
    });
}

Project MainWindow::project() const
{
    Project p;
    p.sample = sample_->path();
    p.constraints = constraints_->path();
    p.output = run_->output();
    p.run = run_->settings();
    return p;
}

bool MainWindow::projectModified() const
{
    // Paths alone do not capture edits inside the files, so each panel's own flag counts too.
    return project() != saved_ || sample_->modified() || constraints_->modified();
}

void MainWindow::updateTitle()
{
    const QString name = projectPath_.isEmpty() ? tr("new project") : QFileInfo(projectPath_).fileName();
    // Qt replaces [*] with the modified mark when setWindowModified is true.
    setWindowTitle(tr("histgui - %1[*]").arg(name));
    setWindowModified(projectModified());
}

bool MainWindow::loadProject(const QString& path, QString* message)
{
    Project p;
    // A failed read returns here before any panel has changed.
    if (!read_project(path, &p, message)) return false;
    // Each file of the project is read before any is shown: a project with
    // a missing file opens nothing.
    SampleSheet sheet;
    TtConstraints constraints;
    if (!p.sample.isEmpty() && !read_sample_sheet(p.sample, &sheet, message)) return false;
    if (!p.constraints.isEmpty() && !read_constraints_file(p.constraints, &constraints, message)) return false;
    // An empty path in the project opens a new, unsaved sheet.
    if (p.sample.isEmpty())
        sample_->newSheet();
    else
        sample_->setSheet(sheet, p.sample);
    if (p.constraints.isEmpty())
        constraints_->newConstraints();
    else
        constraints_->setFile(constraints, p.constraints);
    run_->setSettings(p.run);
    run_->setOutput(p.output);
    // The Results tab follows the project's output folder.
    results_->showFolder(p.output);
    projectPath_ = QFileInfo(path).absoluteFilePath();
    // The baseline is taken after everything is shown, so the loaded project reads as unmodified.
    saved_ = project();
    updateTitle();
    return true;
}

bool MainWindow::saveProject(const QString& path, QString* message)
{
    const Project p = project();
    if (!write_project(p, path, message)) return false;
    // Path and baseline change only after the write succeeds; on failure both stay as they were.
    projectPath_ = QFileInfo(path).absoluteFilePath();
    saved_ = p;
    updateTitle();
    return true;
}

void MainWindow::newProject()
{
    // A new project is refused while a run is going.
    if (run_->running()) return;
    sample_->newSheet();
    constraints_->newConstraints();
    run_->setSettings(RunSettings{});
    run_->setOutput(QString());
    results_->showFolder(QString());
    projectPath_.clear();
    saved_ = project();
    updateTitle();
}

void MainWindow::openProject()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Open a project"), QDir::currentPath(),
                                                      tr("histgui projects (*.hproj);;All files (*)"));
    if (path.isEmpty()) return;
    QString message;
    if (!loadProject(path, &message)) QMessageBox::critical(this, tr("Project"), message);
}

bool MainWindow::saveProjectFile()
{
    return projectPath_.isEmpty() ? saveProjectAs() : saveProjectWithFiles(projectPath_);
}

bool MainWindow::saveProjectAs()
{
    QString path = QFileDialog::getSaveFileName(this, tr("Save the project"), QDir::currentPath(),
                                                tr("histgui projects (*.hproj);;All files (*)"));
    if (path.isEmpty()) return false;
    // Example: "site" becomes "site.hproj", while "site.txt" is kept as given.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".hproj");
    return saveProjectWithFiles(path);
}

bool MainWindow::saveProjectWithFiles(const QString& path)
{
    // The project names the files: they are saved with it.
    if ((sample_->modified() && !sample_->saveFile()) || (constraints_->modified() && !constraints_->saveFile()))
        return false;
    QString message;
    if (saveProject(path, &message)) return true;
    QMessageBox::critical(this, tr("Project"), message);
    return false;
}

void MainWindow::provideInputs(QString* sample, QString* constraints, bool* ok)
{
    *ok = false;
    // The constraints are checked before the sample. The first failure switches to its tab and
    // stops there.
    const QString fault = constraints_->fault();
    if (!fault.isEmpty()) {
        tabs_->setCurrentIndex(ConstraintsTab);
        QMessageBox::warning(this, tr("Run"), tr("The constraints cannot be run: %1").arg(fault));
        return;
    }
    const SampleCheck check = sample_->checkNow();
    if (!check.ok) {
        tabs_->setCurrentIndex(SampleTab);
        QMessageBox::warning(this, tr("Run"), tr("The sample cannot be run: %1")
                                                  .arg(check.messages.isEmpty() ? QString() : check.messages.first().text));
        return;
    }
    // histinv reads the files: what is on screen is saved first.
    if ((sample_->modified() || sample_->path().isEmpty()) && !sample_->saveFile()) return;
    if ((constraints_->modified() || constraints_->path().isEmpty()) && !constraints_->saveFile()) return;
    *sample = sample_->path();
    *constraints = constraints_->path();
    *ok = true;
}

void MainWindow::runEnded(int status, const QString& output)
{
    // Only statuses 0 and 3 switch to the results. Any other status, 130 after a stop among them,
    // leaves the current tab.
    if (status == 0 || status == 3) {
        results_->showFolder(output);
        tabs_->setCurrentIndex(ResultsTab);
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // While histinv runs, quitting needs an explicit Yes; any other answer keeps the window open.
    if (run_->running()) {
        const auto answer = QMessageBox::question(
            this, tr("A run is going on"),
            tr("histinv is running. Stop it (it writes a checkpoint, so the run can be resumed) and quit?"),
            QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    if (projectModified()) {
        const auto answer = QMessageBox::question(this, tr("Unsaved changes"),
                                                  tr("Save the project and its files before quitting?"),
                                                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                                  QMessageBox::Save);
        // Saving goes through saveProjectFile, so a new project first asks for a path. Cancelling
        // that dialog, or a failed write, keeps the window open.
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Save && !saveProjectFile())) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

void MainWindow::showHelp()
{
    // While a viewer is running, it is not started again and no page command is sent.
    if (helpViewer_->state() != QProcess::NotRunning) return;
    const QString collection = QDir(helpDir_).absoluteFilePath(QStringLiteral("histgui.qhc"));
    helpViewer_->start(QStringLiteral("assistant"),
                       {QStringLiteral("-collectionFile"), QDir::toNativeSeparators(collection),
                        QStringLiteral("-enableRemoteControl")},
                       QIODevice::ReadWrite);
    // The start is given up to 3 s. A viewer that has not started by then is reported, and no
    // command is written.
    if (!helpViewer_->waitForStarted(3000)) {
        QMessageBox::critical(this, tr("Help"),
                              tr("Qt Assistant (the program assistant, Debian package qt5-assistant) cannot be "
                                 "started: %1").arg(helpViewer_->errorString()));
        return;
    }
    // With -enableRemoteControl, Assistant reads commands from its standard input. This one opens
    // the guide's page.
    QByteArray commands("setSource qthelp://");
    commands += HISTGUI_HELP_NAMESPACE;
    commands += "/histgui/histgui.htm\n";
    helpViewer_->write(commands);
}
