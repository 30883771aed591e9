// The geometry panel: the grain list, the shape and end-face choices, the
// fields each shape shows, and the pictures.
#include "Qt_Geom_n.h"
#include "Qt_ScalablePixmap.h"

#include "gui_test_support.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// The panel's widgets, found by their object names.
struct Geom {
    // Declared first on purpose: members are initialised in declaration order and every pointer
    // below reads panel or box, so moving this member down would run findChild on a panel not yet
    // built.
    Qt_Geom_n panel;
    QGroupBox* box = panel.groupBox();
    // findChild gives nullptr when no child has the name, and the tests use these pointers
    // unchecked, so each object name here must match the panel's exactly.
    QListWidget* list = box->findChild<QListWidget*>("GeomGrainList");
    QPushButton* newGrain = box->findChild<QPushButton*>("GeomPushButtonNewGrain");
    QPushButton* deleteGrain = box->findChild<QPushButton*>("GeomPushButtonDeleteGrain");
    QPushButton* clearList = box->findChild<QPushButton*>("GeomPushButtonClearList");
    QComboBox* shape = box->findChild<QComboBox*>("GeomComboShape");
    // The end-face choice; besides the pyramid entries it holds the broken-face entries the tests
    // below choose.
    QComboBox* ends = box->findChild<QComboBox*>("GeomComboPyramids");
    QDoubleSpinBox* w = box->findChild<QDoubleSpinBox*>("GeomSpinBoxW");
    QDoubleSpinBox* l = box->findChild<QDoubleSpinBox*>("GeomSpinBoxL");
    QDoubleSpinBox* h = box->findChild<QDoubleSpinBox*>("GeomSpinBoxH");

    // Texts of the visible rows only: a deleted grain keeps its list row, hidden, so list->count()
    // can exceed the grains shown (three rows after a delete still give two texts).
    QStringList rows() const
    {
        QStringList shown;
        for (int r = 0; r < list->count(); ++r)
            if (!list->isRowHidden(r)) shown << list->item(r)->text();
        return shown;
    }
    // One selected item is reported by its text and anything else as, for example, "<0 selected>"
    // or "<2 selected>", so a failed comparison shows the count instead of calling first() on an
    // empty list.
    QString selected() const
    {
        const auto items = list->selectedItems();
        return items.size() == 1 ? items.first()->text() : QStringLiteral("<%1 selected>").arg(items.size());
    }
    // Row numbers count hidden rows too: select(1) is the row labelled "Grain 2" even when another
    // grain was deleted.
    void select(int row) { list->setCurrentRow(row); }
    // The W size of every grain, in the order the input file numbers them.
    QList<double> widths()
    {
        // Reads the panel's stored grains, not the list: after grain 2 of three is deleted,
        // grain(1) is the one labelled "Grain 3".
        QList<double> ws;
        for (int n = 0; n < panel.activeCount(); ++n) ws << panel.grain(n)->W;
        return ws;
    }
};

// Lists the end-face entries hidden in the popup, in combo order, and names any entry whose hidden
// state and disabled state disagree, so the panel must withdraw an entry both ways at once. The
// casts rely on the combo's list view and standard item model.
QStringList hidden_end_entries(QComboBox* ends)
{
    QStringList hidden;
    auto* view = qobject_cast<QListView*>(ends->view());
    auto* model = qobject_cast<QStandardItemModel*>(ends->model());
    for (int i = 0; i < ends->count(); ++i) {
        const bool rowHidden = view->isRowHidden(i);
        const bool disabled = !model->item(i)->isEnabled();
        if (rowHidden != disabled) hidden << "inconsistent " + ends->itemText(i);
        if (rowHidden) hidden << ends->itemText(i);
    }
    return hidden;
}

}  // namespace

class GeometryTest : public QObject {
    Q_OBJECT
private slots:
    // Registers the resource collection named pictures so that the ":/..." paths used by the
    // picture tests resolve.
    void initTestCase() { Q_INIT_RESOURCE(pictures); }

