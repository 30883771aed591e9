// The posterior density of thermal histories in t-T space, with the
// constraint boxes, the mean path and its 95 % band.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "axes.h"
#include "figures.h"
#include "layout.h"

namespace plots {

namespace {

const Stroke mean_stroke{black, 2.4, {}, 1, 3};
const Stroke band_stroke{black, 1.4, {7, 4}, 1, 2.5};
const Stroke best_stroke{hex(0xd55e00), 2.2, {}, 1, 3};
const Stroke truth_stroke{hex(0x0072b2), 2.2, {10, 4, 2, 4}, 1, 3};
const Stroke box_stroke{black, 1.6, {}, 1, 2.5};
const Stroke start_box_stroke{black, 1.6, {5, 3}, 1, 2.5};

std::string check(const PathDensityFigure &f)
{
    if (f.n_time < 0 || f.n_temp < 0)
        return "the density grid has a negative size";
    const std::uint64_t cells = static_cast<std::uint64_t>(f.n_time) * static_cast<std::uint64_t>(f.n_temp);
    if (f.density.size() != cells)
        return "the density has " + std::to_string(f.density.size()) + " values for a grid of " +
               std::to_string(f.n_time) + " times by " + std::to_string(f.n_temp) + " temperatures";
    if (f.best.x.size() != f.best.y.size() || f.truth.x.size() != f.truth.y.size())
        return "a path has times and temperatures of different lengths";
    return mismatch({{&f.mean, "mean path"}, {&f.lo95, "lower 95 % bound"}, {&f.hi95, "upper 95 % bound"}},
                    f.time.size(), "times");
}

// The t-T plot: x is the age (-t), drawn from the oldest on the left.
struct TtPlot {
    Plot plot;
    Range t, T;    // the axis ranges, which the density grid covers
    double x(double time) const { return plot.px(-time); }
    double y(double temp) const { return plot.py(temp); }
};

TtPlot make_tt_plot(const PathDensityFigure &f)
{
    TtPlot p;
    p.t = widen({f.t_min, f.t_max}, {-100, 0}, 1);
    // A range widened around the present would reach into the future.
    if (p.t.hi > 0 && !(std::max(f.t_min, f.t_max) > 0))
        p.t = {p.t.lo - p.t.hi, 0};
    p.T = widen({f.T_min, f.T_max}, {0, 200}, 1);
    const Rect &a = main_area;
    p.plot.area = a;
    p.plot.x = make_axis("Time (Ma)", {-p.t.hi, -p.t.lo}, a.right(), a.x, false);
    p.plot.y = make_axis("Temperature (\u00b0C)", p.T, a.y, a.bottom(), true);
    return p;
}

double peak_density(const std::vector<double> &density)
{
    double peak = 0;
    for (double v : density)
        if (std::isfinite(v))
            peak = std::max(peak, v);
    return peak;
}

// Position of a density on the colour scale: 0 at zero, 1 at the peak, by
// the square root of the density. Paths converge on the surface temperature
// today, so the columns near the present hold the peak; on a linear scale
// the spread of paths earlier in the history would all be drawn in the
// palest colours.
double level(double v, double peak)
{
    return std::sqrt(v / peak);
}

std::uint32_t argb(Rgb c)
{
    auto byte = [](double u) { return static_cast<std::uint32_t>(std::lround(255 * std::clamp(u, 0.0, 1.0))); };
    return 0xff000000u | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// The density as an image of the plot area, pixel for pixel, each pixel
// coloured by the grid cell under its centre; cells without paths (zero, or
// not a number) stay transparent. Drawn at full size rather than scaled up
// from the grid, so that cells keep sharp edges in the SVG too.
Surface density_image(const PathDensityFigure &f, const TtPlot &p, double peak)
{
    const int w = static_cast<int>(p.plot.area.w), h = static_cast<int>(p.plot.area.h);
    Surface image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS)
        return image;
    cairo_surface_flush(image.get());
    unsigned char *data = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    auto cell = [](int pixel, int pixels, int cells) {
        return std::min(cells - 1, static_cast<int>((pixel + 0.5) / pixels * cells));
    };
    for (int row = 0; row < h; ++row) {
        // The top row is the lowest temperature, the left column the oldest time.
        const int i_temp = cell(row, h, f.n_temp);
        auto *line = reinterpret_cast<std::uint32_t *>(data + static_cast<std::ptrdiff_t>(row) * stride);
        for (int col = 0; col < w; ++col) {
            const int i_time = cell(col, w, f.n_time);
            const double v = f.density[static_cast<std::size_t>(i_time) * f.n_temp + i_temp];
            line[col] = v > 0 && std::isfinite(v) ? argb(density_colour(level(v, peak))) : 0u;
        }
    }
    cairo_surface_mark_dirty(image.get());
    return image;
}

void draw_density(cairo_t *cr, const PathDensityFigure &f, const TtPlot &p, double peak)
{
    if (peak <= 0)
        return;
    const Surface image = density_image(f, p, peak);
    Saved saved(cr);
    cairo_set_source_surface(cr, image.get(), p.plot.area.x, p.plot.area.y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
}

void add_box(cairo_t *cr, const TtPlot &p, const TtBox &b)
{
    const double x0 = p.x(b.t_min), x1 = p.x(b.t_max), y0 = p.y(b.T_min), y1 = p.y(b.T_max);
    if (std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1))
        cairo_rectangle(cr, std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0));
}

bool is_set(const TtBox &b)
{
    return b.t_min != b.t_max || b.T_min != b.T_max;
}

void draw_curve(cairo_t *cr, const TtPlot &p, const std::vector<double> &t, const std::vector<double> &T,
                const Stroke &stroke)
{
    std::vector<double> x(t.size()), y(T.size());
    std::transform(t.begin(), t.end(), x.begin(), [&](double v) { return p.x(v); });
    std::transform(T.begin(), T.end(), y.begin(), [&](double v) { return p.y(v); });
    add_polyline(cr, x, y);
    stroke_path(cr, stroke);
}

void draw_paths(cairo_t *cr, const PathDensityFigure &f, const TtPlot &p)
{
    Clip clip(cr, p.plot.area);
    if (is_set(f.start_box)) {
        add_box(cr, p, f.start_box);
        stroke_path(cr, start_box_stroke);
    }
    for (const TtBox &b : f.boxes)
        add_box(cr, p, b);
    stroke_path(cr, box_stroke);
    draw_curve(cr, p, f.time, f.lo95, band_stroke);
    draw_curve(cr, p, f.time, f.hi95, band_stroke);
    draw_curve(cr, p, f.time, f.mean, mean_stroke);
    draw_curve(cr, p, f.best.x, f.best.y, best_stroke);
    draw_curve(cr, p, f.truth.x, f.truth.y, truth_stroke);
}

// The colour bar with its scale of probabilities, top = the peak.
void draw_colour_scale(cairo_t *cr, double peak)
{
    const Rect &bar = colour_bar;
    const TextStyle heading{legend_size, true};
    draw_text(cr, "Path probability", bar.x, side_column.y, heading, HAlign::left, VAlign::top);
    draw_text(cr, "per cell, at each time", bar.x, side_column.y + legend_size * 1.2, TextStyle{11},
              HAlign::left, VAlign::top);
    {
        Saved saved(cr);
        const Pattern ramp(cairo_pattern_create_linear(0, bar.bottom(), 0, bar.y));
        // density_colour is linear between tenths of its range, as is the ramp.
        for (int i = 0; i <= 10; ++i) {
            const Rgb c = density_colour(i / 10.0);
            cairo_pattern_add_color_stop_rgb(ramp.get(), i / 10.0, c.r, c.g, c.b);
        }
        cairo_set_source(cr, ramp.get());
        cairo_rectangle(cr, bar.x, bar.y, bar.w, bar.h);
        cairo_fill(cr);
    }
    const double top = peak > 0 ? peak : 1;
    const Ticks ticks = nice_ticks({0, top}, static_cast<int>(bar.h / 45) + 1);
    auto y_of = [&](double v) { return std::round(bar.bottom() - level(v, top) * bar.h) + 0.5; };
    cairo_rectangle(cr, bar.x + 0.5, bar.y + 0.5, bar.w - 1, bar.h - 1);
    for (double v : ticks.values) {
        cairo_move_to(cr, bar.right(), y_of(v));
        cairo_line_to(cr, bar.right() + 4, y_of(v));
    }
    set_colour(cr, black);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    for (double v : ticks.values)
        draw_text(cr, tick_label(v, ticks.step), bar.right() + 7, y_of(v), TextStyle{tick_size}, HAlign::left,
                  VAlign::middle);
}

LegendEntry box_entry(std::string text, Stroke stroke)
{
    return {std::move(text), [stroke](cairo_t *cr, const Rect &s) {
                cairo_rectangle(cr, s.x + 3, s.y + 1, s.w - 6, s.h - 2);
                stroke_path(cr, stroke);
            }};
}

void draw_legend_of(cairo_t *cr, const PathDensityFigure &f)
{
    std::vector<LegendEntry> entries;
    if (!f.mean.empty())
        entries.push_back(line_entry("Mean path", mean_stroke));
    if (!f.lo95.empty() || !f.hi95.empty())
        entries.push_back(line_entry("95 % band", band_stroke));
    if (!f.best.x.empty())
        entries.push_back(line_entry("Maximum likelihood", best_stroke));
    if (!f.truth.x.empty())
        entries.push_back(line_entry("True path", truth_stroke));
    if (!f.boxes.empty())
        entries.push_back(box_entry("Constraint box", box_stroke));
    if (is_set(f.start_box))
        entries.push_back(box_entry("Start box", start_box_stroke));
    const double top = colour_bar.bottom() + 40;
    draw_legend(cr, {side_column.x, top, side_column.w, side_column.bottom() - top}, entries);
}

}  // namespace

bool write_path_density(const PathDensityFigure &fig, const std::string &base, std::string *message)
{
    auto draw = [&fig](cairo_t *cr, double width, double) {
        const TtPlot p = make_tt_plot(fig);
        const double peak = peak_density(fig.density);
        draw_grid(cr, p.plot);
        {
            Clip clip(cr, p.plot.area);
            draw_density(cr, fig, p, peak);
        }
        draw_paths(cr, fig, p);
        if (peak <= 0 && fig.mean.empty() && fig.best.x.empty() && fig.truth.x.empty())
            draw_note(cr, p.plot.area, "No paths to show");
        draw_axes(cr, p.plot);
        draw_title(cr, fig.title, width);
        draw_colour_scale(cr, peak);
        draw_legend_of(cr, fig);
    };
    return write_figure(check(fig), draw, base, message);
}

}  // namespace plots
