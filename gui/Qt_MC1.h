// The Monte Carlo panel: how many alpha events the simulator draws.
#pragma once

#include "panel_box.h"

#include <QWidget>

class QDoubleSpinBox;

class Qt_MC1 : public QWidget {
    Q_OBJECT
public:
    explicit Qt_MC1(QWidget* parent = nullptr);
    ~Qt_MC1() override;

    QGroupBox* groupBox() const { return box_.box(); }
    double events() const;

private:
    PanelBox box_;
    QDoubleSpinBox* events_ = nullptr;
};
