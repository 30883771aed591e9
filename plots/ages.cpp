// Ages: observed against predicted (the 1:1 line on which a perfect fit
// would lie), the residuals, and the age against eU and against radius with
// the posterior predicted ages, in up to four panels.
#include <algorithm>
#include <cmath>

#include "figure.h"
#include "marks.h"

namespace plots {

namespace {

// Strokes the 1:1 line of panel (a), the zero line of the residuals and the "1:1 line" legend
// sample, so all three look the same.
const Pen one_to_one_pen{hex(0x666666), 0.7};
const Rgb predicted_fill = hex(0xbbbbbb);
// The residual bands. The acceptable band is filled first and the good band over it, so the
// narrower band stays visible in the middle.
const Rgb good_fill = hex(0xd9d9d9), acceptable_fill = hex(0xf0f0f0);
// |z| below these gives p = 2 (1 - Phi(|z|)) of at least 0.5 and 0.05.
constexpr double z_good = 0.6744897501960817, z_acceptable = 1.959963984540054;

// A point takes part only when both its observed and predicted ages are finite. Every panel, axis
// range, marker registration and the count of hidden data go by this test.
bool shown(const AgePoint &p)
{
    return std::isfinite(p.observed) && std::isfinite(p.predicted);
}

// A finite z given with the point wins. Otherwise z is computed from the ages: observed 100,
// predicted 106 and sd 4 give 1.5. Without a positive sd, not_given comes back, and callers draw
// only points whose z is finite.
double z_of(const AgePoint &p)
{
    if (std::isfinite(p.z))
        return p.z;
    return p.observed_sd > 0 ? (p.predicted - p.observed) / p.observed_sd : not_given;
}

// Each curve of both lists must give a mean, lower and upper bound as long as its x. The first
// mismatch message is returned, and an empty string lets draw_figure go on.
std::string check(const AgeFigure &f)
{
    for (const auto *curves : {&f.eU_curves, &f.radius_curves})
        for (const AgeCurve &c : *curves)
            if (std::string m = mismatch({{&c.mean, "predicted mean"}, {&c.lo95, "lower 95 % bound"},
                                          {&c.hi95, "upper 95 % bound"}},
                                         c.x.size(), "values of the curve");
                !m.empty())
                return m;
    return {};
}

// Only the systems of shown points decide the age kind named in the axis titles.
std::string kind(const AgeFigure &f)
{
    std::vector<std::string> systems;
    for (const AgePoint &p : f.points)
        if (shown(p))
            systems.push_back(p.system);
    return age_axis_kind(systems);
}

// The common axis of observed and predicted ages.
AxisSpec age_spec(const AgeFigure &f, const std::string &label)
{
    // Panels (a) and (b) both build their x axis from this, so their age axes span the same range.
    RangeFinder centres, ends;
    for (const AgePoint &p : f.points)
        if (shown(p))
            add_estimate(centres, ends, p.observed, p.observed_sd, p.predicted, p.lo95, p.hi95);
    return value_axis(label, centres, ends, {0, 100});
}

// Where a bar ends on the page: at the axis' lower end when it reaches below
// a log axis (zero or a negative age).
double clamp_to_axis(const Scale &s, double v)
{
    if (s.log && !(v > 0))
        return s.from;
    return s(v);
}

struct Mark {
    Rect marker, across, along;
};

// A first pass strokes each point's bars and registers the bars and the marker footprint with the
// label placer, so labels keep off them. A second pass draws every marker over every bar. Labels
// come after the clip ends, so they are not cut at the area's edge, and each one that finds no
// place adds one to *unplaced.
void draw_observed_predicted(Drawing &d, const Panel &p, const AgeFigure &f, SystemMarkers &markers, int *unplaced)
{
    d.begin_clip(p.area);
    d.stroke(one_to_one_line(p), one_to_one_pen);
    LabelPlacer labels(d, p.area);
    for (const AgePoint &a : f.points) {
        if (!shown(a))
            continue;
        const Marker &m = markers.of(a.system);
        const double x = p.px(a.observed), y = p.py(a.predicted);
        Path bars;
        // The horizontal bar spans observed ±2 sd and exists only for a positive sd. Its avoid box
        // is 4 pt tall, centred on the bar.
        if (a.observed_sd > 0) {
            const double x0 = clamp_to_axis(p.x.scale, a.observed - 2 * a.observed_sd),
                         x1 = p.px(a.observed + 2 * a.observed_sd);
            add_error_bar(bars, x0, y, x1, y);
            labels.avoid({std::min(x0, x1), y - 2, std::fabs(x1 - x0), 4});
        }
        // The vertical bar is the predicted 95 % interval. Both ends must be finite; a lower end
        // at or below zero on a log axis is clamped.
        if (std::isfinite(a.lo95) && std::isfinite(a.hi95)) {
            const double y0 = clamp_to_axis(p.y.scale, a.lo95), y1 = p.py(a.hi95);
            add_error_bar(bars, x, y0, x, y1);
            labels.avoid({x - 2, std::min(y0, y1), 4, std::fabs(y1 - y0)});
        }
        d.stroke(std::move(bars), {m.colour, 0.7, {}, 0.9});
        labels.avoid({x - marker_radius, y - marker_radius, 2 * marker_radius, 2 * marker_radius});
    }
    for (const AgePoint &a : f.points)
        if (shown(a))
            draw_marker(d, markers.of(a.system), p.px(a.observed), p.py(a.predicted));
    d.end_clip();
    // Label texts are shortened to 90 pt and placed marker_radius + 1.5 from the point's centre,
    // just clear of the marker.
    for (const AgePoint &a : f.points)
        if (shown(a) && !a.label.empty() &&
            !labels.place(fit_text(a.label, fonts::small, 90), fonts::small, hex(0x333333), p.px(a.observed),
                          p.py(a.predicted), marker_radius + 1.5))
            ++*unplaced;
}

// Each band runs from py(z) to py(-z) across the full area width. Shown points without a finite z
// (no z given and no positive sd) get no marker here but keep theirs in panel (a).
void draw_residuals(Drawing &d, const Panel &p, const AgeFigure &f, SystemMarkers &markers)
{
    d.begin_clip(p.area);
    // The order matters: the acceptable band is filled first, then the good band over it.
    for (const auto &[z, colour] : {std::pair{z_acceptable, acceptable_fill}, std::pair{z_good, good_fill}}) {
        Path band;
        band.rect({p.area.x, p.py(z), p.area.w, p.py(-z) - p.py(z)});
        d.fill(std::move(band), colour);
    }
    Path zero;
    zero.move_to(p.area.x, p.py(0));
    zero.line_to(p.area.right(), p.py(0));
    d.stroke(std::move(zero), one_to_one_pen);
    for (const AgePoint &a : f.points)
        if (shown(a) && std::isfinite(z_of(a)))
            draw_marker(d, markers.of(a.system), p.px(a.observed), p.py(z_of(a)));
    d.end_clip();
}

// Age against a grain property (eU or radius): observed ages with their
// bars, the predicted mean and 95 % interval of each grain as a grey box,
// and the curves with their bands.
void draw_against(Drawing &d, const Panel &p, const AgeFigure &f, double AgePoint::*property,
                  const std::vector<AgeCurve> &curves, SystemMarkers &markers)
{
    d.begin_clip(p.area);
    for (const AgeCurve &c : curves) {
        const Marker &m = markers.of(c.system);
        d.fill(band_path(p, c.x, c.lo95, c.hi95), m.colour, 0.15);
        Path mean;
        mean.polyline(mapped(c.x, p.x.scale), mapped(c.mean, p.y.scale));
        d.stroke(std::move(mean), {m.colour, 1.1});
    }
    for (const AgePoint &a : f.points) {
        const double v = a.*property;
        // Grains without a finite value of the property have no x position and are left out of
        // this panel only.
        if (!shown(a) || !std::isfinite(v))
            continue;
        const double x = p.px(v);
        if (std::isfinite(a.lo95) && std::isfinite(a.hi95)) {
            Path box;
            const double y0 = clamp_to_axis(p.y.scale, a.lo95), y1 = p.py(a.hi95);
            // The box is 6 pt wide, centred on the grain's x, and spans lo95 to hi95 on the page.
            box.rect({x - 3, std::min(y0, y1), 6, std::fabs(y1 - y0)});
            d.fill(std::move(box), predicted_fill, 0.8);
        }
        Path mean;
        mean.move_to(x - 3, p.py(a.predicted));
        mean.line_to(x + 3, p.py(a.predicted));
        d.stroke(std::move(mean), {black, 0.8, {}, 1, false});
        if (a.observed_sd > 0) {
            Path bar;
            add_error_bar(bar, x, clamp_to_axis(p.y.scale, a.observed - 2 * a.observed_sd), x,
                          p.py(a.observed + 2 * a.observed_sd));
            d.stroke(std::move(bar), {markers.of(a.system).colour, 0.7});
        }
        draw_marker(d, markers.of(a.system), x, p.py(a.observed));
    }
    d.end_clip();
}

// A panel for a property is drawn only when at least one shown point has a finite value of it.
bool any_of(const AgeFigure &f, double AgePoint::*property)
{
    return std::any_of(f.points.begin(), f.points.end(),
                       [&](const AgePoint &a) { return shown(a) && std::isfinite(a.*property); });
}

// The x axis takes the property values of shown points as centres and the x values of the curves
// as ends.
AxisSpec property_spec(const AgeFigure &f, double AgePoint::*property, const std::vector<AgeCurve> &curves,
                       const std::string &label)
{
    RangeFinder centres, ends;
    for (const AgePoint &a : f.points)
        if (shown(a))
            centres.add(a.*property);
    for (const AgeCurve &c : curves)
        ends.add(c.x);
    return value_axis(label, centres, ends, {0, 1});
}

// Observed and predicted ages of the grains that have the property.
AxisSpec age_of_property_spec(const AgeFigure &f, double AgePoint::*property, const std::vector<AgeCurve> &curves,
                              const std::string &label)
{
    RangeFinder centres, ends;
    for (const AgePoint &a : f.points)
        if (shown(a) && std::isfinite(a.*property))
            add_estimate(centres, ends, a.observed, a.observed_sd, a.predicted, a.lo95, a.hi95);
    for (const AgeCurve &c : curves) {
        ends.add(c.mean);
        ends.add(c.lo95);
        ends.add(c.hi95);
    }
    return value_axis(label, centres, ends, {0, 100});
}

// markers is taken by value, so building the legend leaves the caller's SystemMarkers as it was.
// The grain-box entry appears only when a property panel exists, and the band entry only when
// either curve list is non-empty. The two z bands are always listed.
std::vector<LegendEntry> legend(const AgeFigure &f, SystemMarkers markers, bool with_properties)
{
    std::vector<LegendEntry> e = markers.legend();
    e.push_back(line_entry("1:1 line", one_to_one_pen));
    e.push_back({"observed\u00a0\u00b1\u00a02\u03c3", [](Drawing &d, const Rect &s) {
                     Path p;
                     add_error_bar(p, s.x + 3, s.y + s.h / 2, s.right() - 3, s.y + s.h / 2);
                     d.stroke(std::move(p), {hex(0x444444), 0.7});
                 }});
    e.push_back({"predicted, 95\u00a0% interval", [](Drawing &d, const Rect &s) {
                     Path p;
                     add_error_bar(p, s.x + s.w / 2, s.y - 1, s.x + s.w / 2, s.bottom() + 1);
                     d.stroke(std::move(p), {hex(0x444444), 0.7});
                 }});
    if (with_properties)
        e.push_back({"predicted mean and 95\u00a0% interval of a grain", [](Drawing &d, const Rect &s) {
                         Path box, mean;
                         box.rect({s.x + s.w / 2 - 3, s.y - 1, 6, s.h + 2});
                         d.fill(std::move(box), predicted_fill, 0.8);
                         mean.move_to(s.x + s.w / 2 - 3, s.y + s.h / 2);
                         mean.line_to(s.x + s.w / 2 + 3, s.y + s.h / 2);
                         d.stroke(std::move(mean), {black, 0.8, {}, 1, false});
                     }});
    if (!f.eU_curves.empty() || !f.radius_curves.empty())
        e.push_back(band_entry("predicted age, 95\u00a0% band", predicted_fill, 0.6));
    e.push_back(band_entry("|z|\u00a0\u2264\u00a00.67 (p\u00a0\u2265\u00a00.5, good)", good_fill, 1));
    e.push_back(band_entry("|z|\u00a0\u2264\u00a01.96 (p\u00a0\u2265\u00a00.05, acceptable)", acceptable_fill, 1));
    return e;
}

// Each shown point's system is registered first, in point order, so the legend lists the systems
// before any panel is drawn. The blocks are the legend, an optional warning about hidden data, and
// one reserved note line. layout_page returns what remains for the panels. That area is split into
// 2 to 4 cells, which are used in order.
void draw(Drawing &d, const AgeFigure &f)
{
    const double top = draw_title(d, f.options.title);
    const std::string k = kind(f);
    SystemMarkers markers;
    for (const AgePoint &a : f.points)
        if (shown(a))
            markers.of(a.system);
    const bool with_eU = any_of(f, &AgePoint::eU_ppm), with_radius = any_of(f, &AgePoint::radius_um);
    std::vector<Block> blocks{legend_block(legend(f, markers, with_eU || with_radius), 3)};
    const auto hidden = std::count_if(f.points.begin(), f.points.end(), [](const AgePoint &p) { return !shown(p); });
    if (hidden > 0)
        blocks.push_back(paragraph_block(std::to_string(hidden) + (hidden == 1 ? " datum" : " data") +
                                             " without an observed or predicted age not shown",
                                         fonts::small, warning_colour));
    // Labels that find no place are counted as they are drawn; room for a
    // line that says so is kept whatever the count.
    Rect note_area;
    blocks.push_back({[](double) { return measure_text("0", fonts::small).height; },
                      [&note_area](Drawing &, const Rect &r) { note_area = r; }});
    const Rect area = layout_page(d, top, blocks, true);
    const std::size_t n = 2 + with_eU + with_radius;
    const std::vector<Rect> cells = grid_cells(area, n);
    const std::string letter[] = {"(a) ", "(b) ", "(c) ", "(d) "};
    std::size_t cell = 0;

    SystemMarkers drawn;    // the same markers, in the same order
    int unplaced = 0;
    {
        const Rect outer = draw_panel_heading(d, cells[cell], letter[cell] + "observed and predicted ages");
        ++cell;
        const AxisSpec x = age_spec(f, "observed " + k + " (Ma)");
        // y copies x's range and ticks, and the panel is square, so the 1:1 line runs corner to
        // corner.
        AxisSpec y = x;
        y.label = "predicted (Ma)";
        const Panel p = make_panel(d, "observed-predicted", outer, x, y, true, 0, true);
        draw_grid(d, p);
        draw_axes(d, p);
        draw_observed_predicted(d, p, f, drawn, &unplaced);
        // Markers register only shown points, so an empty list means no point could be drawn.
        if (markers.entries().empty())
            draw_note(d, p.area, "No ages to show");
    }
    {
        const Rect outer = draw_panel_heading(d, cells[cell], letter[cell] + "residuals");
        ++cell;
        // The residual axis is symmetric. It is at least ±3, or 10 % past the largest |z|: a z of
        // -4.2 gives ±4.62.
        double most = 3;
        for (const AgePoint &a : f.points)
            if (shown(a) && std::isfinite(z_of(a)))
                most = std::max(most, std::fabs(z_of(a)) * 1.1);
        const AxisSpec x = age_spec(f, "observed " + k + " (Ma)");
        const AxisSpec y{"z = (pred. \u2212 obs.)/\u03c3", {-most, most}, false, false, true};
        const Panel p = make_panel(d, "residuals", outer, x, y);
        draw_grid(d, p);
        draw_residuals(d, p, f, drawn);
        draw_axes(d, p);
    }
    // The eU panel comes before the radius panel, each only when some grain has the property. cell
    // advances only for drawn panels, so the letters stay consecutive: with radius but no eU, the
    // radius panel is (c).
    const struct {
        bool shown;
        double AgePoint::*property;
        const std::vector<AgeCurve> *curves;
        const char *heading, *name, *label;
    } against[] = {{with_eU, &AgePoint::eU_ppm, &f.eU_curves, "age against eU", "age-eU", "eU (ppm)"},
                   {with_radius, &AgePoint::radius_um, &f.radius_curves, "age against radius", "age-radius",
                    "grain radius (\u00b5m)"}};
    for (const auto &a : against) {
        if (!a.shown)
            continue;
        const Rect outer = draw_panel_heading(d, cells[cell], letter[cell] + a.heading);
        ++cell;
        const Panel p = make_panel(d, a.name, outer, property_spec(f, a.property, *a.curves, a.label),
                                   age_of_property_spec(f, a.property, *a.curves, k + " (Ma)"));
        draw_grid(d, p);
        draw_against(d, p, f, a.property, *a.curves, drawn);
        draw_axes(d, p);
    }
    // The count is known only after panel (a), so the note goes into the line reserved before
    // layout.
    if (unplaced > 0)
        d.text(std::to_string(unplaced) + " grain label" + (unplaced == 1 ? "" : "s") +
                   " left out in (a), where points crowd",
               fonts::small, warning_colour, note_area.x, note_area.y, HAlign::left, VAlign::top);
}

}  // namespace

// The check message goes to draw_figure together with the drawing step.
bool draw_ages(const AgeFigure &fig, Drawing *out, std::string *message)
{
    return draw_figure(fig.options, check(fig), [&](Drawing &d) { draw(d, fig); }, out, message);
}

// write_figure is given draw_ages itself as the way to draw this figure.
bool write_ages(const AgeFigure &fig, const std::string &base, std::string *message)
{
    return write_figure(draw_ages, fig, base, message);
}

}  // namespace plots
