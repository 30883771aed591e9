/*
 * Builds the zonation group box and keeps up to MaxZones zones, editing one at a time. The check
 * box shows or hides every other field. The count field sets the upper bound of the index field.
 * The index field picks which zone the ratio and size fields show and write. Ratio and size edits
 * go into the picked zone at once, so changing the index never loses values, and enabled,
 * zoneCount and zones hand this state to the caller.
 */
#include "Qt_Zonation.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>

#include <algorithm>

namespace {

// A field with no decimals is a count or index, so it starts at 1; any other field starts at 0. So
// the count runs from 1 to MaxZones, the ratio from 0 to 1 in steps of 0.01, and the size from 0
// to 100000 in steps of 0.1.
QDoubleSpinBox* field(QWidget* parent, const char* name, int decimals, double max, double step)
{
    auto* f = new QDoubleSpinBox(parent);
    f->setObjectName(QLatin1String(name));
    f->setDecimals(decimals);
    f->setRange(decimals == 0 ? 1 : 0, max);
    f->setSingleStep(step);
    return f;
}

}  // namespace

Qt_Zonation::Qt_Zonation(QWidget* parent)
    : QWidget(parent), box_(this, parent, QStringLiteral("Zonation"), QStringLiteral("Zonation"))
{
    QGroupBox* box = box_.box();
    use_ = new QCheckBox(QStringLiteral("use zonation"), box);
    use_->setObjectName(QStringLiteral("ZonationCheckBoxUse"));
    countLabel_ = new QLabel(QStringLiteral("Number :"), box);
    count_ = field(box, "ZonationSpinBoxNumber", 0, MaxZones, 1);
    count_->setValue(1);
    indexLabel_ = new QLabel(QStringLiteral("N") + QChar(0x00B0) + QStringLiteral(":"), box);
    // The index starts with a maximum of 1, so only zone 1 can be picked until the count is
    // raised.
    index_ = field(box, "ZonationSpinBoxN", 0, 1, 1);
    index_->setValue(1);
    ratioLabel_ = new QLabel(QStringLiteral("ratio="), box);
    ratio_ = field(box, "ZonationSpinBoxRatio", 2, 1, 0.01);
    sizeLabel_ = new QLabel(QStringLiteral("size="), box);
    size_ = field(box, "ZonationSpinBoxSize", 1, 100000, 0.1);

    auto* grid = new QGridLayout(box);
    // Row 0 is only a gap of at least 12 px under the box title, and row 2 stays empty between the
    // two rows of fields.
    grid->setRowMinimumHeight(0, 12);
    grid->addWidget(use_, 1, 0, 1, 3, Qt::AlignLeft);
    grid->addWidget(countLabel_, 1, 3, Qt::AlignRight);
    grid->addWidget(count_, 1, 4);
    grid->addWidget(indexLabel_, 3, 0, Qt::AlignRight);
    grid->addWidget(index_, 3, 1);
    grid->addWidget(ratioLabel_, 3, 2, Qt::AlignRight);
    grid->addWidget(ratio_, 3, 3);
    grid->addWidget(sizeLabel_, 3, 4, Qt::AlignRight);
    grid->addWidget(size_, 3, 5);

    connect(use_, &QCheckBox::clicked, this, &Qt_Zonation::CheckBoxZonationChanged);
    connect(count_, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &Qt_Zonation::NombreChanged);
    connect(index_, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &Qt_Zonation::NChanged);
    connect(ratio_, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &Qt_Zonation::PercentChanged);
    connect(size_, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &Qt_Zonation::SizeChanged);
    // Applies the check box's initial unchecked state, so every field but the check box starts
    // hidden.
    CheckBoxZonationChanged();
}

Qt_Zonation::~Qt_Zonation() { box_.release(this); }

bool Qt_Zonation::enabled() const { return use_->isChecked(); }
int Qt_Zonation::zoneCount() const { return static_cast<int>(count_->value()); }

int Qt_Zonation::zoneIndex() const
{
    // The field is 1-based: index 3 picks zones_[2]. The clamp keeps the subscript inside zones_
    // whatever the field holds.
    return std::clamp(static_cast<int>(index_->value() - 1), 0, MaxZones - 1);
}

void Qt_Zonation::CheckBoxZonationChanged()
{
    const bool on = use_->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(countLabel_), static_cast<QWidget*>(count_),
                       static_cast<QWidget*>(indexLabel_), static_cast<QWidget*>(index_),
                       static_cast<QWidget*>(ratioLabel_), static_cast<QWidget*>(ratio_),
                       static_cast<QWidget*>(sizeLabel_), static_cast<QWidget*>(size_)})
        w->setVisible(on);
}

void Qt_Zonation::NombreChanged()
{
    // The index field clamps itself to the new count (and then shows the
    // zone it lands on).
    index_->setMaximum(count_->value());
}

void Qt_Zonation::NChanged()
{
    // Setting the two fields fires PercentChanged and SizeChanged, which store the shown values
    // back into the same zone.
    const Zone zone = zones_[zoneIndex()];
    ratio_->setValue(zone.ratio);
    size_->setValue(zone.size);
}

void Qt_Zonation::PercentChanged() { zones_[zoneIndex()].ratio = ratio_->value(); }

void Qt_Zonation::SizeChanged() { zones_[zoneIndex()].size = size_->value(); }
