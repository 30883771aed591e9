// histgui's panels, each alone: the sample table and its check, the t-T
// canvas under the mouse and the constraints fields, the results.
#include "constraints_panel.h"
#include "lengths_preview.h"
#include "results_panel.h"
#include "sample_model.h"
#include "sample_panel.h"
#include "tt_canvas.h"

#include "histgui_test_support.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {


using ExampleSample = ExampleFiles;

// Types text into a cell as a user does: the cell's editor, then Enter.
void type_into(QTableView* table, const QModelIndex& index, const QString& text)
{
    table->setCurrentIndex(index);
    table->edit(index);
    auto* editor = table->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor != nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits the value through a queued call.
    QCoreApplication::processEvents();
}

// A drag with the left button, through a point halfway.
void drag(QWidget* w, QPointF from, QPointF to)
{
    const QPoint a = from.toPoint(), b = to.toPoint();
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, a);
    QTest::mouseMove(w, (a + b) / 2);
    QTest::mouseMove(w, b);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, b);
}


}  // namespace

class PanelsTest : public QObject {
    Q_OBJECT
private slots:
    // A value the reader refuses, typed into a cell: the cell turns red and
    // the reader's message stands beside it; mended, both go.
    void badCellShowsTheReadersMessageBesideIt()
    {
        ExampleSample example;
        SamplePanel panel;
        panel.resize(1100, 600);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QString message;
        QVERIFY2(panel.load(example.sample, &message), qPrintable(message));
        auto* verdict = panel.findChild<QLabel*>("SampleVerdict");
        QCOMPARE(verdict->text(), QStringLiteral("The sample reads without a fault."));
        QVERIFY(!panel.callout()->isVisible());

        SampleModel* model = panel.model();
        const int radius = model->sheet().columnOf("radius_um");
        const QModelIndex cell = model->index(2, radius);
        type_into(panel.table(), cell, "0");
        QCOMPARE(model->sheet().rows[2][radius], QStringLiteral("0"));
        QVERIFY(panel.modified());
        // Three data lines above it, two comment lines and the header: line 6.
        QTRY_VERIFY(model->data(cell, SampleModel::MessageRole).toString().startsWith("rock_apatite.csv:6:3: radius_um: "));
        const QString said = model->data(cell, SampleModel::MessageRole).toString();
        QCOMPARE(model->data(cell, Qt::ToolTipRole).toString(), said);
        QVERIFY(model->data(cell, Qt::BackgroundRole).isValid());
        QVERIFY(!model->data(model->index(2, 0), Qt::BackgroundRole).isValid());   // only that cell
        QCOMPARE(verdict->text(), said);

        // Beside the cell: to its right, or under it, touching its column.
        QLabel* callout = panel.callout();
        QTRY_VERIFY(callout->isVisible());
        QCOMPARE(callout->text(), said);
        const QRect rect = panel.table()->visualRect(cell);
        const QRect at = callout->geometry();
        const bool right = at.left() > rect.right() && at.left() - rect.right() < 20 && at.top() == rect.top();
        const bool below = at.top() > rect.bottom() && at.top() - rect.bottom() < 10 && at.left() <= rect.right();
        QVERIFY2(right || below, qPrintable(QStringLiteral("cell %1,%2 %3x%4, message at %5,%6")
                                                .arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height())
                                                .arg(at.x()).arg(at.y())));

