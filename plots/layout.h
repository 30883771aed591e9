// Where the parts of a figure lie on the page (shared by the drawing and by
// tests that look for them in the image).
#pragma once

#include "canvas.h"
#include "figures.h"

namespace plots {

// The main plot area of a figure with a column on its right for the colour
// scale and the legend; whole pixels, so that 1 px lines and the density
// image fall on pixel boundaries.
inline constexpr Rect main_area{84, 50, 580, 532};
// The column right of the main area.
inline constexpr Rect side_column{main_area.x + main_area.w + 28, main_area.y,
                                  figure_width - 10 - (main_area.x + main_area.w + 28), main_area.h};

// The square plot of observed against predicted ages, and its column.
inline constexpr Rect age_area{84, 50, 532, 532};
inline constexpr Rect age_column{age_area.x + age_area.w + 28, age_area.y,
                                 figure_width - 10 - (age_area.x + age_area.w + 28), age_area.h};

// The colour bar of the path density, in the side column below its title.
inline constexpr Rect colour_bar{side_column.x, side_column.y + 38, 20, 240};

// The two panels of the traces: log-likelihood above, k below.
inline constexpr double trace_gap = 22;
inline constexpr Rect loglik_panel{main_area.x, main_area.y, main_area.w, (main_area.h - trace_gap) / 2};
inline constexpr Rect k_panel{main_area.x, main_area.y + (main_area.h + trace_gap) / 2, main_area.w,
                              (main_area.h - trace_gap) / 2};

}  // namespace plots
