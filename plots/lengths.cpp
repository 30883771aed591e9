// Track lengths of one fission-track datum: histograms (1 um bins, scaled as
// densities) of the lengths as measured and of their c-axis projections,
// the predicted density with its 95 % band, and the numbers a reader
// compares: means, standard deviations and the K-S test.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "figure.h"

namespace plots {

namespace {

const Rgb histogram_fill = hex(0xb8cfe3);
const Rgb histogram_edge = hex(0x4a6f8f);
const Rgb predicted_colour = hex(0xd55e00);
// The pen of the mean line; band_alpha is shared by the band fill and its legend entry.
const Pen predicted_pen{predicted_colour, 1.4};
constexpr double band_alpha = 0.25;

std::string check(const LengthFigure &f)
{
    // The three prediction series must each be empty or as long as grid_um; the measured and
    // projected lengths are not checked here.
    return mismatch({{&f.density, "predicted density"}, {&f.lo95, "lower 95 % bound"}, {&f.hi95, "upper 95 % bound"}},
                    f.grid_um.size(), "lengths");
}

// Fission tracks are at most about 20 um long; a length outside [0, 40) um
// is an error of the data, counted but not binned.
constexpr double longest_length = 40;

bool usable_length(double l)
{
    // Rejects negatives, NaN (every comparison is false) and lengths of 40 um or more.
    return l >= 0 && l < longest_length;
}

// Only usable lengths enter count, mean and sd; the others are counted in dropped.
struct Histogram {
    std::vector<double> density;    // bin i covers [i, i + 1) um, per um
    int count = 0, dropped = 0;
    double mean = 0, sd = 0;
};

Histogram histogram(const std::vector<double> &lengths)
{
    Histogram h;
    double sum = 0;
    for (double l : lengths) {
        if (!usable_length(l)) {
            ++h.dropped;
            continue;
        }
        // Truncation picks the 1 um bin: 13.7 um falls in bin 13.
        const auto bin = static_cast<std::size_t>(l);
        // The vector grows to the highest bin seen; the bins below it that got no length stay 0.
        if (bin >= h.density.size())
            h.density.resize(bin + 1, 0.0);
        h.density[bin] += 1;
        ++h.count;
        sum += l;
    }
    if (h.count == 0)
        return h;
    // Dividing counts by n gives fractions, and with 1 um bins these are also densities per um.
    // For example, 2 of 4 lengths in one bin give 0.5.
    for (double &v : h.density)
        v /= h.count;
    h.mean = sum / h.count;
    double ss = 0;
    // A second pass over the same usable lengths gives the sum of squares about the mean. The sd
    // is the sample sd, with n - 1; a single length gives 0.
    for (double l : lengths)
        if (usable_length(l))
            ss += (l - h.mean) * (l - h.mean);
    h.sd = h.count > 1 ? std::sqrt(ss / (h.count - 1)) : 0;
    return h;
}

// Mean and standard deviation of the predicted density (trapezoids over
// its grid, normalised by its integral); NaN when it has no mass.
std::pair<double, double> predicted_moments(const LengthFigure &f)
{
    double m0 = 0, m1 = 0, m2 = 0;
    for (std::size_t i = 1; i < f.grid_um.size(); ++i) {
        const double x0 = f.grid_um[i - 1], x1 = f.grid_um[i], y0 = f.density[i - 1], y1 = f.density[i];
        // An interval with any non-finite end is dropped whole and adds nothing to any moment.
        if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1))
            continue;
        // The trapezoid rule: half the interval width times the sum of the values at its ends.
        const double w = (x1 - x0) / 2;
        m0 += w * (y0 + y1);
        m1 += w * (x0 * y0 + x1 * y1);
        m2 += w * (x0 * x0 * y0 + x1 * x1 * y1);
    }
    // The test also catches a NaN or negative mass, not only zero.
    if (!(m0 > 0))
        return {not_given, not_given};
    const double mean = m1 / m0;
    // The variance m2/m0 - mean² can come out slightly negative through rounding, so it is clamped
    // at 0 before the square root.
    return {mean, std::sqrt(std::max(0.0, m2 / m0 - mean * mean))};
}

