// The density of thermal histories in t-T space, with the constraints, the
// expected model, the median, the 95 % band, the maximum-likelihood path, a
// reference path and the envelopes of good and acceptable fits.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include <tuple>

#include "figure.h"
#include "marks.h"

namespace plots {

namespace {

const Pen mean_pen{black, 1.7};
const Pen faint_mean_pen{black, 1.1, {1.2, 1.6}};
const Pen median_pen{hex(0xf4f4f4), 0.9};
const Pen median_halo_pen{hex(0x333333), 1.9};
const Pen band_pen{black, 0.8, {3.5, 2}};
const Pen best_pen{hex(0xd55e00), 1.4};
const Pen truth_pen{hex(0x0072b2), 1.5, {5, 1.6, 1.2, 1.6}};
const Pen box_pen{black, 0.9, {}, 1, false};
const Pen start_box_pen{black, 0.9, {3, 1.8}, 1, false};
const Pen present_pen{hex(0xcc0000), 1.3, {}, 1, false};
const Rgb good_colour = hex(0xcc79a7), acceptable_colour = hex(0x009e73);
constexpr double halo = 1.6;

// Below this fraction of its column's most probable cell, the density
// around the expected model counts as negligible.
constexpr double negligible = 0.1;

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
    for (const Band *b : {&f.good, &f.acceptable})
        if (b->lo.size() != b->x.size() || b->hi.size() != b->x.size())
            return "an envelope has " + std::to_string(b->x.size()) + " times but " + std::to_string(b->lo.size()) +
                   " lower and " + std::to_string(b->hi.size()) + " upper temperatures";
    return mismatch({{&f.mean, "mean path"}, {&f.median, "median path"}, {&f.lo95, "lower 95 % bound"},
                     {&f.hi95, "upper 95 % bound"}},
                    f.time.size(), "times");
}

struct Ranges {
    Range t, T;
};

Ranges ranges(const PathDensityFigure &f)
{
    Ranges r;
    r.t = widen({f.t_min, f.t_max}, {-100, 0}, 1);
    // A range widened around the present would reach into the future.
    if (r.t.hi > 0 && !(std::max(f.t_min, f.t_max) > 0))
        r.t = {r.t.lo - r.t.hi, 0};
    r.T = widen({f.T_min, f.T_max}, {0, 200}, 1);
    return r;
}

// The plot: x is the age (-t), the oldest on the left; T grows downwards.
// The axes cover the grid exactly, so that its cells fall where they belong.
Panel make_tt_panel(Drawing &d, const Rect &outer, const Ranges &r)
{
    AxisSpec x{"Time (Ma)", {-r.t.hi, -r.t.lo}, false, true, false};
    AxisSpec y{"Temperature (\u00b0C)", r.T, false, true, false};
    return make_panel(d, "t-T", outer, x, y);
}

double density_at(const PathDensityFigure &f, int i_time, int i_temp)
{
    if (i_time < 0 || i_time >= f.n_time || i_temp < 0 || i_temp >= f.n_temp)
        return 0;
    const double v = f.density[static_cast<std::size_t>(i_time) * f.n_temp + i_temp];
    return std::isfinite(v) && v > 0 ? v : 0;
}

double peak_density(const PathDensityFigure &f)
{
    double peak = 0;
    for (double v : f.density)
        if (std::isfinite(v))
            peak = std::max(peak, v);
    return peak;
}

std::uint32_t argb(Rgb c)
{
    auto byte = [](double u) { return static_cast<std::uint32_t>(std::lround(255 * std::clamp(u, 0.0, 1.0))); };
    return 0xff000000u | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// Position of a fraction on the colour scale: 0 at zero, 1 at the peak, by
// its square root.
double level(double v, double peak)
{
    return std::sqrt(v / peak);
}

void draw_density(Drawing &d, const PathDensityFigure &f, const Panel &p, double peak)
{
    if (peak <= 0)
        return;
    Raster r;
    r.width = f.n_time;
    r.height = f.n_temp;
    r.argb.resize(static_cast<std::size_t>(f.n_time) * f.n_temp);
    // Image rows from the top (the coolest) and columns from the left (the oldest).
    for (int row = 0; row < f.n_temp; ++row)
        for (int col = 0; col < f.n_time; ++col) {
            const double v = density_at(f, col, row);
            r.argb[static_cast<std::size_t>(row) * f.n_time + col] = v > 0 ? argb(density_colour(level(v, peak))) : 0u;
        }
    r.where = p.area;
    d.add(std::move(r));
}

Path curve_path(const Panel &p, const std::vector<double> &t, const std::vector<double> &T)
{
    std::vector<double> x, y;
    for (std::size_t i = 0; i < std::min(t.size(), T.size()); ++i) {
        x.push_back(p.px(-t[i]));
        y.push_back(p.py(T[i]));
    }
    Path path;
    path.polyline(x, y);
    return path;
}

// Whether paths pass near the expected model at (t, T): the five cells
// about it hold at least a tenth of what the column's most probable five
// cells hold. Where no density is given, every point counts as passed.
bool well_visited(const PathDensityFigure &f, const Ranges &r, double t, double T)
{
    if (f.n_time == 0 || f.n_temp == 0)
        return true;
    // The cell of (t, T); a point off the grid (or not a number) gets the
    // index one past its edge, so that no cell about it holds any paths.
    auto index = [](double v, double lo, double width, int n) {
        const double u = std::floor((v - lo) / width * n);
        return std::isfinite(u) ? static_cast<int>(std::clamp(u, -2.0, n + 1.0)) : n + 1;
    };
    const int column = std::clamp(index(t, r.t.lo, r.t.width(), f.n_time), 0, f.n_time - 1);
    const int j = index(T, r.T.lo, r.T.width(), f.n_temp);
    // Five cells, so that a mean at the edge of a narrow band of paths
    // (the rounding of the grid) still counts as passed.
    auto near = [&](int c) {
        double sum = 0;
        for (int k = c - 2; k <= c + 2; ++k)
            sum += density_at(f, column, k);
        return sum;
    };
    double best = 0;
    for (int c = 0; c < f.n_temp; ++c)
        best = std::max(best, near(c));
    return best <= 0 || near(j) >= negligible * best;
}

// The expected model, solid where paths pass and dotted where few do.
// Returns whether any part is dotted.
bool draw_expected(Drawing &d, const PathDensityFigure &f, const Ranges &r, const Panel &p)
{
    std::vector<bool> visited;
    for (std::size_t i = 0; i < f.mean.size(); ++i)
        visited.push_back(well_visited(f, r, f.time[i], f.mean[i]));
    Path solid, faint;
    bool any_faint = false;
    const Path *last = nullptr;    // the path the segment before went into
    for (std::size_t i = 0; i + 1 < f.mean.size(); ++i) {
        const double x0 = p.px(-f.time[i]), y0 = p.py(f.mean[i]), x1 = p.px(-f.time[i + 1]), y1 = p.py(f.mean[i + 1]);
        if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
            last = nullptr;
            continue;
        }
        Path &into = visited[i] && visited[i + 1] ? solid : faint;
        any_faint = any_faint || &into == &faint;
        if (last != &into)
            into.move_to(x0, y0);
        into.line_to(x1, y1);
        last = &into;
    }
    if (f.mean.size() == 1)
        solid = curve_path(p, f.time, f.mean);
    stroke_with_halo(d, faint, faint_mean_pen, halo, "expected-faint");
    stroke_with_halo(d, solid, mean_pen, halo, "expected");
    return any_faint;
}

void add_box(Path &path, const Panel &p, const TtBox &b)
{
    const double x0 = p.px(-b.t_min), x1 = p.px(-b.t_max), y0 = p.py(b.T_min), y1 = p.py(b.T_max);
    if (std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1))
        path.rect({std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)});
}

