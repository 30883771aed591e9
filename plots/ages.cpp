// Observed against predicted ages: one point per datum with its error bars
// and grain label, and the 1:1 line on which a perfect fit would lie.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "axes.h"
#include "figures.h"
#include "layout.h"

namespace plots {

namespace {

enum class Shape { circle, square, triangle, diamond };

struct Marker {
    Shape shape = Shape::diamond;
    Rgb colour;
};

constexpr double marker_radius = 5.5;

// The marker of each dating system, in the order the systems first appear.
struct SystemMarker {
    std::string system;
    Marker marker;
    int count = 0;
};

Marker known_marker(const std::string &system, std::size_t *others)
{
    if (system == "AHe")
        return {Shape::circle, series_colour(0)};
    if (system == "ZHe")
        return {Shape::square, series_colour(1)};
    if (system == "AFT")
        return {Shape::triangle, series_colour(2)};
    // Any other system: a diamond in the next colour not taken by the three.
    return {Shape::diamond, series_colour(3 + (*others)++ % (series_colour_count - 3))};
}

bool shown(const AgePoint &p)
{
    return std::isfinite(p.observed) && std::isfinite(p.predicted);
}

std::vector<SystemMarker> system_markers(const std::vector<AgePoint> &points)
{
    std::vector<SystemMarker> markers;
    std::size_t others = 0;
    for (const AgePoint &p : points) {
        if (!shown(p))
            continue;
        auto it = std::find_if(markers.begin(), markers.end(),
                               [&](const SystemMarker &m) { return m.system == p.system; });
        if (it == markers.end())
            it = markers.insert(markers.end(), SystemMarker{p.system, known_marker(p.system, &others), 0});
        ++it->count;
    }
    return markers;
}

const Marker &marker_of(const std::vector<SystemMarker> &markers, const std::string &system)
{
    return std::find_if(markers.begin(), markers.end(), [&](const SystemMarker &m) { return m.system == system; })
        ->marker;
}

void draw_marker(cairo_t *cr, const Marker &m, double x, double y)
{
    const double r = marker_radius;
    switch (m.shape) {
    case Shape::circle:
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, r, 0, 2 * std::numbers::pi);
        break;
    case Shape::square:
        cairo_rectangle(cr, x - 0.88 * r, y - 0.88 * r, 1.76 * r, 1.76 * r);
        break;
    case Shape::triangle:
        cairo_move_to(cr, x, y - 1.2 * r);
        cairo_line_to(cr, x + 1.1 * r, y + 0.8 * r);
        cairo_line_to(cr, x - 1.1 * r, y + 0.8 * r);
        cairo_close_path(cr);
        break;
    case Shape::diamond:
        cairo_move_to(cr, x, y - 1.2 * r);
        cairo_line_to(cr, x + 1.2 * r, y);
        cairo_line_to(cr, x, y + 1.2 * r);
        cairo_line_to(cr, x - 1.2 * r, y);
        cairo_close_path(cr);
        break;
    }
    set_colour(cr, m.colour);
    cairo_fill_preserve(cr);
    stroke_path(cr, {black, 1});
}

// The common range of both axes: every age and every end of a bar.
Range age_range(const std::vector<AgePoint> &points)
{
    RangeFinder f;
    for (const AgePoint &p : points) {
        if (!shown(p))
            continue;
        f.add(p.observed);
        f.add(p.predicted);
        if (std::isfinite(p.observed_sd) && p.observed_sd > 0) {
            f.add(p.observed - 2 * p.observed_sd);
            f.add(p.observed + 2 * p.observed_sd);
        }
        f.add(p.lo95);
        f.add(p.hi95);
    }
    Range r = pad(widen(f.get({0, 100}), {0, 100}, 1), 0.05);
    // Ages are not negative: an axis of positive ages stops at zero.
    if (!f.empty() && f.get({}).lo >= 0)
        r.lo = std::max(r.lo, 0.0);
    return r;
}

Plot make_age_plot(const std::vector<AgePoint> &points)
{
    const Rect &a = age_area;
    const Range r = snap_axis_range(age_range(points), a.w, false);
    Plot p;
    p.area = a;
    p.x = make_axis("Observed age (Ma)", r, a.x, a.right(), false);
    p.y = make_axis("Predicted age (Ma)", r, a.bottom(), a.y, true);
    // One tick step on both axes, so that the 1:1 line runs corner to corner
    // through matching labels.
    p.y.ticks = p.x.ticks;
    return p;
}

// An error bar from (x0, y0) to (x1, y1) with short caps across its ends.
void add_bar(cairo_t *cr, double x0, double y0, double x1, double y1)
{
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;
    constexpr double cap = 3;
    const bool horizontal = y0 == y1;
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    for (const auto &[x, y] : {std::pair{x0, y0}, std::pair{x1, y1}}) {
        cairo_move_to(cr, horizontal ? x : x - cap, horizontal ? y - cap : y);
        cairo_line_to(cr, horizontal ? x : x + cap, horizontal ? y + cap : y);
    }
}

void draw_bars(cairo_t *cr, const Plot &plot, const AgePoint &p, Rgb colour)
{
    const double x = plot.px(p.observed), y = plot.py(p.predicted);
    if (std::isfinite(p.observed_sd) && p.observed_sd > 0)
        add_bar(cr, plot.px(p.observed - 2 * p.observed_sd), y, plot.px(p.observed + 2 * p.observed_sd), y);
    add_bar(cr, x, plot.py(p.lo95), x, plot.py(p.hi95));
    stroke_path(cr, {colour, 1.3, {}, 0.9});
}

// What a grain label must not cover: the marker and the error bars of each
// point.
std::vector<Rect> marks(const Plot &plot, const std::vector<AgePoint> &points)
{
    std::vector<Rect> taken;
    const double r = marker_radius, cap = 3;
    for (const AgePoint &p : points) {
        if (!shown(p))
            continue;
        const double x = plot.px(p.observed), y = plot.py(p.predicted);
        taken.push_back({x - r, y - r, 2 * r, 2 * r});
        if (std::isfinite(p.observed_sd) && p.observed_sd > 0) {
            const double x0 = plot.px(p.observed - 2 * p.observed_sd), x1 = plot.px(p.observed + 2 * p.observed_sd);
            taken.push_back({x0, y - cap, x1 - x0, 2 * cap});
        }
        if (std::isfinite(p.lo95) && std::isfinite(p.hi95)) {
            const double y0 = plot.py(std::max(p.lo95, p.hi95)), y1 = plot.py(std::min(p.lo95, p.hi95));
            taken.push_back({x - cap, y0, 2 * cap, y1 - y0});
        }
    }
    return taken;
}

// Area of the part of r that lies outside the plot or over what is taken.
double clash(const Rect &r, const Rect &plot, const std::vector<Rect> &taken)
{
    auto overlap = [](const Rect &a, const Rect &b) {
        const double w = std::min(a.right(), b.right()) - std::max(a.x, b.x);
        const double h = std::min(a.bottom(), b.bottom()) - std::max(a.y, b.y);
        return w > 0 && h > 0 ? w * h : 0.0;
    };
    double area = r.w * r.h - overlap(r, plot);
    for (const Rect &t : taken)
        area += overlap(r, t);
    return area;
}

// Grain labels beside their points, in the first of eight places around the
// point (the diagonals first, as the error bars take the four sides) that
// covers no point, no bar and no other label and stays inside the plot; where
// points crowd and no place is free, in the place that covers least.
void draw_labels(cairo_t *cr, const Plot &plot, const std::vector<AgePoint> &points)
{
    const TextStyle style{12};
    std::vector<Rect> taken = marks(plot, points);
    const double gap = marker_radius + 2;
    for (const AgePoint &p : points) {
        if (!shown(p) || p.label.empty())
            continue;
        const std::string text = fit_text(cr, p.label, style, 120);
        const double x = plot.px(p.observed), y = plot.py(p.predicted);
        const struct {
            double x, y;
            HAlign h;
            VAlign v;
        } spots[] = {
            {x + gap, y - gap, HAlign::left, VAlign::bottom}, {x + gap, y + gap, HAlign::left, VAlign::top},
            {x - gap, y - gap, HAlign::right, VAlign::bottom}, {x - gap, y + gap, HAlign::right, VAlign::top},
            {x + gap, y, HAlign::left, VAlign::middle},        {x - gap, y, HAlign::right, VAlign::middle},
            {x, y - gap, HAlign::centre, VAlign::bottom},      {x, y + gap, HAlign::centre, VAlign::top},
        };
        auto best = std::begin(spots);
        double least = std::numeric_limits<double>::infinity();
        for (auto s = std::begin(spots); s != std::end(spots) && least > 0; ++s) {
            const double c = clash(text_box(cr, text, s->x, s->y, style, s->h, s->v), plot.area, taken);
            if (c < least) {
                least = c;
                best = s;
            }
        }
        taken.push_back(draw_text(cr, text, best->x, best->y, style, best->h, best->v));
    }
}

void draw_points(cairo_t *cr, const Plot &plot, const std::vector<AgePoint> &points,
                 const std::vector<SystemMarker> &markers)
{
    Clip clip(cr, plot.area);
    // The 1:1 line across the whole (common) range.
    const Range r = plot.x.scale.data;
    cairo_move_to(cr, plot.px(r.lo), plot.py(r.lo));
    cairo_line_to(cr, plot.px(r.hi), plot.py(r.hi));
    stroke_path(cr, {hex(0x666666), 1.2});
    for (const AgePoint &p : points)
        if (shown(p))
            draw_bars(cr, plot, p, marker_of(markers, p.system).colour);
    for (const AgePoint &p : points)
        if (shown(p))
            draw_marker(cr, marker_of(markers, p.system), plot.px(p.observed), plot.py(p.predicted));
    draw_labels(cr, plot, points);
}

void draw_age_legend(cairo_t *cr, const std::vector<AgePoint> &points, const std::vector<SystemMarker> &markers)
{
    std::vector<LegendEntry> entries;
    for (const SystemMarker &m : markers) {
        const std::string name = m.system.empty() ? "No system given" : m.system;
        entries.push_back({name + ", n = " + std::to_string(m.count),
                           [marker = m.marker](cairo_t *c, const Rect &s) {
                               draw_marker(c, marker, s.x + s.w / 2, s.y + s.h / 2);
                           }});
    }
    entries.push_back(line_entry("1:1 line", {hex(0x666666), 1.2}));
    entries.push_back({"Observed \u00b1 2\u03c3", [](cairo_t *c, const Rect &s) {
                           add_bar(c, s.x + 3, s.y + s.h / 2, s.right() - 3, s.y + s.h / 2);
                           stroke_path(c, {hex(0x444444), 1.3});
                       }});
    entries.push_back({"Predicted, 95 % interval", [](cairo_t *c, const Rect &s) {
                           add_bar(c, s.x + s.w / 2, s.y - 2, s.x + s.w / 2, s.bottom() + 2);
                           stroke_path(c, {hex(0x444444), 1.3});
                       }});
    double y = draw_legend(cr, age_column, entries);
    const auto hidden = std::count_if(points.begin(), points.end(), [](const AgePoint &p) { return !shown(p); });
    if (hidden > 0) {
        const TextStyle style{legend_size, false, hex(0x993300)};
        const std::string note = std::to_string(hidden) + (hidden == 1 ? " datum" : " data") + " without an age";
        draw_text(cr, fit_text(cr, note, style, age_column.w), age_column.x, y + 6, style, HAlign::left,
                  VAlign::top);
    }
}

}  // namespace

bool write_ages(const AgeFigure &fig, const std::string &base, std::string *message)
{
    auto draw = [&fig](cairo_t *cr, double width, double) {
        const Plot plot = make_age_plot(fig.points);
        const std::vector<SystemMarker> markers = system_markers(fig.points);
        draw_grid(cr, plot);
        draw_points(cr, plot, fig.points, markers);
        if (markers.empty())
            draw_note(cr, plot.area, "No ages to show");
        draw_axes(cr, plot);
        draw_title(cr, fig.title, width);
        draw_age_legend(cr, fig.points, markers);
    };
    // Every age figure can be drawn: what is not a number is left out.
    return write_figure({}, draw, base, message);
}

}  // namespace plots
