// What must be drawn where: read back from the SVG, the drawing and the PNG,
// and compared with places worked out from the data.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

#include "figures.h"
#include "plots/colour.h"
#include "plots/drawing.h"
#include "support.h"

namespace {

// The points of the SVG path element with this id (M and L commands).
std::vector<plots::Point> svg_path_points(const std::string &svg, const std::string &id)
{
    std::vector<plots::Point> points;
    const std::size_t at = svg.find("<path id=\"" + id + "\" d=\"");
    if (at == std::string::npos)
        return points;
    const std::size_t start = at + ("<path id=\"" + id + "\" d=\"").size();
    const std::string d = svg.substr(start, svg.find('"', start) - start);
    static const std::regex command("[ML](-?[0-9.]+) (-?[0-9.]+)");
    for (auto it = std::sregex_iterator(d.begin(), d.end(), command); it != std::sregex_iterator(); ++it)
        points.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
    return points;
}

const plots::Shape *shape_with_id(const plots::Drawing &d, const std::string &id)
{
    for (const plots::Item &item : d.items())
        if (const auto *s = std::get_if<plots::Shape>(&item); s != nullptr && s->id == id)
            return s;
    return nullptr;
}

// Whether the labels, one after the other (a text wrapped over lines is
// several labels), hold part.
bool has_text(const plots::Drawing &d, const std::string &part)
{
    std::string all;
    for (const plots::Item &item : d.items())
        if (const auto *l = std::get_if<plots::Label>(&item))
            all += l->text + " ";
    return all.find(part) != std::string::npos;
}

plots::Drawing drawn(const plots::PathDensityFigure &f)
{
    plots::Drawing d;
    std::string message;
    EXPECT_TRUE(plots::draw_path_density(f, &d, &message)) << message;
    return d;
}

}  // namespace

// The truth path is in the SVG where its nodes map: the present on the right
// edge of the plot, the oldest node 125/140 of the way from the right, and
// temperature growing downwards in proportion.
TEST(PathDensityGeometry, TruthPathWhereItsNodesMap)
{
    const plots::PathDensityFigure f = synthetic::path_density();
    ScratchDir dir;
    std::string message;
    ASSERT_TRUE(plots::write_path_density(f, dir.path() + "/p", &message)) << message;
    const std::vector<plots::Point> points = svg_path_points(read_file(dir.path() + "/p.svg"), "truth");
    const plots::Drawing d = drawn(f);
    const plots::PanelMap *tt = d.panel("t-T");
    ASSERT_NE(tt, nullptr);
    const plots::Rect &a = tt->area;
    ASSERT_EQ(points.size(), f.truth.x.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The axes cover 0..140 Ma and 0..220 C exactly (the density grid).
        const double x = a.right() + f.truth.x[i] / 140 * a.w, y = a.y + f.truth.y[i] / 220 * a.h;
        EXPECT_NEAR(points[i].x, x, 0.002) << i;
        EXPECT_NEAR(points[i].y, y, 0.002) << i;
    }
    EXPECT_TRUE(has_text(d, "true path")) << "in the legend, by its label";
    // Without a truth path there is none.
    plots::PathDensityFigure none = f;
    none.truth = {};
    EXPECT_EQ(shape_with_id(drawn(none), "truth"), nullptr);
}

// A cell of the peak fraction has the darkest colour of the scale, a cell of
// a quarter of it the middle colour (square root), empty cells stay white.
TEST(PathDensityGeometry, CellsInPlaceWithTheirColours)
{
    plots::PathDensityFigure f;
    f.t_min = -100, f.t_max = 0, f.T_min = 0, f.T_max = 150;
    f.n_time = 4, f.n_temp = 3;
    f.density.assign(12, 0.0);
    f.density[0 * 3 + 2] = 1;       // oldest column, hottest row
    f.density[3 * 3 + 0] = 0.25;    // youngest column, coolest row
    f.density[2 * 3 + 1] = std::nan("");
    ScratchDir dir;
    std::string message;
    ASSERT_TRUE(plots::write_path_density(f, dir.path() + "/f", &message)) << message;
    const Png png(dir.path() + "/f.png");
    ASSERT_TRUE(png.ok());
    const plots::Drawing d = drawn(f);
    const plots::PanelMap *tt = d.panel("t-T");
    ASSERT_NE(tt, nullptr);
    const double px = f.options.dpi / 72;
    auto at = [&](int i_time, int i_temp) {
        const double x = tt->area.x + (i_time + 0.5) / 4 * tt->area.w, y = tt->area.y + (i_temp + 0.5) / 3 * tt->area.h;
        return png.at(x * px, y * px);
    };
    EXPECT_EQ(at(0, 2), (Rgb8{0x44, 0x01, 0x54})) << "old and hot: the peak";
    EXPECT_EQ(at(3, 0), (Rgb8{0x21, 0x90, 0x8c})) << "young and cool: a quarter of the peak";
    EXPECT_EQ(at(3, 2), white8) << "no path";
    EXPECT_EQ(at(2, 1), white8) << "not a number: no path";
}

