/*
 * Shared helpers for the figures: they check the data and options, map series onto panels, choose
 * axis ranges and lay out the page. A figure first checks its series with mismatch and its size
 * with options_fault. It then feeds its values into RangeFinders through add_all, add_estimate or
 * add_positive, and value_axis or time_axis turns them into axes. layout_page draws the legend and
 * text blocks and returns the area left for the panels, which grid_cells splits and
 * draw_panel_heading trims.
 */
#include "figure.h"

#include <algorithm>
#include <cmath>

namespace plots {

std::string mismatch(std::initializer_list<NamedSeries> series, std::size_t n, const char *what)
{
    // Empty series are allowed and skipped; only the first series of the wrong length is reported,
    // e.g. "the lower 95 % bound has 3 values for 5 lengths".
    for (const NamedSeries &s : series)
        if (!s.values->empty() && s.values->size() != n)
            return std::string("the ") + s.name + " has " + std::to_string(s.values->size()) + " values for " +
                   std::to_string(n) + " " + what;
    return {};
}

std::string options_fault(const FigureOptions &o)
{
    // Up to a metre a side; the PNG at most 30000 px a side.
    auto sound = [](double v, double most) { return std::isfinite(v) && v > 0 && v <= most; };
    // The lambda rejects NaN, infinities, zero and negatives. 2835 pt is 39.4 in, about a metre.
    if (!sound(o.width_pt, 2835) || !sound(o.height_pt, 2835))
        return "a figure of " + std::to_string(o.width_pt) + " x " + std::to_string(o.height_pt) +
               " pt cannot be drawn (sizes from 0 to 2835 pt)";
    // Pixels on the longer side are points × dpi / 72: 432 pt at 150 dpi gives 900 px, while 2835
    // pt at 800 dpi gives 31500 px and is refused.
    if (!sound(o.dpi, 1e6) || std::max(o.width_pt, o.height_pt) * o.dpi / 72 > 30000)
        return "a figure of " + std::to_string(o.width_pt) + " x " + std::to_string(o.height_pt) + " pt cannot be drawn at " +
               std::to_string(o.dpi) + " dpi (at most 30000 px a side)";
    return {};
}

std::vector<double> mapped(const std::vector<double> &values, const Scale &s)
{
    std::vector<double> out;
    out.reserve(values.size());
    for (double v : values)
        out.push_back(s(v));
    return out;
}

Path band_path(const Panel &p, const std::vector<double> &x, const std::vector<double> &lo,
               const std::vector<double> &hi)
{
    Path path;
    // Only the first n points, where n is the length of the shortest series, are used; extra
    // trailing values are ignored.
    const std::size_t n = std::min({x.size(), lo.size(), hi.size()});
    std::vector<double> px(n), plo(n), phi(n);
    for (std::size_t i = 0; i < n; ++i) {
        px[i] = p.px(x[i]);
        plo[i] = p.py(lo[i]);
        phi[i] = p.py(hi[i]);
    }
    // A point is usable only when all three of its page coordinates are finite.
    auto ok = [&](std::size_t i) { return std::isfinite(px[i]) && std::isfinite(plo[i]) && std::isfinite(phi[i]); };
    // Each maximal run of usable points becomes one closed subpath. With points 0 and 1 usable, 2
    // not, and 3 and 4 usable, this gives two separate polygons and no edge across the gap.
    for (std::size_t i = 0; i < n;) {
        if (!ok(i)) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < n && ok(end))
            ++end;
        for (std::size_t j = i; j < end; ++j)
            j == i ? path.move_to(px[j], phi[j]) : path.line_to(px[j], phi[j]);
        // Counts down from end - 1 to i, so the outline returns along lo in reverse order.
        for (std::size_t j = end; j-- > i;)
            path.line_to(px[j], plo[j]);
        path.close();
        i = end;
    }
    return path;
}

void add_all(RangeFinder &f, std::initializer_list<const std::vector<double> *> series)
{
    for (const std::vector<double> *s : series)
        f.add(*s);
}

