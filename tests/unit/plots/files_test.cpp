// Every writer puts down base.png, base.svg and base.pdf whole, at the size
// its options give, all three or none, and the same bytes for the same data.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "figures.h"
#include "plots/figures.h"
#include "plots/report.h"
#include "support.h"

namespace {

// The pixels per metre of a PNG's pHYs chunk, 0 when it has none.
unsigned png_resolution(const std::string &png)
{
    const std::size_t at = png.find("pHYs");
    if (at == std::string::npos || at + 8 > png.size())
        return 0;
    unsigned v = 0;
    for (int i = 0; i < 4; ++i)
        v = v << 8 | static_cast<unsigned char>(png[at + 4 + i]);
    return v;
}

}  // namespace

// At 150 dpi the default 432 x 312 pt figure is 900 x 650 px; the pixels
// follow the dpi; the SVG and PDF keep the size in points.
TEST(FigureFiles, ThreeFilesWholeAtTheSizeOfTheOptions)
{
    const struct {
        double dpi;
        int width, height;
        unsigned per_metre;    // dpi / 0.0254, rounded
    } cases[] = {{150, 900, 650, 5906}, {72, 432, 312, 2835}, {300, 1800, 1300, 11811}};
    for (const auto &c : cases) {
        ScratchDir dir;
        for (const NamedFigure &f : all_figures([&](plots::FigureOptions &o) { o.dpi = c.dpi, o.height_pt = 312; })) {
            SCOPED_TRACE(f.name + " at " + std::to_string(c.dpi) + " dpi");
            const std::string base = dir.path() + "/" + f.name;
            std::string message;
            ASSERT_TRUE(f.write(base, &message)) << message;
            const Png png(base + ".png");
            ASSERT_TRUE(png.ok());
            EXPECT_EQ(png.width(), c.width);
            EXPECT_EQ(png.height(), c.height);
            EXPECT_EQ(png_resolution(read_file(base + ".png")), c.per_metre);
            const std::string svg = read_file(base + ".svg");
            EXPECT_NE(svg.find("width=\"432pt\" height=\"312pt\" viewBox=\"0 0 432 312\""), std::string::npos);
            EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
            const std::string pdf = read_file(base + ".pdf");
            EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
            EXPECT_NE(pdf.find("/MediaBox [ 0 0 432 312 ]"), std::string::npos);
            EXPECT_NE(pdf.find("%%EOF", pdf.size() - 8), std::string::npos);
        }
        EXPECT_EQ(dir.entries(), static_cast<int>(3 * all_figures().size())) << "no temporary file left";
    }
}

TEST(FigureFiles, RewritingReplacesTheOldFigure)
{
    ScratchDir dir;
    const std::string base = dir.path() + "/ages";
    for (const char *ext : {".png", ".svg", ".pdf"})
        std::ofstream(base + ext) << "an old figure";
    std::string message;
    ASSERT_TRUE(plots::write_ages(synthetic::ages(), base, &message)) << message;
    EXPECT_TRUE(Png(base + ".png").ok());
    EXPECT_NE(read_file(base + ".svg"), "an old figure");
    EXPECT_NE(read_file(base + ".pdf"), "an old figure");
    EXPECT_EQ(dir.entries(), 3);
}

// A folder that does not exist, a "folder" that is a plain file, and a
// folder in the way of one of the three files: nothing is written, not even
// the files that could have been, and the message names the file.
TEST(FigureFiles, AllThreeOrNone)
{
    ScratchDir dir;
    std::ofstream(dir.path() + "/plain") << "not a folder";
    for (const std::string &base : {dir.path() + "/missing/figure", dir.path() + "/plain/figure"}) {
        std::string message;
        EXPECT_FALSE(plots::write_lengths(synthetic::lengths(), base, &message));
        EXPECT_NE(message.find(base + ".png"), std::string::npos) << message;
    }
    for (const char *blocked : {".png", ".svg", ".pdf"}) {
        SCOPED_TRACE(blocked);
        ScratchDir d2;
        const std::string base = d2.path() + "/lengths";
        std::filesystem::create_directory(base + blocked);
        std::string message;
        EXPECT_FALSE(plots::write_lengths(synthetic::lengths(), base, &message));
        EXPECT_NE(message.find(base + blocked), std::string::npos) << message;
        EXPECT_EQ(d2.entries(), 1) << "only the folder in the way";
        EXPECT_TRUE(std::filesystem::is_empty(base + blocked));
    }
    EXPECT_EQ(dir.entries(), 1) << "only the plain file";
    EXPECT_EQ(read_file(dir.path() + "/plain"), "not a folder");
}