    void startsWithOneTetragonalPrism()
    {
        Geom g;
        QCOMPARE(g.box->title(), QStringLiteral("Geometry"));
        QCOMPARE(g.rows(), QStringList{"Grain 1"});
        QCOMPARE(g.selected(), QStringLiteral("Grain 1"));
        QCOMPARE(g.shape->currentText(), QStringLiteral("Tetragonal prism"));
        QCOMPARE(g.ends->currentText(), QStringLiteral("No pyramid"));
        QCOMPARE(g.w->value(), 100.0);
        QCOMPARE(g.l->value(), 200.0);
        QCOMPARE(g.h->value(), 300.0);
        QCOMPARE(g.list->width(), 100);
        // With one grain there is nothing to delete or clear.
        QVERIFY(!g.deleteGrain->isEnabled() && !g.clearList->isEnabled());
        // Calling the slots directly gets past the disabled buttons; with one grain both must
        // leave the list and the count unchanged.
        g.panel.deleteGrain(false);
        g.panel.eraseList(false);
        QCOMPARE(g.panel.activeCount(), 1);
        QCOMPARE(g.rows(), QStringList{"Grain 1"});
        // Index 1 is past the one active grain, so no value comes back.
        QVERIFY(!g.panel.grain(1).has_value());
        const auto first = g.panel.grain(0);
        QVERIFY(first && first->shape == grain_shape::Tetragonal && first->ends == 0 && first->gamma == 90);
    }

    void deletedGrainComesBackWithItsValues()
    {
        Geom g;
        g.newGrain->click();  // grain 2: a copy of grain 1
        QCOMPARE(g.selected(), QStringLiteral("Grain 2"));
        QCOMPARE(g.w->value(), 100.0);
        QVERIFY(g.deleteGrain->isEnabled() && g.clearList->isEnabled());
        g.w->setValue(22);
        // The copy takes the values in the fields, so the edit to 22 on grain 2 carries over.
        g.newGrain->click();  // grain 3: a copy of grain 2 as on screen
        QCOMPARE(g.w->value(), 22.0);
        g.w->setValue(33);
        QCOMPARE(g.rows(), (QStringList{"Grain 1", "Grain 2", "Grain 3"}));
        QCOMPARE(g.widths(), (QList<double>{100, 22, 33}));

        // Selecting a row loads its grain into the fields.
        g.select(1);
        QCOMPARE(g.w->value(), 22.0);
        g.w->setValue(24);  // edited, then deleted: the edit is kept
        g.deleteGrain->click();
        QCOMPARE(g.rows(), (QStringList{"Grain 1", "Grain 3"}));
        QCOMPARE(g.selected(), QStringLiteral("Grain 1"));  // the nearest grain before
        QCOMPARE(g.w->value(), 100.0);
        QCOMPARE(g.panel.activeCount(), 2);
        QCOMPARE(g.widths(), (QList<double>{100, 33}));  // numbered 1 and 2

        // The hidden row of the deleted grain is taken back with the values it had when deleted
        // (24), not copied from the selected grain (100).
        g.newGrain->click();
        QCOMPARE(g.rows(), (QStringList{"Grain 1", "Grain 2", "Grain 3"}));
        QCOMPARE(g.selected(), QStringLiteral("Grain 2"));
        QCOMPARE(g.w->value(), 24.0);
        QCOMPARE(g.widths(), (QList<double>{100, 24, 33}));
        QCOMPARE(g.list->count(), 3);  // no new row was needed
    }

    void deletingTheFirstSelectsTheNext()
    {
        Geom g;
        g.newGrain->click();
        g.h->setValue(77);
        g.select(0);
        g.deleteGrain->click();
        // Labels are not renumbered: the survivor stays "Grain 2" while widths() and grain() count
        // it as index 0.
        QCOMPARE(g.rows(), QStringList{"Grain 2"});
        QCOMPARE(g.selected(), QStringLiteral("Grain 2"));
        QCOMPARE(g.h->value(), 77.0);
        QVERIFY(!g.deleteGrain->isEnabled() && !g.clearList->isEnabled());
        QCOMPARE(g.widths().size(), 1);
        QCOMPARE(g.panel.grain(0)->H, 77.0);
    }

