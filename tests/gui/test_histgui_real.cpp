// histgui with the real histinv of this build, end to end: the example
// sample loaded, a box drawn and resized with the mouse, the constraints
// saved and compared with the text expected, a short inversion started,
// stopped (SIGINT: a checkpoint), resumed to its end while the event loop's
// latency is measured, and the figures shown.
#include "constraints_panel.h"
#include "main_window.h"
#include "results_panel.h"
#include "run_panel.h"
#include "sample_panel.h"
#include "tt_canvas.h"

#include "histgui_test_support.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <algorithm>

Q_DECLARE_METATYPE(RunProgress)


class RealTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qRegisterMetaType<RunProgress>(); }

    void drawRunStopResumeAndShow()
    {
        ExampleFiles example;
        MainWindow w(QStringLiteral(HISTINV_REAL), QString());
        w.resize(1280, 800);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QString message;
        QVERIFY2(w.samplePanel()->load(example.sample, &message), qPrintable(message));
        QVERIFY(w.samplePanel()->checkNow().ok);
        QVERIFY2(w.constraintsPanel()->load(example.constraints, &message), qPrintable(message));

        // A box from 60 to 40 Ma and 60 to 100 C, drawn, then widened to 30 Ma
        // by its right edge and raised to 55 C by its top edge.
        w.tabs()->setCurrentIndex(MainWindow::ConstraintsTab);
        QApplication::processEvents();
        TtCanvas* canvas = w.constraintsPanel()->canvas();
        const auto drag = [&](QPointF from, QPointF to) {
            QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from.toPoint());
            QTest::mouseMove(canvas, ((from + to) / 2).toPoint());
            QTest::mouseMove(canvas, to.toPoint());
            QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to.toPoint());
        };
        drag(canvas->toScreen(-60, 60), canvas->toScreen(-40, 100));
        drag(canvas->toScreen(-40, 80), canvas->toScreen(-30, 80));
        drag(canvas->toScreen(-50, 60), canvas->toScreen(-50, 55));
        QCOMPARE(w.constraintsPanel()->constraints().boxes, (QVector<TtBox>{{-60, -30, 55, 100, {}}}));
        const QString con = example.dir.filePath("boxed.con");
        QVERIFY2(w.constraintsPanel()->save(con, &message), qPrintable(message));
        QCOMPARE(read_bytes(con),
                 QByteArray("# A prior that knows only where the history starts: somewhere between 140 and\n"
                            "# 100 Ma, between 100 and 180 C; today's surface at 15 +- 5 C; up to 8 free\n"
                            "# nodes, each anywhere from 0 to 180 C. No box: the data alone shape the path.\n"
                            "start    -140 -100 100 180\n"
                            "present  15 5\n"
                            "box      -60 -30 55 100\n"
                            "nodes    0 8\n"
                            "trange   0 180\n"));

        // Two chains of 1500 + 3000 iterations on two threads; stopped once
        // histinv has reported progress.
        RunPanel* run = w.runPanel();
        run->setSettings(RunSettings{3000, 1500, 2, 2, 5});
        const QString output = example.dir.filePath("kb07");
        run->setOutput(output);
        w.tabs()->setCurrentIndex(MainWindow::RunTab);
        QSignalSpy progress(run->run(), &HistinvRun::progress);
        QSignalSpy ended(run, &RunPanel::runEnded);
        run->findChild<QPushButton*>("RunStart")->click();
        QVERIFY(run->running());
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty(), 60000);
        const RunProgress first = progress.first().at(0).value<RunProgress>();
        QCOMPARE(first.total, 9000.0);
        QCOMPARE(first.phase, QStringLiteral("burn-in"));
        run->findChild<QPushButton*>("RunStop")->click();
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 60000);
        QCOMPARE(ended.first().at(0).toInt(), 130);
        QCOMPARE(progress.last().at(0).value<RunProgress>().phase, QStringLiteral("interrupted"));
        QCOMPARE(folder_state(output), FolderState::Interrupted);
        auto* resume = run->findChild<QPushButton*>("RunResume");
        QVERIFY(resume->isEnabled());
        QCOMPARE(run->findChild<QLabel*>("RunStatus")->text(),
                 QStringLiteral("Stopped: the checkpoint is written; Resume continues the run."));
        const double stoppedAt = progress.last().at(0).value<RunProgress>().iteration;
        QVERIFY(stoppedAt < 9000);

        // Resumed to the end; meanwhile a 10 ms timer measures how long the
        // event loop is held.
        progress.clear();
        QVector<qint64> gaps;
        QElapsedTimer clock;
        qint64 last = 0;
        QTimer ticker;
        ticker.setInterval(10);
        connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (last > 0 && run->running()) gaps << now - last;
            last = now;
        });
        resume->click();
        clock.start();
        ticker.start();
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 2, 300000);
        ticker.stop();
        QCOMPARE(ended.last().at(0).toInt(), 0);
        QVERIFY(progress.first().at(0).value<RunProgress>().iteration >= stoppedAt);
        QCOMPARE(progress.last().at(0).value<RunProgress>().phase, QStringLiteral("done"));
        QCOMPARE(folder_state(output), FolderState::Complete);
        std::sort(gaps.begin(), gaps.end());
        QVERIFY(gaps.size() >= 20);
        qInfo("resumed run of %.1f s: %d ticks of a 10 ms timer, gap median %.1f ms, 99th percentile %.1f ms, "
              "largest %.1f ms",
              clock.nsecsElapsed() / 1e9, int(gaps.size()), gaps[gaps.size() / 2] / 1e6,
              gaps[gaps.size() * 99 / 100] / 1e6, gaps.last() / 1e6);

        // The figures of the run, in reading order, on the Results tab.
        QCOMPARE(w.tabs()->currentIndex(), int(MainWindow::ResultsTab));
        const QStringList figures = w.resultsPanel()->figures();
        QVERIFY2(figures.mid(0, 4) == (QStringList{"paths", "ages", "lengths_KB07-AFT", "traces"}),
                 qPrintable(figures.join(' ')));
        QVERIFY(!w.resultsPanel()->figureView()->image().isNull());
        QVERIFY(w.resultsPanel()->figureView()->imageRect().width() > 100);

        // The report opens with the desktop's viewer.
        UrlRecorder recorder;
        QDesktopServices::setUrlHandler("file", &recorder, "open");
        w.resultsPanel()->findChild<QPushButton*>("ResultsOpenReport")->click();
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(recorder.urls, QList<QUrl>{QUrl::fromLocalFile(output + "/report.pdf")});
        QVERIFY(read_bytes(output + "/report.pdf").startsWith("%PDF"));
    }
};

QTEST_MAIN(RealTest)
#include "test_histgui_real.moc"
