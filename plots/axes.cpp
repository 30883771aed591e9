#include "axes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plots {

namespace {

// About one tick per this many px: tick labels of a few digits never touch.
constexpr double x_tick_spacing = 80, y_tick_spacing = 55;
constexpr double tick_length = 5;
const Rgb grid_colour = hex(0xe3e3e3);

int tick_count(double length, bool vertical)
{
    return std::max(2, static_cast<int>(std::fabs(length) / (vertical ? y_tick_spacing : x_tick_spacing)) + 1);
}

}  // namespace

Axis make_axis(std::string label, Range data, double from, double to, bool vertical, double min_step)
{
    Axis a;
    a.label = std::move(label);
    a.scale = {data, from, to};
    a.ticks = nice_ticks(data, tick_count(to - from, vertical), min_step);
    return a;
}

Range snap_axis_range(Range data, double length, bool vertical, double min_step)
{
    return snap_to_ticks(data, tick_count(length, vertical), min_step);
}

void draw_grid(cairo_t *cr, const Plot &plot)
{
    Saved saved(cr);
    const Rect &a = plot.area;
    for (double v : plot.x.ticks.values) {
        const double x = std::round(plot.px(v)) + 0.5;
        cairo_move_to(cr, x, a.y);
        cairo_line_to(cr, x, a.bottom());
    }
    for (double v : plot.y.ticks.values) {
        const double y = std::round(plot.py(v)) + 0.5;
        cairo_move_to(cr, a.x, y);
        cairo_line_to(cr, a.right(), y);
    }
    set_colour(cr, grid_colour);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void draw_axes(cairo_t *cr, const Plot &plot, bool with_x_labels)
{
    Saved saved(cr);
    const Rect &a = plot.area;
    // Whole pixels plus a half: a 1 px line on a pixel row stays sharp.
    cairo_rectangle(cr, std::round(a.x) + 0.5, std::round(a.y) + 0.5, std::round(a.w) - 1, std::round(a.h) - 1);
    for (double v : plot.y.ticks.values) {
        const double y = std::round(plot.py(v)) + 0.5;
        cairo_move_to(cr, a.x, y);
        cairo_line_to(cr, a.x - tick_length, y);
    }
    for (double v : plot.x.ticks.values) {
        const double x = std::round(plot.px(v)) + 0.5;
        cairo_move_to(cr, x, a.bottom());
        cairo_line_to(cr, x, a.bottom() + tick_length);
    }
    set_colour(cr, black);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);

    const TextStyle ticks{tick_size};
    double labels_left = a.x;    // left edge of the widest y tick label
    for (double v : plot.y.ticks.values) {
        const Rect box = draw_text(cr, tick_label(v, plot.y.ticks.step), a.x - tick_length - 3,
                                   std::round(plot.py(v)) + 0.5, ticks, HAlign::right, VAlign::middle);
        labels_left = std::min(labels_left, box.x);
    }
    const TextStyle title{label_size};
    if (with_x_labels) {
        for (double v : plot.x.ticks.values)
            draw_text(cr, tick_label(v, plot.x.ticks.step), std::round(plot.px(v)) + 0.5,
                      a.bottom() + tick_length + 2, ticks, HAlign::centre, VAlign::top);
        draw_text(cr, fit_text(cr, plot.x.label, title, a.w), a.x + a.w / 2,
                  a.bottom() + tick_length + 2 + tick_size * 1.3 + 8, title, HAlign::centre, VAlign::top);
    }
    // The y title reads upwards, just left of the tick labels.
    draw_text(cr, fit_text(cr, plot.y.label, title, a.h), labels_left - 10, a.y + a.h / 2, title,
              HAlign::centre, VAlign::bottom, -std::numbers::pi / 2);
}

Clip::Clip(cairo_t *cr, const Rect &area) : saved(cr)
{
    cairo_rectangle(cr, area.x, area.y, area.w, area.h);
    cairo_clip(cr);
}

void draw_title(cairo_t *cr, const std::string &title, double page_width)
{
    const TextStyle style{title_size, true};
    draw_text(cr, fit_text(cr, title, style, page_width - 40), page_width / 2, 14, style, HAlign::centre,
              VAlign::top);
}

void draw_note(cairo_t *cr, const Rect &area, const std::string &note)
{
    const TextStyle style{label_size, false, hex(0x777777)};
    draw_text(cr, fit_text(cr, note, style, area.w - 20), area.x + area.w / 2, area.y + area.h / 2, style,
              HAlign::centre, VAlign::middle);
}

LegendEntry line_entry(std::string text, Stroke stroke)
{
    return {std::move(text), [stroke](cairo_t *cr, const Rect &s) {
                cairo_move_to(cr, s.x, s.y + s.h / 2);
                cairo_line_to(cr, s.right(), s.y + s.h / 2);
                stroke_path(cr, stroke);
            }};
}

LegendEntry band_entry(std::string text, Rgb fill, double alpha, Stroke edge)
{
    return {std::move(text), [=](cairo_t *cr, const Rect &s) {
                cairo_rectangle(cr, s.x, s.y + 2, s.w, s.h - 4);
                set_colour(cr, fill, alpha);
                cairo_fill_preserve(cr);
                stroke_path(cr, edge);
            }};
}

double draw_legend(cairo_t *cr, const Rect &area, const std::vector<LegendEntry> &entries)
{
    constexpr double line = legend_size * 1.75, sample_w = 30, gap = 8;
    const TextStyle style{legend_size};
    const std::size_t fits = static_cast<std::size_t>(std::max(0.0, std::floor(area.h / line)));
    // When not all fit, the last line that fits tells how many are left out.
    const std::size_t shown = entries.size() <= fits ? entries.size() : (fits == 0 ? 0 : fits - 1);
    double y = area.y;
    for (std::size_t i = 0; i < shown; ++i, y += line) {
        Saved saved(cr);
        entries[i].sample(cr, {area.x, y + 2, sample_w, line - 8});
        draw_text(cr, fit_text(cr, entries[i].text, style, area.w - sample_w - gap), area.x + sample_w + gap,
                  y + (line - 4) / 2, style, HAlign::left, VAlign::middle);
    }
    if (shown < entries.size() && fits > 0) {
        draw_text(cr, fit_text(cr, "and " + std::to_string(entries.size() - shown) + " more", style, area.w),
                  area.x + sample_w + gap, y + (line - 4) / 2, style, HAlign::left, VAlign::middle);
        y += line;
    }
    return y;
}

}  // namespace plots
