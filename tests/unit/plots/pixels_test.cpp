// What must be seen where: the figures are read back from the PNG and
// probed at places worked out from the layout and the data.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "plots/colour.h"
#include "plots/figures.h"
#include "plots/layout.h"
#include "support.h"

using plots::main_area;

namespace {

// A t-T figure of 4 time columns (-100 to 0 Ma) by 3 temperature rows (0 to
// 150 C), empty but for the cells given.
plots::PathDensityFigure small_grid()
{
    plots::PathDensityFigure f;
    f.title = "test";
    f.t_min = -100, f.t_max = 0, f.T_min = 0, f.T_max = 150;
    f.n_time = 4, f.n_temp = 3;
    f.density.assign(12, 0.0);
    return f;
}

// Pixel of a point of t-T space in the main plot area: the oldest time on
// the left edge, the lowest temperature on the top edge.
double x_of(const plots::PathDensityFigure &f, double t)
{
    return main_area.x + (t - f.t_min) / (f.t_max - f.t_min) * main_area.w;
}
double y_of(const plots::PathDensityFigure &f, double T)
{
    return main_area.y + (T - f.T_min) / (f.T_max - f.T_min) * main_area.h;
}

// Centre of cell (i_time, i_temp).
double cell_x(const plots::PathDensityFigure &f, int i) { return x_of(f, f.t_min + (i + 0.5) * 25); }
double cell_y(const plots::PathDensityFigure &f, int j) { return y_of(f, f.T_min + (j + 0.5) * 50); }

Png render(const plots::PathDensityFigure &f, const ScratchDir &dir)
{
    std::string message;
    EXPECT_TRUE(plots::write_path_density(f, dir.path() + "/f", &message)) << message;
    return Png(dir.path() + "/f.png");
}

}  // namespace

// The hottest, oldest cell holds the peak: it must show the top colour of
// the scale at the bottom left. A cell of a quarter of the peak sits at the
// middle of the square-root scale. Empty cells stay white.
TEST(PathDensityPixels, CellsInPlaceWithTheirColours)
{
    plots::PathDensityFigure f = small_grid();
    f.density[0 * 3 + 2] = 1;       // oldest column, hottest row
    f.density[3 * 3 + 0] = 0.25;    // youngest column, coolest row
    f.density[2 * 3 + 1] = std::nan("");
    ScratchDir dir;
    const Png png = render(f, dir);
    ASSERT_TRUE(png.ok());
    const Rgb8 top{0x44, 0x01, 0x54}, middle{0x21, 0x90, 0x8c};
    EXPECT_EQ(png.at(cell_x(f, 0), cell_y(f, 2)), top) << "bottom left: old and hot";
    EXPECT_EQ(png.at(cell_x(f, 3), cell_y(f, 0)), middle) << "top right: young and cool";
    EXPECT_EQ(png.at(cell_x(f, 3), cell_y(f, 2)), white8) << "bottom right: no path";
    EXPECT_EQ(png.at(cell_x(f, 0), cell_y(f, 0)), white8) << "top left: no path";
    EXPECT_EQ(png.at(cell_x(f, 2), cell_y(f, 1)), white8) << "not a number: no path";
    // Just inside the left and right edges of the plot.
    EXPECT_EQ(png.at(main_area.x + 3, cell_y(f, 2)), top);
    EXPECT_EQ(png.at(main_area.right() - 3, cell_y(f, 2)), white8);

    // The colour bar runs from the palest colour at the bottom to the top one
    // (2 px from its ends the ramp has moved by less than a hundredth).
    const plots::Rect &bar = plots::colour_bar;
    EXPECT_TRUE(near(png.at(bar.x + bar.w / 2, bar.y + 2), top, 6));
    EXPECT_TRUE(near(png.at(bar.x + bar.w / 2, bar.bottom() - 2), rgb8(plots::density_colour(0)), 6));
}

