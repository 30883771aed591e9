/*
 * Builds the alpha source panel inside a PanelBox group box: a choice box of six sources, spin
 * boxes for energy, range and Th/U, and three fixed labels for the decay chains. SetAlphaList
 * shows only the widgets of the entry currently chosen. The choice box's activated signal drives
 * both SetAlphaList and the AlphaChanged signal. value() reads the spin box that matches source(),
 * so callers get the field the user sees. The panel opens on Range.
 */
#include "Qt_AlphaList.h"

#include "sim_files.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Values run from 0 to 999999999 with one decimal, so 4.75 would show and be returned as a rounded
// one-place value.
QDoubleSpinBox* value_field(QWidget* parent, double initial, const char* name)
{
    auto* field = new QDoubleSpinBox(parent);
    field->setObjectName(QLatin1String(name));
    field->setDecimals(1);
    field->setRange(0, 999999999);
    field->setSingleStep(0.1);
    field->setValue(initial);
    field->setAlignment(Qt::AlignLeft);
    return field;
}

QLabel* centred_label(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

Qt_AlphaList::Qt_AlphaList(QWidget* parent)
    : QWidget(parent), box_(this, parent, QStringLiteral("Alpha List"), QStringLiteral("Alpha List"))
{
    QGroupBox* box = box_.box();
    choice_ = new QComboBox(box);
    choice_->setObjectName(QStringLiteral("AlphaComboSource"));
    choice_->addItems({"Energy", "Range", "235 U", "238 U", "232 Th", "Th/U"});

    energyLabel_ = centred_label(box, QStringLiteral("Energy (MeV)"));
    energy_ = value_field(box, 4.7, "AlphaSpinBoxEnergy");
    rangeLabel_ = centred_label(box, QStringLiteral("Range (") + QChar(0x03BC) + QStringLiteral("m)"));
    range_ = value_field(box, 20, "AlphaSpinBoxRange");
    thuLabel_ = centred_label(box, QStringLiteral("Th/U"));
    thu_ = value_field(box, 1, "AlphaSpinBoxThU");
    // Three labels, indexed 0 to 2 in the order SetAlphaList uses: 235 U, 238 U, 232 Th.
    for (QLabel*& label : managed_) label = centred_label(box, QStringLiteral("managed by the program"));

    auto* layout = new QVBoxLayout(box);
    layout->addSpacing(12);
    layout->addWidget(choice_);
    layout->addWidget(energyLabel_);
    layout->addWidget(energy_);
    layout->addWidget(rangeLabel_);
    layout->addWidget(range_);
    layout->addWidget(thuLabel_);
    layout->addWidget(thu_);
    for (QLabel* label : managed_) layout->addWidget(label);
    layout->addStretch();

    connect(choice_, QOverload<int>::of(&QComboBox::activated), this, &Qt_AlphaList::SetAlphaList);
    // Connected after SetAlphaList, so receivers of AlphaChanged run once the widgets are already
    // switched.
    connect(choice_, QOverload<int>::of(&QComboBox::activated), this, &Qt_AlphaList::AlphaChanged);

    // setCurrentIndex does not emit activated, so SetAlphaList is called directly to hide the
    // other sources' widgets at start.
    choice_->setCurrentIndex(alpha_source::Range);
    SetAlphaList(alpha_source::Range);
}

Qt_AlphaList::~Qt_AlphaList() { box_.release(this); }

int Qt_AlphaList::source() const { return choice_->currentIndex(); }

double Qt_AlphaList::value() const
{
    switch (source()) {
    case alpha_source::Energy: return energy_->value();
    case alpha_source::Range: return range_->value();
    case alpha_source::ThU: return thu_->value();
    // The decay chains and any unknown index give 0.
    default: return 0;
    }
}

void Qt_AlphaList::SetAlphaList(int)
{
    // Only the entry shown in the choice box counts: the argument may be stale.
    const int s = choice_->currentIndex();
    energyLabel_->setVisible(s == alpha_source::Energy);
    energy_->setVisible(s == alpha_source::Energy);
    rangeLabel_->setVisible(s == alpha_source::Range);
    range_->setVisible(s == alpha_source::Range);
    managed_[0]->setVisible(s == alpha_source::U235);
    managed_[1]->setVisible(s == alpha_source::U238);
    managed_[2]->setVisible(s == alpha_source::Th232);
    thuLabel_->setVisible(s == alpha_source::ThU);
    thu_->setVisible(s == alpha_source::ThU);
}
