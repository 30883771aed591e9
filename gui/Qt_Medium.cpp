/*
 * Builds the medium group box: a combo of medium names read from the file at databasePath, a
 * default-density check box, and a density field shown only while that box is unchecked. The
 * getters read the widgets directly, so density() returns the field's value even when the default
 * is chosen and the caller must check defaultDensity itself.
 */
#include "Qt_Medium.h"

#include "sim_files.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QVBoxLayout>

Qt_Medium::Qt_Medium(QWidget* parent, const QString& programDir)
    : QWidget(parent), box_(this, parent, QStringLiteral("Medium"), QStringLiteral("Medium"))
{
    QGroupBox* box = box_.box();
    choice_ = new QComboBox(box);
    choice_->setObjectName(QStringLiteral("MediumComboMedium"));
    choice_->addItems(medium_names_from_file(databasePath(programDir)));

    defaultDensity_ = new QCheckBox(QStringLiteral("Default density"), box);
    defaultDensity_->setObjectName(QStringLiteral("MediumCheckBoxDefaultDensity"));
    defaultDensity_->setChecked(true);

    densityLabel_ = new QLabel(QStringLiteral("Density (g/cm3)"), box);
    density_ = new QDoubleSpinBox(box);
    density_->setObjectName(QStringLiteral("MediumSpinBoxDensity"));
    // Two decimals, as densities are quoted (zircon 4.65): the box shows
    // the value it sends, to the step of 0.01.
    density_->setDecimals(2);
    density_->setRange(0, 99999999);
    density_->setSingleStep(0.01);
    density_->setValue(1);

    auto* layout = new QVBoxLayout(box);
    layout->addSpacing(12);
    layout->addWidget(choice_);
    layout->addWidget(defaultDensity_);
    layout->addWidget(densityLabel_);
    layout->addWidget(density_);

    connect(defaultDensity_, &QCheckBox::clicked, this, &Qt_Medium::DefaultDensityChanged);
    // clicked fires only on user clicks, so this call sets the density field's visibility for the
    // box's initial checked state.
    DefaultDensityChanged();
}

Qt_Medium::~Qt_Medium() { box_.release(this); }

QString Qt_Medium::databasePath(const QString& programDir)
{
    // An empty programDir falls back to the executable's directory; the database is looked for in
    // the MC directory beside it.
    const QString dir = programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir;
    return QDir(dir + QStringLiteral("/../MC")).absoluteFilePath(QStringLiteral("medium_db.dat"));
}

QString Qt_Medium::medium() const { return choice_->currentText(); }
bool Qt_Medium::defaultDensity() const { return defaultDensity_->isChecked(); }
double Qt_Medium::density() const { return density_->value(); }

void Qt_Medium::DefaultDensityChanged()
{
    const bool own = !defaultDensity_->isChecked();
    densityLabel_->setVisible(own);
    density_->setVisible(own);
}