// Boxes are outlined, not filled; paths are drawn where their data say, and
// broken where a value is not a number.
TEST(PathDensityPixels, BoxesAndPathsWhereTheDataPutThem)
{
    plots::PathDensityFigure f = small_grid();
    f.boxes = {{-60, -40, 40, 80}};
    f.start_box = {-100, -90, 100, 140};
    for (int i = 0; i <= 10; ++i) {
        f.time.push_back(-100 + 10 * i);
        f.mean.push_back(i == 8 ? std::nan("") : 125);
    }
    ScratchDir dir;
    const Png png = render(f, dir);
    ASSERT_TRUE(png.ok());

    // The box's four sides are dark; its inside is white.
    EXPECT_LT(brightness(png.at(x_of(f, -60), y_of(f, 60))), 128) << "left side";
    EXPECT_LT(brightness(png.at(x_of(f, -40), y_of(f, 60))), 128) << "right side";
    EXPECT_LT(brightness(png.at(x_of(f, -50), y_of(f, 40))), 128) << "top side";
    EXPECT_LT(brightness(png.at(x_of(f, -50), y_of(f, 80))), 128) << "bottom side";
    EXPECT_EQ(png.at(x_of(f, -50) + 3, y_of(f, 60) + 3), white8) << "inside";

    // The start box is dashed: along its right side some pixels are dark.
    int dark = 0;
    for (double T = 105; T < 135; T += 1)
        dark += brightness(png.at(x_of(f, -90), y_of(f, T))) < 128;
    EXPECT_GT(dark, 5);

    // The mean path at 125 C: dark at 70 Ma, absent on both sides of the
    // missing 20 Ma (25 and 15 Ma, clear of the grid lines every 20 Ma).
    EXPECT_LT(brightness(png.at(x_of(f, -70), y_of(f, 125))), 100);
    EXPECT_EQ(png.at(x_of(f, -25), y_of(f, 125)), white8);
    EXPECT_EQ(png.at(x_of(f, -15), y_of(f, 125)), white8);
}

// Observed = predicted lies on the 1:1 line, which runs corner to corner of
// the square plot because both axes share one range. Points of 10 and 90 Ma
// put the middle of that range at 50 Ma, where the ZHe point sits.
TEST(AgePixels, OneToOneLineAndPointsOnIt)
{
    plots::AgeFigure f;
    f.points = {{"", "AHe", 10, 0, 10, 10, 10}, {"", "AHe", 90, 0, 90, 90, 90}, {"", "ZHe", 50, 0, 50, 50, 50}};
    ScratchDir dir;
    std::string message;
    ASSERT_TRUE(plots::write_ages(f, dir.path() + "/ages", &message)) << message;
    const Png png(dir.path() + "/ages.png");
    ASSERT_TRUE(png.ok());
    const plots::Rect &a = plots::age_area;
    EXPECT_EQ(png.at(a.x + a.w / 2, a.y + a.h / 2), rgb8(plots::series_colour(1))) << "ZHe in the middle";
    // A quarter of the way along the diagonal, from the bottom left.
    EXPECT_LT(brightness(png.at(a.x + a.w / 4, a.bottom() - a.h / 4)), 200) << "on the 1:1 line";
    EXPECT_EQ(png.at(a.x + a.w / 4, a.y + a.h / 4), white8) << "off the line";
}

// Ten lengths in the bin 12-13 um: one bar, of density 1 per um, on an axis
// from 0 to 20 um.
TEST(LengthPixels, HistogramBarInItsBin)
{
    plots::LengthFigure f;
    f.observed_um.assign(10, 12.4);
    ScratchDir dir;
    std::string message;
    ASSERT_TRUE(plots::write_lengths(f, dir.path() + "/lengths", &message)) << message;
    const Png png(dir.path() + "/lengths.png");
    ASSERT_TRUE(png.ok());
    auto x_of_length = [](double l) { return main_area.x + l / 20 * main_area.w; };
    const double low = main_area.bottom() - 20;
    EXPECT_NE(png.at(x_of_length(12.5), low), white8) << "inside the bar";
    EXPECT_EQ(png.at(x_of_length(11.5), low), white8) << "the bin below";
    EXPECT_EQ(png.at(x_of_length(13.5), low), white8) << "the bin above";
}

// A chain at a constant log-likelihood and k sits in the middle of each
// panel (a single value is widened evenly on both sides), in its colour.
TEST(TracePixels, ConstantChainInTheMiddleOfEachPanel)
{
    plots::TraceFigure f;
    plots::TraceFigure::Chain ch;
    for (int i = 0; i < 100; ++i) {
        ch.iteration.push_back(i);
        ch.loglik.push_back(-321.5);
        ch.k.push_back(3);
    }
    f.chains = {ch};
    ScratchDir dir;
    std::string message;
    ASSERT_TRUE(plots::write_traces(f, dir.path() + "/traces", &message)) << message;
    const Png png(dir.path() + "/traces.png");
    ASSERT_TRUE(png.ok());
    const Rgb8 first = rgb8(plots::series_colour(0));
    for (const plots::Rect &p : {plots::loglik_panel, plots::k_panel}) {
        const Rgb8 c = png.at(p.x + p.w / 2, p.y + p.h / 2);
        // Anti-aliased over white: the hue of the chain, somewhat lightened.
        EXPECT_LT(c.r, c.b) << c;
        EXPECT_LT(brightness(c), brightness(first) + 60) << c;
        EXPECT_EQ(png.at(p.x + p.w / 2, p.y + p.h / 4), white8);
    }
}
