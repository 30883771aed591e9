// Colours of the figures: a perceptually uniform scale for densities and a
// qualitative palette for series (chains, dating systems).
#pragma once

#include <cstddef>

namespace plots {

struct Rgb {
    double r = 0, g = 0, b = 0;    // 0..1
};

inline constexpr Rgb white{1, 1, 1};
inline constexpr Rgb black{0, 0, 0};

// The viridis scale (Smith and van der Walt, for matplotlib) run from light to
// dark: u = 0 is its pale yellow end, u = 1 its dark violet end, so that on a
// white page more probable reads as darker. Its lightness changes evenly
// with u, and it reads the same in grey and for the common colour-vision
// deficiencies. u is clamped to [0, 1]; NaN gives the u = 0 colour.
Rgb density_colour(double u);

// The i-th colour of the Okabe-Ito palette (told apart with the common
// colour-vision deficiencies), yellow last as the weakest on white; after its
// eight colours the palette repeats.
Rgb series_colour(std::size_t i);
inline constexpr std::size_t series_colour_count = 8;

// A colour from its hexadecimal form 0xRRGGBB.
constexpr Rgb hex(unsigned v)
{
    return {((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0};
}

}  // namespace plots