    void clearListKeepsTheFirstGrain()
    {
        Geom g;
        g.newGrain->click();
        g.newGrain->click();
        // Grain 3 is selected after the second click, so L 55 goes to it; grain 1 then gets W 11.
        g.l->setValue(55);
        g.select(0);
        g.w->setValue(11);
        // Clearing from the last row checks that the selection goes back to grain 1, whose fields
        // then show its own W of 11.
        g.select(2);
        g.clearList->click();
        QCOMPARE(g.rows(), QStringList{"Grain 1"});
        QCOMPARE(g.selected(), QStringLiteral("Grain 1"));
        QCOMPARE(g.w->value(), 11.0);
        QVERIFY(!g.deleteGrain->isEnabled() && !g.clearList->isEnabled());
        g.newGrain->click();  // the first free row, with its old values
        QCOMPARE(g.selected(), QStringLiteral("Grain 2"));
        // Grain 2 was a copy of grain 1 with the default L of 200.
        QCOMPARE(g.l->value(), 200.0);
        g.newGrain->click();
        QCOMPARE(g.selected(), QStringLiteral("Grain 3"));
        QCOMPARE(g.l->value(), 55.0);
    }

    void deselectingKeepsTheGrainOnScreen()
    {
        Geom g;
        g.newGrain->click();
        g.w->setValue(42);
        // The panel is expected to select the current grain again, so the fields keep showing
        // grain 2 and its edit stays stored.
        g.list->clearSelection();
        QCOMPARE(g.selected(), QStringLiteral("Grain 2"));
        QCOMPARE(g.panel.grain(1)->W, 42.0);
    }

    void endChoiceFollowsTheShape_data()
    {
        QTest::addColumn<int>("ends");
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("endsAfter");
        QTest::addColumn<bool>("pyramidsOffered");
        using namespace grain_shape;
        using namespace grain_ends;
        // Each row sets the end choice first, then the shape, and gives the end choice expected
        // after it and whether pyramid entries stay offered. A shape without pyramids turns a
        // pyramid choice to None but keeps broken faces, so pyramid plus broken face becomes one
        // broken face.
        QTest::newRow("cylinder drops 2 pyramids") << TwoPyramids << Cylinder << None << false;
        QTest::newRow("cylinder drops 1 pyramid") << OnePyramid << Cylinder << None << false;
        QTest::newRow("cylinder keeps broken face") << OneBrokenFace << Cylinder << OneBrokenFace << false;
        QTest::newRow("triclinic keeps the broken face of 1py+1bf")
            << PyramidAndBrokenFace << Triclinic << OneBrokenFace << false;
        QTest::newRow("triclinic keeps 2 broken faces") << TwoBrokenFaces << Triclinic << TwoBrokenFaces << false;
        QTest::newRow("monoclinic keeps pyramids") << TwoPyramids << Monoclinic << TwoPyramids << true;
        QTest::newRow("hexagonal keeps pyramids") << PyramidAndBrokenFace << Hexagonal << PyramidAndBrokenFace << true;
    }

    void endChoiceFollowsTheShape()
    {
        QFETCH(int, ends);
        QFETCH(int, shape);
        QFETCH(int, endsAfter);
        QFETCH(bool, pyramidsOffered);
        Geom g;
        // Ends first, then shape, so the shape change is what must rewrite the end choice.
        choose(g.ends, ends);
        choose(g.shape, shape);
        QCOMPARE(g.ends->currentIndex(), endsAfter);
        // The stored grain must follow the combo, not only the screen.
        QCOMPARE(g.panel.grain(0)->ends, endsAfter);
        // The three entries withdrawn for shapes without pyramids, in combo order.
        const QStringList pyramidEntries{"1 pyramid", "2 pyramids", "1 pyramid+1 broken face"};
        QCOMPARE(hidden_end_entries(g.ends), pyramidsOffered ? QStringList{} : pyramidEntries);
        // Back to a prism: every entry is offered again.
        choose(g.shape, grain_shape::Tetragonal);
        QCOMPARE(hidden_end_entries(g.ends), QStringList{});
    }

