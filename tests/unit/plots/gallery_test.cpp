// The figures of a synthetic inversion and its report, written as histinv
// would write them. With THERMO_PLOTS_OUT set to a folder, they are left
// there to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "figures.h"
#include "plots/report.h"
#include "support.h"

namespace {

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

TEST(Gallery, EveryFigureAndTheReport)
{
    OutDir out;
    std::string message;
    for (const NamedFigure &f : all_figures())
        EXPECT_TRUE(f.write(out.path + "/" + f.name, &message)) << f.name << ": " << message;
    for (const NamedFigure &f : all_figures([](plots::FigureOptions &o) { o.width_pt = 241, o.height_pt *= 1.3; }))
        EXPECT_TRUE(f.write(out.path + "/column-" + f.name, &message)) << f.name << ": " << message;
    EXPECT_TRUE(plots::write_report(synthetic::report(150), out.path + "/report.pdf", &message)) << message;
}
