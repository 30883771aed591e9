// Figures of a profile of samples that shared one history: ages against
// elevation or depth with the predicted ages, and the geothermal gradient
// through time.
#include <algorithm>
#include <cmath>
#include <map>

#include "figure.h"
#include "marks.h"

namespace plots {

namespace {

// For each prediction, returns the first message that mismatch gives for its mean, lower or upper
// 95 % bound against its positions. Returns an empty string when every prediction agrees, and also
// when there are no predictions.
std::string check(const AgeElevationFigure &f)
{
    for (const ProfilePrediction &p : f.predicted)
        if (std::string m = mismatch({{&p.mean, "predicted mean"}, {&p.lo95, "lower 95 % bound"},
                                      {&p.hi95, "upper 95 % bound"}},
                                     p.position_m.size(), "positions");
            !m.empty())
            return m;
    return {};
}

// An age is plotted only when both its observed age and its position are finite. Any other age is
// left out of the ranges, the markers, the error bars and the labels alike.
bool shown(const ProfileAge &a)
{
    return std::isfinite(a.observed) && std::isfinite(a.position_m);
}

// A band across the page: ages lo..hi (x) at each position (y).
Path sideways_band(const Panel &p, const ProfilePrediction &pr)
{
    // The band may come out as several closed pieces, one for each run of consecutive positions
    // whose mapped coordinates are all finite.
    Path path;
    std::vector<std::size_t> run;
    // Closes the current run into one polygon: forward along the upper bounds, back along the
    // lower ones, then closed. Example: run {2, 3, 4} gives move to hi[2], then lines to hi[2],
    // hi[3], hi[4], lo[4], lo[3], lo[2], then close. An empty run adds nothing, so flushing after
    // consecutive bad points is harmless.
    auto flush = [&] {
        for (std::size_t k = 0; k < run.size(); ++k)
            path.line_to(p.px(pr.hi95[run[k]]), p.py(pr.position_m[run[k]]));
        for (std::size_t k = run.size(); k-- > 0;)
            path.line_to(p.px(pr.lo95[run[k]]), p.py(pr.position_m[run[k]]));
        if (!run.empty())
            path.close();
        run.clear();
    };
    // The loop indexes lo95 and hi95 by position, so their lengths must equal position_m's, which
    // check enforces. A point that maps to a non-finite coordinate ends the run, so the band
    // breaks there instead of bridging the gap.
    for (std::size_t i = 0; i < pr.position_m.size(); ++i) {
        const bool ok = std::isfinite(p.px(pr.lo95[i])) && std::isfinite(p.px(pr.hi95[i])) &&
                        std::isfinite(p.py(pr.position_m[i]));
        if (ok) {
            // The first usable point of a run starts a new subpath at its upper bound, so separate
            // runs never join.
            if (run.empty())
                path.move_to(p.px(pr.hi95[i]), p.py(pr.position_m[i]));
            run.push_back(i);
        } else {
            flush();
        }
    }
    // Closes a run that reaches the last position.
    flush();
    return path;
}

void draw_profile(Drawing &d, const AgeElevationFigure &f)
{
    const double top = draw_title(d, f.options.title);
    SystemMarkers markers;
    std::vector<std::string> systems;
    RangeFinder ages, ends, positions;
    // A first pass gathers the ranges before anything is laid out. Here markers.of is called for
    // every shown age, before the legend is built from markers.
    for (const ProfileAge &a : f.ages) {
        if (!shown(a))
            continue;
        markers.of(a.system);
        systems.push_back(a.system);
        ages.add(a.observed);
        // Only a positive sd adds the ends of a ±2 sd bar. With a zero, negative or NaN sd, the
        // age gets a marker but no bar, and the axis is not widened for one.
        if (a.observed_sd > 0) {
            ends.add(a.observed - 2 * a.observed_sd);
            ends.add(a.observed + 2 * a.observed_sd);
        }
        positions.add(a.position_m);
    }
    // Predictions widen the age range through their band and mean, and the position range through
    // their positions.
    for (const ProfilePrediction &p : f.predicted) {
        ends.add(p.lo95);
        ends.add(p.hi95);
        ends.add(p.mean);
        positions.add(p.position_m);
    }
    std::vector<LegendEntry> entries = markers.legend();
    entries.push_back({"observed\u00a0\u00b1\u00a02\u03c3", [](Drawing &dd, const Rect &s) {
                           Path p;
                           add_error_bar(p, s.x + 3, s.y + s.h / 2, s.right() - 3, s.y + s.h / 2);
                           dd.stroke(std::move(p), {hex(0x444444), 0.7});
                       }});
    // This copy is made after every shown age has met markers. Predictions look up their colours
    // here, so a system that also has ages gives its band the same colour, while lookups of other
    // systems leave markers itself unchanged.
    SystemMarkers colours = markers;
    for (const ProfilePrediction &p : f.predicted) {
        const Rgb c = colours.of(p.system).colour;
        // A prediction with an empty system name is labelled "predicted age".
        entries.push_back({"predicted " + (p.system.empty() ? std::string("age") : p.system) + ", mean and 95\u00a0% band",
                           [c](Drawing &dd, const Rect &s) {
                               Path band, line;
                               band.rect({s.x, s.y + 1, s.w, s.h - 2});
                               dd.fill(std::move(band), c, 0.2);
                               line.move_to(s.x, s.y + s.h / 2);
                               line.line_to(s.right(), s.y + s.h / 2);
                               dd.stroke(std::move(line), {c, 1.1});
                           }});
    }
    const Rect area = layout_page(d, top, {legend_block(entries, 3)});
    const AxisSpec x = value_axis(age_axis_kind(systems) + " (Ma)", ages, ends, {0, 100});
    // The position axis uses its own range, with {0, 1000} given where the ages use {0, 100}.
    AxisSpec y{f.depth ? "depth (m)" : "elevation (m)", pad(widen(positions.get({0, 1000}), {0, 1000}, 50), 0.06)};
    // For depth the axis runs the other way, so deeper samples sit lower on the page.
    y.reversed = f.depth;
    const Panel p = make_panel(d, "age-elevation", area, x, y);
    draw_grid(d, p);
    // Bands, means, bars and markers are clipped to the panel. Sample labels are placed after the
    // clip ends, so they can reach beyond it.
    d.begin_clip(p.area);
    for (const ProfilePrediction &pr : f.predicted) {
        const Rgb c = colours.of(pr.system).colour;
        d.fill(sideways_band(p, pr), c, 0.2);
        Path mean;
        mean.polyline(mapped(pr.mean, p.x.scale), mapped(pr.position_m, p.y.scale));
        d.stroke(std::move(mean), {c, 1.1});
    }
    LabelPlacer labels(d, p.area);
    std::map<std::string, std::pair<double, double>> sample_at;    // rightmost point of each sample
    for (const ProfileAge &a : f.ages) {
        if (!shown(a))
            continue;
        const Marker &m = markers.of(a.system);
        const double x0 = p.px(a.observed), y0 = p.py(a.position_m);
        if (a.observed_sd > 0) {
            Path bar;
            const double lo = a.observed - 2 * a.observed_sd;
            // On a log axis, a lower bar end that is not positive has no place, so the bar starts
            // at the panel's left edge instead. Example: age 5 Ma with sd 3 gives lo = -1, so xl =
            // p.area.x.
            const double xl = p.x.scale.log && !(lo > 0) ? p.area.x : p.px(lo), xr = p.px(a.observed + 2 * a.observed_sd);
            add_error_bar(bar, xl, y0, xr, y0);
            d.stroke(std::move(bar), {m.colour, 0.7});
            // The strip the bar covers, 4 pt tall, is kept free of labels.
            labels.avoid({std::min(xl, xr), y0 - 2, std::fabs(xr - xl), 4});
        }
        draw_marker(d, m, x0, y0);
        labels.avoid({x0 - marker_radius, y0 - marker_radius, 2 * marker_radius, 2 * marker_radius});
        // try_emplace keeps the first point seen for a sample. A later point replaces it only when
        // it lies further right, so each sample gets one label, beside its rightmost marker.
        auto [it, fresh] = sample_at.try_emplace(a.sample, std::pair{x0, y0});
        if (!fresh && x0 > it->second.first)
            it->second = {x0, y0};
    }
    d.end_clip();
    // std::map visits the samples in name order. Samples without a name get no label, and names
    // are fitted to 90 pt and set marker_radius + 1.5 pt from their point.
    for (const auto &[sample, at] : sample_at)
        if (!sample.empty())
            labels.place(fit_text(sample, fonts::small, 90), fonts::small, hex(0x333333), at.first, at.second,
                         marker_radius + 1.5);
    // The note appears only when no age was shown and no prediction was given.
    if (ages.empty() && f.predicted.empty())
        draw_note(d, p.area, "No ages to show");
    draw_axes(d, p);
}

std::string check(const GradientFigure &f)
{
    // Checks the median and both bounds against the times; the message is empty when all lengths
    // agree.
    return mismatch({{&f.median, "median"}, {&f.lo95, "lower 95 % bound"}, {&f.hi95, "upper 95 % bound"}},
                    f.time.size(), "times");
}

void draw_gradient_figure(Drawing &d, const GradientFigure &f)
{
    const double top = draw_title(d, f.options.title);
    const Rgb colour = hex(0x0072b2);
    const Pen median_pen{colour, 1.5};
    const std::vector<LegendEntry> entries{line_entry("median", median_pen),
                                           band_entry("95\u00a0% credible interval", colour, 0.2)};
    const Rect area = layout_page(d, top, {legend_block(entries, 3)});
    RangeFinder g;
    // The value range spans the median and both bounds, with {0, 50} given for when there are no
    // values.
    add_all(g, {&f.median, &f.lo95, &f.hi95});
    AxisSpec y{"geothermal gradient (\u00b0C/km)", pad(widen(g.get({0, 50}), {0, 50}, 1), 0.08)};
    // When every value is non-negative, padding must not push the axis below zero. Example:
    // gradients of 2 to 30 °C/km keep a lower end of at least 0.
    if (!g.empty() && g.get({}).lo >= 0)
        y.data.lo = std::max(0.0, y.data.lo);
    const Panel p = make_panel(d, "gradient", area, time_axis(f.time), y);
    draw_grid(d, p);
    // The x axis shows age, so the times are turned into ages once and used for both the band and
    // the median.
    const std::vector<double> age = ages_of(f.time);
    d.begin_clip(p.area);
    d.fill(band_path(p, age, f.lo95, f.hi95), colour, 0.2);
    Path median;
    median.polyline(mapped(age, p.x.scale), mapped(f.median, p.y.scale));
    d.stroke(std::move(median), median_pen, "median");
    d.end_clip();
    if (f.time.empty())
        draw_note(d, p.area, "No gradient to show");
    draw_axes(d, p);
}

}  // namespace

bool draw_age_elevation(const AgeElevationFigure &fig, Drawing *out, std::string *message)
{
    // draw_figure gets check's message together with the drawing step, and the figure is drawn
    // only through that call.
    return draw_figure(fig.options, check(fig), [&](Drawing &d) { draw_profile(d, fig); }, out, message);
}

bool write_age_elevation(const AgeElevationFigure &fig, const std::string &base, std::string *message)
{
    // write_figure draws with draw_age_elevation and writes the files under base.
    return write_figure(draw_age_elevation, fig, base, message);
}

bool draw_gradient(const GradientFigure &fig, Drawing *out, std::string *message)
{
    return draw_figure(fig.options, check(fig), [&](Drawing &d) { draw_gradient_figure(d, fig); }, out, message);
}

bool write_gradient(const GradientFigure &fig, const std::string &base, std::string *message)
{
    return write_figure(draw_gradient, fig, base, message);
}

}  // namespace plots