bool is_set(const TtBox &b)
{
    return b.t_min != b.t_max || b.T_min != b.T_max;
}

bool has_present(const PathDensityFigure &f)
{
    return std::isfinite(f.present_mean) && std::isfinite(f.present_sd) && f.present_sd >= 0;
}

Band negated(const Band &b)
{
    Band out = b;
    for (double &x : out.x)
        x = -x;
    return out;
}

// Everything drawn over the density; returns whether the expected model
// was dotted somewhere.
bool draw_paths(Drawing &d, const PathDensityFigure &f, const Ranges &r, const Panel &p)
{
    d.begin_clip(p.area);
    for (const auto &[band, colour, dashed] : {std::tuple{&f.acceptable, acceptable_colour, true},
                                                std::tuple{&f.good, good_colour, false}}) {
        const Band b = negated(*band);
        Pen edge{colour, 1.1, dashed ? std::vector<double>{3, 1.5} : std::vector<double>{}};
        Shape s;
        s.path = band_path(p, b.x, b.lo, b.hi);
        s.filled = true;
        s.fill = colour;
        s.fill_alpha = 0.18;
        s.stroked = true;
        s.pen = edge;
        s.id = colour.r == good_colour.r ? "good" : "acceptable";
        d.add(std::move(s));
    }
    Path boxes, start;
    for (const TtBox &b : f.boxes)
        add_box(boxes, p, b);
    if (is_set(f.start_box))
        add_box(start, p, f.start_box);
    stroke_with_halo(d, start, start_box_pen, halo);
    stroke_with_halo(d, boxes, box_pen, halo);
    stroke_with_halo(d, curve_path(p, f.time, f.lo95), band_pen, halo);
    stroke_with_halo(d, curve_path(p, f.time, f.hi95), band_pen, halo);
    d.stroke(curve_path(p, f.time, f.median), median_halo_pen);
    d.stroke(curve_path(p, f.time, f.median), median_pen, "median");
    const bool faint = draw_expected(d, f, r, p);
    if (!f.prior)
        stroke_with_halo(d, curve_path(p, f.best.x, f.best.y), best_pen, halo, "maximum-likelihood");
    stroke_with_halo(d, curve_path(p, f.truth.x, f.truth.y), truth_pen, halo, "truth");
    d.end_clip();
    if (has_present(f)) {
        // At 0 Ma, on the right edge: a bar over mean +- 2 sd and a tick at the mean.
        const double x = p.area.right() - 3.5;
        Path bar;
        add_error_bar(bar, x, p.py(f.present_mean - 2 * f.present_sd), x, p.py(f.present_mean + 2 * f.present_sd), 2.5);
        bar.move_to(x - 3.5, p.py(f.present_mean));
        bar.line_to(x + 3.5, p.py(f.present_mean));
        stroke_with_halo(d, bar, present_pen, halo, "present-day");
    }
    return faint;
}

