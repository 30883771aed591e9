// Degenerate data draw a sound figure (or an honest empty one) rather than
// crash or draw garbage: empty series, single points, values that are not
// numbers, ranges of zero width, very long texts, many chains.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "plots/axes.h"
#include "plots/figures.h"
#include "plots/layout.h"
#include "support.h"
#include "synthetic.h"

namespace {

const double not_a_number = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

using Write = std::function<bool(const std::string &, std::string *)>;

Write paths(plots::PathDensityFigure f)
{
    return [f](const std::string &b, std::string *m) { return plots::write_path_density(f, b, m); };
}
Write ages(plots::AgeFigure f)
{
    return [f](const std::string &b, std::string *m) { return plots::write_ages(f, b, m); };
}
Write lengths(plots::LengthFigure f)
{
    return [f](const std::string &b, std::string *m) { return plots::write_lengths(f, b, m); };
}
Write traces(plots::TraceFigure f)
{
    return [f](const std::string &b, std::string *m) { return plots::write_traces(f, b, m); };
}

// Writes the figure and reads its PNG back.
Png draw(const Write &write, const ScratchDir &dir)
{
    const std::string base = dir.path() + "/figure";
    std::string message;
    EXPECT_TRUE(write(base, &message)) << message;
    return Png(base + ".png");
}

// Whether a region of the image holds no dark pixel (grid lines are light).
bool no_ink(const Png &png, double x0, double y0, double x1, double y1)
{
    for (double y = y0; y < y1; ++y)
        for (double x = x0; x < x1; ++x)
            if (brightness(png.at(x, y)) < 200)
                return false;
    return true;
}

plots::TraceFigure::Chain chain(std::vector<double> iteration, std::vector<double> loglik, std::vector<double> k)
{
    return {std::move(iteration), std::move(loglik), std::move(k)};
}

}  // namespace