    void fieldsShownForEachShape_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QStringList>("labels");  // visible field labels, top to bottom
        QTest::addColumn<bool>("endChoice");
        // Labels hold HTML entities such as &mu; and are compared as raw text, before rendering.
        const QString mu = QStringLiteral(" (&mu;m)");
        QTest::newRow("sphere") << 0 << QStringList{"Radius" + mu} << false;
        QTest::newRow("ellipsoid") << 1 << QStringList{"W" + mu, "L" + mu, "H" + mu} << false;
        QTest::newRow("cylinder") << 2 << QStringList{"Radius" + mu, "H" + mu} << true;
        QTest::newRow("tetragonal") << 3 << QStringList{"W" + mu, "L" + mu, "H" + mu} << true;
        QTest::newRow("hexagonal") << 4 << QStringList{"W" + mu, "L" + mu, "H" + mu} << true;
        QTest::newRow("regular hexagonal") << 5 << QStringList{"Radius" + mu, "H" + mu} << true;
        // One angle field for monoclinic; its label comes first because the loop below walks the
        // pairs from Alpha to H.
        QTest::newRow("monoclinic") << 6 << QStringList{"angle (degree)", "W" + mu, "L" + mu, "H" + mu} << true;
        QTest::newRow("triclinic") << 7
                                   << QStringList{"&alpha; (degree)", "&beta; (degree)", "&gamma; (degree)",
                                                  "a" + mu, "b" + mu, "c" + mu}
                                   << true;
    }

    void fieldsShownForEachShape()
    {
        QFETCH(int, shape);
        QFETCH(QStringList, labels);
        QFETCH(bool, endChoice);
        Geom g;
        choose(g.shape, shape);
        QStringList shown;
        // Visits the six label and spin box pairs in a fixed order, so the expected lists give the
        // visible labels in that order.
        for (const char* name : {"Alpha", "Beta", "Gamma", "W", "L", "H"}) {
            auto* label = g.box->findChild<QLabel*>(QStringLiteral("GeomLabel") + name);
            auto* field = g.box->findChild<QDoubleSpinBox*>(QStringLiteral("GeomSpinBox") + name);
            // isVisibleTo(box) is used since the panel is never shown here, where isVisible()
            // would be false for every widget; each label must appear and hide with its field.
            QCOMPARE(label->isVisibleTo(g.box), field->isVisibleTo(g.box));
            // Rich text is needed for the entities in the labels to render as symbols.
            QCOMPARE(label->textFormat(), Qt::RichText);
            if (field->isVisibleTo(g.box)) shown << label->text();
        }
        QCOMPARE(shown, labels);
        QCOMPARE(g.ends->isVisibleTo(g.box), endChoice);
    }

    void fieldLimits()
    {
        Geom g;
        for (const char* name : {"Alpha", "Beta", "Gamma"}) {
            auto* f = g.box->findChild<QDoubleSpinBox*>(QStringLiteral("GeomSpinBox") + name);
            // Angles default to 90 and are held to 90..180: setValue clamps 45 up to 90 and 200
            // down to 180.
            QCOMPARE(f->value(), 90.0);
            f->setValue(45);
            QCOMPARE(f->value(), 90.0);
            f->setValue(200);
            QCOMPARE(f->value(), 180.0);
        }
        for (QDoubleSpinBox* f : {g.w, g.l, g.h}) {
            // Sizes take one decimal and lie in 0..100000: -5 clamps to 0, 2e5 to 100000, and
            // 12.34 rounds to 12.3.
            QCOMPARE(f->decimals(), 1);
            QVERIFY(f->minimumWidth() >= 90);
            f->setValue(-5);
            QCOMPARE(f->value(), 0.0);
            f->setValue(2e5);
            QCOMPARE(f->value(), 100000.0);
            f->setValue(12.34);
            QCOMPARE(f->value(), 12.3);
        }
    }

    // The general hexagonal prism's L stays above 0 (the input file reads
    // L = 0 as a regular prism); every other shape keeps 0 as its minimum,
    // and the L of a grain survives the changes of selection.
    void generalHexagonHasNoLOfZero()
    {
        Geom g;
        QCOMPARE(g.l->minimum(), 0.0);
        choose(g.shape, grain_shape::Hexagonal);
        // The least value above 0 at one decimal.
        QCOMPARE(g.l->minimum(), 0.1);
        g.l->setValue(0);
        QCOMPARE(g.l->value(), 0.1);
        g.l->setValue(86.6);
        // A second grain, a tetragonal prism of L 0, and back.
        g.newGrain->click();
        choose(g.shape, grain_shape::Tetragonal);
        QCOMPARE(g.l->minimum(), 0.0);
        // L of 0 is allowed again for the tetragonal prism, and each grain keeps its own shape and
        // L as the selection moves.
        g.l->setValue(0);
        QCOMPARE(g.l->value(), 0.0);
        g.select(0);
        QCOMPARE(g.shape->currentIndex(), int(grain_shape::Hexagonal));
        QCOMPARE(g.l->value(), 86.6);
        g.select(1);
        QCOMPARE(g.l->value(), 0.0);
        QCOMPARE(g.panel.grain(1)->L, 0.0);
        // Turned into a general hexagon, the grain of L 0 takes the least L.
        choose(g.shape, grain_shape::Hexagonal);
        QCOMPARE(g.l->value(), 0.1);
    }

    void pictureForShapeAndEnds_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("ends");
        QTest::addColumn<QString>("path");
        const char* prisms[] = {"Tetragon", "Hexagon", "HexagonReg", "Monoclinic"};
        // Shapes 3 to 6 have one picture per end choice: ends 1 and 5 add "1", ends 2 adds "2",
        // the rest add nothing, so shape 4 gives :/Hexagon2.png for ends 2 and :/Hexagon.png for
        // ends 3.
        for (int s = 3; s <= 6; ++s) {
            const QString base = QStringLiteral(":/") + prisms[s - 3];
            for (int e = 0; e <= 5; ++e) {
                const QString suffix = (e == 1 || e == 5) ? "1" : (e == 2 ? "2" : "");
                QTest::addRow("%s ends %d", prisms[s - 3], e) << s << e << base + suffix + ".png";
            }
        }
        // The other shapes have a single picture whatever the end choice; three end values are
        // sampled.
        for (int e : {0, 2, 4}) {
            QTest::addRow("sphere ends %d", e) << 0 << e << ":/Sphere.png";
            QTest::addRow("ellipsoid ends %d", e) << 1 << e << ":/Ellipsoid.png";
            QTest::addRow("cylinder ends %d", e) << 2 << e << ":/Cylinder.png";
            QTest::addRow("triclinic ends %d", e) << 7 << e << ":/Triclinic.png";
        }
    }

    void pictureForShapeAndEnds()
    {
        QFETCH(int, shape);
        QFETCH(int, ends);
        QFETCH(QString, path);
        QCOMPARE(Qt_Geom_n::pictureFor(shape, ends), path);
        // QPixmap is null when the path does not load; the path is printed on failure.
        QVERIFY2(!QPixmap(path).isNull(), qPrintable(path));  // compiled in
    }

    void pictureFollowsTheChoices()
    {
        Geom g;
        auto* frame = g.box->findChild<Qt_ScalablePixmap*>();
        QVERIFY(frame != nullptr);
        // The window is shown at a fixed size so the frame has a real size, since the picture it
        // shows is scaled to that size.
        g.box->window()->resize(700, 500);
        g.box->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(g.box->window()));
        QVERIFY(frame->minimumWidth() == 150 && frame->minimumHeight() == 300);
        choose(g.shape, grain_shape::Hexagonal);
        choose(g.ends, grain_ends::TwoPyramids);
        const QImage shown = frame->label()->pixmap(Qt::ReturnByValue).toImage();
        // Built the way the frame is expected to scale: to its current size, keeping the aspect
        // ratio, with smooth filtering; a change to any of these makes the images differ.
        const QImage expected = QPixmap(":/Hexagon2.png")
                                    .scaled(frame->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                    .toImage();
        QVERIFY(!shown.isNull());
        // Both are converted to one pixel format so only the pixels are compared.
        QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
    }

    void brokenFacesAreSignalled()
    {
        Geom g;
        // The signal tells whether any grain has a broken face and fires only when that answer
        // changes: grain 1 broken gives true; grain 2, a broken copy set back to None, leaves
        // grain 1 broken and gives nothing; grain 1 turned ellipsoid loses its end face, so false.
        QSignalSpy spy(&g.panel, &Qt_Geom_n::brokenFaceChanged);
        choose(g.ends, grain_ends::OneBrokenFace);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), true);
        g.newGrain->click();  // a second grain with a broken face: no change
        choose(g.ends, grain_ends::None);
        QCOMPARE(spy.count(), 1);
        g.select(0);
        choose(g.shape, grain_shape::Ellipsoid);  // ellipsoids have no end faces
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toBool(), false);
    }
};

// QTEST_MAIN makes the application object the widgets need.
QTEST_MAIN(GeometryTest)
#include "test_geometry.moc"
