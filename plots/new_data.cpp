// Figures of the newer kinds of data: the 4He/3He ratio evolution of a step
// heating experiment, and vitrinite reflectance.
#include <algorithm>
#include <cmath>

#include "figure.h"
#include "marks.h"

namespace plots {

namespace {

const Rgb observed_fill = hex(0xb8cfe3), observed_edge = hex(0x2f5878);
const Rgb predicted_colour = hex(0xd55e00);
const Pen predicted_pen{predicted_colour, 1.3, {}, 1, false};
const Pen one_to_one_pen{hex(0x666666), 0.7};

std::string check(const RatioEvolutionFigure &f)
{
    // The step count comes from f3_cum. The other series are checked against that count, and any
    // message is returned before the fractions are looked at.
    const std::size_t n = f.f3_cum.size();
    std::string m = mismatch({{&f.observed, "observed ratio"}, {&f.observed_sd, "observed ratio's sigma"},
                              {&f.predicted, "predicted ratio"}, {&f.lo95, "lower 95 % bound"},
                              {&f.hi95, "upper 95 % bound"}},
                             n, "steps");
    if (!m.empty())
        return m;
    // Cumulative fractions must not fall from one step to the next, must start at 0 or above, and
    // may exceed 1 only by 1e-9 of rounding. The negated >= also rejects NaN, and {0.2, 0.15}
    // fails at step 2.
    for (std::size_t k = 0; k < n; ++k)
        if (!(f.f3_cum[k] >= (k == 0 ? 0.0 : f.f3_cum[k - 1])) || f.f3_cum[k] > 1 + 1e-9)
            return "the cumulative 3He fraction of step " + std::to_string(k + 1) +
                   " is not between that of the step before and 1";
    return {};
}

double step_start(const RatioEvolutionFigure &f, std::size_t k)
{
    // Step k spans from the previous cumulative fraction to its own, so the first step starts at
    // 0; with f3_cum {0.2, 0.5}, step 2 covers 0.2 to 0.5.
    return k == 0 ? 0.0 : f.f3_cum[k - 1];
}

// A step line through the values of each step, broken at a value that is
// not a number.
Path steps(const Panel &p, const RatioEvolutionFigure &f, const std::vector<double> &v)
{
    Path path;
    bool drawing = false;
    // Each finite step adds a horizontal run across its width. Consecutive finite steps are joined
    // by a riser at the step's start, and a non-finite value makes the next step begin a new
    // subpath. Values {1.1, 0.9} over {0.2, 0.5} trace (0, 1.1), (0.2, 1.1), (0.2, 0.9), (0.5,
    // 0.9) in data units.
    for (std::size_t k = 0; k < v.size(); ++k) {
        if (!std::isfinite(v[k])) {
            drawing = false;
            continue;
        }
        const double y = p.py(v[k]);
        if (drawing)
            path.line_to(p.px(step_start(f, k)), y);
        else
            path.move_to(p.px(step_start(f, k)), y);
        path.line_to(p.px(f.f3_cum[k]), y);
        drawing = true;
    }
    return path;
}

void draw_ratio(Drawing &d, const RatioEvolutionFigure &f)
{
    const double top = draw_title(d, f.options.title);
    const Pen edge{observed_edge, 0.6, {}, 1, false};
    std::vector<LegendEntry> entries{band_entry("observed step, \u00b1\u00a01\u03c3 (width: its \u00b3He release)",
                                                observed_fill, 1, &edge)};
    if (!f.predicted.empty())
        entries.push_back(line_entry("predicted (posterior mean)", predicted_pen));
    if (!f.lo95.empty() && !f.hi95.empty())
        entries.push_back(band_entry("95\u00a0% interval of the prediction", predicted_colour, 0.2));
    entries.push_back(line_entry("bulk ratio", {hex(0x666666), 0.7, {3, 2}}));
    // The legend entries are built first because layout_page takes the legend block and returns
    // the area left for the panel.
    const Rect area = layout_page(d, top, {legend_block(entries, 3)});
    RangeFinder r;
    // Adding 1 keeps the bulk-ratio line inside the y range even when every step lies above it or
    // every step lies below it.
    r.add(1.0);
    // A step with a positive sigma adds both ends of its ±1σ box; otherwise only its value counts,
    // which also covers a sigma vector of the wrong length.
    for (std::size_t k = 0; k < f.observed.size(); ++k)
        if (f.observed_sd.size() == f.observed.size() && f.observed_sd[k] > 0) {
            r.add(f.observed[k] - f.observed_sd[k]);
            r.add(f.observed[k] + f.observed_sd[k]);
        } else {
            r.add(f.observed[k]);
        }
    add_all(r, {&f.predicted, &f.lo95, &f.hi95});
    AxisSpec y{"R_{step} / R_{bulk}", pad(widen(r.get({0, 1.5}), {0, 1.5}, 0.1), 0.06)};
    // A ratio cannot be negative, so padding may not push the axis below 0.
    y.data.lo = std::max(0.0, y.data.lo);
    const AxisSpec x{"cumulative \u00b3He fraction released", {0, 1}};
    const Panel p = make_panel(d, "ratio", area, x, y);
    draw_grid(d, p);
    d.begin_clip(p.area);
    // The dashed reference line at ratio 1 spans the full panel width and is drawn before the
    // boxes, which cover it.
    Path bulk;
    bulk.move_to(p.area.x, p.py(1));
    bulk.line_to(p.area.right(), p.py(1));
    d.stroke(std::move(bulk), {hex(0x666666), 0.7, {3, 2}});
    Path boxes;
    for (std::size_t k = 0; k < f.observed.size(); ++k) {
        // An empty sigma vector gives every box zero sigma. A non-finite value skips only its own
        // step, and later steps keep their own positions.
        const double sd = f.observed_sd.empty() ? 0 : f.observed_sd[k];
        if (!std::isfinite(f.observed[k]))
            continue;
        const double x0 = p.px(step_start(f, k)), x1 = p.px(f.f3_cum[k]);
        const double y0 = p.py(f.observed[k] + (sd > 0 ? sd : 0)), y1 = p.py(f.observed[k] - (sd > 0 ? sd : 0));
        // A step with no sigma would have zero height, so the height is raised to 0.8 and the step
        // still shows as a thin bar.
        boxes.rect({x0, y0, x1 - x0, std::max(y1 - y0, 0.8)});
    }
    d.fill_and_stroke(std::move(boxes), observed_fill, 0.85, edge, "observed");
    // The band is drawn only when both bounds are given, with one rectangle per step whose two
    // bounds are finite.
    if (!f.lo95.empty() && !f.hi95.empty()) {
        Path band;
        for (std::size_t k = 0; k < f.hi95.size(); ++k)
            if (std::isfinite(f.lo95[k]) && std::isfinite(f.hi95[k]))
                band.rect({p.px(step_start(f, k)), p.py(f.hi95[k]), p.px(f.f3_cum[k]) - p.px(step_start(f, k)),
                           p.py(f.lo95[k]) - p.py(f.hi95[k])});
        d.fill(std::move(band), predicted_colour, 0.2);
    }
    // The predicted line is stroked last inside the clip, over the boxes and the band; an empty
    // vector gives an empty path.
    d.stroke(steps(p, f, f.predicted), predicted_pen, "predicted");
    d.end_clip();
    // The note is drawn after the clip ends, so the clip does not cut it.
    if (f.f3_cum.empty())
        draw_note(d, p.area, "No steps to show");
    draw_axes(d, p);
}

std::string check(const VitriniteFigure &f)
{
    // Only the history lengths are checked. Points with non-finite values are not errors; shown()
    // leaves them out.
    if (f.history.x.size() != f.history.y.size())
        return "the reflectance history has " + std::to_string(f.history.x.size()) + " times and " +
               std::to_string(f.history.y.size()) + " values";
    return {};
}

bool shown(const VitriniteFigure::Point &p)
{
    return std::isfinite(p.observed) && std::isfinite(p.predicted);
}

void draw_vitrinite_figure(Drawing &d, const VitriniteFigure &f)
{
    const double top = draw_title(d, f.options.title);
    const Marker marker{MarkerShape::circle, hex(0x8c510a)};
    std::vector<LegendEntry> entries{
        {"observed %Ro\u00a0\u00b1\u00a02\u03c3, predicted 95\u00a0% interval",
         [marker](Drawing &dd, const Rect &s) { draw_marker(dd, marker, s.x + s.w / 2, s.y + s.h / 2); }},
        line_entry("1:1 line", one_to_one_pen)};
    if (!f.history.x.empty())
        entries.push_back(line_entry("%Ro along the maximum-likelihood path", {hex(0x8c510a), 1.3}));
    Rect note_area;
    // The second block is one small-font line high and only records the rectangle it gets. The
    // count of left-out labels is written there once placing has finished.
    std::vector<Block> blocks{legend_block(entries, 3),
                              {[](double) { return measure_text("0", fonts::small).height; },
                               [&note_area](Drawing &, const Rect &r) { note_area = r; }}};
    const Rect area = layout_page(d, top, blocks, !f.history.x.empty());
    // A second cell, with headings for both panels, is used only when there is a history to plot.
    const std::vector<Rect> cells = grid_cells(area, f.history.x.empty() ? 1 : 2);
    RangeFinder centres, ends;
    for (const VitriniteFigure::Point &pt : f.points)
        if (shown(pt))
            add_estimate(centres, ends, pt.observed, pt.observed_sd, pt.predicted, pt.lo95, pt.hi95);
    const AxisSpec x = value_axis("observed %Ro", centres, ends, {0, 2});
    // y copies x's range, so the 1:1 line is the panel's diagonal.
    AxisSpec y = x;
    y.label = "predicted %Ro";
    const Rect outer = cells.size() > 1 ? draw_panel_heading(d, cells[0], "(a) observed and predicted") : cells[0];
    const Panel p = make_panel(d, "observed-predicted", outer, x, y, true, 0, true);
    draw_grid(d, p);
    draw_axes(d, p);
    d.begin_clip(p.area);
    d.stroke(one_to_one_line(p), one_to_one_pen);
    LabelPlacer labels(d, p.area);
    for (const VitriniteFigure::Point &pt : f.points) {
        if (!shown(pt))
            continue;
        const double px = p.px(pt.observed), py = p.py(pt.predicted);
        Path bars;
        // The horizontal bar is ±2σ of the observed value and the vertical bar spans the predicted
        // 95 % interval. Lower ends are clamped to the axis minimum; upper ends are left to the
        // clip.
        if (pt.observed_sd > 0)
            add_error_bar(bars, p.px(std::max(pt.observed - 2 * pt.observed_sd, p.x.scale.data.lo)), py,
                          p.px(pt.observed + 2 * pt.observed_sd), py);
        add_error_bar(bars, px, p.py(std::max(pt.lo95, p.y.scale.data.lo)), px, p.py(pt.hi95));
        d.stroke(std::move(bars), {marker.colour, 0.7});
        draw_marker(d, marker, px, py);
        // Every marker's square is handed to the placer before any label is placed, so a label
        // avoids markers drawn after its own point as well.
        labels.avoid({px - marker_radius, py - marker_radius, 2 * marker_radius, 2 * marker_radius});
    }
    d.end_clip();
    int unplaced = 0;
    // Labels are fitted to 90 wide and placed after the clip ends; the placer's bounds keep them
    // inside the panel area. Each failed placement is counted.
    for (const VitriniteFigure::Point &pt : f.points)
        if (shown(pt) && !pt.label.empty() &&
            !labels.place(fit_text(pt.label, fonts::small, 90), fonts::small, hex(0x333333), p.px(pt.observed),
                          p.py(pt.predicted), marker_radius + 1.5))
            ++unplaced;
    if (centres.empty())
        draw_note(d, p.area, "No reflectance to show");
    // For example, two failures write "2 labels left out where points crowd" at the top left of
    // the note block.
    if (unplaced > 0)
        d.text(std::to_string(unplaced) + " label" + (unplaced == 1 ? "" : "s") + " left out where points crowd",
               fonts::small, warning_colour, note_area.x, note_area.y, HAlign::left, VAlign::top);
    if (cells.size() > 1) {
        const Rect hist_outer = draw_panel_heading(d, cells[1], "(b) along the maximum-likelihood path");
        RangeFinder ro;
        ro.add(f.history.y);
        AxisSpec hy{"%Ro", pad(widen(ro.get({0, 2}), {0, 2}, 0.05), 0.06)};
        // As in the ratio figure, padding may not take the %Ro axis below 0.
        hy.data.lo = std::max(0.0, hy.data.lo);
        const Panel h = make_panel(d, "history", hist_outer, time_axis(f.history.x), hy);
        draw_grid(d, h);
        Path line;
        line.polyline(mapped(ages_of(f.history.x), h.x.scale), mapped(f.history.y, h.y.scale));
        d.begin_clip(h.area);
        d.stroke(std::move(line), {hex(0x8c510a), 1.3}, "history");
        d.end_clip();
        draw_axes(d, h);
    }
}

}  // namespace

bool draw_ratio_evolution(const RatioEvolutionFigure &fig, Drawing *out, std::string *message)
{
    // check(fig) is evaluated first and passed to draw_figure along with a lambda that does the
    // drawing.
    return draw_figure(fig.options, check(fig), [&](Drawing &d) { draw_ratio(d, fig); }, out, message);
}

bool write_ratio_evolution(const RatioEvolutionFigure &fig, const std::string &base, std::string *message)
{
    return write_figure(draw_ratio_evolution, fig, base, message);
}

bool draw_vitrinite(const VitriniteFigure &fig, Drawing *out, std::string *message)
{
    return draw_figure(fig.options, check(fig), [&](Drawing &d) { draw_vitrinite_figure(d, fig); }, out, message);
}

bool write_vitrinite(const VitriniteFigure &fig, const std::string &base, std::string *message)
{
    return write_figure(draw_vitrinite, fig, base, message);
}

}  // namespace plots