        type_into(panel.table(), cell, "75");
        QTRY_COMPARE(verdict->text(), QStringLiteral("The sample reads without a fault."));
        QVERIFY(!model->data(cell, Qt::BackgroundRole).isValid());
        QVERIFY(!callout->isVisible());
    }

    // A column name the reader does not know: its header is marked.
    void unknownColumnMarksTheHeader()
    {
        ExampleSample example;
        SamplePanel panel;
        panel.resize(1100, 600);
        panel.show();
        QString message;
        QVERIFY(panel.load(example.sample, &message));
        panel.model()->renameColumn(2, "radius");
        const SampleCheck check = panel.checkNow();
        QVERIFY(!check.ok);
        QCOMPARE(check.messages[0].row, -1);
        QCOMPARE(check.messages[0].column, 2);
        const QString said = panel.model()->headerData(2, Qt::Horizontal, SampleModel::MessageRole).toString();
        QVERIFY2(said.startsWith("rock_apatite.csv:3:3: "), qPrintable(said));
        QVERIFY(said.contains("radius"));
        QVERIFY(panel.callout()->isVisible());
    }

    // Cells copied from a spreadsheet: the table grows to hold them, and a
    // column past the header comes unnamed, which the check names.
    void pasteGrowsTheTable()
    {
        ExampleSample example;
        SamplePanel panel;
        panel.show();
        QString message;
        QVERIFY(panel.load(example.sample, &message));
        SampleModel* model = panel.model();
        panel.table()->setCurrentIndex(model->index(6, 0));   // past the last row: none
        QApplication::clipboard()->setText("KB07-a6\tAHe\t50\t10\t20\t30\t\t\t25.0\t1.2\n"
                                           "KB07-a7\tAHe\t55\t12\t22\t33\t\t\t26.5\t1.3\n");
        panel.table()->setCurrentIndex(QModelIndex());
        panel.findChild<QPushButton*>("SamplePaste")->click();
        QCOMPARE(model->rowCount(), 8);
        QCOMPARE(model->sheet().rows[7], (QStringList{"KB07-a7", "AHe", "55", "12", "22", "33", "", "", "26.5", "1.3"}));
        QVERIFY(panel.checkNow().ok);

        // One cell wider than the header.
        panel.table()->setCurrentIndex(model->index(0, 9));
        QApplication::clipboard()->setText("1.0\tnote\n");
        QTest::keySequence(panel.table(), QKeySequence::Paste);
        QCOMPARE(model->columnCount(), 11);
        QCOMPARE(model->sheet().header[10], QString());
        QCOMPARE(model->sheet().rows[0][10], QStringLiteral("note"));
        const SampleCheck check = panel.checkNow();
        QVERIFY(!check.ok);
        QCOMPARE(check.messages[0].column, 10);
    }

    // Rows added and removed through the buttons; saved, the file is the one
    // that was read.
    void rowsComeAndGoAndTheFileSavesAsItWas()
    {
        ExampleSample example;
        SamplePanel panel;
        panel.show();
        QString message;
        QVERIFY(panel.load(example.sample, &message));
        SampleModel* model = panel.model();
        panel.table()->setCurrentIndex(model->index(0, 0));
        panel.findChild<QPushButton*>("SampleAddRow")->click();
        QCOMPARE(model->rowCount(), 7);
        QCOMPARE(model->sheet().rows[1].size(), model->columnCount());
        QCOMPARE(model->sheet().rows[1].join(QString()), QString());
        // An empty row is no datum: the reader names it.
        SampleCheck check = panel.checkNow();
        QVERIFY(!check.ok);
        QCOMPARE(check.messages[0].row, 1);

        panel.table()->selectionModel()->select(model->index(1, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        panel.findChild<QPushButton*>("SampleRemoveRows")->click();
        QCOMPARE(model->rowCount(), 6);
        QVERIFY(panel.checkNow().ok);
        const QString copy = example.dir.filePath("copy.csv");
        QVERIFY2(panel.save(copy, &message), qPrintable(message));
        QCOMPARE(read_bytes(copy), read_bytes(example.sample));
        QVERIFY(!panel.modified());
    }

    // The length file of the selected AFT row: a histogram of its tracks,
    // their number, mean and SD as computed here from the file itself.
    void lengthsOfTheAftRowArePreviewed()
    {
        ExampleSample example;
        SamplePanel panel;
        panel.show();
        QString message;
        QVERIFY(panel.load(example.sample, &message));
        auto* preview = panel.findChild<LengthsPreview*>();
        auto* choose = panel.findChild<QPushButton*>("LengthsChoose");
        panel.table()->setCurrentIndex(panel.model()->index(0, 0));
        QVERIFY(!choose->isEnabled());
        QVERIFY(preview->counts().isEmpty());

        panel.table()->setCurrentIndex(panel.model()->index(5, 0));
        QVERIFY(choose->isEnabled());
        QList<double> lengths;
        for (const QByteArray& line : read_bytes(example.lengths).split('\n').mid(1))
            if (!line.trimmed().isEmpty()) lengths << line.split(',').first().toDouble();
        double sum = 0, sum2 = 0;
        for (double l : lengths) sum += l;
        const double mean = sum / lengths.size();
        for (double l : lengths) sum2 += (l - mean) * (l - mean);
        const double sd = std::sqrt(sum2 / (lengths.size() - 1));
        QCOMPARE(lengths.size(), 100);
        int counted = 0;
        for (int c : preview->counts()) counted += c;
        QCOMPARE(counted, 100);
        QCOMPARE(preview->counts()[14], static_cast<int>(std::count_if(lengths.begin(), lengths.end(), [](double l) {
                                                      return l >= 14 && l < 15; })));
        QVERIFY2(preview->summary().startsWith(QStringLiteral("100 tracks with c-axis angles, mean %1 %2m, SD %3 %2m")
                                                   .arg(mean, 0, 'f', 2).arg(QChar(0x03BC)).arg(sd, 0, 'f', 2)),
                 qPrintable(preview->summary()));

        // A file the reader refuses: its message instead.
        QVERIFY(write_bytes(example.dir.filePath("bad.csv"), "length_um\n14.1\n-3\n"));
        panel.model()->setData(panel.model()->index(5, panel.model()->sheet().columnOf("lengths_file")), "bad.csv", Qt::EditRole);
        QVERIFY(preview->counts().isEmpty());
        QVERIFY2(preview->summary().startsWith(example.dir.filePath("bad.csv") + ":3:1: length_um: "), qPrintable(preview->summary()));
    }

    // Boxes drawn, moved and resized with the mouse, today's temperature
    // dragged; saved, the file holds the values under the mouse, on the grid
    // of 1 Myr and 1 C.
    void boxesAreDrawnMovedAndResizedWithTheMouse()
    {
        ExampleFiles example;
        QTemporaryDir& dir = example.dir;
        const QString con = example.constraints;
        ConstraintsPanel panel;
        panel.resize(1200, 760);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QString message;
        QVERIFY2(panel.load(con, &message), qPrintable(message));
        TtCanvas* canvas = panel.canvas();
        QCOMPARE(canvas->timeStep(), 1.0);
        QCOMPARE(canvas->temperatureStep(), 1.0);

        drag(canvas, canvas->toScreen(-60, 60), canvas->toScreen(-40, 100));       // draw
        QCOMPARE(panel.constraints().boxes, (QVector<TtBox>{{-60, -40, 60, 100, {}}}));
        QCOMPARE(canvas->selected(), 0);
        drag(canvas, canvas->toScreen(-50, 80), canvas->toScreen(-45, 90));        // move
        QCOMPARE(panel.constraints().boxes[0], (TtBox{-55, -35, 70, 110, {}}));
        drag(canvas, canvas->toScreen(-35, 90), canvas->toScreen(-30, 90));        // the right edge
        QCOMPARE(panel.constraints().boxes[0], (TtBox{-55, -30, 70, 110, {}}));
        drag(canvas, canvas->toScreen(-55, 70), canvas->toScreen(-58, 65));        // the top-left corner
        QCOMPARE(panel.constraints().boxes[0], (TtBox{-58, -30, 65, 110, {}}));
        drag(canvas, canvas->toScreen(0, 15), canvas->toScreen(0, 20));            // today's mean
        drag(canvas, canvas->toScreen(0, 25), canvas->toScreen(0, 28));            // one SD below it
        QCOMPARE(panel.constraints().presentMean, 20.0);
        QCOMPARE(panel.constraints().presentSd, 8.0);
        // A short press draws nothing.
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, canvas->toScreen(-20, 150).toPoint());
        QCOMPARE(panel.constraints().boxes.size(), 1);
        QCOMPARE(canvas->selected(), TtCanvas::kNone);

        const QString saved = dir.filePath("drawn.con");
        QVERIFY2(panel.save(saved, &message), qPrintable(message));
        const QByteArray expected =
            "# A prior that knows only where the history starts: somewhere between 140 and\n"
            "# 100 Ma, between 100 and 180 C; today's surface at 15 +- 5 C; up to 8 free\n"
            "# nodes, each anywhere from 0 to 180 C. No box: the data alone shape the path.\n"
            "start    -140 -100 100 180\n"
            "present  20 8\n"
            "box      -58 -30 65 110\n"
            "nodes    0 8\n"
            "trange   0 180\n";
        QCOMPARE(read_bytes(saved), expected);
        QCOMPARE(panel.findChild<QPlainTextEdit*>("ConstraintsText")->toPlainText().toUtf8(), expected);
        QCOMPARE(panel.findChild<QTableWidget*>("BoxesTable")->item(0, 0)->text(), QStringLiteral("-58"));

        // The selected box goes with the Delete key.
        drag(canvas, canvas->toScreen(-40, 100), canvas->toScreen(-40, 100));
        QCOMPARE(canvas->selected(), 0);
        QTest::keyClick(canvas, Qt::Key_Delete);
        QVERIFY(panel.constraints().boxes.isEmpty());
    }

    // The axes follow the start box: dragged 60 Myr into the past, the time
    // axis reaches past its new oldest edge.
    void axesFollowTheStartBox()
    {
        ConstraintsPanel panel;
        panel.resize(1200, 760);
        panel.show();
        TtCanvas* canvas = panel.canvas();
        QCOMPARE(panel.constraints().start, (TtBox{-140, -100, 100, 180, {}}));
        // Ticks every 20 Myr (a nice step of an eighth of 140), the axis a
        // tick past 108 % of the oldest start.
        QCOMPARE(canvas->tLeft(), -160.0);
        drag(canvas, canvas->toScreen(-120, 140), canvas->toScreen(-180, 140));
        QCOMPARE(panel.constraints().start, (TtBox{-200, -160, 100, 180, {}}));
        // Ticks every 50 Myr: 108 % of 200 rounded up to a tick.
        QCOMPARE(canvas->tLeft(), -250.0);

        // From the fields: the hottest start at 400 C.
        auto* field = panel.findChild<NumberField*>("StartTempMax");
        field->selectAll();
        QTest::keyClicks(field, "400");
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(panel.constraints().start.TMax, 400.0);
        // Ticks every 50 C (an eighth of 0 to 400); 8 % past the hottest,
        // rounded up to a tick: 450 C; the grid a nice step of 450 / 200.
        QCOMPARE(canvas->TBottom(), 450.0);
        QCOMPARE(canvas->temperatureStep(), 5.0);
    }

    // The fields: a number is taken as typed, a word is refused in place;
    // an optional statement appears when ticked; a box before the start is
    // named.
    void fieldsEditTheStatements()
    {
        ConstraintsPanel panel;
        panel.show();
        auto* mean = panel.findChild<NumberField*>("PresentMean");
        mean->selectAll();
        QTest::keyClicks(mean, "12.25");
        QTest::keyClick(mean, Qt::Key_Return);
        QCOMPARE(panel.constraints().presentMean, 12.25);
        mean->selectAll();
        QTest::keyClicks(mean, "warm");
        QTest::keyClick(mean, Qt::Key_Return);
        QCOMPARE(panel.constraints().presentMean, 12.25);
        QVERIFY(!mean->styleSheet().isEmpty());

        panel.findChild<QCheckBox*>("MaxrateOn")->click();
        const auto text = [&] { return panel.findChild<QPlainTextEdit*>("ConstraintsText")->toPlainText(); };
        QVERIFY2(text().endsWith("maxrate  10\n"), qPrintable(text()));
        panel.findChild<QCheckBox*>("MaxrateOn")->click();
        QVERIFY(!text().contains("maxrate"));

        // Today's gradient needs the gradient's range, and lies in it.
        panel.findChild<QCheckBox*>("PresentGradientOn")->click();
        QCOMPARE(panel.fault(), QStringLiteral("today's gradient: give the gradient's range too"));
        panel.findChild<QCheckBox*>("GradientOn")->click();
        QVERIFY(panel.fault().isEmpty());
        QVERIFY2(text().endsWith("gradient 10 40\npresent_gradient 25 5\n"), qPrintable(text()));
        auto* gradientMax = panel.findChild<NumberField*>("GradientMax");
        gradientMax->selectAll();
        QTest::keyClicks(gradientMax, "20");
        QTest::keyClick(gradientMax, Qt::Key_Return);
        QCOMPARE(panel.fault(), QStringLiteral("today's gradient: the mean must lie in the gradient's range"));
        panel.findChild<QCheckBox*>("PresentGradientOn")->click();
        panel.findChild<QCheckBox*>("GradientOn")->click();

        panel.findChild<QPushButton*>("BoxAdd")->click();
        auto* boxes = panel.findChild<QTableWidget*>("BoxesTable");
        QCOMPARE(boxes->rowCount(), 1);
        boxes->item(0, 0)->setText("-300");
        QCOMPARE(panel.constraints().boxes[0].tMin, -300.0);
        QCOMPARE(panel.fault(), QStringLiteral("box 1: it starts before the oldest possible start of the path (-140 Ma)"));
        QCOMPARE(panel.findChild<QLabel*>("ConstraintsFault")->text(), panel.fault());
        boxes->item(0, 4)->setText("KB 08");
        QCOMPARE(panel.constraints().boxes[0].sample, QString());
        boxes->item(0, 4)->setText("KB08");
        QCOMPARE(panel.constraints().boxes[0].sample, QStringLiteral("KB08"));
        panel.findChild<QPushButton*>("BoxDelete")->click();   // the box selected by the table
        QVERIFY(panel.constraints().boxes.isEmpty());
        QVERIFY(panel.fault().isEmpty());
    }

    // The figures in reading order, each scaled to the window with its
    // proportions; the tables; the buttons open the folder and the report.
    void resultsShowTheFolder()
    {
        QTemporaryDir dir;
        const QList<QPair<QString, QSize>> figures{{"traces", {900, 600}}, {"paths", {900, 600}},
                                                   {"lengths_KB07-AFT", {600, 600}}, {"ages", {900, 600}},
                                                   {"profile", {800, 800}}};
        for (const auto& [name, size] : figures) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            QVERIFY(image.save(dir.filePath(name + ".png")));
        }
        QVERIFY(write_bytes(dir.filePath("diagnostics.txt"), "acceptance 0.23\n"));
        QVERIFY(write_bytes(dir.filePath("predictions.csv"), "grain,pred_age_Ma\nKB07-a1,17.1\nKB07-a2,22.9\n"));

        ResultsPanel panel;
        panel.resize(900, 700);
        panel.show();
        auto* openReport = panel.findChild<QPushButton*>("ResultsOpenReport");
        QVERIFY(!openReport->isEnabled());
        panel.showFolder(dir.path());
        QCOMPARE(panel.figures(), (QStringList{"paths", "ages", "lengths_KB07-AFT", "traces", "profile"}));
        QCOMPARE(panel.figureView()->image().size(), QSize(900, 600));
        QVERIFY(!openReport->isEnabled());   // no report.pdf
        QVERIFY(write_bytes(dir.filePath("report.pdf"), "%PDF-1.4\n"));
        panel.showFolder(dir.path());
        QVERIFY(openReport->isEnabled());

        FigureView* view = panel.figureView();
        view->resize(450, 600);
        QCOMPARE(view->imageRect(), QRect(0, 150, 450, 300));
        view->resize(900, 300);
        QCOMPARE(view->imageRect(), QRect(225, 0, 450, 300));
        panel.showFigure("lengths_KB07-AFT");
        QCOMPARE(view->imageRect(), QRect(300, 0, 300, 300));

        QCOMPARE(panel.findChild<QPlainTextEdit*>("ResultsDiagnostics")->toPlainText(), QStringLiteral("acceptance 0.23\n"));
        auto* fit = panel.findChild<QTableWidget*>("ResultsFit");
        QCOMPARE(fit->rowCount(), 2);
        QCOMPARE(fit->horizontalHeaderItem(1)->text(), QStringLiteral("pred_age_Ma"));
        QCOMPARE(fit->item(1, 1)->text(), QStringLiteral("22.9"));

        UrlRecorder recorder;
        QDesktopServices::setUrlHandler("file", &recorder, "open");
        panel.findChild<QPushButton*>("ResultsOpenFolder")->click();
        openReport->click();
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(recorder.urls, (QList<QUrl>{QUrl::fromLocalFile(dir.path()), QUrl::fromLocalFile(dir.filePath("report.pdf"))}));

        panel.showFolder(QString());
        QVERIFY(panel.figures().isEmpty());
        QVERIFY(panel.figureView()->image().isNull());
    }
};

QTEST_MAIN(PanelsTest)
#include "test_histgui_panels.moc"
