// Text that never collides: on every figure of the synthetic inversion (at
// the default size and at the width of a journal column), no two labels
// overlap and every label stays on the page.
#include <gtest/gtest.h>

#include "figures.h"
#include "overlap.h"
#include "plots/drawing.h"


TEST(Layout, NoTwoLabelsOverlapAtEitherSize)
{
    const struct {
        const char *name;
        std::function<void(plots::FigureOptions &)> adjust;
    } sizes[] = {
        {"default", {}},
        {"journal column", [](plots::FigureOptions &o) { o.width_pt = 241, o.height_pt = 1.3 * o.height_pt; }},
    };
    for (const auto &size : sizes)
        for (const NamedFigure &f : all_figures(size.adjust)) {
            SCOPED_TRACE(std::string(size.name) + " " + f.name);
            plots::Drawing d;
            std::string message;
            ASSERT_TRUE(f.draw(&d, &message)) << message;
            EXPECT_TRUE(no_overlap(d));
        }
}

// The overlap check itself: boxes that share only an edge do not overlap,
// boxes that share an area do.
TEST(Layout, OverlapIsSharedArea)
{
    EXPECT_EQ(plots::overlap_area({0, 0, 10, 10}, {10, 0, 5, 5}), 0);
    EXPECT_EQ(plots::overlap_area({0, 0, 10, 10}, {0, 10, 5, 5}), 0);
    EXPECT_DOUBLE_EQ(plots::overlap_area({0, 0, 10, 10}, {8, 9, 5, 5}), 2);
    EXPECT_DOUBLE_EQ(plots::overlap_area({0, 0, 10, 10}, {2, 2, 1, 1}), 1);
}
