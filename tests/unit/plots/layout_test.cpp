// Text that never collides: on every figure of the synthetic inversion (at
// the default size and at the width of a journal column), no two labels
// overlap and every label stays on the page.
#include <gtest/gtest.h>

#include "figures.h"
#include "plots/drawing.h"

namespace {

testing::AssertionResult no_overlap(const plots::Drawing &d)
{
    const std::vector<plots::Rect> boxes = d.text_boxes();
    if (boxes.empty())
        return testing::AssertionFailure() << "no labels at all";
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const plots::Rect &a = boxes[i];
        if (a.x < -0.01 || a.y < -0.01 || a.right() > d.width() + 0.01 || a.bottom() > d.height() + 0.01)
            return testing::AssertionFailure() << "label " << i << " at (" << a.x << ", " << a.y << ", " << a.w
                                               << " x " << a.h << ") leaves the page";
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            if (plots::overlap_area(a, boxes[j]) > 1e-6)
                return testing::AssertionFailure()
                       << "labels " << i << " and " << j << " overlap: (" << a.x << ", " << a.y << ", " << a.w
                       << " x " << a.h << ") and (" << boxes[j].x << ", " << boxes[j].y << ", " << boxes[j].w << " x "
                       << boxes[j].h << ")";
    }
    return testing::AssertionSuccess();
}

}  // namespace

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
