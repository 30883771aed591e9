// Degenerate data draw a sound figure (or an honest empty one) rather than
// crash or draw garbage: empty series, single points, values that are not
// numbers, ranges of zero width, very long texts, many chains.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "plots/figures.h"
#include "support.h"
#include "synthetic.h"

namespace {

// Not-a-number and infinity are fed into every kind of field below.
const double not_a_number = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

using Write = std::function<bool(const std::string &, std::string *)>;

// Binds a figure to its writer as one Write, so figures of different types share one table. The
// lambda copies f, so later changes to the figure are not seen.
template <class Figure>
Write writer(bool (*write)(const Figure &, const std::string &, std::string *), Figure f)
{
    return [write, f](const std::string &b, std::string *m) { return write(f, b, m); };
}

// Fills Chain in its member order: iterations, log-likelihoods, then k.
plots::TraceFigure::Chain chain(std::vector<double> iteration, std::vector<double> loglik, std::vector<double> k)
{
    return {std::move(iteration), std::move(loglik), std::move(k)};
}

}  // namespace

TEST(DegenerateFigures, DrawnWithoutCrashing)
{
    // All cells are zero, so the density has no peak.
    plots::PathDensityFigure zero = synthetic::path_density();
    std::fill(zero.density.begin(), zero.density.end(), 0.0);
    plots::PathDensityFigure odd = synthetic::path_density();
    // Reversed time axis, zero-width temperature axis, and infinite, negative and not-a-number
    // cells.
    odd.t_min = 0, odd.t_max = -140;                   // reversed
    odd.T_min = odd.T_max = 100;                       // zero width
    odd.density[5] = inf, odd.density[6] = -1, odd.density[7] = not_a_number;
    odd.mean[3] = not_a_number;
    odd.boxes.push_back({not_a_number, 0, 10, 20});
    odd.boxes.push_back({-50, -50, 60, 60});           // a box of no size
    odd.best = {{-60}, {80}};                          // a single point
    odd.present_sd = -1;                               // no constraint then
    // A default figure with no data and bounds that are not finite.
    plots::PathDensityFigure unknown_range;
    unknown_range.t_min = not_a_number, unknown_range.T_max = inf;
    plots::PathDensityFigure huge = synthetic::path_density();
    // Bounds far beyond any data, up to 1e300.
    huge.t_min = -4.5e9, huge.T_max = 1e300;

    plots::AgeFigure one;
    one.points = {{"a", "AHe", 30, 2, 31, 29, 33}};
    plots::AgeFigure same;
    // Two identical points, so every range of the ages has zero width.
    same.points = {{"a", "AHe", 5, 0, 5, 5, 5}, {"b", "AHe", 5, 0, 5, 5, 5}};
    plots::AgeFigure broken;
    // Bad values in different fields of each point: not-a-number, infinity and negatives.
    broken.points = {{"a", "AHe", not_a_number, 1, 10, 9, 11},
                     {"b", "ZHe", 20, -3, not_a_number, 0, 0},
                     {"c", "AFT", 15, not_a_number, 16, not_a_number, inf, inf, -5, 0},
                     {"d", "AHe", 0.5, 2, 300, -1, 400}};    // bars below zero on log axes
    plots::AgeFigure systems;
    // Twelve distinct system names.
    for (int i = 0; i < 12; ++i)                       // more systems than colours
        systems.points.push_back({"g" + std::to_string(i), "X" + std::to_string(i), 10.0 + i, 1, 10.0 + i, 9, 12});

    plots::LengthFigure one_length;
    one_length.measured_um = {13.2};
    plots::LengthFigure bad_lengths;
    // Projected lengths that are negative, huge, infinite or not a number, beside a density with a
    // not-a-number value.
    bad_lengths.projected_um = {not_a_number, -2, 1e12, inf, 14};
    bad_lengths.grid_um = {0, 10, 20};
    bad_lengths.density = {0, not_a_number, 0};
    // Only the predicted distribution remains, with no measured or projected lengths.
    plots::LengthFigure prediction_only = synthetic::lengths();
    prediction_only.measured_um.clear();
    prediction_only.projected_um.clear();

    plots::TraceFigure hollow;
    // One chain with no samples, and one with an iteration but no log-likelihood or k.
    hollow.chains = {chain({}, {}, {}), chain({1}, {}, {})};
    plots::TraceFigure single;
    single.chains = {chain({10}, {-5}, {2})};
    single.k_max = 2;
    plots::TraceFigure gaps;
    gaps.chains = {chain({1, 2, 3, 4}, {-1, not_a_number, -3, inf}, {1, 2, not_a_number, 2})};
    // The burn-in ends past the last iteration, 4.
    gaps.burn_in = 1e9;                                // all of it burn-in

    plots::RatioEvolutionFigure one_step;
    one_step.f3_cum = {1};
    one_step.observed = {not_a_number};
    plots::VitriniteFigure lonely;
    lonely.points = {{"only", 0.6, 0, 0.6, 0.6, 0.6}};

    // Default figures of every kind with nothing set.
    const plots::PathDensityFigure empty_paths;
    const plots::AgeFigure no_ages;
    const plots::LengthFigure no_lengths;
    const plots::TraceFigure no_chains;
    const plots::AgeElevationFigure empty_profile;
    const plots::GradientFigure empty_gradient;
    const plots::RatioEvolutionFigure empty_ratio;
    const plots::VitriniteFigure empty_vitrinite;
    const struct {
        const char *name;
        Write write;
    } cases[] = {
        {"empty path density", writer(plots::write_path_density, empty_paths)},
        {"all-zero density", writer(plots::write_path_density, zero)},
        {"odd path density", writer(plots::write_path_density, odd)},
        {"unknown ranges", writer(plots::write_path_density, unknown_range)},
        {"huge ranges", writer(plots::write_path_density, huge)},
        {"no ages", writer(plots::write_ages, no_ages)},
        {"one age", writer(plots::write_ages, one)},
        {"equal ages", writer(plots::write_ages, same)},
        {"broken ages", writer(plots::write_ages, broken)},
        {"many systems", writer(plots::write_ages, systems)},
        {"no lengths", writer(plots::write_lengths, no_lengths)},
        {"one length", writer(plots::write_lengths, one_length)},
        {"bad lengths", writer(plots::write_lengths, bad_lengths)},
        {"prediction only", writer(plots::write_lengths, prediction_only)},
        {"no chains", writer(plots::write_traces, no_chains)},
        {"hollow chains", writer(plots::write_traces, hollow)},
        {"one sample", writer(plots::write_traces, single)},
        {"gaps in chains", writer(plots::write_traces, gaps)},
        {"empty profile", writer(plots::write_age_elevation, empty_profile)},
        {"empty gradient", writer(plots::write_gradient, empty_gradient)},
        {"empty ratio", writer(plots::write_ratio_evolution, empty_ratio)},
        {"one step", writer(plots::write_ratio_evolution, one_step)},
        {"empty vitrinite", writer(plots::write_vitrinite, empty_vitrinite)},
        {"one reflectance", writer(plots::write_vitrinite, lonely)},
    };
    // Each case writes into its own fresh folder, so 3 entries means exactly the three files and
    // nothing left over. Only the PNG is decoded here.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        std::string message;
        ASSERT_TRUE(c.write(dir.path() + "/figure", &message)) << message;
        const Png png(dir.path() + "/figure.png");
        ASSERT_TRUE(png.ok());
        EXPECT_EQ(dir.entries(), 3);
    }
}

