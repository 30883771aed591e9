// The main window: a run of the simulator (a stand-in for ejectsim) from
// "Compute" to the results, its failures, "Abort", the temporary files, the
// help viewer and the window's look.
#include "Qt_Ft.h"
#include "Qt_ScalablePixmap.h"

#include "gui_test_support.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {

const QString kDefaultInput = QStringLiteral(
    "Nimp=100\nmedium=apatite\nAlphaChain=Range\nrange=20.0000\nNbEvents=1000000\nNbGrains=1\n"
    "BaseShape[1]=Tetragonal prism\nSize[1]=100 200 300\n");

// What the stand-in returns for one grain and a range of 20 micrometres.
const QStringList kResults{"20.00", "3.20", "0.712", "1.50", "55.6"};

}  // namespace

class RunTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Q_INIT_RESOURCE(pictures); }

    void runSendsTheInputFileAndShowsTheResults()
    {
        Layout layout;
        Window w(layout.bin);
        BoxCatcher boxes;
        QVERIFY(w.idle());
        QSignalSpy progress(w.bar, &QProgressBar::valueChanged);
        w.compute->click();
        QVERIFY(w.running());
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 20000);

        QCOMPARE(read_text(layout.record),
                 "args: -i " + w.ft.inputFileName() + " -o " + w.ft.outputFileName() + "\n" + kDefaultInput);
        QVERIFY(w.ft.inputFileName().startsWith(layout.tmp + "/ejectsim_inp"));
        QVERIFY(w.ft.outputFileName().startsWith(layout.tmp + "/ejectsim_out"));
        QCOMPARE(w.results(), kResults);
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(layout.leftovers(), QStringList{});  // both files removed
        QCOMPARE(w.bar->value(), -1);                  // reset: no value shown

        // The simulator printed a quarter of the events at a time.
        QVERIFY(!progress.isEmpty());
        for (const auto& call : progress) {
            const int v = call.at(0).toInt();
            QVERIFY2(v == 25 || v == 50 || v == 75 || v == 100 || v == -1, qPrintable(QString::number(v)));
        }

        // A new run clears the results first.
        qputenv("EJECTSIM_DOUBLE_MODE", "hang");
        w.compute->click();
        QCOMPARE(w.results(), (QStringList{"", "", "", "", ""}));
        w.abort->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 20000);
    }

    void debugSwitchKeepsBothFiles()
    {
        Layout layout;
        QString input, output;
        {
            Window w(layout.bin);
            w.ft.setRemoveTemporaryFiles(false);
            w.compute->click();
            QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 20000);
            QCOMPARE(w.results(), kResults);
            input = w.ft.inputFileName();
            output = w.ft.outputFileName();
        }
        // Kept even after the window is gone.
        QCOMPARE(layout.leftovers().size(), 2);
        QCOMPARE(read_text(input), kDefaultInput);
        QVERIFY(read_text(output).contains("FT_He_tot=0.7123\n"));
    }

    void everyPanelReachesTheInputFile()
    {
        Layout layout;
        Window w(layout.bin);
        // Two grains; the second edited on screen and never stored by a
        // change of selection.
        w.find<QPushButton>("GeomPushButtonNewGrain")->click();
        choose(w.find<QComboBox>("GeomComboShape"), grain_shape::Sphere);
        w.find<QDoubleSpinBox>("GeomSpinBoxW")->setValue(50);
        auto* medium = w.find<QComboBox>("MediumComboMedium");
        medium->setCurrentIndex(1);
        w.find<QCheckBox>("MediumCheckBoxDefaultDensity")->click();
        w.find<QDoubleSpinBox>("MediumSpinBoxDensity")->setValue(4.7);
        choose(w.find<QComboBox>("AlphaComboSource"), alpha_source::ThU);
        w.find<QDoubleSpinBox>("AlphaSpinBoxThU")->setValue(2.5);
        w.find<QDoubleSpinBox>("MCSpinBoxEvents")->setValue(5000);
        w.find<QCheckBox>("ZonationCheckBoxUse")->click();
        w.find<QDoubleSpinBox>("ZonationSpinBoxNumber")->setValue(2);
        w.find<QDoubleSpinBox>("ZonationSpinBoxSize")->setValue(10);
        w.find<QDoubleSpinBox>("ZonationSpinBoxRatio")->setValue(0.5);
        w.find<QDoubleSpinBox>("ZonationSpinBoxN")->setValue(2);
        w.find<QDoubleSpinBox>("ZonationSpinBoxSize")->setValue(20);
        w.find<QDoubleSpinBox>("ZonationSpinBoxRatio")->setValue(1);

        w.compute->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 20000);
        const QString zones = QStringLiteral("ZonationSurface[%1]=10.00 0.50 20.00 1.00 \n");
        QCOMPARE(read_text(layout.record).section('\n', 1),
                 "Nimp=100\nmedium=zircon\ndensity=4.7000\nAlphaChain=ThU\nThU=2.5000\nNbEvents=5000\n"
                 "NbGrains=2\nBaseShape[1]=Tetragonal prism\nSize[1]=100 200 300\n" +
                     zones.arg(1) + "BaseShape[2]=Sphere\nSize[2]=50 0  0\n" + zones.arg(2));
        // Without a range line the stand-in reports a range of 0; two grains weigh 3.
        QCOMPARE(w.results(), (QStringList{"0.00", "3.20", "0.712", "3.00", "55.6"}));
    }

    void completeOutputShowsAllResults_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::newRow("non-zero exit status") << QByteArray("fail");
        QTest::newRow("output written as a new file") << QByteArray("replace");
    }

    void completeOutputShowsAllResults()
    {
        QFETCH(QByteArray, mode);
        Layout layout;
        qputenv("EJECTSIM_DOUBLE_MODE", mode);
        Window w(layout.bin);
        BoxCatcher boxes;
        w.compute->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 20000);
        QCOMPARE(w.results(), kResults);
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(layout.leftovers(), QStringList{});
    }

    // A simulator that ends with a non-zero status and no result at all has
    // refused its input: its last words are shown. With any result the
    // status is not a failure the user must be told of.
    void refusalIsExplained_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("message");  // empty: no box
        QTest::addColumn<QStringList>("results");
        const QStringList none{"", "", "", "", ""};
        QTest::newRow("error line, then a blank one")
            << QByteArray("refuse") << "ejectsim double: grain 1: the grain cannot be built" << none;
        QTest::newRow("nothing but progress") << QByteArray("mute") << "The simulator stopped with exit code 4" << none;
        QTest::newRow("one result") << QByteArray("partial") << QString() << QStringList{"", "", "0.712", "", ""};
    }

    void refusalIsExplained()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QString, message);
        QFETCH(QStringList, results);
        Layout layout;
        qputenv("EJECTSIM_DOUBLE_MODE", mode);
        Window w(layout.bin);
        BoxCatcher boxes;
        w.compute->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 20000);
        QTest::qWait(200);  // a box would be up by now
        QCOMPARE(w.results(), results);
        QCOMPARE(layout.leftovers(), QStringList{});
        if (message.isEmpty()) {
            QVERIFY(boxes.boxes.isEmpty());
            return;
        }
        BoxCatcher::Box box{};
        check_problem_box(boxes, w.dialog, &box);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(box.text, message);

        // The next run starts afresh: the stand-in now succeeds, silently.
        qunsetenv("EJECTSIM_DOUBLE_MODE");
        w.compute->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 20000);
        QTest::qWait(200);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(w.results(), kResults);
    }

    // What the simulator says besides its progress follows the results,
    // without a box; a new run clears it, an aborted one shows none.
    void simulatorWarningsFollowTheResults()
    {
        Layout layout;
        qputenv("EJECTSIM_DOUBLE_MODE", "warn");
        Window w(layout.bin);
        BoxCatcher boxes;
        auto* notes = w.find<QLabel>("ResultWarnings");
        QVERIFY(notes != nullptr);
        QVERIFY(!notes->isVisible());
        w.compute->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 20000);
        QCOMPARE(w.results(), kResults);
        QTest::qWait(200);  // a box would be up by now
        QVERIFY(boxes.boxes.isEmpty());
        QVERIFY(notes->isVisible());
        // The stand-in's own first line, then its warnings from standard
        // error, the first one having come in two pieces.
        QCOMPARE(notes->text(), QStringLiteral("The simulator said:\nejectsim double: 1 grain(s), 1000000 events\n"
                                               "ejectsim double: warning 1\nejectsim double: warning 2"));

        // A flood of warnings: the first twenty messages and how many more.
        qputenv("EJECTSIM_DOUBLE_WARNINGS", "30");
        w.compute->click();
        QVERIFY(!notes->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 20000);
        const QStringList lines = notes->text().split('\n');
        QCOMPARE(lines.size(), 1 + SimulatorMessages::kKept + 1);
        QCOMPARE(lines.at(SimulatorMessages::kKept), QStringLiteral("ejectsim double: warning 19"));
        QCOMPARE(lines.last(), QStringLiteral("(and 11 more)"));
        qunsetenv("EJECTSIM_DOUBLE_WARNINGS");

        // Aborted: no results, nothing said.
        qputenv("EJECTSIM_DOUBLE_MODE", "hang");
        w.compute->click();
        QVERIFY(!notes->isVisible());
        QTest::qWait(200);
        w.abort->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 20000);
        QTest::qWait(200);
        QVERIFY(!notes->isVisible());
        QVERIFY(boxes.boxes.isEmpty());
    }

    // The density box shows the value it writes: two decimals, stepped by
    // 0.01, so four steps up from 3.2 show 3.24 and zircon's 4.65 can be typed.
    void densityBoxShowsWhatItWrites_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("typed");  // typed over the value, after the steps
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("line");
        QTest::newRow("four steps up from 3.2") << 4 << QString() << "3.24" << "density=3.2400";
        QTest::newRow("one step down from 3.2") << -1 << QString() << "3.19" << "density=3.1900";
        QTest::newRow("zircon typed") << 0 << "4.65" << "4.65" << "density=4.6500";
        QTest::newRow("a third decimal is not taken") << 0 << "4.657" << "4.65" << "density=4.6500";
    }

    void densityBoxShowsWhatItWrites()
    {
        QFETCH(int, steps);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, line);
        Layout layout;
        Window w(layout.bin);
        w.find<QCheckBox>("MediumCheckBoxDefaultDensity")->click();
        auto* box = w.find<QDoubleSpinBox>("MediumSpinBoxDensity");
        box->setValue(3.2);
        for (int k = 0; k < std::abs(steps); ++k) QTest::keyClick(box, steps > 0 ? Qt::Key_Up : Qt::Key_Down);
        if (!typed.isEmpty()) {
            box->findChild<QLineEdit*>()->selectAll();
            QTest::keyClicks(box, typed);
        }
        QCOMPARE(box->text(), shown);
        w.compute->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 20000);
        const QStringList written = read_text(layout.record).split('\n');
        QVERIFY2(written.contains(line), qPrintable(written.join('|')));
        // What the box shows is the written value to its two decimals.
        const QString value = line.section('=', 1);
        QCOMPARE(QString::number(value.toDouble(), 'f', 2), shown);
    }

    // A general hexagonal prism cannot send L = 0, which the simulator would
    // read as a regular prism of radius W (twice as wide).
    void generalHexagonNeverSendsLZero()
    {
        Layout layout;
        Window w(layout.bin);
        choose(w.find<QComboBox>("GeomComboShape"), grain_shape::Hexagonal);
        w.find<QDoubleSpinBox>("GeomSpinBoxW")->setValue(100);
        w.find<QDoubleSpinBox>("GeomSpinBoxL")->setValue(0);
        w.compute->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 20000);
        QVERIFY(read_text(layout.record).endsWith("BaseShape[1]=Hexagonal prism\nSize[1]=100 0.1 300\n"));
        // The regular prism still writes its L of 0.
        choose(w.find<QComboBox>("GeomComboShape"), grain_shape::RegularHexagonal);
        w.compute->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 20000);
        QVERIFY(read_text(layout.record).endsWith("BaseShape[1]=Hexagonal prism\nSize[1]=100 0  300\n"));
    }

    void lastFragmentOfAChunkCounts()
    {
        Layout layout;
        qputenv("EJECTSIM_DOUBLE_MODE", "twofold");  // chunks: (k-1)/4 then k/4 of the events
        Window w(layout.bin);
        QSignalSpy progress(w.bar, &QProgressBar::valueChanged);
        w.compute->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 20000);
        QVERIFY(!progress.isEmpty());
        for (const auto& call : progress) {
            const int v = call.at(0).toInt();
            QVERIFY2(v == 25 || v == 50 || v == 75 || v == 100 || v == -1, qPrintable(QString::number(v)));
        }
    }

    void abortEndsTheRunWithoutABox()
    {
        Layout layout;
        qputenv("EJECTSIM_DOUBLE_MODE", "hang");
        Window w(layout.bin);
        BoxCatcher boxes;
        w.compute->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.bar->value(), 25, 20000);  // it runs, and hangs
        QVERIFY(w.running());
        w.abort->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 20000);
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(w.results(), (QStringList{"", "", "", "", ""}));  // its output file was empty
        QCOMPARE(layout.leftovers(), QStringList{});
    }

    void failuresShowAProblemBox_data()
    {
        QTest::addColumn<bool>("simulator");
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("message");
        QTest::newRow("simulator missing") << false << QByteArray() << "Error in launching : error=0";
        QTest::newRow("simulator crashes") << true << QByteArray("crash") << "Error in launching : error=1";
        QTest::newRow("output file gone") << true << QByteArray("nofile") << "Impossible to open outputfile";
    }

    void failuresShowAProblemBox()
    {
        QFETCH(bool, simulator);
        QFETCH(QByteArray, mode);
        QFETCH(QString, message);
        Layout layout(simulator);
        qputenv("EJECTSIM_DOUBLE_MODE", mode);
        Window w(layout.bin);
        BoxCatcher boxes;
        w.compute->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.idle() && !boxes.boxes.isEmpty(), 20000);
        QTest::qWait(100);  // nothing more follows
        BoxCatcher::Box box{};
        check_problem_box(boxes, w.dialog, &box);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(box.text, message);
        QVERIFY(w.idle());
        QCOMPARE(w.results(), (QStringList{"", "", "", "", ""}));
        // Only the directory the stand-in made in place of the output file
        // may stay (it is no file of ours).
        for (const QString& name : layout.leftovers()) QVERIFY2(QFileInfo(layout.tmp + "/" + name).isDir(), qPrintable(name));
    }

    void missingTemporaryDirectoryIsReported()
    {
        Layout layout;
        const QString gone = layout.root.filePath("no such dir");
        qputenv("TMPDIR", gone.toLocal8Bit());
        Window w(layout.bin);
        BoxCatcher boxes;
        w.compute->click();
        QVERIFY(w.idle());
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().text,
                 "Impossible to create the input file with template\n" + gone + "/ejectsim_inp");
        QVERIFY(!QFile::exists(layout.record));  // the simulator was not started
        QCOMPARE(QDir::current().entryList({"ejectsim_inp*", "ejectsim_out*"}), QStringList{});  // nothing strayed here
    }

    void simulatorIsLookedUpBesideTheProgram()
    {
        Layout layout;
        QCOMPARE(Qt_Ft(nullptr, layout.bin).simulatorPath(), layout.root.filePath("MC/ejectsim"));
        Layout bare(false);
        QCOMPARE(Qt_Ft(nullptr, bare.bin).simulatorPath(), bare.root.filePath("ejectsim"));
    }

    void helpStartsOneViewer()
    {
        Layout layout;
        const QString log = layout.bin + "/assistant.log";
        const QString input = layout.bin + "/assistant.stdin";
        QVERIFY(write_text(layout.bin + "/assistant",
                           "#!/bin/sh\nd=$(dirname \"$0\")\necho \"$$ $*\" >> \"$d/assistant.log\"\n"
                           "exec cat >> \"$d/assistant.stdin\"\n"));
        QFile::setPermissions(layout.bin + "/assistant", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const auto starts = [&] { return read_text(log).split('\n', Qt::SkipEmptyParts); };

        QByteArray commands("hide bookmarks;show index;show contents;expandToc -1;setSource qthelp://" EJECTGUI_HELP_NAMESPACE
                            "/Ft/Qt_hlp_Ft.htm\n");
        commands += '\0';
        qint64 pid = 0;
        {
            Window w(layout.bin);
            w.help->click();
            w.help->click();  // ignored while the viewer runs
            QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(input).size(), qint64(commands.size()), 10000);
            QCOMPARE(starts().size(), 1);
            const QStringList first = starts().first().split(' ');
            QCOMPARE(first.mid(1), (QStringList{"-collectionFile", layout.bin + "/hlp/Qt_hlp_Ft.qhc", "-enableRemoteControl"}));
            QFile in(input);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QCOMPARE(in.readAll(), commands);

            // Once the viewer is closed, Help starts a new one.
            pid = first.first().toLongLong();
            QCOMPARE(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
            QTRY_VERIFY_WITH_TIMEOUT((w.help->click(), starts().size() == 2), 10000);
            QTest::qWait(100);
            w.help->click();
            QCOMPARE(starts().size(), 2);
            pid = starts().last().section(' ', 0, 0).toLongLong();
        }
        // Closing the window ends the viewer.
        QCOMPARE(::kill(static_cast<pid_t>(pid), 0), -1);
    }

    void helpWithoutViewerIsReported()
    {
        Layout layout;
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", layout.tmp.toLocal8Bit());  // holds no assistant
        Window w(layout.bin);
        BoxCatcher boxes;
        w.help->click();
        qputenv("PATH", path);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes.first().title, QStringLiteral("Problem..."));
        QCOMPARE(boxes.boxes.first().text, QStringLiteral("Impossible to launch the assistant"));
        QCOMPARE(boxes.boxes.first().parent, nullptr);
        QVERIFY(w.idle());
    }

    void helpCollectionIsBuiltBesideTheProgram()
    {
        const QString dir = QStringLiteral(THERMO_BIN_DIR "/hlp/");
        QVERIFY(QFileInfo(dir + "Qt_hlp_Ft.qhc").size() > 0);
        QFile qch(dir + "Qt_hlp_Ft.qch");
        QVERIFY(qch.open(QIODevice::ReadOnly));
        const QByteArray bytes = qch.readAll();
        QVERIFY(bytes.contains(EJECTGUI_HELP_NAMESPACE));
        QVERIFY(bytes.contains("Qt_hlp_Ft.htm"));
        QVERIFY(bytes.contains("Tetragon2.png"));
    }

    void windowOpensLargeAndShrinks()
    {
        Layout layout;
        Window w(layout.bin);
        QVERIFY(QTest::qWaitForWindowExposed(w.dialog));
        QCOMPARE(w.dialog->windowTitle(), QStringLiteral("Alpha Ft-ejection factor"));
        // It opens at its natural size as far as the (800 x 600) test screen
        // allows, with room for the banners; then their minimum goes.
        const QSize natural = w.dialog->sizeHint();
        QVERIFY(natural.width() >= 600 + 2 * 9 && natural.height() >= 160 + 40 + 200);
        QCOMPARE(w.dialog->size(), natural.boundedTo(w.dialog->screen()->availableGeometry().size()));
        auto* top = w.dialog->findChild<Qt_ScalablePixmap*>("BannerTop");
        QCOMPARE(top->sizeHint(), QSize(600, 160));
        QCOMPARE(top->minimumSize(), QSize(0, 0));
        QVERIFY2(w.dialog->minimumSizeHint().width() < 600, qPrintable(QString::number(w.dialog->minimumSizeHint().width())));
        w.dialog->resize(560, w.dialog->height());
        QTRY_VERIFY(w.dialog->width() < 600);

        // The banners follow the window, keeping their proportions (1200 x 320).
        w.dialog->resize(1100, 900);
        QTRY_COMPARE(w.dialog->width(), 1100);
        const QPixmap banner = top->label()->pixmap(Qt::ReturnByValue);
        QVERIFY(!banner.isNull());
        QVERIFY(banner.width() == top->width() || banner.height() == top->height());
        QVERIFY(qAbs(banner.width() * 320 - banner.height() * 1200) <= 1200);
        QVERIFY(w.dialog->findChild<QLabel*>("VersionLine")->text().startsWith("Version date: Apr 18, 2021    "));
    }

    void quitClosesTheWindow()
    {
        Layout layout;
        Window w(layout.bin);
        w.quit->click();
        QVERIFY(!w.dialog->isVisible());
        QCOMPARE(w.dialog->result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(RunTest)
#include "test_run.moc"
