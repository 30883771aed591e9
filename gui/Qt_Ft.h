// The main window of the ejection-factor front end: the input panels, the
// run of the Monte Carlo simulator ejectsim as a child process, and its
// results.
#pragma once

#include "sim_files.h"

#include <QPixmap>
#include <QProcess>
#include <QTemporaryFile>
#include <QWidget>

#include <memory>

class QDialog;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class Qt_AlphaList;
class Qt_Geom_n;
class Qt_MC1;
class Qt_Medium;
class Qt_ScalablePixmap;
class Qt_Zonation;

class Qt_Ft : public QWidget {
    Q_OBJECT
public:
    // programDir is where the program looks for ../MC/ejectsim,
    // ../MC/medium_db.dat, hlp/ and assistant: the program's own directory
    // unless one is given.
    explicit Qt_Ft(QWidget* parent = nullptr, const QString& programDir = QString());
    ~Qt_Ft() override;

    void setRemoveTemporaryFiles(bool remove) { removeTemporaryFiles = remove; }
    QDialog* dialog() const { return dialog_; }
    void showDialog();

    // Names of the last run's temporary files (kept with "-d").
    QString inputFileName() const { return inputName_; }
    QString outputFileName() const { return outputName_; }
    // Where the simulator is looked for.
    QString simulatorPath() const;

public slots:
    void Help();
    void ProcLaunch();
    void ProcError(QProcess::ProcessError error);
    void ProcFinished(int exitCode);
    void ProcRead();
    void ProcAbort();

private:
    void buildInputs();
    void buildButtons();
    void buildResults();
    void buildBanners();
    SimInput collectInput() const;
    void showResults(const SimResults& results);
    void setIdle();
    void problem(const QString& text);
    void releaseTemporaryFiles();
    void showSimulatorWarnings();

    bool removeTemporaryFiles = true;
    QString programDir_;
    QDialog* dialog_ = nullptr;
    Qt_Geom_n* geom_ = nullptr;
    Qt_AlphaList* alpha_ = nullptr;
    Qt_MC1* mc_ = nullptr;
    Qt_Medium* medium_ = nullptr;
    Qt_Zonation* zonation_ = nullptr;
    QGroupBox* inputs_ = nullptr;
    QGroupBox* results_ = nullptr;
    QWidget* buttonRow_ = nullptr;
    bool aborted = false;
    QPushButton* quit_ = nullptr;
    QPushButton* compute_ = nullptr;
    QPushButton* help_ = nullptr;
    QPushButton* abort_ = nullptr;
    QVBoxLayout* dialogLayout_ = nullptr;
    QGridLayout* inputsLayout_ = nullptr;
    QGridLayout* resultsLayout_ = nullptr;
    QHBoxLayout* buttonLayout_ = nullptr;
    QLabel* heRangeLabel_ = nullptr;
    QLabel* densityLabel_ = nullptr;
    QLabel* ftLabel_ = nullptr;
    QLabel* massLabel_ = nullptr;
    QLabel* rsphLabel_ = nullptr;
    QLineEdit* heRange_ = nullptr;
    QLineEdit* density_ = nullptr;
    QLineEdit* ft_ = nullptr;
    QLineEdit* mass_ = nullptr;
    QLineEdit* rsph_ = nullptr;
    // What the simulator said besides its progress, under the results: a
    // run that went on with an empty zone or an energy outside the fit gives
    // an FT of something other than what was meant.
    QLabel* warnings_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QProcess* helpViewer_ = nullptr;
    QProcess simulator_;
    // What the simulator printed in this run besides its progress: its
    // warnings, or (the last line) why a run that produced nothing failed.
    SimulatorMessages simulatorMessages_;
    std::unique_ptr<QTemporaryFile> input_;
    std::unique_ptr<QTemporaryFile> output_;
    QString inputName_;
    QString outputName_;
    QPixmap bannerTop_;
    QPixmap bannerBottom_;
    Qt_ScalablePixmap* bannerTopFrame_ = nullptr;
    Qt_ScalablePixmap* bannerBottomFrame_ = nullptr;
};
