#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include "plots/colour.h"
#include "support.h"

// The ends and the middle are those of the published viridis table (#440154,
// #21908c, #fde725), the dark end for the most probable.
TEST(DensityColour, ViridisFromLightToDark)
{
    EXPECT_EQ(rgb8(plots::density_colour(1)), (Rgb8{0x44, 0x01, 0x54}));
    EXPECT_EQ(rgb8(plots::density_colour(0.5)), (Rgb8{0x21, 0x90, 0x8c}));
    EXPECT_EQ(rgb8(plots::density_colour(0)), (Rgb8{0xfd, 0xe7, 0x25}));
    EXPECT_EQ(rgb8(plots::density_colour(7)), rgb8(plots::density_colour(1))) << "clamped";
    EXPECT_EQ(rgb8(plots::density_colour(std::nan(""))), rgb8(plots::density_colour(0)));

    // Perceptually ordered: the luminance (Rec. 709 weights on linearised
    // sRGB) falls all along the scale, so darker always means more probable.
    auto luminance = [](plots::Rgb c) {
        auto lin = [](double u) { return u <= 0.04045 ? u / 12.92 : std::pow((u + 0.055) / 1.055, 2.4); };
        return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
    };
    for (int i = 1; i <= 100; ++i)
        EXPECT_LT(luminance(plots::density_colour(i / 100.0)), luminance(plots::density_colour((i - 1) / 100.0)))
            << i;
}

TEST(SeriesColour, EightDistinctColoursThenAgain)
{
    std::set<std::tuple<int, int, int>> seen;
    for (std::size_t i = 0; i < plots::series_colour_count; ++i) {
        const Rgb8 c = rgb8(plots::series_colour(i));
        seen.insert({c.r, c.g, c.b});
        EXPECT_EQ(rgb8(plots::series_colour(i + plots::series_colour_count)), c) << i;
    }
    EXPECT_EQ(seen.size(), plots::series_colour_count);
}
