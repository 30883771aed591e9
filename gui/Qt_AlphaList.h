// The alpha source panel: a given energy or stopping range, one of the three
// decay chains (whose alpha energies the simulator knows), or a Th/U ratio
// mixing the chains.
#pragma once

#include "panel_box.h"

#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QLabel;

class Qt_AlphaList : public QWidget {
    Q_OBJECT
public:
    explicit Qt_AlphaList(QWidget* parent = nullptr);
    ~Qt_AlphaList() override;

    QGroupBox* groupBox() const { return box_.box(); }
    // Position of the chosen source (alpha_source codes).
    int source() const;
    // The energy (MeV), range (micrometres) or Th/U value of the chosen
    // source; 0 for the decay chains.
    double value() const;

public slots:
    void SetAlphaList(int selection);

signals:
    void AlphaChanged(int selection);

private:
    PanelBox box_;
    QComboBox* choice_ = nullptr;
    QLabel* energyLabel_ = nullptr;
    QDoubleSpinBox* energy_ = nullptr;
    QLabel* rangeLabel_ = nullptr;
    QDoubleSpinBox* range_ = nullptr;
    QLabel* thuLabel_ = nullptr;
    QDoubleSpinBox* thu_ = nullptr;
    QLabel* managed_[3] = {nullptr, nullptr, nullptr};  // 235 U, 238 U, 232 Th
};
