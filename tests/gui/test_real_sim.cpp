// The front end driving the real Monte Carlo simulator ejectsim of this build
// (and its media file), from "Compute" to the results, checked against the
// closed forms of the alpha-retention factor FT; and a grain the simulator
// refuses, whose reason reaches the user.
#include "Qt_Ft.h"

#include "gui_test_support.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Retained fraction of alphas of stopping distance S started uniformly in a
// sphere of radius R (S <= 2R).
double sphere_ft(double S, double R) { return 1.0 - 3.0 * S / (4.0 * R) + S * S * S / (16.0 * R * R * R); }

// The same for a rectangular box of full edges a, b, c (S no larger than the
// smallest edge).
double box_ft(double S, double a, double b, double c)
{
    return 1.0 - S / 2.0 * (1 / a + 1 / b + 1 / c) + 2.0 / (3.0 * kPi) * S * S * (1 / (a * b) + 1 / (b * c) + 1 / (c * a)) -
           S * S * S / (4.0 * kPi * a * b * c);
}

// Radius of the sphere whose FT is ft for the stopping distance S: FT falls
// from 1 to 0 as S/R goes from 0 to 2, so bisection on x = S/R.
double equivalent_radius(double S, double ft)
{
    double lo = 0, hi = 2;
    for (int i = 0; i < 200; ++i) {
        const double x = (lo + hi) / 2;
        (sphere_ft(x, 1.0) > ft ? lo : hi) = x;
    }
    return S / ((lo + hi) / 2);
}

double number(const QString& text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : std::nan("");
}

// Five standard deviations of a Monte Carlo fraction over n events, and the
// half unit of the last digit the field shows.
double ft_tolerance(double ft, double n, double shownStep) { return 5.0 * std::sqrt(ft * (1.0 - ft) / n) + shownStep / 2; }

// The shown R_sph must be the radius of a sphere whose FT lies within the FT
// tolerance: R grows with FT, so its bounds are the radii of the bounds.
void check_radius(const QString& shown, double S, double ft, double tolerance)
{
    const double r = number(shown);
    const double low = equivalent_radius(S, ft - tolerance) - 0.05;
    const double high = equivalent_radius(S, ft + tolerance) + 0.05;
    QVERIFY2(r >= low && r <= high, qPrintable(QStringLiteral("R_sph %1 outside [%2, %3]").arg(shown).arg(low).arg(high)));
}

struct RealLayout : Layout {
    RealLayout() : Layout(QStringLiteral(EJECTSIM_REAL), QStringLiteral(EJECTSIM_MEDIA)) {}
};

}  // namespace

class RealSimTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Q_INIT_RESOURCE(pictures); }

    void defaultGrainGivesTheBoxValue()
    {
        RealLayout layout;
        Window w(layout.bin);
        BoxCatcher boxes;
        QSignalSpy progress(w.bar, &QProgressBar::valueChanged);
        w.compute->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 120000);
        QVERIFY(boxes.boxes.isEmpty());

        // Tetragonal prism 100 x 200 x 300 um, apatite at its 3.20 g/cm3,
        // alphas of 20 um, 10^6 events.
        const QStringList r = w.results();
        QCOMPARE(r.at(0), QStringLiteral("20.00"));  // He range: the one given
        QCOMPARE(r.at(1), QStringLiteral("3.20"));   // density of apatite
        QCOMPARE(r.at(3), QStringLiteral("19.20"));  // 6e6 um3 x 3.20 g/cm3 = 19.2e-6 g
        const double exact = box_ft(20, 100, 200, 300);
        QVERIFY(std::abs(exact - 0.82505) < 5e-6);
        QVERIFY2(std::abs(number(r.at(2)) - exact) <= 0.002, qPrintable(r.at(2)));
        check_radius(r.at(4), 20, exact, 0.002);

        // The simulator's own progress lines move the bar forward, up to the end.
        QVector<int> values;
        for (const auto& call : progress)
            if (call.at(0).toInt() >= 0) values << call.at(0).toInt();
        QVERIFY(!values.isEmpty());
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        QCOMPARE(values.last(), 100);
        QCOMPARE(layout.leftovers(), QStringList{});
    }

    // A sphere of radius 40 um, alphas of 15 um and a density of 4 g/cm3 the
    // user typed: the density changes the mass only, the range is the one given.
    void sphereGivesTheClosedForm()
    {
        RealLayout layout;
        Window w(layout.bin);
        BoxCatcher boxes;
        const double R = 40, S = 15, density = 4, events = 100000;
        choose(w.find<QComboBox>("GeomComboShape"), grain_shape::Sphere);
        w.find<QDoubleSpinBox>("GeomSpinBoxW")->setValue(R);
        w.find<QDoubleSpinBox>("AlphaSpinBoxRange")->setValue(S);
        w.find<QCheckBox>("MediumCheckBoxDefaultDensity")->click();
        w.find<QDoubleSpinBox>("MediumSpinBoxDensity")->setValue(density);
        w.find<QDoubleSpinBox>("MCSpinBoxEvents")->setValue(events);
        w.compute->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 120000);
        QVERIFY(boxes.boxes.isEmpty());

        const QStringList r = w.results();
        QCOMPARE(r.at(0), QStringLiteral("15.00"));
        QCOMPARE(r.at(1), QStringLiteral("4.00"));
        const double mass = 4.0 / 3.0 * kPi * R * R * R * density * 1e-6;  // um3 x g/cm3 = 1e-12 g
        QCOMPARE(r.at(3), QString::number(mass, 'f', 2));
        const double exact = sphere_ft(S, R);
        const double tolerance = ft_tolerance(exact, events, 0.001);
        QVERIFY2(std::abs(number(r.at(2)) - exact) <= tolerance,
                 qPrintable(QStringLiteral("FT %1, exact %2 +- %3").arg(r.at(2)).arg(exact).arg(tolerance)));
        check_radius(r.at(4), S, exact, tolerance);
    }

    // Zones out of order: the second (5 um) is not deeper than the first
    // (10 um) and is empty. The simulator computes the FT of the first zone alone and
    // warns; the warning follows the results, without a box.
    void emptyZoneIsShownAfterTheResults()
    {
        RealLayout layout;
        Window w(layout.bin);
        BoxCatcher boxes;
        const double events = 200000;
        choose(w.find<QComboBox>("GeomComboShape"), grain_shape::Sphere);
        w.find<QDoubleSpinBox>("GeomSpinBoxW")->setValue(50);
        w.find<QDoubleSpinBox>("MCSpinBoxEvents")->setValue(events);
        w.find<QCheckBox>("ZonationCheckBoxUse")->click();
        w.find<QDoubleSpinBox>("ZonationSpinBoxNumber")->setValue(2);
        w.find<QDoubleSpinBox>("ZonationSpinBoxSize")->setValue(10);
        w.find<QDoubleSpinBox>("ZonationSpinBoxRatio")->setValue(0.5);
        w.find<QDoubleSpinBox>("ZonationSpinBoxN")->setValue(2);
        w.find<QDoubleSpinBox>("ZonationSpinBoxSize")->setValue(5);
        w.find<QDoubleSpinBox>("ZonationSpinBoxRatio")->setValue(1);
        w.compute->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 120000);
        QTest::qWait(200);  // a box would be up by now
        QVERIFY(boxes.boxes.isEmpty());

        auto* notes = w.find<QLabel>("ResultWarnings");
        QVERIFY(notes->isVisible());
        QCOMPARE(notes->text(),
                 QStringLiteral("The simulator said:\nejectsim: warning: grain 1: zone 2 is empty: its size 5 um "
                                "is not beyond the 10 um of a zone before it (zones go from the surface inwards, "
                                "sizes increasing)"));
        // The FT is that of the rim zone alone: a sphere of radius 50 um whose
        // outer 10 um hold half the parents, alphas of 20 um (reference value
        // of the simulator's design, from the exact integral).
        const double ft = number(w.results().at(2));
        const double tolerance = ft_tolerance(0.76538, events, 0.001);
        QVERIFY2(std::abs(ft - 0.76538) <= tolerance, qPrintable(w.results().at(2)));
    }

    // Grains no crystal can have: the simulator refuses them, and the user
    // reads its reason instead of a silent end with empty fields.
    void impossibleGrainIsExplained_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("ends");
        QTest::addColumn<double>("W");
        QTest::addColumn<double>("L");
        QTest::addColumn<double>("H");
        // Across flats 200 > sqrt(3) x 100 across corners: no hexagon has that.
        QTest::newRow("hexagon wider across flats than allowed")
            << grain_shape::Hexagonal << grain_ends::None << 100.0 << 200.0 << 300.0;
        // Two roofs of height min(W, L)/2 = 50 each on a prism 50 long.
        QTest::newRow("roofs taller than the grain")
            << grain_shape::Tetragonal << grain_ends::TwoPyramids << 100.0 << 200.0 << 50.0;
    }

    void impossibleGrainIsExplained()
    {
        QFETCH(int, shape);
        QFETCH(int, ends);
        QFETCH(double, W);
        QFETCH(double, L);
        QFETCH(double, H);
        RealLayout layout;
        Window w(layout.bin);
        BoxCatcher boxes;
        choose(w.find<QComboBox>("GeomComboShape"), shape);
        choose(w.find<QComboBox>("GeomComboPyramids"), ends);
        w.find<QDoubleSpinBox>("GeomSpinBoxW")->setValue(W);
        w.find<QDoubleSpinBox>("GeomSpinBoxL")->setValue(L);
        w.find<QDoubleSpinBox>("GeomSpinBoxH")->setValue(H);
        w.compute->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.idle() && !boxes.boxes.isEmpty(), 20000);
        QTest::qWait(100);  // nothing more follows
        BoxCatcher::Box box{};
        check_problem_box(boxes, w.dialog, &box);
        if (QTest::currentTestFailed()) return;
        // The simulator's own words about the first grain, not the fallback.
        QVERIFY2(box.text.startsWith(QStringLiteral("ejectsim: grain 1: ")), qPrintable(box.text));
        QVERIFY(!box.text.contains(QStringLiteral("computed events=")));
        QCOMPARE(w.results(), (QStringList{"", "", "", "", ""}));
        QCOMPARE(layout.leftovers(), QStringList{});
    }
};

QTEST_MAIN(RealSimTest)
#include "test_real_sim.moc"
