// ejectgui: the front end of the alpha-ejection Monte Carlo simulator.
// Usage: ejectgui [-d]   ("-d" keeps the simulator's temporary files)
#include "Qt_Ft.h"
#include "sim_files.h"

#include <QApplication>
#include <QLocale>
#include <QStringList>

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const bool removeFiles = remove_temporary_files(arguments);

    QApplication app(argc, argv);
    // Numbers written to the simulator's files always use "." as decimal point.
    QLocale::setDefault(QLocale(QLocale::C, QLocale::AnyCountry));
    Q_INIT_RESOURCE(pictures);

    int status = 0;
    {
        Qt_Ft window;
        window.setRemoveTemporaryFiles(removeFiles);
        window.showDialog();
        status = app.exec();
    }
    Q_CLEANUP_RESOURCE(pictures);
    return status;
}