std::string cell_size(const PathDensityFigure &f, const Ranges &r)
{
    if (f.n_temp <= 0)
        return "1 \u00b0C";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.3g \u00b0C", r.T.width() / f.n_temp);
    return buf;
}

// Fractions labelled on the colour bar: 0 and the values 1, 2 and 5 x 10^n
// up to the peak, as many as keep their labels apart on the square-root
// scale (the larger ones first).
std::vector<std::pair<double, std::string>> colour_ticks(double peak, double width)
{
    std::vector<double> candidates;
    for (int e = static_cast<int>(std::floor(std::log10(peak))); e >= static_cast<int>(std::floor(std::log10(peak))) - 3;
         --e)
        for (double m : {5.0, 2.0, 1.0}) {
            const double v = m * std::pow(10.0, e);
            if (v <= peak * (1 + 1e-9))
                candidates.push_back(v);
        }
    auto x_of = [&](double v) { return level(v, peak) * width; };
    auto label = [](double v) { return v == 0 ? std::string("0") : tick_label(v, v); };
    auto half = [&](double v) { return measure_text(label(v), fonts::small).width / 2; };
    std::vector<std::pair<double, std::string>> kept{{0.0, "0"}};
    double right_edge = width + 1e9;    // left edge of the label kept last, from the right
    for (double v : candidates) {
        const double x = x_of(v);
        if (x + half(v) + 3 > right_edge || x - half(v) - 3 < half(0) || x + half(v) > width + half(v))
            continue;
        kept.push_back({v, label(v)});
        right_edge = x - half(v);
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

// The colour bar across its block, its ticks of fractions below it.
Block colour_bar_block(double peak)
{
    constexpr double bar_h = 8;
    const double label_h = measure_text("0", fonts::small).height;
    return {[=](double) { return bar_h + tick_length + 1 + label_h; },
            [=](Drawing &d, const Rect &block) {
                // Inset by half a label, so that the end labels stay in the block.
                const double inset = measure_text("0.05", fonts::small).width / 2;
                const Rect r{block.x + inset, block.y, block.w - 2 * inset, block.h};
                constexpr int steps = 40;
                const double top = peak > 0 ? peak : 1;
                for (int i = 0; i < steps; ++i) {
                    Path cell;
                    const double x0 = r.x + r.w * i / steps, x1 = r.x + r.w * (i + 1) / steps;
                    cell.rect({x0, r.y, x1 - x0 + (i + 1 < steps ? 0.3 : 0), bar_h});
                    d.fill(std::move(cell), density_colour((i + 0.5) / steps));
                }
                Path frame;
                frame.rect({r.x, r.y, r.w, bar_h});
                for (const auto &[v, text] : colour_ticks(top, r.w)) {
                    const double x = r.x + level(v, top) * r.w;
                    frame.move_to(x, r.y + bar_h);
                    frame.line_to(x, r.y + bar_h + tick_length);
                    d.text(text, fonts::small, black, x, r.y + bar_h + tick_length + 1, HAlign::centre, VAlign::top);
                }
                d.stroke(std::move(frame), {black, 0.5, {}, 1, false});
            }};
}

LegendEntry box_entry(std::string text, Pen pen)
{
    return {std::move(text), [pen](Drawing &d, const Rect &s) {
                Path p;
                p.rect({s.x + 2, s.y + 0.5, s.w - 4, s.h - 1});
                d.stroke(std::move(p), pen);
            }};
}

std::vector<LegendEntry> legend_entries(const PathDensityFigure &f, bool faint)
{
    std::vector<LegendEntry> e;
    if (!f.mean.empty())
        e.push_back(line_entry(f.prior ? "expected model of the prior (mean)" : "expected model (mean)", mean_pen));
    if (faint)
        e.push_back(line_entry("expected model where few paths pass", faint_mean_pen));
    if (!f.median.empty())
        e.push_back({"median", [](Drawing &d, const Rect &s) {
                         Path p;
                         p.move_to(s.x, s.y + s.h / 2);
                         p.line_to(s.right(), s.y + s.h / 2);
                         d.stroke(p, median_halo_pen);
                         d.stroke(p, median_pen);
                     }});
    if (!f.lo95.empty() || !f.hi95.empty())
        e.push_back(line_entry("95\u00a0% credible interval", band_pen));
    if (!f.prior && !f.best.x.empty())
        e.push_back(line_entry("maximum likelihood", best_pen));
    if (!f.truth.x.empty())
        e.push_back(line_entry(f.truth_label.empty() ? "reference path" : f.truth_label, truth_pen));
    const Pen good_edge{good_colour, 1.1}, acceptable_edge{acceptable_colour, 1.1, {3, 1.5}};
    if (!f.good.x.empty())
        e.push_back(band_entry("good fits (every p\u00a0\u2265\u00a00.5)", good_colour, 0.18, &good_edge));
    if (!f.acceptable.x.empty())
        e.push_back(band_entry("acceptable fits (every p\u00a0\u2265\u00a00.05)", acceptable_colour, 0.18, &acceptable_edge));
    if (!f.boxes.empty())
        e.push_back(box_entry("constraint box", box_pen));
    if (is_set(f.start_box))
        e.push_back(box_entry("start box", start_box_pen));
    if (has_present(f))
        e.push_back({"present-day temperature, mean\u00a0\u00b1\u00a02\u03c3", [](Drawing &d, const Rect &s) {
                         Path p;
                         add_error_bar(p, s.x + 3, s.y + s.h / 2, s.right() - 3, s.y + s.h / 2, 2.5);
                         d.stroke(std::move(p), present_pen);
                     }});
    return e;
}

void draw(Drawing &d, const PathDensityFigure &f)
{
    const double top = draw_title(d, f.options.title);
    const Ranges r = ranges(f);
    const double peak = peak_density(f);
    // Which legend lines there are depends on what is drawn; the layout
    // needs them first. The fading is worked out again when drawn.
    bool faint = false;
    for (std::size_t i = 0; i < f.mean.size(); ++i)
        faint = faint || (std::isfinite(f.mean[i]) && !well_visited(f, r, f.time[i], f.mean[i]));
    std::vector<Block> blocks;
    if (f.prior)
        blocks.push_back(paragraph_block("Prior: paths drawn without the data", fonts::heading, warning_colour));
    if (peak > 0) {
        blocks.push_back(paragraph_block(std::string(f.prior ? "Fraction of prior paths" : "Fraction of paths") +
                                             " per " + cell_size(f, r) + " cell at each time, square-root scale",
                                         fonts::small));
        blocks.push_back(colour_bar_block(peak));
    }
    blocks.push_back(legend_block(legend_entries(f, faint), 3));
    const Rect outer = layout_page(d, top, blocks);
    const Panel p = make_tt_panel(d, outer, r);
    draw_grid(d, p);
    draw_density(d, f, p, peak);
    draw_paths(d, f, r, p);
    if (peak <= 0 && f.mean.empty() && f.best.x.empty() && f.truth.x.empty())
        draw_note(d, p.area, "No paths to show");
    draw_axes(d, p);
}

}  // namespace

bool draw_path_density(const PathDensityFigure &fig, Drawing *out, std::string *message)
{
    return draw_figure(fig.options, check(fig), [&](Drawing &d) { draw(d, fig); }, out, message);
}

bool write_path_density(const PathDensityFigure &fig, const std::string &base, std::string *message)
{
    return write_figure(draw_path_density, fig, base, message);
}

}  // namespace plots