TEST(DegenerateFigures, DrawnWithoutCrashing)
{
    plots::PathDensityFigure zero = synthetic::path_density();
    std::fill(zero.density.begin(), zero.density.end(), 0.0);
    plots::PathDensityFigure odd = synthetic::path_density();
    odd.t_min = 0, odd.t_max = -140;                   // reversed
    odd.T_min = odd.T_max = 100;                       // zero width
    odd.density[5] = inf, odd.density[6] = -1, odd.density[7] = not_a_number;
    odd.mean[3] = not_a_number;
    odd.boxes.push_back({not_a_number, 0, 10, 20});
    odd.boxes.push_back({-50, -50, 60, 60});           // a box of no size
    odd.best = {{-60}, {80}};                          // a single point
    plots::PathDensityFigure unknown_range;
    unknown_range.t_min = not_a_number, unknown_range.T_max = inf;
    plots::PathDensityFigure huge = synthetic::path_density();
    huge.t_min = -4.5e9, huge.T_max = 1e300;

    plots::AgeFigure one{"", {{"a", "AHe", 30, 2, 31, 29, 33}}};
    plots::AgeFigure same{"", {{"a", "AHe", 5, 0, 5, 5, 5}, {"b", "AHe", 5, 0, 5, 5, 5}}};
    plots::AgeFigure broken{"", {{"a", "AHe", not_a_number, 1, 10, 9, 11},
                                 {"b", "ZHe", 20, -3, not_a_number, 0, 0},
                                 {"c", "AFT", 15, not_a_number, 16, not_a_number, inf}}};
    plots::AgeFigure systems;
    for (int i = 0; i < 12; ++i)                       // more systems than colours
        systems.points.push_back({"g" + std::to_string(i), "X" + std::to_string(i), 10.0 + i, 1, 10.0 + i, 9, 12});

    plots::LengthFigure one_length{"", false, {13.2}, {}, {}, {}, {}};
    plots::LengthFigure bad_lengths{"", true, {not_a_number, -2, 1e12, inf, 14}, {0, 10, 20}, {0, not_a_number, 0},
                                    {}, {}};
    plots::LengthFigure prediction_only = synthetic::lengths();
    prediction_only.observed_um.clear();

    plots::TraceFigure hollow{"", {chain({}, {}, {}), chain({1}, {}, {})}};
    plots::TraceFigure single{"", {chain({10}, {-5}, {2})}};
    plots::TraceFigure gaps{"", {chain({1, 2, 3, 4}, {-1, not_a_number, -3, inf}, {1, 2, not_a_number, 2})}};

    const struct {
        const char *name;
        Write write;
    } cases[] = {
        {"empty path density", paths({})},
        {"all-zero density", paths(zero)},
        {"odd path density", paths(odd)},
        {"unknown ranges", paths(unknown_range)},
        {"huge ranges", paths(huge)},
        {"no ages", ages({})},
        {"one age", ages(one)},
        {"equal ages", ages(same)},
        {"broken ages", ages(broken)},
        {"many systems", ages(systems)},
        {"no lengths", lengths({})},
        {"one length", lengths(one_length)},
        {"bad lengths", lengths(bad_lengths)},
        {"prediction only", lengths(prediction_only)},
        {"no chains", traces({})},
        {"hollow chains", traces(hollow)},
        {"one sample", traces(single)},
        {"gaps in chains", traces(gaps)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const Png png = draw(c.write, dir);
        ASSERT_TRUE(png.ok());
        EXPECT_EQ(png.width(), plots::figure_width);
        EXPECT_EQ(dir.entries(), 2);
    }
}

// A long title is shortened to the page, a long grain label to a few words,
// and a legend of many chains stops at the bottom of its column.
TEST(DegenerateFigures, LongTextsAndManyChainsStayInTheirPlace)
{
    const std::string words(400, 'W');
    ScratchDir dir;
    plots::AgeFigure one{words, {{words, "AHe", 30, 0, 30, 30, 30}}};
    const Png ages_png = draw(ages(one), dir);
    ASSERT_TRUE(ages_png.ok());
    EXPECT_TRUE(no_ink(ages_png, 0, 0, 15, 45)) << "left of the title";
    EXPECT_TRUE(no_ink(ages_png, plots::figure_width - 15, 0, plots::figure_width, 45)) << "right of the title";
    // The single point lies in the middle of the plot; its label, at most
    // 120 px, starts a few px to its right.
    const plots::Rect &a = plots::age_area;
    const double cx = a.x + a.w / 2, cy = a.y + a.h / 2;
    EXPECT_FALSE(no_ink(ages_png, cx + 5, cy - 30, cx + 60, cy - 5)) << "the label is there";
    EXPECT_TRUE(no_ink(ages_png, cx + 140, cy - 30, a.right() - 2, cy + 30)) << "and stops";

    plots::TraceFigure many = synthetic::traces(100, 20);
    many.title = words;
    const Png traces_png = draw(traces(many), dir);
    ASSERT_TRUE(traces_png.ok());
    const plots::Rect &col = plots::side_column;
    EXPECT_FALSE(no_ink(traces_png, col.x, col.y, col.right(), col.y + 40)) << "the legend starts";
    EXPECT_TRUE(no_ink(traces_png, col.x, col.bottom() + 1, col.right(), plots::figure_height)) << "and ends";
}

TEST(FitText, ShortenedAtWholeCharactersWithAnEllipsis)
{
    plots::Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 10, 10));
    plots::Context cr(cairo_create(surface.get()));
    const plots::TextStyle style{13};
    EXPECT_EQ(plots::fit_text(cr.get(), "KB07-a1", style, 200), "KB07-a1") << "fits: unchanged";

    // U+00B0 DEGREE SIGN is two bytes in UTF-8: a cut between them would be
    // an invalid string.
    std::string degrees;
    for (int i = 0; i < 100; ++i)
        degrees += "\u00b0";
    const std::string cut = plots::fit_text(cr.get(), degrees, style, 50);
    const std::string ellipsis = "\u2026";
    ASSERT_GT(cut.size(), ellipsis.size());
    EXPECT_EQ(cut.substr(cut.size() - ellipsis.size()), ellipsis);
    EXPECT_EQ((cut.size() - ellipsis.size()) % 2, 0u) << "whole characters";
    EXPECT_LE(plots::text_width(cr.get(), cut, style), 50);
    EXPECT_EQ(plots::fit_text(cr.get(), degrees, style, 1), ellipsis) << "no room at all";
}
