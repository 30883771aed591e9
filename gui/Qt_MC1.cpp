/*
 * Builds the Monte Carlo group box with one whole-number spin box for the number of events,
 * 1000000 by default, which events() returns as a double.
 */
#include "Qt_MC1.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

Qt_MC1::Qt_MC1(QWidget* parent)
    : QWidget(parent), box_(this, parent, QStringLiteral("MC"), QStringLiteral("Monte Carlo"))
{
    QGroupBox* box = box_.box();
    auto* label = new QLabel(QStringLiteral("Number of events"), box);
    label->setAlignment(Qt::AlignCenter);

    events_ = new QDoubleSpinBox(box);
    events_->setObjectName(QStringLiteral("MCSpinBoxEvents"));
    // An English locale without group separators makes the field show and accept plain digits,
    // such as 1000000, whatever the system locale.
    QLocale english(QLocale::English);
    english.setNumberOptions(QLocale::OmitGroupSeparator);
    events_->setLocale(english);
    events_->setDecimals(0);
    events_->setRange(0, 999999999);
    events_->setSingleStep(1000);
    events_->setValue(1000000);
    events_->setAlignment(Qt::AlignLeft);

    auto* layout = new QVBoxLayout(box);
    layout->addSpacing(12);
    layout->addWidget(label);
    layout->addWidget(events_);
}

Qt_MC1::~Qt_MC1() { box_.release(this); }

double Qt_MC1::events() const { return events_->value(); }