AxisSpec value_axis(std::string label, const RangeFinder &centres, const RangeFinder &ends, Range fallback)
{
    AxisSpec a;
    a.label = std::move(label);
    // With no centres, c is the fallback range.
    const Range c = centres.get(fallback);
    RangeFinder all;
    all.add(c.lo);
    all.add(c.hi);
    // A log axis needs real centres; a fallback that spans a decade does not make the axis
    // logarithmic.
    if (!centres.empty() && spans_decade(c)) {
        a.log = true;
        if (!ends.empty()) {
            const Range e = ends.get(c);
            // A non-positive lower end cannot be shown on a log axis, so it is left out; the upper
            // end is always kept.
            if (e.lo > 0)
                all.add(e.lo);
            all.add(e.hi);
        }
        a.data = pad_log(all.get(c), 0.04);
        return a;
    }
    if (!ends.empty()) {
        // The fallback is the centres' range, so ends that are empty fall back to it.
        all.add(ends.get(c).lo);
        all.add(ends.get(c).hi);
    }
    a.data = pad(widen(all.get(fallback), fallback, 1e-9), 0.05);
    // Padding can push the lower end below zero, e.g. centres 0..10 padded 5 % would start near
    // -0.5; the axis is clamped back to 0 when no centre is negative.
    if (!centres.empty() && c.lo >= 0)
        a.data.lo = std::max(a.data.lo, 0.0);
    return a;
}

void add_estimate(RangeFinder &centres, RangeFinder &ends, double observed, double observed_sd, double predicted,
                  double lo95, double hi95)
{
    centres.add(observed);
    centres.add(predicted);
    // A zero or NaN sd fails this test, so that observation adds no bar ends.
    if (observed_sd > 0) {
        ends.add(observed - 2 * observed_sd);
        ends.add(observed + 2 * observed_sd);
    }
    ends.add(lo95);
    ends.add(hi95);
}

Path one_to_one_line(const Panel &p)
{
    Path line;
    const Range r = p.x.scale.data;
    // On a log axis the line is sampled at 41 geometric points; on a linear axis the two end
    // points suffice.
    const int steps = p.x.scale.log ? 40 : 1;
    for (int i = 0; i <= steps; ++i) {
        // Geometric interpolation: with lo 1, hi 100 and i 20 of 40, v = 1 · 100^0.5 = 10.
        const double v = p.x.scale.log ? r.lo * std::pow(r.hi / r.lo, static_cast<double>(i) / steps)
                                       : r.lo + i * r.width() / steps;
        line.line_to(p.px(v), p.py(v));
    }
    return line;
}

AxisSpec time_axis(const std::vector<double> &times)
{
    RangeFinder t;
    t.add(times);
    // With no times the range is -100..0. widen is called with the same fallback and 1.
    const Range r = widen(t.get({-100, 0}), {-100, 0}, 1);
    // Times -80..-5 become the age range {5, 80}.
    return {"Time (Ma)", {-r.hi, -r.lo}, false, true, false};
}

std::vector<double> ages_of(const std::vector<double> &times)
{
    std::vector<double> out;
    out.reserve(times.size());
    for (double t : times)
        out.push_back(-t);
    return out;
}

void add_positive(RangeFinder &f, const std::vector<double> &values)
{
    // Only strictly positive values are kept; NaN fails the comparison and is left out.
    for (double v : values)
        if (v > 0)
            f.add(v);
}

namespace {

// A legend in a strip under a figure of one journal column (narrower than
// 330 pt, wider than any side column) is set smaller, to leave the plot room.
const Font &legend_font(double width)
{
    return width > 180 && width < 330 ? fonts::small : fonts::legend;
}

}  // namespace

