// The stopping medium panel: the mineral the alphas travel through, from the
// simulator's medium database, and optionally a density of the user's own.
#pragma once

#include "panel_box.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;

class Qt_Medium : public QWidget {
    Q_OBJECT
public:
    // The medium database is read from <programDir>/../MC/medium_db.dat, where
    // programDir is the program's own directory unless one is given.
    explicit Qt_Medium(QWidget* parent = nullptr, const QString& programDir = QString());
    ~Qt_Medium() override;

    static QString databasePath(const QString& programDir);

    QGroupBox* groupBox() const { return box_.box(); }
    QString medium() const;
    bool defaultDensity() const;
    double density() const;  // g/cm3

public slots:
    void DefaultDensityChanged();

private:
    PanelBox box_;
    QComboBox* choice_ = nullptr;
    QCheckBox* defaultDensity_ = nullptr;
    QLabel* densityLabel_ = nullptr;
    QDoubleSpinBox* density_ = nullptr;
};
