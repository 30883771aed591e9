// The main window of histgui: the Sample, Constraints, Run and Results tabs,
// the project file that ties them together, and the help.
#pragma once

#include "project_file.h"

#include <QMainWindow>

class ConstraintsPanel;
class QProcess;
class QTabWidget;
class ResultsPanel;
class RunPanel;
class SamplePanel;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    enum Tab { SampleTab, ConstraintsTab, RunTab, ResultsTab };

    // histinv: the inversion program to run; helpDir: where the help
    // collection histgui.qhc is.
    MainWindow(const QString& histinv, const QString& helpDir, QWidget* parent = nullptr);
    ~MainWindow() override;

    bool loadProject(const QString& path, QString* message);
    bool saveProject(const QString& path, QString* message);
    // The project as the window holds it now.
    Project project() const;
    QString projectPath() const { return projectPath_; }

    SamplePanel* samplePanel() const { return sample_; }
    ConstraintsPanel* constraintsPanel() const { return constraints_; }
    RunPanel* runPanel() const { return run_; }
    ResultsPanel* resultsPanel() const { return results_; }
    QTabWidget* tabs() const { return tabs_; }

public slots:
    void newProject();
    void openProject();
    bool saveProjectFile();
    bool saveProjectAs();
    void showHelp();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    bool saveProjectWithFiles(const QString& path);
    void provideInputs(QString* sample, QString* constraints, bool* ok);
    void runEnded(int status, const QString& output);
    void updateTitle();
    bool projectModified() const;

    QString helpDir_;
    QString projectPath_;
    Project saved_;                 // the project as last read or written
    QTabWidget* tabs_;
    SamplePanel* sample_;
    ConstraintsPanel* constraints_;
    RunPanel* run_;
    ResultsPanel* results_;
    QProcess* helpViewer_;
};
