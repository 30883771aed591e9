#include "colour.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace plots {

namespace {

// viridis at u = 0, 0.1, ..., 1 (its usual 11-colour table), from the dark
// end; interpolated linearly in between, which stays within a few levels of
// the 256-colour table.
constexpr std::array<unsigned, 11> viridis_stops = {
    0x440154, 0x482576, 0x414487, 0x35608d, 0x2a788e, 0x21908c,
    0x22a884, 0x43bf71, 0x7ad151, 0xbbdf27, 0xfde725,
};

}  // namespace

Rgb density_colour(double u)
{
    if (!(u > 0))
        u = 0;
    if (u > 1)
        u = 1;
    // Light to dark: u = 0 is the last stop.
    const double x = (1 - u) * (viridis_stops.size() - 1);
    const std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(x), viridis_stops.size() - 2);
    const double f = x - static_cast<double>(i);
    const Rgb a = hex(viridis_stops[i]), b = hex(viridis_stops[i + 1]);
    return {a.r + f * (b.r - a.r), a.g + f * (b.g - a.g), a.b + f * (b.b - a.b)};
}

Rgb series_colour(std::size_t i)
{
    static constexpr std::array<unsigned, series_colour_count> okabe_ito = {
        0x0072b2, 0xd55e00, 0x009e73, 0xcc79a7, 0xe69f00, 0x56b4e9, 0x000000, 0xf0e442,
    };
    return hex(okabe_ito[i % okabe_ito.size()]);
}

}  // namespace plots
