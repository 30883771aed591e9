// histgui's runs, with a stand-in for histinv: the command line, the
// progress, stop and resume, the question about an earlier run, refusals,
// the files saved before a run, the project, and a window that stays
// responsive while a run goes on.
#include "main_window.h"
#include "constraints_panel.h"
#include "results_panel.h"
#include "run_panel.h"
#include "sample_panel.h"

#include "histgui_test_support.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// A scratch folder with the example sample and constraints, the stand-in's
// record of its command lines, and the environment that steers it.
struct Study : ExampleFiles {
    QString output = dir.filePath("out");
    QString record = dir.filePath("record.txt");
    Study()
    {
        qputenv("HISTINV_DOUBLE_RECORD", record.toLocal8Bit());
        for (const char* name : {"HISTINV_DOUBLE_MODE", "HISTINV_DOUBLE_STEPS", "HISTINV_DOUBLE_STEP_MS",
                                 "HISTINV_DOUBLE_CHATTER", "HISTINV_DOUBLE_CHECKPOINT_MS"})
            qunsetenv(name);
    }
    QStringList commands() const
    {
        QStringList lines = QString::fromUtf8(read_bytes(record)).split('\n', Qt::SkipEmptyParts);
        return QFile::exists(record) ? lines : QStringList{};
    }
};

// The main window on the study, with a short run of two chains.
struct Window {
    MainWindow w{QStringLiteral(HISTINV_DOUBLE), QString()};
    RunPanel* run = w.runPanel();
    QPushButton* start = run->findChild<QPushButton*>("RunStart");
    QPushButton* stop = run->findChild<QPushButton*>("RunStop");
    QPushButton* resume = run->findChild<QPushButton*>("RunResume");
    QLabel* status = run->findChild<QLabel*>("RunStatus");
    QSignalSpy ended{run, &RunPanel::runEnded};

    explicit Window(const Study& study)
    {
        QString message;
        if (!w.samplePanel()->load(study.sample, &message) || !w.constraintsPanel()->load(study.constraints, &message))
            qFatal("%s", qPrintable(message));
        run->setSettings(RunSettings{2000, 1000, 2, 0, 7});
        run->setOutput(study.output);
        w.resize(1280, 800);
        w.show();
    }
    // Waits for the end of the run; its status.
    int waitForEnd(int count = 1)
    {
        if (!QTest::qWaitFor([&] { return ended.count() >= count; }, 30000)) return -999;
        return ended.at(count - 1).at(0).toInt();
    }
};

QString line_of(const Study& s, const QString& extra = QString())
{
    return "-s " + s.sample + " -c " + s.constraints + " -o " + s.output +
           " -n 2000 -b 1000 --chains 2 --seed 7" + extra + " --progress-json";
}

}  // namespace

Q_DECLARE_METATYPE(RunProgress)

class RunTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qRegisterMetaType<RunProgress>(); }

    // Start: the command line of the settings; the bar and the phase follow
    // the progress lines; at the end the results show.
    void runFollowsTheProgressAndShowsTheResults()
    {
        Study study;
        Window win(study);
        QSignalSpy progress(win.run->run(), &HistinvRun::progress);
        QVERIFY(win.start->isEnabled() && !win.stop->isEnabled());
        win.start->click();
        QVERIFY(!win.start->isEnabled() && win.stop->isEnabled());
        QVERIFY(!win.run->findChild<QSpinBox*>("RunIterations")->isEnabled());
        QCOMPARE(win.waitForEnd(), 0);
        QCOMPARE(study.commands(), QStringList{line_of(study)});

        // 2 chains of 1000 + 2000 iterations in 20 steps of 300, the last
        // two lines at the end (writing, done).
        QCOMPARE(progress.count(), 1 + 20 + 2);
        QStringList phases;
        for (const auto& call : progress) {
            const auto p = call.at(0).value<RunProgress>();
            QCOMPARE(p.total, 6000.0);
            if (phases.isEmpty() || phases.last() != p.phase) phases << p.phase;
        }
        QCOMPARE(phases, (QStringList{"burn-in", "sampling", "writing", "done"}));
        QCOMPARE(win.run->progressBar()->value(), 1000);
        QCOMPARE(win.status->text(), "Done: the results are in " + study.output + ".");
        QCOMPARE(win.w.tabs()->currentIndex(), int(MainWindow::ResultsTab));
        QCOMPARE(win.w.resultsPanel()->figures(), (QStringList{"paths", "ages", "lengths_KB07-AFT", "traces"}));
        QVERIFY(win.start->isEnabled() && !win.stop->isEnabled() && !win.resume->isEnabled());
    }

    // Stop sends SIGINT: the stand-in writes its checkpoint and ends with
    // 130; Resume continues from it to the end.
    void stopThenResume()
    {
        Study study;
        qputenv("HISTINV_DOUBLE_STEPS", "40");
        qputenv("HISTINV_DOUBLE_STEP_MS", "100");
        Window win(study);
        QSignalSpy progress(win.run->run(), &HistinvRun::progress);
        win.start->click();
        QTRY_VERIFY_WITH_TIMEOUT(progress.count() >= 3, 20000);
        win.stop->click();
        QCOMPARE(win.stop->text(), QStringLiteral("Stop now"));
        QVERIFY(win.status->text().startsWith("Stopping"));
        QCOMPARE(win.waitForEnd(), 130);
        QCOMPARE(win.status->text(), QStringLiteral("Stopped: the checkpoint is written; Resume continues the run."));
        QCOMPARE(progress.last().at(0).value<RunProgress>().phase, QStringLiteral("interrupted"));
        const double stoppedAt = progress.last().at(0).value<RunProgress>().iteration;
        QVERIFY(stoppedAt > 0 && stoppedAt < 6000);
        QVERIFY(read_bytes(study.output + "/run.txt").startsWith("status: interrupted\n"));
        QVERIFY(win.resume->isEnabled());
        QCOMPARE(win.stop->text(), QStringLiteral("Stop"));
        QCOMPARE(win.w.tabs()->currentIndex(), int(MainWindow::SampleTab));   // no results yet

        progress.clear();
        win.resume->click();
        QCOMPARE(win.waitForEnd(2), 0);
        QCOMPARE(study.commands(), (QStringList{line_of(study), "--resume " + study.output + " --progress-json"}));
        QCOMPARE(progress.first().at(0).value<RunProgress>().iteration, stoppedAt);
        QCOMPARE(progress.last().at(0).value<RunProgress>().phase, QStringLiteral("done"));
        QVERIFY(read_bytes(study.output + "/run.txt").startsWith("status: complete\n"));
        QCOMPARE(win.w.resultsPanel()->figures().size(), 4);
    }

    // A second press while the checkpoint is being written ends the run at
    // once, without one: there is nothing to resume.
    void stopNowEndsWithoutACheckpoint()
    {
        Study study;
        qputenv("HISTINV_DOUBLE_STEPS", "40");
        qputenv("HISTINV_DOUBLE_STEP_MS", "100");
        qputenv("HISTINV_DOUBLE_CHECKPOINT_MS", "5000");
        Window win(study);
        QSignalSpy progress(win.run->run(), &HistinvRun::progress);
        win.start->click();
        QTRY_VERIFY_WITH_TIMEOUT(progress.count() >= 2, 20000);
        win.stop->click();
        QTest::qWait(300);
        win.stop->click();
        QCOMPARE(win.waitForEnd(), 130);
        QVERIFY(!QFile::exists(study.output + "/checkpoint"));
        QVERIFY(read_bytes(study.output + "/run.txt").startsWith("status: running\n"));
        QVERIFY(!win.resume->isEnabled());
    }

    // A folder that holds an earlier run: the user is asked; Cancel keeps
    // it, Replace starts with --overwrite (histinv removes that run's
    // files), Resume (offered for a stopped run) resumes it.
    void earlierRunIsAQuestion()
    {
        Study study;
        QVERIFY(write_bytes(study.output + "/run.txt", "status: complete\nfile: chain_1.csv\n"));
        QVERIFY(write_bytes(study.output + "/chain_1.csv", "iteration,loglik\n"));
        Window win(study);
        BoxAnswerer boxes(QStringLiteral("Cancel"));
        win.start->click();
        QCOMPARE(boxes.seen.size(), 1);
        QCOMPARE(boxes.seen[0].objectName, QStringLiteral("EarlierRunQuestion"));
        QCOMPARE(boxes.seen[0].text, "The folder " + study.output + " holds a complete run.");
        QCOMPARE(win.status->text(), QStringLiteral("Not started: the folder's earlier run is kept."));
        QVERIFY(study.commands().isEmpty());
        QVERIFY(QFile::exists(study.output + "/chain_1.csv"));

        boxes.setAnswer(QStringLiteral("EarlierReplace"));
        win.start->click();
        QCOMPARE(win.waitForEnd(), 0);
        QCOMPARE(study.commands(), QStringList{line_of(study, " --overwrite")});
        QVERIFY(!QFile::exists(study.output + "/chain_1.csv"));

        // A stopped run: Resume is offered, and taken.
        QVERIFY(write_bytes(study.output + "/run.txt", "status: interrupted\n"));
        QVERIFY(write_bytes(study.output + "/checkpoint", "3000 6000 2000\n"));
        boxes.setAnswer(QStringLiteral("EarlierResume"));
        win.start->click();
        QCOMPARE(win.waitForEnd(2), 0);
        QCOMPARE(boxes.seen.size(), 3);
        QCOMPARE(boxes.seen[2].text, "The folder " + study.output + " holds a run that was stopped.");
        QCOMPARE(study.commands().last(), "--resume " + study.output + " --progress-json");
    }

    // What went wrong is said under the buttons, without a box in the way.
    void failuresAreSaid_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("start");   // of the status line; %1 the sample
        QTest::newRow("refused sample") << QByteArray("refuse-sample") << QString()
            << "histinv stopped with status 1: histinv: %1:3:3: radius_um: the radius must be above 0 um, found \"0\"";
        QTest::newRow("crash") << QByteArray("crash") << QString() << "histinv ended abnormally";
        QTest::newRow("no program") << QByteArray() << "/nonexistent/histinv" << "cannot start /nonexistent/histinv: ";
    }

    void failuresAreSaid()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QString, program);
        QFETCH(QString, start);
        Study study;
        if (!mode.isEmpty()) qputenv("HISTINV_DOUBLE_MODE", mode);
        std::unique_ptr<MainWindow> custom;
        Window win(study);
        RunPanel* run = win.run;
        QLabel* status = win.status;
        if (!program.isEmpty()) {
            custom = std::make_unique<MainWindow>(program, QString());
            QString message;
            QVERIFY(custom->samplePanel()->load(study.sample, &message));
            QVERIFY(custom->constraintsPanel()->load(study.constraints, &message));
            custom->runPanel()->setOutput(study.output);
            run = custom->runPanel();
            status = run->findChild<QLabel*>("RunStatus");
        }
        BoxAnswerer boxes;
        QSignalSpy ended(run, &RunPanel::runEnded);
        run->findChild<QPushButton*>("RunStart")->click();
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
        const QString expected = start.contains("%1") ? start.arg(study.sample) : start;
        QVERIFY2(status->text().startsWith(expected), qPrintable(status->text()));
        QVERIFY(boxes.seen.isEmpty());
        QVERIFY(run->findChild<QPushButton*>("RunStart")->isEnabled());
    }

    // histinv reads the files: the table and the canvas as they are on the
    // screen are saved before it starts; a sample with a fault is not run.
    void inputsAreSavedBeforeTheRun()
    {
        Study study;
        Window win(study);
        SampleModel* model = win.w.samplePanel()->model();
        const int age = model->sheet().columnOf("age_Ma");
        model->setData(model->index(0, age), "17.50", Qt::EditRole);
        TtConstraints c = win.w.constraintsPanel()->constraints();
        c.kMax = 4;
        win.w.constraintsPanel()->setConstraints(c);
        win.w.constraintsPanel()->save(study.constraints, nullptr);
        win.start->click();
        QCOMPARE(win.waitForEnd(), 0);
        QVERIFY(read_bytes(study.sample).contains("\nKB07-a1,AHe,42,8.5,21.0,95,,,17.50,0.86\n"));
        QVERIFY(read_bytes(study.constraints).contains("\nnodes    0 4\n"));
        QVERIFY(!win.w.samplePanel()->modified());

        BoxAnswerer boxes;
        model->setData(model->index(1, age), "-3", Qt::EditRole);
        win.start->click();
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY2(boxes.seen[0].text.startsWith("The sample cannot be run: rock_apatite.csv:5:9: age_Ma: "),
                 qPrintable(boxes.seen[0].text));
        QCOMPARE(win.w.tabs()->currentIndex(), int(MainWindow::SampleTab));
        QCOMPARE(study.commands().size(), 1);   // no second run
        QVERIFY(!read_bytes(study.sample).contains(",-3,"));
    }

    // The project file brings back the files, the folder and the settings.
    void projectRemembersTheStudy()
    {
        Study study;
        const QString path = study.dir.filePath("kb07.hproj");
        {
            Window win(study);
            win.run->setSettings(RunSettings{5000, 2500, 3, 1, 11});
            QVERIFY(win.w.isWindowModified());
            QString message;
            QVERIFY2(win.w.saveProject(path, &message), qPrintable(message));
            QVERIFY(!win.w.isWindowModified());
            QCOMPARE(win.w.windowTitle(), QStringLiteral("histgui - kb07.hproj[*]"));
        }
        QCOMPARE(read_bytes(path), QByteArray("# histgui project\nsample = rock_apatite.csv\nconstraints = free.con\n"
                                              "output = out\niterations = 5000\nburnin = 2500\nchains = 3\n"
                                              "threads = 1\nseed = 11\n"));
        MainWindow w(QStringLiteral(HISTINV_DOUBLE), QString());
        QString message;
        QVERIFY2(w.loadProject(path, &message), qPrintable(message));
        QCOMPARE(w.project().sample, study.sample);
        QCOMPARE(w.project().constraints, study.constraints);
        QCOMPARE(w.project().output, study.output);
        QCOMPARE(w.project().run, (RunSettings{5000, 2500, 3, 1, 11}));
        QCOMPARE(w.samplePanel()->model()->rowCount(), 6);
        QVERIFY(!w.isWindowModified());

        // A project whose constraints are gone opens nothing, not even its sample.
        QFile::remove(study.constraints);
        MainWindow other(QStringLiteral(HISTINV_DOUBLE), QString());
        QVERIFY(!other.loadProject(path, &message));
        QVERIFY2(message.startsWith(study.constraints + ": cannot open"), qPrintable(message));
        QVERIFY(other.samplePanel()->path().isEmpty());
        QVERIFY(other.projectPath().isEmpty());
    }

    // The window never waits for histinv: while a run sends progress lines
    // and a flood of messages, the event loop keeps turning and the bar is
    // repainted. The gaps between the ticks of a 10 ms timer are reported.
    void windowStaysResponsiveDuringARun()
    {
        Study study;
        qputenv("HISTINV_DOUBLE_STEPS", "200");
        qputenv("HISTINV_DOUBLE_STEP_MS", "10");
        qputenv("HISTINV_DOUBLE_CHATTER", "50");
        Window win(study);
        QVERIFY(QTest::qWaitForWindowExposed(&win.w));
        win.w.tabs()->setCurrentIndex(MainWindow::RunTab);

        struct PaintCounter : QObject {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Paint) ++paints;
                return false;
            }
        } counter;
        win.run->progressBar()->installEventFilter(&counter);

        QVector<qint64> gaps;
        QElapsedTimer clock;
        QTimer ticker;
        ticker.setInterval(10);
        qint64 last = 0;
        connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (last > 0 && win.run->running()) gaps << now - last;
            last = now;
        });
        win.start->click();
        clock.start();
        ticker.start();
        QCOMPARE(win.waitForEnd(), 0);
        ticker.stop();
        const qint64 runNs = clock.nsecsElapsed();

        std::sort(gaps.begin(), gaps.end());
        QVERIFY(!gaps.isEmpty());
        qInfo("run of %.2f s: %d timer ticks of 10 ms, gap median %.1f ms, 99th percentile %.1f ms, largest %.1f ms; "
              "progress bar painted %d times",
              runNs / 1e9, int(gaps.size()), gaps[gaps.size() / 2] / 1e6, gaps[gaps.size() * 99 / 100] / 1e6,
              gaps.last() / 1e6, counter.paints);
        // A window that waited for histinv would tick and paint about once.
        QVERIFY(gaps.size() >= 20);
        QVERIFY(counter.paints >= 10);
        QCOMPARE(win.run->findChild<QPlainTextEdit*>("RunLog")->document()->blockCount(), HistinvRun::kKeptMessages);
    }
};

QTEST_MAIN(RunTest)
#include "test_histgui_run.moc"