// With two branches the mean runs between them, where no path is: there it
// is drawn faint, and the legend says so; a posterior with one branch has
// its expected model solid all along.
TEST(PathDensityGeometry, ExpectedModelFadedWhereNoPathPasses)
{
    const plots::Drawing two = drawn(synthetic::two_branches());
    const plots::Shape *solid = shape_with_id(two, "expected");
    ASSERT_NE(solid, nullptr);
    const plots::PanelMap *tt = two.panel("t-T");
    // Between 95 and 25 Ma the mean is at 110 C, 50 C from either branch.
    for (const plots::Point &p : solid->path.points())
        EXPECT_FALSE(p.x > tt->x(95) && p.x < tt->x(25)) << "solid at " << p.x;
    EXPECT_NE(shape_with_id(two, "expected-faint"), nullptr);
    EXPECT_TRUE(has_text(two, "few paths pass"));

    const plots::Drawing one = drawn(synthetic::path_density());
    const plots::Shape *whole = shape_with_id(one, "expected");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->path.points().size(), synthetic::path_density().time.size());
    EXPECT_EQ(shape_with_id(one, "expected-faint"), nullptr);
    EXPECT_FALSE(has_text(one, "few paths pass"));
}

// The prior: labelled so, and no maximum-likelihood path even when one is
// handed over.
TEST(PathDensityGeometry, PriorRelabelledWithoutMaximumLikelihood)
{
    plots::PathDensityFigure f = synthetic::path_density();
    EXPECT_NE(shape_with_id(drawn(f), "maximum-likelihood"), nullptr);
    f.prior = true;
    const plots::Drawing d = drawn(f);
    EXPECT_EQ(shape_with_id(d, "maximum-likelihood"), nullptr);
    EXPECT_FALSE(has_text(d, "maximum likelihood"));
    EXPECT_TRUE(has_text(d, "Prior"));
    EXPECT_TRUE(has_text(d, "prior paths"));
}

// The present-day constraint: a bar from mean - 2 sd to mean + 2 sd at 0 Ma.
TEST(PathDensityGeometry, PresentDayConstraintSpansTwoSigma)
{
    const plots::PathDensityFigure f = synthetic::path_density();    // 10 +- 5 C
    const plots::Drawing d = drawn(f);
    const plots::Shape *bar = shape_with_id(d, "present-day");
    ASSERT_NE(bar, nullptr);
    const plots::PanelMap *tt = d.panel("t-T");
    double top = 1e9, bottom = -1e9;
    for (const plots::Point &p : bar->path.points()) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
        EXPECT_NEAR(p.x, tt->area.right(), 8) << "at the present";
    }
    EXPECT_NEAR(top, tt->area.y + 0.0 / 220 * tt->area.h, 1e-9) << "10 - 2 x 5 = 0 C";
    EXPECT_NEAR(bottom, tt->area.y + 20.0 / 220 * tt->area.h, 1e-9) << "10 + 2 x 5 = 20 C";
}