// A long title is shortened to the page, a long grain label to a few words,
// and a legend of many chains stops at the bottom of the page.
TEST(DegenerateFigures, LongTextsAndManyChainsStayOnThePage)
{
    // One word of 400 letters with no blank to break at.
    const std::string words(400, 'W');
    plots::AgeFigure one;
    one.options.title = words;
    one.points = {{words, "AHe", 30, 0, 30, 30, 30}};
    // A hundred chains, too many for a legend on one page.
    plots::TraceFigure many = synthetic::traces(100, 20);
    many.options.title = words;
    std::string message;
    plots::Drawing ages, traces;
    ASSERT_TRUE(plots::draw_ages(one, &ages, &message)) << message;
    ASSERT_TRUE(plots::draw_traces(many, &traces, &message)) << message;
    // Every text box of both drawings must lie inside 0..width by 0..height.
    for (const plots::Drawing *d : {&ages, &traces})
        for (const plots::Rect &b : d->text_boxes()) {
            EXPECT_GE(b.x, 0);
            EXPECT_GE(b.y, 0);
            EXPECT_LE(b.right(), d->width());
            EXPECT_LE(b.bottom(), d->height());
        }
    // The legend of 100 chains ends with a line that says how many it leaves out.
    bool more = false;
    // The last label holding " more" decides, and it must begin with "and ".
    for (const plots::Item &item : traces.items())
        if (const auto *l = std::get_if<plots::Label>(&item); l != nullptr && l->text.find(" more") != std::string::npos)
            more = l->text.rfind("and ", 0) == 0;
    EXPECT_TRUE(more);
}
