// The alpha source, medium, zonation and event-count panels, and the picture
// frame that keeps pictures fitted to it.
#include "Qt_AlphaList.h"
#include "Qt_MC1.h"
#include "Qt_Medium.h"
#include "Qt_ScalablePixmap.h"
#include "Qt_Zonation.h"

#include "gui_test_support.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QtTest>

namespace {

// Looks up a descendant by object name, searching the whole subtree below the box; a name that no
// longer exists gives null, and the tests use the result without checking it.
template <typename T>
T* child(QWidget* panelBox, const char* name)
{
    return panelBox->findChild<T*>(QLatin1String(name));
}

// The labels of a box that the user sees, by text.
QStringList visible_labels(QWidget* box)
{
    // isVisibleTo(box) asks whether each label would show once the box is shown, so the check
    // works the same whether or not the box is on screen; the texts come in findChildren order.
    QStringList texts;
    for (QLabel* l : box->findChildren<QLabel*>())
        if (l->isVisibleTo(box)) texts << l->text();
    return texts;
}

}  // namespace

class PanelsTest : public QObject {
    Q_OBJECT
private slots:
    // Rows go by combo index 0 to 5: the three uranium and thorium sources show no spin box, only
    // the "managed by the program" label, and report a value of 0.
    void alphaSourceShowsTheFieldOfItsChoice_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("field");  // object name of the one visible field, or empty
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("value");
        QTest::newRow("Energy") << 0 << "AlphaSpinBoxEnergy" << "Energy (MeV)" << 4.7;
        QTest::newRow("Range") << 1 << "AlphaSpinBoxRange" << QString("Range (") + QChar(0x03BC) + "m)" << 20.0;
        QTest::newRow("235 U") << 2 << "" << "managed by the program" << 0.0;
        QTest::newRow("238 U") << 3 << "" << "managed by the program" << 0.0;
        QTest::newRow("232 Th") << 4 << "" << "managed by the program" << 0.0;
        QTest::newRow("Th/U") << 5 << "AlphaSpinBoxThU" << "Th/U" << 1.0;
    }

    // Each row picks one source and checks four things: the relayed signal, which field shows,
    // which label shows, and the reported value. The expected values 4.7, 20 and 1 are the
    // starting contents of the matching fields.
    void alphaSourceShowsTheFieldOfItsChoice()
    {
        QFETCH(int, source);
        QFETCH(QString, field);
        QFETCH(QString, label);
        QFETCH(double, value);
        Qt_AlphaList panel;
        QGroupBox* box = panel.groupBox();
        QCOMPARE(box->title(), QStringLiteral("Alpha List"));
        QSignalSpy relayed(&panel, &Qt_AlphaList::AlphaChanged);
        auto* choice = child<QComboBox>(box, "AlphaComboSource");
        QCOMPARE(choice->currentText(), QStringLiteral("Range"));  // the starting choice
        choose(choice, source);
        // Range is already the starting index, yet its row still expects exactly one AlphaChanged,
        // so the relay must not depend on the index changing.
        QCOMPARE(relayed.count(), 1);
        QCOMPARE(relayed.at(0).at(0).toInt(), source);

        // At most one spin box may be visible for any source; an empty field name in the row means
        // none.
        QStringList shownFields;
        for (QDoubleSpinBox* f : box->findChildren<QDoubleSpinBox*>())
            if (f->isVisibleTo(box)) shownFields << f->objectName();
        QCOMPARE(shownFields, field.isEmpty() ? QStringList{} : QStringList{field});
        QCOMPARE(visible_labels(box), QStringList{label});
        QCOMPARE(panel.source(), source);
        QCOMPARE(panel.value(), value);
    }

    // All three alpha fields share the same limits: one decimal, a range of 0 to 999999999, and a
    // step of 0.1.
    void alphaFieldsRanges()
    {
        Qt_AlphaList panel;
        for (const char* name : {"AlphaSpinBoxEnergy", "AlphaSpinBoxRange", "AlphaSpinBoxThU"}) {
            auto* f = child<QDoubleSpinBox>(panel.groupBox(), name);
            QCOMPARE(f->decimals(), 1);
            QCOMPARE(f->minimum(), 0.0);
            QCOMPARE(f->maximum(), 999999999.0);
            QCOMPARE(f->singleStep(), 0.1);
        }
    }

    // databasePath takes the program's directory and resolves ../MC/medium_db.dat from it. When
    // the file is absent, the choice falls back to apatite and zircon.
    void mediumChoiceComesFromTheDatabase()
    {
        // The database is looked up in ../MC beside the program's directory.
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath("bin") && QDir(root.path()).mkpath("MC"));
        const QString bin = root.filePath("bin");
        QCOMPARE(Qt_Medium::databasePath(bin), QDir(root.filePath("MC")).absoluteFilePath("medium_db.dat"));
        {
            Qt_Medium missing(nullptr, bin);
            auto* choice = child<QComboBox>(missing.groupBox(), "MediumComboMedium");
            QCOMPARE(choice->count(), 2);
            QCOMPARE(choice->itemText(0), QStringLiteral("apatite"));
            QCOMPARE(choice->itemText(1), QStringLiteral("zircon"));
        }
        // By the expected list, a name is cut at its first space, so "monazite (Ce)" becomes
        // monazite. Xenotime has no formula line and is left out. Zircon's "Formula" is kept
        // despite the capital. The first entry becomes the current medium.
        QVERIFY(write_text(root.filePath("MC/medium_db.dat"),
                           "media\n#\nmonazite (Ce)\nformula CePO4\ndensity 5.15\n#\nxenotime\ndensity 4.75\n"
                           "#\nzircon\nFormula ZrSiO4\ndensity 4.65\n#\nend\n"));
        Qt_Medium panel(nullptr, bin);
        auto* choice = child<QComboBox>(panel.groupBox(), "MediumComboMedium");
        QStringList names;
        for (int i = 0; i < choice->count(); ++i) names << choice->itemText(i);
        QCOMPARE(names, (QStringList{"monazite", "zircon"}));
        QCOMPARE(panel.medium(), QStringLiteral("monazite"));
    }

    // The program directory does not exist, so no database is read. Only the default-density check
    // is under test here.
    void defaultDensityHidesTheDensityField()
    {
        Qt_Medium panel(nullptr, QDir::tempPath() + "/no such dir");
        QGroupBox* box = panel.groupBox();
        auto* check = child<QCheckBox>(box, "MediumCheckBoxDefaultDensity");
        auto* density = child<QDoubleSpinBox>(box, "MediumSpinBoxDensity");
        QVERIFY(check->isChecked() && panel.defaultDensity());
        QVERIFY(!density->isVisibleTo(box));
        QVERIFY(!visible_labels(box).contains("Density (g/cm3)"));
        // Unchecking shows the field and its label; checking again hides them, and defaultDensity
        // follows the box.
        check->click();
        QVERIFY(!panel.defaultDensity());
        QVERIFY(density->isVisibleTo(box));
        QVERIFY(visible_labels(box).contains("Density (g/cm3)"));
        density->setValue(3.2);
        QCOMPARE(panel.density(), 3.2);
        QCOMPARE(density->maximum(), 99999999.0);
        check->click();
        QVERIFY(!density->isVisibleTo(box));
    }

    // Zone 1 is the starting count, so the index field's upper limit starts at 1. The ratio and
    // size fields show the zone that the index selects.
    void zonationStoresAndRecallsZones()
    {
        Qt_Zonation panel;
        QGroupBox* box = panel.groupBox();
        auto* use = child<QCheckBox>(box, "ZonationCheckBoxUse");
        auto* count = child<QDoubleSpinBox>(box, "ZonationSpinBoxNumber");
        auto* index = child<QDoubleSpinBox>(box, "ZonationSpinBoxN");
        auto* ratio = child<QDoubleSpinBox>(box, "ZonationSpinBoxRatio");
        auto* size = child<QDoubleSpinBox>(box, "ZonationSpinBoxSize");

        // Unchecked: only the check box shows.
        QVERIFY(!use->isChecked() && !panel.enabled());
        for (QWidget* w : {static_cast<QWidget*>(count), static_cast<QWidget*>(index)})
            QVERIFY(!w->isVisibleTo(box));
        QVERIFY(visible_labels(box).isEmpty());
        use->click();
        QVERIFY(panel.enabled());
        QCOMPARE(visible_labels(box).size(), 4);
        QVERIFY(count->isVisibleTo(box) && index->isVisibleTo(box) && ratio->isVisibleTo(box) && size->isVisibleTo(box));

        // The index cannot go past the count.
        index->setValue(2);
        // Index 2 is clamped to 1 because the count is still 1.
        QCOMPARE(index->value(), 1.0);
        count->setValue(3);
        QCOMPARE(panel.zoneCount(), 3);
        index->setValue(2);
        ratio->setValue(0.5);
        size->setValue(20);
        index->setValue(1);
        // Moving from index 2 to 1 loads zone 1's stored values, which were never set and so read
        // 0. The 0.5 and 20 typed at index 2 stay with zone 2.
        QCOMPARE(ratio->value(), 0.0);
        QCOMPARE(size->value(), 0.0);
        ratio->setValue(0.25);
        size->setValue(12.5);
        index->setValue(2);
        QCOMPARE(ratio->value(), 0.5);
        QCOMPARE(size->value(), 20.0);
        QCOMPARE(panel.zones()[0].ratio, 0.25);
        QCOMPARE(panel.zones()[0].size, 12.5);
        QCOMPARE(panel.zones()[1].ratio, 0.5);
        QCOMPARE(panel.zones()[1].size, 20.0);
        // Zone 3 was never visited, so it keeps its zero size.
        QCOMPARE(panel.zones()[2].size, 0.0);

        // Lowering the count pulls the index down and shows that zone.
        index->setValue(3);
        // Lowering the count to 1 lowers the index limit, which pulls the index from 3 to 1. The
        // fields then reload zone 1's 0.25 and 12.5.
        count->setValue(1);
        QCOMPARE(index->value(), 1.0);
        QCOMPARE(ratio->value(), 0.25);
        QCOMPARE(size->value(), 12.5);
        // Zones past the count are kept in zones(), so raising the count again brings them back.
        QCOMPARE(panel.zones()[1].size, 20.0);  // zone 2 is kept, only not written

        // Field limits.
        count->setValue(500);
        // The count is capped at 100, the ratio at 1.0 with two decimals, and the size at 100000.
        QCOMPARE(count->value(), 100.0);
        ratio->setValue(1.5);
        QCOMPARE(ratio->value(), 1.0);
        QCOMPARE(ratio->decimals(), 2);
        size->setValue(1e6);
        QCOMPARE(size->value(), 100000.0);
    }

    // The text is compared as well as the value, because the field must show 1000000 without any
    // group separators. Values above 999999999 clamp to that maximum.
    void eventCountShowsNoGroupSeparator()
    {
        Qt_MC1 panel;
        QCOMPARE(panel.groupBox()->title(), QStringLiteral("MC"));
        auto* events = child<QDoubleSpinBox>(panel.groupBox(), "MCSpinBoxEvents");
        QCOMPARE(panel.events(), 1000000.0);
        QCOMPARE(events->text(), QStringLiteral("1000000"));
        QCOMPARE(events->singleStep(), 1000.0);
        events->setValue(123456789);
        QCOMPARE(events->text(), QStringLiteral("123456789"));
        events->setValue(2e9);
        QCOMPARE(panel.events(), 999999999.0);
    }

    // A panel built without a parent puts its group box in a QDialog of its own, titled "Monte
    // Carlo". A panel given a parent widget places the box directly under it, with a one-pixel
    // black border stylesheet.
    void panelsWithoutParentGetTheirOwnDialog()
    {
        Qt_MC1 alone;
        auto* dialog = qobject_cast<QDialog*>(alone.groupBox()->window());
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Monte Carlo"));
        QWidget host;
        Qt_Zonation inside(&host);
        QCOMPARE(inside.groupBox()->parentWidget(), &host);
        QVERIFY(inside.groupBox()->styleSheet().contains("border : 1px solid black"));
    }

    void pictureFollowsTheFrameKeepingItsProportions()
    {
        // The picture is 200 by 100, a 2:1 ratio, which the scaled copies must keep.
        QPixmap picture(200, 100);
        picture.fill(Qt::red);
        QWidget window;
        auto* frame = new Qt_ScalablePixmap(&window, &picture);
        frame->setMinimumSize(300, 300);
        frame->setDeferredMinimumSize(20, 10);
        // A deferred minimum waits while the frame is hidden, so the 300 by 300 minimum still
        // holds here.
        QCOMPARE(frame->minimumSize(), QSize(300, 300));  // not shown yet

        // Once shown, the deferred minimum replaces the initial one.
        window.show();
        QCOMPARE(frame->minimumSize(), QSize(20, 10));
        frame->setDeferredMinimumSize(5, 6);  // visible: applied at once
        QCOMPARE(frame->minimumSize(), QSize(5, 6));

        frame->resize(400, 400);
        // In a 400 by 400 frame, the width limits the picture: 400 wide gives 400 by 200. The
        // label still fills the whole frame.
        QCOMPARE(frame->label()->pixmap(Qt::ReturnByValue).size(), QSize(400, 200));
        QCOMPARE(frame->label()->size(), QSize(400, 400));
        frame->resize(100, 300);
        // In a 100 by 300 frame, the width again limits it: 100 wide gives 100 by 50.
        QCOMPARE(frame->label()->pixmap(Qt::ReturnByValue).size(), QSize(100, 50));
        QCOMPARE(frame->label()->size(), QSize(100, 300));

        // No picture: the frame stays empty.
        frame->setPicture(nullptr);
        frame->resize(50, 50);
        QVERIFY(frame->label()->pixmap(Qt::ReturnByValue).isNull());
    }
};

// QTEST_MAIN creates the application and runs each private slot in order. Every slot with a _data
// companion runs once per row of that table.
QTEST_MAIN(PanelsTest)
#include "test_panels.moc"