std::string format(const char *fmt, double a, double b = 0)
{
    char buf[128];
    // The text is cut to 127 characters. Both doubles are always passed, and a format with one
    // conversion ignores the second.
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

struct Kind {
    const char *name, *axis;
    const std::vector<double> *lengths;
    bool predicted;
};

Panel make_length_panel(Drawing &d, const std::string &name, const Rect &outer, const Kind &k, const Histogram &h,
                        const LengthFigure &f)
{
    // The x axis runs to the end of the prediction grid or to the histogram's upper edge, which is
    // its bin count. It is kept between 20 and 40 um: a longest length of 23.4 um gives 24 bins
    // and an axis to 24.
    RangeFinder lengths;
    if (k.predicted)
        lengths.add(f.grid_um);
    lengths.add(static_cast<double>(h.density.size()));
    const double hi = std::min(longest_length, std::max(20.0, lengths.get({0, 20}).hi));
    RangeFinder dens;
    dens.add(h.density);
    if (k.predicted) {
        dens.add(f.density);
        dens.add(f.hi95);
    }
    // The fallback {0, 0} and the max keep top non-negative. The axis gets 8 % headroom, or runs
    // to 0.25 when there is nothing to show.
    const double top = std::max(dens.get({0, 0}).hi, 0.0);
    const AxisSpec x{k.axis, {0, hi}, false, false, true};
    const AxisSpec y{"probability density (\u00b5m\u207b\u00b9)", {0, top > 0 ? 1.08 * top : 0.25}, false, false, true};
    return make_panel(d, name, outer, x, y);
}

void draw_histogram(Drawing &d, const Panel &p, const Histogram &h)
{
    Path bars;
    // Empty bins draw nothing; all bars go into one path so they are filled and stroked in one
    // call.
    for (std::size_t i = 0; i < h.density.size(); ++i)
        if (h.density[i] > 0) {
            const double x0 = p.px(static_cast<double>(i)), x1 = p.px(static_cast<double>(i + 1));
            const double y0 = p.py(0), y1 = p.py(h.density[i]);
            bars.rect({x0, y1, x1 - x0, y0 - y1});
        }
    d.fill_and_stroke(std::move(bars), histogram_fill, 1, {histogram_edge, 0.5, {}, 1, false});
}

void draw_prediction(Drawing &d, const Panel &p, const LengthFigure &f)
{
    // The band is drawn only when both bounds are given.
    if (!f.lo95.empty() && !f.hi95.empty())
        d.fill(band_path(p, f.grid_um, f.lo95, f.hi95), predicted_colour, band_alpha);
    Path mean;
    mean.polyline(mapped(f.grid_um, p.x.scale), mapped(f.density, p.y.scale));
    d.stroke(std::move(mean), predicted_pen, "predicted");
}

void draw(Drawing &d, const LengthFigure &f)
{
    const double top = draw_title(d, f.options.title);
    const bool with_prediction = !f.density.empty();
    // Only one of the two kinds can carry the prediction, and predicted_projected picks which.
    const Kind kinds[] = {
        {"measured", "measured length (\u00b5m)", &f.measured_um, with_prediction && !f.predicted_projected},
        {"projected", "c-axis projected length (\u00b5m)", &f.projected_um, with_prediction && f.predicted_projected},
    };
    std::vector<const Kind *> shown;
    for (const Kind &k : kinds)
        if (!k.lengths->empty() || k.predicted)
            shown.push_back(&k);
    const Histogram measured = histogram(f.measured_um), projected = histogram(f.projected_um);
    // The histogram is chosen by the address of the element in kinds, so shown must point into
    // this array.
    auto histogram_of = [&](const Kind *k) -> const Histogram & { return k == &kinds[0] ? measured : projected; };

    std::vector<LegendEntry> entries;
    const Pen edge{histogram_edge, 0.5, {}, 1, false};
    if (measured.count + projected.count > 0)
        entries.push_back(band_entry("observed lengths, 1\u00a0\u00b5m bins", histogram_fill, 1, &edge));
    if (with_prediction)
        entries.push_back(line_entry("predicted density (posterior mean)", predicted_pen));
    if (!f.lo95.empty() && !f.hi95.empty())
        entries.push_back(band_entry("95\u00a0% interval of the prediction", predicted_colour, band_alpha));
    std::string stats;
    for (const Kind &k : kinds) {
        const Histogram &h = histogram_of(&k);
        if (h.count > 0)
            stats += std::string(k.name == std::string("measured") ? "Measured" : "Projected") + ": n = " +
                     std::to_string(h.count) + format(", mean %.2f \u00b5m, SD %.2f \u00b5m\n", h.mean, h.sd);
    }
    if (with_prediction) {
        const auto [mean, sd] = predicted_moments(f);
        if (std::isfinite(mean))
            stats += std::string("Predicted (") + (f.predicted_projected ? "projected" : "measured") +
                     format("): mean %.2f \u00b5m, SD %.2f \u00b5m\n", mean, sd);
    }
    // The K-S line needs a finite p; D is added only when it is finite too.
    if (std::isfinite(f.ks_p))
        stats += (std::isfinite(f.ks_d) ? format("Kolmogorov\u2013Smirnov: D = %.3f, ", f.ks_d) : "Kolmogorov\u2013Smirnov: ") +
                 format("p = %.2g\n", f.ks_p);
    // Drops the final newline so the paragraph ends on its last line.
    if (!stats.empty())
        stats.pop_back();
    std::vector<Block> blocks{legend_block(entries, 3), paragraph_block(stats, fonts::small)};
    const int dropped = measured.dropped + projected.dropped;
    if (dropped > 0)
        blocks.push_back(paragraph_block(std::to_string(dropped) + " length" + (dropped == 1 ? "" : "s") +
                                             " not shown, not in 0\u201340 \u00b5m",
                                         fonts::small, warning_colour));
    // Two panels force the legend strip below, leaving the panels the full width.
    const Rect area = layout_page(d, top, blocks, shown.size() > 1);
    if (shown.empty()) {
        // A placeholder panel with a generic axis name and no prediction. With an empty histogram
        // it spans 0..20 um by 0..0.25.
        const Kind none{"measured", "track length (\u00b5m)", &f.measured_um, false};
        const Panel p = make_length_panel(d, "measured", area, none, measured, f);
        draw_grid(d, p);
        draw_note(d, p.area, "No lengths to show");
        draw_axes(d, p);
        return;
    }
    const std::vector<Rect> cells = grid_cells(area, shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const Kind &k = *shown[i];
        const Panel p = make_length_panel(d, k.name, cells[i], k, histogram_of(&k), f);
        draw_grid(d, p);
        // Clipping keeps bars and the band that go beyond the axis ranges inside the panel.
        d.begin_clip(p.area);
        draw_histogram(d, p, histogram_of(&k));
        if (k.predicted)
            draw_prediction(d, p, f);
        d.end_clip();
        draw_axes(d, p);
    }
}

}  // namespace

bool draw_lengths(const LengthFigure &fig, Drawing *out, std::string *message)
{
    // The options are checked only when the data pass check, so only one fault is reported.
    return draw_figure(fig.options, check(fig), [&](Drawing &d) { draw(d, fig); }, out, message);
}

bool write_lengths(const LengthFigure &fig, const std::string &base, std::string *message)
{
    return write_figure(draw_lengths, fig, base, message);
}

}  // namespace plots
