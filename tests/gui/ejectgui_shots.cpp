// Takes the documentation screenshots of the front end (run it under
// xvfb-run): the dialog after a run of the simulator of the build tree
// (<build>/MC/ejectsim) on the default grain, then on a hexagonal prism
// ending in two pyramids, so the results show.
//   ejectgui_shots <directory>        writes ejectgui-default.png and ejectgui-hexprism.png
//   ejectgui_shots --screen <file>    grabs the whole screen (to check a running ejectgui)
//   ejectgui_shots --warning <file>   the dialog after a run whose second zone is empty, with a
//                                     density of its own: the simulator's warning under the results
#include "Qt_Ft.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <cstdio>

namespace {

// Presses "Compute" and waits for the run's end; false when it did not end or
// left a result field empty.
bool compute(QDialog* dialog)
{
    auto* button = dialog->findChild<QPushButton*>("ButtonCompute");
    button->click();
    for (int waited = 0; !button->isVisible() && waited < 120000; waited += 50) QTest::qWait(50);
    bool complete = button->isVisible();
    for (const char* name : {"ResultHeRange", "ResultDensity", "ResultFT", "ResultMass", "ResultRsph"}) {
        const QString text = dialog->findChild<QLineEdit*>(name)->text();
        std::fprintf(stderr, "%s=%s\n", name, qPrintable(text));
        complete = complete && !text.isEmpty();
    }
    QTest::qWait(300);  // let the window repaint
    return complete;
}

bool choose(QDialog* dialog, const char* name, int index)
{
    auto* box = dialog->findChild<QComboBox*>(name);
    box->setCurrentIndex(index);
    emit box->activated(index);
    return box->currentIndex() == index;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::C, QLocale::AnyCountry));
    Q_INIT_RESOURCE(pictures);
    if (argc == 3 && QString(argv[1]) == "--screen") {
        const bool ok = QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(argv[2]));
        return ok ? 0 : 1;
    }
    Qt_Ft window(nullptr, QStringLiteral(THERMO_BIN_DIR));
    window.showDialog();
    QDialog* dialog = window.dialog();
    if (!QTest::qWaitForWindowExposed(dialog)) return 1;
    QTest::qWait(300);
    if (argc == 3 && QString(argv[1]) == "--warning") {
        // A sphere of radius 50 um in zircon's density, zones out of order:
        // the outer 10 um at half the core's parents, then a zone of 5 um,
        // which is not deeper and so is empty.
        choose(dialog, "GeomComboShape", grain_shape::Sphere);
        dialog->findChild<QDoubleSpinBox*>("GeomSpinBoxW")->setValue(50);
        dialog->findChild<QCheckBox*>("MediumCheckBoxDefaultDensity")->click();
        dialog->findChild<QDoubleSpinBox*>("MediumSpinBoxDensity")->setValue(4.65);
        dialog->findChild<QCheckBox*>("ZonationCheckBoxUse")->click();
        dialog->findChild<QDoubleSpinBox*>("ZonationSpinBoxNumber")->setValue(2);
        dialog->findChild<QDoubleSpinBox*>("ZonationSpinBoxSize")->setValue(10);
        dialog->findChild<QDoubleSpinBox*>("ZonationSpinBoxRatio")->setValue(0.5);
        dialog->findChild<QDoubleSpinBox*>("ZonationSpinBoxN")->setValue(2);
        dialog->findChild<QDoubleSpinBox*>("ZonationSpinBoxSize")->setValue(5);
        dialog->findChild<QDoubleSpinBox*>("ZonationSpinBoxRatio")->setValue(1);
        return compute(dialog) && dialog->grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: ejectgui_shots <directory> | --screen <file> | --warning <file>\n");
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    bool ok = compute(dialog) && dialog->grab().save(out.filePath("ejectgui-default.png"));

    // A hexagonal prism 100 um across corners and 80 um across flats, 300 um
    // long tip to tip, with a pyramid at each end.
    ok = choose(dialog, "GeomComboShape", grain_shape::Hexagonal) &&
         choose(dialog, "GeomComboPyramids", grain_ends::TwoPyramids) && ok;
    dialog->findChild<QDoubleSpinBox*>("GeomSpinBoxW")->setValue(100);
    dialog->findChild<QDoubleSpinBox*>("GeomSpinBoxL")->setValue(80);
    dialog->findChild<QDoubleSpinBox*>("GeomSpinBoxH")->setValue(300);
    ok = compute(dialog) && dialog->grab().save(out.filePath("ejectgui-hexprism.png")) && ok;
    return ok ? 0 : 1;
}
