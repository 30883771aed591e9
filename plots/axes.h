// Plot areas with their axes: the map from data to device coordinates,
// grid, frame, ticks with labels, axis titles, the figure title and legends.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "canvas.h"
#include "ticks.h"

namespace plots {

// A linear map of data values onto device coordinates: data.lo goes to
// `from` and data.hi to `to` (to < from for a y axis that grows upwards, or
// for a time axis that runs from the oldest on the left).
struct Scale {
    Range data{0, 1};
    double from = 0, to = 1;
    double operator()(double v) const { return from + (v - data.lo) / data.width() * (to - from); }
};

struct Axis {
    std::string label;
    Scale scale;
    Ticks ticks;
};

// An axis over data (a usable range) drawn from `from` to `to`, with about
// one tick every 80 px along it (every 55 px on a vertical axis) and
// steps of at least min_step.
Axis make_axis(std::string label, Range data, double from, double to, bool vertical, double min_step = 0);

// data grown to whole ticks (see snap_to_ticks) for an axis of that length.
Range snap_axis_range(Range data, double length, bool vertical, double min_step = 0);

// A plot area and the axes that map data into it.
struct Plot {
    Rect area;
    Axis x, y;
    double px(double v) const { return x.scale(v); }
    double py(double v) const { return y.scale(v); }
};

// Grid lines at the ticks, light enough to stay behind the data.
void draw_grid(cairo_t *cr, const Plot &plot);
// The frame of the area, tick marks outwards, tick labels and the axis
// titles (the x labels and title only when with_x_labels).
void draw_axes(cairo_t *cr, const Plot &plot, bool with_x_labels = true);
// Limits drawing to the plot area for the life of the returned object.
struct Clip {
    Clip(cairo_t *cr, const Rect &area);
    Saved saved;
};

// The figure's title, centred at the top, shortened to the page width.
void draw_title(cairo_t *cr, const std::string &title, double page_width);
// A note in the middle of an area that has nothing to show.
void draw_note(cairo_t *cr, const Rect &area, const std::string &note);

// One line of a legend: a small sample of the symbol, then its text.
struct LegendEntry {
    std::string text;
    std::function<void(cairo_t *, const Rect &sample)> sample;
};

LegendEntry line_entry(std::string text, Stroke stroke);
LegendEntry band_entry(std::string text, Rgb fill, double alpha, Stroke edge);

// The entries one below the other from the top of area, texts shortened to
// its width; entries that would run below it give way to a last line "and N
// more". Returns the y just below the last line drawn.
double draw_legend(cairo_t *cr, const Rect &area, const std::vector<LegendEntry> &entries);

}  // namespace plots