// Data that contradict themselves, and options no figure can have, are
// refused with a message naming the fault, and no file is written.
TEST(FigureFiles, InconsistentDataRefused)
{
    plots::PathDensityFigure short_grid = synthetic::path_density();
    short_grid.density.pop_back();
    plots::PathDensityFigure short_median = synthetic::path_density();
    short_median.median.resize(3);
    plots::PathDensityFigure bad_truth = synthetic::path_density();
    bad_truth.truth.y.pop_back();
    plots::PathDensityFigure bad_envelope = synthetic::path_density();
    bad_envelope.good.hi.pop_back();
    plots::PathDensityFigure no_dpi = synthetic::path_density();
    no_dpi.options.dpi = 0;
    plots::AgeFigure nan_width = synthetic::ages();
    nan_width.options.width_pt = std::nan("");
    plots::LengthFigure short_band = synthetic::lengths();
    short_band.hi95.pop_back();
    plots::TraceFigure short_k = synthetic::traces(3, 50);
    short_k.chains[2].k.pop_back();
    plots::RatioEvolutionFigure backwards = synthetic::ratio();
    std::swap(backwards.f3_cum[3], backwards.f3_cum[4]);
    plots::AgeElevationFigure short_prediction = synthetic::profile();
    short_prediction.predicted[1].lo95.pop_back();

    const std::string times = std::to_string(short_median.time.size());
    const struct {
        std::function<bool(const std::string &, std::string *)> write;
        std::string fault;
    } cases[] = {
        {[&](const std::string &b, std::string *m) { return plots::write_path_density(short_grid, b, m); },
         "the density has 15399 values for a grid of 140 times by 110 temperatures"},
        {[&](const std::string &b, std::string *m) { return plots::write_path_density(short_median, b, m); },
         "the median path has 3 values for " + times + " times"},
        {[&](const std::string &b, std::string *m) { return plots::write_path_density(bad_truth, b, m); },
         "different lengths"},
        {[&](const std::string &b, std::string *m) { return plots::write_path_density(bad_envelope, b, m); },
         "an envelope has"},
        {[&](const std::string &b, std::string *m) { return plots::write_path_density(no_dpi, b, m); }, "dpi"},
        {[&](const std::string &b, std::string *m) { return plots::write_ages(nan_width, b, m); }, "cannot be drawn"},
        {[&](const std::string &b, std::string *m) { return plots::write_lengths(short_band, b, m); },
         "the upper 95 % bound has " + std::to_string(short_band.hi95.size()) + " values for " +
             std::to_string(short_band.grid_um.size()) + " lengths"},
        {[&](const std::string &b, std::string *m) { return plots::write_traces(short_k, b, m); },
         "chain 3 has 50 iterations but 50 log-likelihoods and 49 values of k"},
        {[&](const std::string &b, std::string *m) { return plots::write_ratio_evolution(backwards, b, m); },
         "step 5 is not between"},
        {[&](const std::string &b, std::string *m) { return plots::write_age_elevation(short_prediction, b, m); },
         "the lower 95 % bound has"},
    };
    ScratchDir dir;
    const std::string base = dir.path() + "/figure";
    for (const auto &c : cases) {
        std::string message;
        EXPECT_FALSE(c.write(base, &message));
        EXPECT_NE(message.find(base + ".png"), std::string::npos) << message;
        EXPECT_NE(message.find(c.fault), std::string::npos) << message;
    }
    EXPECT_EQ(dir.entries(), 0);
}

// The same data give the same bytes in every format, whatever else the
// process drew before (cairo numbers what it creates, PDFs carry dates).
TEST(FigureFiles, SameFigureSameBytes)
{
    ScratchDir dir;
    std::string message;
    for (const NamedFigure &f : all_figures()) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(f.write(dir.path() + "/first", &message)) << message;
        ASSERT_TRUE(plots::write_ages(synthetic::crowded_ages(20), dir.path() + "/between", &message)) << message;
        ASSERT_TRUE(f.write(dir.path() + "/second", &message)) << message;
        for (const char *ext : {".png", ".svg", ".pdf"})
            EXPECT_EQ(read_file(dir.path() + "/first" + ext), read_file(dir.path() + "/second" + ext)) << ext;
    }
    ASSERT_TRUE(plots::write_report(synthetic::report(60), dir.path() + "/first.pdf", &message)) << message;
    ASSERT_TRUE(plots::write_report(synthetic::report(60), dir.path() + "/second.pdf", &message)) << message;
    EXPECT_EQ(read_file(dir.path() + "/first.pdf"), read_file(dir.path() + "/second.pdf"));
}
