// Documentation pictures of histgui (not a test): each tab of the window on
// the example sample KB-07, at 1280 x 800 and 1920 x 1080, as a person sees
// it on a screen. Run it under xvfb-run with a screen at least that large:
//   xvfb-run -a -s "-screen 0 1920x1200x24" tests/gui/histgui_shots OUTDIR RESULTS [HISTINV]
// RESULTS is the output folder of a finished histinv run of the example; with
// HISTINV, the Run tab is taken during a run of that program (stopped after
// the picture).
#include "constraints_panel.h"
#include "main_window.h"
#include "results_panel.h"
#include "run_panel.h"
#include "sample_model.h"
#include "sample_panel.h"
#include "tt_canvas.h"

#include <QApplication>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

const QString kExamples = QStringLiteral(THERMO_SOURCE_DIR "/examples/sample/");

bool shoot(QWidget* window, const QString& path)
{
    QApplication::processEvents();
    QTest::qWait(300);
    const bool ok = window->grab().save(path, "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "cannot write", qPrintable(path));
    return ok;
}

void drag(QWidget* w, QPointF from, QPointF to)
{
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from.toPoint());
    QTest::mouseMove(w, ((from + to) / 2).toPoint());
    QTest::mouseMove(w, to.toPoint());
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to.toPoint());
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QLocale::setDefault(QLocale(QLocale::C, QLocale::AnyCountry));
    if (argc < 3) {
        std::fprintf(stderr, "usage: histgui_shots OUTDIR RESULTS [HISTINV]\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QString results = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    const QString histinv = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("histinv");
    QDir().mkpath(out.path());
    QTemporaryDir scratch;
    for (const char* name : {"rock_apatite.csv", "rock_lengths.csv", "free.con"})
        QFile::copy(kExamples + name, scratch.filePath(name));

    bool ok = true;
    for (const QSize size : {QSize(1280, 800), QSize(1920, 1080)}) {
        const QString suffix = QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height());
        MainWindow w(histinv, QString());
        QString message;
        if (!w.samplePanel()->load(scratch.filePath("rock_apatite.csv"), &message) ||
            !w.constraintsPanel()->load(scratch.filePath("free.con"), &message)) {
            std::fprintf(stderr, "%s\n", qPrintable(message));
            return 1;
        }
        w.runPanel()->setSettings(RunSettings{20000, 10000, 4, 2, 1});
        w.runPanel()->setOutput(scratch.filePath("kb07"));
        w.resize(size);
        w.show();
        if (!QTest::qWaitForWindowExposed(&w)) std::fprintf(stderr, "the window did not show\n");

        // Sample: the AFT row selected (its lengths), a radius of 0 typed in
        // row 3 (the reader's message beside it).
        w.tabs()->setCurrentIndex(MainWindow::SampleTab);
        SamplePanel* sample = w.samplePanel();
        sample->table()->setCurrentIndex(sample->model()->index(5, 0));
        sample->model()->setData(sample->model()->index(2, sample->model()->sheet().columnOf("radius_um")), "0",
                                 Qt::EditRole);
        sample->checkNow();
        ok &= shoot(&w, out.filePath("histgui-sample" + suffix));
        sample->model()->setData(sample->model()->index(2, sample->model()->sheet().columnOf("radius_um")), "75",
                                 Qt::EditRole);
        sample->checkNow();

        // Constraints: two boxes drawn with the mouse, the second selected.
        w.tabs()->setCurrentIndex(MainWindow::ConstraintsTab);
        QApplication::processEvents();
        TtCanvas* canvas = w.constraintsPanel()->canvas();
        drag(canvas, canvas->toScreen(-75, 60), canvas->toScreen(-55, 100));
        drag(canvas, canvas->toScreen(-30, 10), canvas->toScreen(-15, 40));
        ok &= shoot(&w, out.filePath("histgui-constraints" + suffix));

        // Run: during a run, which is then stopped.
        w.tabs()->setCurrentIndex(MainWindow::RunTab);
        if (argc > 3) {
            TtConstraints c = w.constraintsPanel()->constraints();
            c.boxes.clear();
            w.constraintsPanel()->setConstraints(c);
            w.constraintsPanel()->save(scratch.filePath("free.con"), &message);
            QDir(scratch.filePath("kb07")).removeRecursively();
            w.runPanel()->findChild<QPushButton*>("RunStart")->click();
            ok &= QTest::qWaitFor([&] { return w.runPanel()->progressBar()->value() >= 150; }, 120000);
            ok &= shoot(&w, out.filePath("histgui-run" + suffix));
            w.runPanel()->stopRun();
            ok &= QTest::qWaitFor([&] { return !w.runPanel()->running(); }, 60000);
        } else {
            ok &= shoot(&w, out.filePath("histgui-run" + suffix));
        }

        // Results: the figures of the finished run, then its diagnostics.
        w.resultsPanel()->showFolder(results);
        w.tabs()->setCurrentIndex(MainWindow::ResultsTab);
        ok &= shoot(&w, out.filePath("histgui-results" + suffix));
        w.resultsPanel()->tabs()->setCurrentIndex(1);
        ok &= shoot(&w, out.filePath("histgui-diagnostics" + suffix));
        w.setWindowModified(false);
        w.constraintsPanel()->setConstraints(w.constraintsPanel()->constraints());
    }
    return ok ? 0 : 1;
}
