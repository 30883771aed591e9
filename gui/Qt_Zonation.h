// The zonation panel: an optional radial zonation of the parent nuclides,
// as up to 100 zones, each with its size and its concentration ratio.
#pragma once

#include "panel_box.h"
#include "sim_files.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;

class Qt_Zonation : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaxZones = 100;

    explicit Qt_Zonation(QWidget* parent = nullptr);
    ~Qt_Zonation() override;

    QGroupBox* groupBox() const { return box_.box(); }
    bool enabled() const;
    int zoneCount() const;
    const std::array<Zone, MaxZones>& zones() const { return zones_; }

public slots:
    void CheckBoxZonationChanged();
    void NombreChanged();
    void NChanged();
    void PercentChanged();
    void SizeChanged();

private:
    int zoneIndex() const;  // 0-based zone shown in the ratio and size fields

    PanelBox box_;
    QCheckBox* use_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QDoubleSpinBox* count_ = nullptr;
    QLabel* indexLabel_ = nullptr;
    QDoubleSpinBox* index_ = nullptr;
    QLabel* ratioLabel_ = nullptr;
    QDoubleSpinBox* ratio_ = nullptr;
    QLabel* sizeLabel_ = nullptr;
    QDoubleSpinBox* size_ = nullptr;
    std::array<Zone, MaxZones> zones_{};
};
