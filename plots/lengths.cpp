// Observed track lengths (a histogram in 1 um bins, scaled as a density)
// against the length density the posterior predicts, with its 95 % band.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "axes.h"
#include "figures.h"
#include "layout.h"

namespace plots {

namespace {

const Rgb histogram_fill = hex(0xb8cfe3);
const Rgb histogram_edge = hex(0x4a6f8f);
const Rgb predicted_colour = hex(0xd55e00);
const Stroke predicted_stroke{predicted_colour, 2.4};
constexpr double band_alpha = 0.25;

std::string check(const LengthFigure &f)
{
    return mismatch({{&f.density, "predicted density"}, {&f.lo95, "lower 95 % bound"}, {&f.hi95, "upper 95 % bound"}},
                    f.grid_um.size(), "lengths");
}

// Fission tracks are at most about 20 um long; a length outside [0, 40) um
// is an error of the data, counted but not binned.
constexpr double longest_length = 40;

bool usable_length(double l)
{
    return l >= 0 && l < longest_length;
}

// The observed lengths in 1 um bins [i, i + 1), as a density (per um): each
// bin's count over the number of lengths, so that the bars have unit area,
// like the predicted density.
struct Histogram {
    std::vector<double> density;    // bin i covers [i, i + 1) um
    int count = 0;
    double mean = 0, sd = 0;
};

Histogram histogram(const std::vector<double> &lengths)
{
    Histogram h;
    double sum = 0;
    for (double l : lengths) {
        if (!usable_length(l))
            continue;
        const auto bin = static_cast<std::size_t>(l);
        if (bin >= h.density.size())
            h.density.resize(bin + 1, 0.0);
        h.density[bin] += 1;
        ++h.count;
        sum += l;
    }
    if (h.count == 0)
        return h;
    for (double &d : h.density)
        d /= h.count;
    h.mean = sum / h.count;
    double ss = 0;
    for (double l : lengths)
        if (usable_length(l))
            ss += (l - h.mean) * (l - h.mean);
    h.sd = h.count > 1 ? std::sqrt(ss / (h.count - 1)) : 0;
    return h;
}

Plot make_length_plot(const LengthFigure &f, const Histogram &h)
{
    const Rect &a = main_area;
    // Lengths from zero to at least 20 um, the range of fission-track
    // lengths, so that figures of different samples compare at a glance.
    RangeFinder lengths;
    lengths.add(f.grid_um);
    lengths.add(static_cast<double>(h.density.size()));
    const Range x = snap_axis_range({0, std::max(20.0, lengths.get({0, 20}).hi)}, a.w, false);
    RangeFinder dens;
    dens.add(h.density);
    dens.add(f.density);
    dens.add(f.hi95);
    const double top = std::max(dens.get({0, 0}).hi, 0.0);
    const Range y = snap_axis_range({0, top > 0 ? 1.08 * top : 0.25}, a.h, true);
    Plot p;
    p.area = a;
    p.x = make_axis(f.projected ? "c-axis projected track length (\u00b5m)" : "Track length (\u00b5m)", x, a.x,
                    a.right(), false);
    p.y = make_axis("Probability density (\u00b5m\u207b\u00b9)", y, a.bottom(), a.y, true);
    return p;
}

void draw_histogram(cairo_t *cr, const Plot &plot, const Histogram &h)
{
    for (std::size_t i = 0; i < h.density.size(); ++i)
        if (h.density[i] > 0) {
            const double x0 = plot.px(static_cast<double>(i)), x1 = plot.px(static_cast<double>(i + 1));
            const double y0 = plot.py(0), y1 = plot.py(h.density[i]);
            cairo_rectangle(cr, x0, y1, x1 - x0, y0 - y1);
        }
    set_colour(cr, histogram_fill);
    cairo_fill_preserve(cr);
    stroke_path(cr, {histogram_edge, 1});
}

// The band between lo95 and hi95 where both are finite, in runs between gaps.
void draw_band(cairo_t *cr, const Plot &plot, const LengthFigure &f)
{
    if (f.lo95.empty() || f.hi95.empty())
        return;
    const std::size_t n = f.grid_um.size();
    auto ok = [&](std::size_t i) {
        return std::isfinite(f.grid_um[i]) && std::isfinite(f.lo95[i]) && std::isfinite(f.hi95[i]);
    };
    for (std::size_t i = 0; i < n;) {
        if (!ok(i)) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < n && ok(end))
            ++end;
        // Along the upper bound, then back along the lower one.
        for (std::size_t j = i; j < end; ++j)
            cairo_line_to(cr, plot.px(f.grid_um[j]), plot.py(f.hi95[j]));
        for (std::size_t j = end; j-- > i;)
            cairo_line_to(cr, plot.px(f.grid_um[j]), plot.py(f.lo95[j]));
        cairo_close_path(cr);
        i = end;
    }
    set_colour(cr, predicted_colour, band_alpha);
    cairo_fill(cr);
}

void draw_prediction(cairo_t *cr, const Plot &plot, const LengthFigure &f)
{
    std::vector<double> x(f.grid_um.size()), y(f.density.size());
    std::transform(f.grid_um.begin(), f.grid_um.end(), x.begin(), [&](double v) { return plot.px(v); });
    std::transform(f.density.begin(), f.density.end(), y.begin(), [&](double v) { return plot.py(v); });
    add_polyline(cr, x, y);
    stroke_path(cr, predicted_stroke);
}

std::string format(const char *fmt, double value)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, fmt, value);
    return buf;
}

