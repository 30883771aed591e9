// Takes the documentation screenshots of the front end (run it under
// xvfb-run): the dialog with the default grain, then with a hexagonal prism
// ending in two pyramids.
//   ejectgui_shots <directory>        writes ejectgui-default.png and ejectgui-hexprism.png
//   ejectgui_shots --screen <file>    grabs the whole screen (to check a running ejectgui)
#include "Qt_Ft.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QScreen>
#include <QTest>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::C, QLocale::AnyCountry));
    Q_INIT_RESOURCE(pictures);
    if (argc == 3 && QString(argv[1]) == "--screen") {
        const bool ok = QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(argv[2]));
        return ok ? 0 : 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: ejectgui_shots <directory> | --screen <file>\n");
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    Qt_Ft window(nullptr, QStringLiteral(THERMO_BIN_DIR));
    window.showDialog();
    QDialog* dialog = window.dialog();
    if (!QTest::qWaitForWindowExposed(dialog)) return 1;
    QTest::qWait(300);
    bool ok = dialog->grab().save(out.filePath("ejectgui-default.png"));

    auto* shape = dialog->findChild<QComboBox*>("GeomComboShape");
    auto* ends = dialog->findChild<QComboBox*>("GeomComboPyramids");
    shape->setCurrentIndex(4);
    emit shape->activated(4);
    ends->setCurrentIndex(2);
    emit ends->activated(2);
    QTest::qWait(300);
    ok = dialog->grab().save(out.filePath("ejectgui-hexprism.png")) && ok;
    return ok ? 0 : 1;
}
