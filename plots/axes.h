// Plot panels with their axes (linear or log), laid out from the measured
// sizes of their labels; grid, frame, ticks, titles, legends and notes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "drawing.h"

namespace plots {

// Text sizes of the figures, in pt. A figure of the default 6 in width
// printed across a page keeps them; printed in one journal column (8.5 cm)
// it shrinks by about half, so a figure meant for a column is better drawn
// at that width (its options), where the text keeps these sizes.
namespace fonts {
inline constexpr Font title{11, true};
inline constexpr Font axis{9.5};
inline constexpr Font tick{8.5};
inline constexpr Font legend{8.5};
inline constexpr Font small{7.5};
inline constexpr Font heading{8.5, true};
}  // namespace fonts

inline constexpr double tick_length = 3.5;
inline constexpr Rgb grey = hex(0x777777);
inline constexpr Rgb warning_colour = hex(0xa33a00);

// What an axis shows.
struct AxisSpec {
    std::string label;
    Range data{0, 1};            // a usable range (see widen)
    bool log = false;            // log scale (data must be positive)
    bool reversed = false;       // x: data.lo on the right; y: data.lo at the top
    bool snap = true;            // grow the range to whole ticks
    double min_step = 0;         // smallest tick step of a linear axis
};

struct Axis {
    std::string label;
    Scale scale;
    std::vector<double> ticks;          // labelled
    std::vector<std::string> tick_labels;
    std::vector<double> minor;          // unlabelled (the 2..9 of a log decade)
};

struct Panel {
    std::string name;
    Rect area;
    Axis x, y;
    double px(double v) const { return x.scale(v); }
    double py(double v) const { return y.scale(v); }
};

// A panel inside outer: the plot area is what is left after room for the
// tick labels and the axis titles (below and on the left), so that nothing
// falls outside outer. Without x labels the bottom keeps only the ticks.
// The panel's map is recorded in d under its name.
// With left_edge, the plot area starts no further left than it (so that
// panels one above the other line up). A square panel (for one quantity
// against itself) has a plot area as high as it is wide.
Panel make_panel(Drawing &d, const std::string &name, const Rect &outer, const AxisSpec &x, const AxisSpec &y,
                 bool x_labels = true, double left_edge = 0, bool square = false);
// Where make_panel would start the plot area on its own.
double panel_left_edge(const Rect &outer, const AxisSpec &y, bool x_labels = true);

// Grid lines at the ticks, light enough to stay behind the data.
void draw_grid(Drawing &d, const Panel &p);
// Frame, ticks outwards, tick labels and axis titles.
void draw_axes(Drawing &d, const Panel &p, bool x_labels = true);
// A letter ("a", "b") at the top left of a panel of several.
void draw_panel_letter(Drawing &d, const Panel &p, const std::string &letter);

// The title centred at the top of the page, shortened to fit; returns the
// y below it (the top margin when there is no title).
double draw_title(Drawing &d, const std::string &title);
// A note in the middle of an area that has nothing to show.
void draw_note(Drawing &d, const Rect &area, const std::string &note);
// Plain text wrapped into area's width from its top; returns the y below.
double draw_paragraph(Drawing &d, const Rect &area, const std::string &plain, const Font &font, Rgb colour = black);

// A stroke with a white halo under it, which keeps a line readable over the
// colours of a density.
void stroke_with_halo(Drawing &d, const Path &path, const Pen &pen, double halo, const std::string &id = {});

// One entry of a legend: a small sample of the symbol, then its text.
struct LegendEntry {
    std::string text;    // plain text, wrapped to the column
    std::function<void(Drawing &, const Rect &sample)> sample;
};
LegendEntry line_entry(std::string text, Pen pen);
LegendEntry band_entry(std::string text, Rgb fill, double alpha, const Pen *edge = nullptr);

// The entries in as many columns as fit in area's width (at most
// max_columns), each text wrapped within its column. Entries that would run
// below area give way to a last line "and N more". Returns the y below the
// last line.
double draw_legend(Drawing &d, const Rect &area, const std::vector<LegendEntry> &entries, int max_columns = 1,
                   const Font &font = fonts::legend);
// The height draw_legend would take for these entries in that width.
double legend_height(double width, const std::vector<LegendEntry> &entries, int max_columns = 1,
                     const Font &font = fonts::legend);

// Room between the parts of a figure.
inline constexpr double margin = 8;

}  // namespace plots
