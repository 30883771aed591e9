// The four figures of a synthetic inversion, drawn as histinv would draw them.
// With THERMO_PLOTS_OUT set to a folder, they are left there to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "plots/figures.h"
#include "plots/layout.h"
#include "support.h"
#include "synthetic.h"

namespace {

// The folder to write into: THERMO_PLOTS_OUT, or a scratch folder.
struct OutDir {
    std::unique_ptr<ScratchDir> scratch;
    std::string path;
    OutDir()
    {
        if (const char *keep = std::getenv("THERMO_PLOTS_OUT"); keep != nullptr && *keep != '\0') {
            path = keep;
            std::filesystem::create_directories(path);
        } else {
            scratch = std::make_unique<ScratchDir>();
            path = scratch->path();
        }
    }
};

}  // namespace

TEST(SyntheticInversion, FiguresOfARealisticPosterior)
{
    OutDir out;
    std::string message;
    const plots::PathDensityFigure paths = synthetic::path_density();
    ASSERT_TRUE(plots::write_path_density(paths, out.path + "/paths", &message)) << message;
    ASSERT_TRUE(plots::write_ages(synthetic::ages(), out.path + "/ages", &message)) << message;
    ASSERT_TRUE(plots::write_lengths(synthetic::lengths(), out.path + "/lengths", &message)) << message;
    ASSERT_TRUE(plots::write_traces(synthetic::traces(4, 4000), out.path + "/traces", &message)) << message;

    // The paths scatter about the true history: at 60 Ma it lies at 122.5 C
    // (between its nodes at 90 Ma, 140 C and 30 Ma, 105 C), where the density
    // must be coloured; no path is then as cool as 20 C.
    const Png png(out.path + "/paths.png");
    ASSERT_TRUE(png.ok());
    const plots::Rect &a = plots::main_area;
    const double x60 = a.x + (-60 - paths.t_min) / (paths.t_max - paths.t_min) * a.w;
    auto y_of = [&](double T) { return a.y + (T - paths.T_min) / (paths.T_max - paths.T_min) * a.h; };
    EXPECT_NE(png.at(x60 + 4, y_of(122.5) + 8), white8);
    EXPECT_EQ(png.at(x60 + 4, y_of(20)), white8);

    // The figure goes into the README: it must stay a small file. A PNG of
    // this size with flat colours compresses to about 100 kB; twice that
    // means something noisy crept in.
    EXPECT_LT(std::filesystem::file_size(out.path + "/paths.png"), 200u * 1024);
}
