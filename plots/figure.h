// What the figures share: checks of their data, the frame of a drawing,
// bands and series mapped onto a panel.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "axes.h"
#include "figures.h"
#include "output.h"

namespace plots {

// A series of values that must match another in length, and its name.
struct NamedSeries {
    const std::vector<double> *values;
    const char *name;
};

// The fault of the first series that is neither empty nor of length n, as
// "the <name> has <size> values for <n> <what>"; empty when all agree.
std::string mismatch(std::initializer_list<NamedSeries> series, std::size_t n, const char *what);

// What the options cannot give (a size or dpi that is not a positive
// number); empty when they are sound.
std::string options_fault(const FigureOptions &o);

// A figure drawn by body onto a drawing of the options' size, unless fault
// (or a fault of the options) says it cannot be.
template <class Body>
bool draw_figure(const FigureOptions &o, std::string fault, Body &&body, Drawing *out, std::string *message)
{
    if (fault.empty())
        fault = options_fault(o);
    if (!fault.empty()) {
        if (message != nullptr)
            *message = fault;
        return false;
    }
    Drawing d(o.width_pt, o.height_pt, o.dpi, o.title);
    body(d);
    *out = std::move(d);
    return true;
}

// Draws with draw and writes base.png, .svg and .pdf.
template <class Figure>
bool write_figure(bool (*draw)(const Figure &, Drawing *, std::string *), const Figure &fig, const std::string &base,
                  std::string *message)
{
    Drawing d;
    std::string why;
    if (!draw(fig, &d, &why)) {
        if (message != nullptr)
            *message = "cannot write " + base + ".png, .svg and .pdf: " + why;
        return false;
    }
    return write_drawing(d, base, message);
}

// values through a scale.
std::vector<double> mapped(const std::vector<double> &values, const Scale &s);

// The outline of a band (along hi, back along lo) in runs of points where
// x, lo and hi are all finite on the page.
Path band_path(const Panel &p, const std::vector<double> &x, const std::vector<double> &lo,
               const std::vector<double> &hi);

// Ranges of data: every finite value of the series.
void add_all(RangeFinder &f, std::initializer_list<const std::vector<double> *> series);

// An axis over values: log when the centres (the values themselves) are
// positive and span more than a decade, linear otherwise; the range covers
// the centres and the ends (of error bars: only the positive ones on a log
// axis), padded a little, and starts at zero rather than below it when every
// centre is positive.
AxisSpec value_axis(std::string label, const RangeFinder &centres, const RangeFinder &ends, Range fallback);

// An observed value with its 1 sigma against a prediction with its 95 %
// interval: the values themselves into centres, the ends of the bars
// (observed +- 2 sigma, the interval) into ends.
void add_estimate(RangeFinder &centres, RangeFinder &ends, double observed, double observed_sd, double predicted,
                  double lo95, double hi95);

// The 1:1 line across a panel whose axes show the same quantity (a curve on
// log axes of different ranges, a straight line otherwise).
Path one_to_one_line(const Panel &p);

// The time axis of a history: ages (-t) from the oldest on the left to the
// present, over the times given (100 Ma to the present when none are).
AxisSpec time_axis(const std::vector<double> &times);
// Ages (-t) of times, for drawing on a time axis.
std::vector<double> ages_of(const std::vector<double> &times);

// The positive values of series, for the ends of a log axis.
void add_positive(RangeFinder &f, const std::vector<double> &values);

// A part of the legend column: its height for a width, and how it draws.
struct Block {
    std::function<double(double width)> height;
    std::function<void(Drawing &, const Rect &)> draw;
};
Block legend_block(std::vector<LegendEntry> entries, int max_columns = 1);
Block paragraph_block(std::string plain, Font font, Rgb colour = black);

// The page below top cut into the area of the panels and the blocks: the
// blocks one below the other in a column on the right when the page is
// wide enough (and below is false), else in a strip below the panels.
// Draws the blocks and returns the area left for the panels.
Rect layout_page(Drawing &d, double top, const std::vector<Block> &blocks, bool below = false);

// A heading above a panel of several; returns the rest of outer.
Rect draw_panel_heading(Drawing &d, const Rect &outer, const std::string &heading);

// area cut into a grid of n cells (one row for two, two by two for three
// or four; one column on a page narrower than 330 pt), with gaps between
// them.
std::vector<Rect> grid_cells(const Rect &area, std::size_t n);

// Writes a remark of several lines in warning colour from y in area; returns
// the y below.
double draw_remark(Drawing &d, const Rect &area, double y, const std::string &plain);

}  // namespace plots