void draw_length_legend(cairo_t *cr, const LengthFigure &f, const Histogram &h)
{
    std::vector<LegendEntry> entries;
    if (h.count > 0)
        entries.push_back(band_entry("Observed, n = " + std::to_string(h.count), histogram_fill, 1,
                                     {histogram_edge, 1}));
    if (!f.density.empty())
        entries.push_back(line_entry("Predicted (mean)", predicted_stroke));
    if (!f.lo95.empty() && !f.hi95.empty())
        entries.push_back(band_entry("95 % interval", predicted_colour, band_alpha, {white, 0}));
    double y = draw_legend(cr, side_column, entries);
    const TextStyle style{legend_size};
    // The mean and standard deviation of the observed lengths, the numbers a
    // reader compares with the literature (a deviation needs two lengths).
    std::vector<std::string> stats;
    if (h.count > 0)
        stats.push_back(format("Mean length %.2f \u00b5m", h.mean));
    if (h.count > 1)
        stats.push_back(format("Standard deviation %.2f \u00b5m", h.sd));
    for (const std::string &line : stats) {
        draw_text(cr, fit_text(cr, line, style, side_column.w), side_column.x, y + 6, style, HAlign::left,
                  VAlign::top);
        y += legend_size * 1.5;
    }
    const auto dropped = std::count_if(f.observed_um.begin(), f.observed_um.end(),
                                       [](double l) { return !usable_length(l); });
    if (dropped > 0) {
        const TextStyle warn{legend_size, false, hex(0x993300)};
        const std::string note[] = {std::to_string(dropped) + " length" + (dropped == 1 ? "" : "s") + " not shown,",
                                    "not in 0\u201340 \u00b5m"};
        for (const std::string &line : note) {
            draw_text(cr, fit_text(cr, line, warn, side_column.w), side_column.x, y + 6, warn, HAlign::left,
                      VAlign::top);
            y += legend_size * 1.5;
        }
    }
}

}  // namespace

bool write_lengths(const LengthFigure &fig, const std::string &base, std::string *message)
{
    auto draw = [&fig](cairo_t *cr, double width, double) {
        const Histogram h = histogram(fig.observed_um);
        const Plot plot = make_length_plot(fig, h);
        draw_grid(cr, plot);
        {
            Clip clip(cr, plot.area);
            draw_histogram(cr, plot, h);
            draw_band(cr, plot, fig);
            draw_prediction(cr, plot, fig);
        }
        if (h.count == 0 && fig.density.empty())
            draw_note(cr, plot.area, "No lengths to show");
        draw_axes(cr, plot);
        draw_title(cr, fig.title, width);
        draw_length_legend(cr, fig, h);
    };
    return write_figure(check(fig), draw, base, message);
}

}  // namespace plots
