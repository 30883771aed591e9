// Every writer puts down base.png and base.svg whole, at the documented
// size, and leaves nothing behind when it cannot.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "plots/canvas.h"
#include "plots/figures.h"
#include "support.h"
#include "synthetic.h"

namespace {

struct Writer {
    const char *name;
    std::function<bool(const std::string &, std::string *)> write;
};

const Writer writers[] = {
    {"paths", [](const std::string &b, std::string *m) { return plots::write_path_density(synthetic::path_density(), b, m); }},
    {"ages", [](const std::string &b, std::string *m) { return plots::write_ages(synthetic::ages(), b, m); }},
    {"lengths", [](const std::string &b, std::string *m) { return plots::write_lengths(synthetic::lengths(), b, m); }},
    {"traces", [](const std::string &b, std::string *m) { return plots::write_traces(synthetic::traces(4, 500), b, m); }},
};

}  // namespace

TEST(FigureFiles, BothFilesWholeAtTheDocumentedSize)
{
    ScratchDir dir;
    for (const Writer &w : writers) {
        SCOPED_TRACE(w.name);
        const std::string base = dir.path() + "/" + w.name;
        std::string message;
        ASSERT_TRUE(w.write(base, &message)) << message;

        const Png png(base + ".png");
        ASSERT_TRUE(png.ok());
        EXPECT_EQ(png.width(), plots::figure_width);
        EXPECT_EQ(png.height(), plots::figure_height);

        // The SVG has the same geometry in px, and is complete to its last tag.
        const std::string svg = read_file(base + ".svg");
        EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
        EXPECT_NE(svg.find("width=\"900px\" height=\"650px\" viewBox=\"0 0 900 650\""), std::string::npos);
        EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    }
    EXPECT_EQ(dir.entries(), 8) << "two files a figure, no temporary file left";
}

TEST(FigureFiles, RewritingReplacesTheOldFigure)
{
    ScratchDir dir;
    const std::string base = dir.path() + "/ages";
    std::ofstream(base + ".png") << "an old figure";
    std::ofstream(base + ".svg") << "an old figure";
    std::string message;
    ASSERT_TRUE(plots::write_ages(synthetic::ages(), base, &message)) << message;
    EXPECT_TRUE(Png(base + ".png").ok());
    EXPECT_NE(read_file(base + ".svg"), "an old figure");
    EXPECT_EQ(dir.entries(), 2);
}

TEST(FigureFiles, NothingLeftWhereTheFolderCannotTakeThem)
{
    ScratchDir dir;
    // A folder that does not exist, and a "folder" that is a plain file.
    std::ofstream(dir.path() + "/plain") << "not a folder";
    for (const std::string &base : {dir.path() + "/missing/figure", dir.path() + "/plain/figure"}) {
        for (const Writer &w : writers) {
            SCOPED_TRACE(base + " " + w.name);
            std::string message;
            EXPECT_FALSE(w.write(base, &message));
            EXPECT_NE(message.find(base + ".png"), std::string::npos) << message;
        }
    }
    EXPECT_EQ(dir.entries(), 1) << "only the plain file";
    EXPECT_EQ(read_file(dir.path() + "/plain"), "not a folder");
}

TEST(FigureFiles, AFailedSvgIsNamedAndLeavesNoTemporaryFile)
{
    // A folder in the way of the SVG: the rename onto it fails.
    ScratchDir dir;
    const std::string base = dir.path() + "/lengths";
    std::filesystem::create_directory(base + ".svg");
    std::string message;
    EXPECT_FALSE(plots::write_lengths(synthetic::lengths(), base, &message));
    EXPECT_NE(message.find(base + ".svg"), std::string::npos) << message;
    EXPECT_TRUE(std::filesystem::is_empty(base + ".svg"));
    for (const auto &e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_NE(e.path().filename().string()[0], '.') << "temporary file left: " << e.path();
}

// Data that contradict themselves are refused with a message naming the
// figure and the fault, and no file is written.
TEST(FigureFiles, InconsistentDataRefused)
{
    plots::PathDensityFigure short_grid = synthetic::path_density();
    short_grid.density.pop_back();
    plots::PathDensityFigure short_mean = synthetic::path_density();
    short_mean.mean.resize(3);
    plots::PathDensityFigure bad_truth = synthetic::path_density();
    bad_truth.truth.y.pop_back();
    plots::PathDensityFigure negative = synthetic::path_density();
    negative.n_time = -1;
    plots::LengthFigure short_band = synthetic::lengths();
    short_band.hi95.pop_back();
    plots::TraceFigure short_k = synthetic::traces(3, 50);
    short_k.chains[2].k.pop_back();

    const std::string times = std::to_string(short_mean.time.size());
    const std::string lengths = std::to_string(short_band.grid_um.size());
    const struct {
        std::function<bool(const std::string &, std::string *)> write;
        std::string fault;
    } cases[] = {
        {[&](const std::string &b, std::string *m) { return plots::write_path_density(short_grid, b, m); },
         "the density has 15399 values for a grid of 140 times by 110 temperatures"},
        {[&](const std::string &b, std::string *m) { return plots::write_path_density(short_mean, b, m); },
         "the mean path has 3 values for " + times + " times"},
        {[&](const std::string &b, std::string *m) { return plots::write_path_density(bad_truth, b, m); },
         "different lengths"},
        {[&](const std::string &b, std::string *m) { return plots::write_path_density(negative, b, m); },
         "negative size"},
        {[&](const std::string &b, std::string *m) { return plots::write_lengths(short_band, b, m); },
         "the upper 95 % bound has " + std::to_string(short_band.hi95.size()) + " values for " + lengths +
             " lengths"},
        {[&](const std::string &b, std::string *m) { return plots::write_traces(short_k, b, m); },
         "chain 3 has 50 iterations but 50 log-likelihoods and 49 values of k"},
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

// The same data give the same bytes, whatever else the process drew before.
TEST(FigureFiles, SameFigureSameBytes)
{
    ScratchDir dir;
    std::string message;
    const plots::PathDensityFigure f = synthetic::path_density();
    ASSERT_TRUE(plots::write_path_density(f, dir.path() + "/first", &message)) << message;
    ASSERT_TRUE(plots::write_ages(synthetic::ages(), dir.path() + "/between", &message)) << message;
    ASSERT_TRUE(plots::write_path_density(f, dir.path() + "/second", &message)) << message;
    EXPECT_EQ(read_file(dir.path() + "/first.png"), read_file(dir.path() + "/second.png"));
    EXPECT_EQ(read_file(dir.path() + "/first.svg"), read_file(dir.path() + "/second.svg"));
}

TEST(FigureFiles, SurfaceNamesRenumberedInOrder)
{
    const std::string svg = "<g id=\"surface124\"><image id=\"image130\"/><use xlink:href=\"#image130\"/>"
                            "<image id=\"image97\"/><use xlink:href=\"#image97\"/><path id=\"glyph0-1\"/>"
                            "<text>surface3 image5</text></g>";
    EXPECT_EQ(plots::stable_svg_names(svg),
              "<g id=\"surface1\"><image id=\"image1\"/><use xlink:href=\"#image1\"/>"
              "<image id=\"image2\"/><use xlink:href=\"#image2\"/><path id=\"glyph0-1\"/>"
              "<text>surface3 image5</text></g>");
}