Block legend_block(std::vector<LegendEntry> entries, int max_columns)
{
    // The lambdas capture entries by value, so the Block keeps its own copy after the call. An
    // empty legend reports height 0, which layout_page skips.
    return {[entries, max_columns](double w) {
                return entries.empty() ? 0.0 : legend_height(w, entries, max_columns, legend_font(w));
            },
            [entries, max_columns](Drawing &d, const Rect &r) {
                draw_legend(d, r, entries, max_columns, legend_font(r.w));
            }};
}

Block paragraph_block(std::string plain, Font font, Rgb colour)
{
    return {[plain, font](double w) {
                // The height is the number of wrapped lines times the height of the digit "0" in
                // the font.
                return plain.empty() ? 0.0
                                     : static_cast<double>(wrap_text(plain, font, w).size()) * measure_text("0", font).height;
            },
            [plain, font, colour](Drawing &d, const Rect &r) { draw_paragraph(d, r, plain, font, colour); }};
}

Rect layout_page(Drawing &d, double top, const std::vector<Block> &blocks, bool below)
{
    const Rect page{margin, top, d.width() - 2 * margin, d.height() - top - margin};
    std::vector<const Block *> shown;
    for (const Block &b : blocks)
        shown.push_back(&b);
    if (shown.empty())
        return page;
    constexpr double gap = 7;
    // A side column needs a page at least 360 pt wide; below forces the strip instead.
    if (d.width() >= 360 && !below) {
        // A column on the right, about a quarter of the page.
        const double w = std::clamp(0.27 * d.width(), 110.0, 170.0);
        double y = page.y + 2;
        for (const Block *b : shown) {
            const double h = b->height(w);
            // Blocks of zero height take no space and add no gap.
            if (h <= 0)
                continue;
            b->draw(d, {page.right() - w, y, w, std::min(h, page.bottom() - y)});
            y += h + gap;
        }
        // The panel area loses the column and two margins between the panels and the column.
        return {page.x, page.y, page.w - w - 2 * margin, page.h};
    }
    double total = 0;
    for (const Block *b : shown)
        if (const double h = b->height(page.w); h > 0)
            total += h + gap;
    // Each counted block adds its height plus one gap, and the strip is capped at 55 % of the
    // page. Blocks past the cap are clipped to the page bottom.
    total = std::min(total, 0.55 * page.h);
    // Adding gap back starts the first block one gap below the panel area, which ends at
    // page.bottom() - total.
    double y = page.bottom() - total + gap;
    for (const Block *b : shown) {
        const double h = b->height(page.w);
        if (h <= 0)
            continue;
        b->draw(d, {page.x, y, page.w, std::min(h, page.bottom() - y)});
        y += h + gap;
    }
    return {page.x, page.y, page.w, page.h - total};
}

Rect draw_panel_heading(Drawing &d, const Rect &outer, const std::string &heading)
{
    const Rect box = d.text(fit_text(heading, fonts::heading, outer.w), fonts::heading, black, outer.x, outer.y,
                            HAlign::left, VAlign::top);
    // The rest of outer starts 2 pt below the heading's box.
    return {outer.x, box.bottom() + 2, outer.w, outer.h - (box.bottom() + 2 - outer.y)};
}

std::vector<Rect> grid_cells(const Rect &area, std::size_t n)
{
    constexpr double gap = 14;
    // On a page of one journal column, one panel below the other.
    const std::size_t columns = n <= 1 || area.w < 330 ? 1 : 2, rows = (n + columns - 1) / columns;
    const double w = (area.w - gap * (columns - 1)) / columns, h = (area.h - gap * (rows - 1)) / rows;
    std::vector<Rect> cells;
    for (std::size_t i = 0; i < n; ++i)
        cells.push_back({area.x + (i % columns) * (w + gap), area.y + (i / columns) * (h + gap), w, h});
    return cells;
}

double draw_remark(Drawing &d, const Rect &area, double y, const std::string &plain)
{
    // The paragraph may use the area from y down to its bottom.
    return draw_paragraph(d, {area.x, y, area.w, area.bottom() - y}, plain, fonts::small, warning_colour);
}

}  // namespace plots