// Ages from 19.8 to 212 Ma span more than a decade: log axes, ticks 1, 2, 5
// x 10^n; ages of 17 to 27 Ma keep linear axes.
TEST(AgeGeometry, LogAxesWhereAgesSpanADecade)
{
    std::string message;
    plots::Drawing wide, close;
    ASSERT_TRUE(plots::draw_ages(synthetic::ages(), &wide, &message)) << message;
    ASSERT_TRUE(plots::draw_ages(synthetic::crowded_ages(30), &close, &message)) << message;
    const plots::PanelMap *w = wide.panel("observed-predicted"), *c = close.panel("observed-predicted");
    ASSERT_NE(w, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(w->x.log);
    EXPECT_TRUE(w->y.log);
    EXPECT_FALSE(c->x.log);
    // On the log axis 20 Ma lies a third of the way from 10 to 200... (log 2 / log 20).
    const double x10 = w->x(10), x20 = w->x(20), x200 = w->x(200);
    EXPECT_NEAR((x20 - x10) / (x200 - x10), std::log(2) / std::log(20), 1e-12);
    // The observed-predicted panel is square, and the 1:1 line is its diagonal.
    EXPECT_NEAR(w->area.w, w->area.h, 1e-9);
    EXPECT_NEAR(w->x(50) - w->area.x, w->area.bottom() - w->y(50), 1e-9);
    EXPECT_TRUE(has_text(wide, "200"));
    EXPECT_TRUE(has_text(close, "observed raw He age (Ma)"));
    EXPECT_TRUE(has_text(wide, "(c) age against eU"));
    EXPECT_TRUE(has_text(wide, "(d) age against radius"));
    // Without eU or radius there are only the first two panels.
    plots::AgeFigure bare = synthetic::ages();
    for (plots::AgePoint &p : bare.points)
        p.eU_ppm = p.radius_um = plots::not_given;
    plots::Drawing two;
    ASSERT_TRUE(plots::draw_ages(bare, &two, &message));
    EXPECT_EQ(two.panel("age-eU"), nullptr);
    EXPECT_NE(two.panel("residuals"), nullptr);
}

// A trace whose k sits at its limit after burn-in draws a remark; one that
// does not, or has no known limit, draws none. Burn-in is shaded up to its
// end on both panels.
TEST(TraceGeometry, BurnInShadedAndKLimitRemarked)
{
    std::string message;
    plots::TraceFigure at_limit = synthetic::traces(2, 4000);    // half of it burn-in
    plots::TraceFigure below = at_limit;
    for (auto &ch : below.chains)
        for (double &k : ch.k)
            k = std::min(k, 5.0);
    plots::TraceFigure unknown = at_limit;
    unknown.k_max = 0;
    const struct {
        const plots::TraceFigure *f;
        bool remark;
    } cases[] = {{&at_limit, true}, {&below, false}, {&unknown, false}};
    for (const auto &c : cases) {
        plots::Drawing d;
        ASSERT_TRUE(plots::draw_traces(*c.f, &d, &message)) << message;
        EXPECT_EQ(has_text(d, "k is at its limit"), c.remark);
        EXPECT_TRUE(has_text(d, "burn-in"));
        const plots::PanelMap *ll = d.panel("loglik"), *k = d.panel("k");
        ASSERT_NE(ll, nullptr);
        ASSERT_NE(k, nullptr);
        EXPECT_DOUBLE_EQ(ll->x(50000), k->x(50000)) << "the panels share the iteration axis";
    }
}

// Each observed step is a box from the 3He fraction before it to its own.
TEST(RatioGeometry, StepsSpanTheirFractions)
{
    const plots::RatioEvolutionFigure f = synthetic::ratio();
    plots::Drawing d;
    std::string message;
    ASSERT_TRUE(plots::draw_ratio_evolution(f, &d, &message)) << message;
    const plots::Shape *boxes = shape_with_id(d, "observed");
    ASSERT_NE(boxes, nullptr);
    const plots::PanelMap *p = d.panel("ratio");
    const std::vector<plots::Point> &pts = boxes->path.points();
    ASSERT_EQ(pts.size(), 4 * f.f3_cum.size());
    for (std::size_t k = 0; k < f.f3_cum.size(); ++k) {
        const double from = k == 0 ? 0 : f.f3_cum[k - 1];
        EXPECT_NEAR(pts[4 * k].x, p->x(from), 1e-9) << k;
        EXPECT_NEAR(pts[4 * k + 1].x, p->x(f.f3_cum[k]), 1e-9) << k;
        EXPECT_NEAR(pts[4 * k].y, p->y(f.observed[k] + f.observed_sd[k]), 1e-9) << k;
        EXPECT_NEAR(pts[4 * k + 2].y, p->y(f.observed[k] - f.observed_sd[k]), 1e-9) << k;
    }
}
