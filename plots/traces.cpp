// Traces of the chains: log-likelihood and number of nodes against
// iteration, one colour per chain, in two panels sharing the iteration
// axis, the burn-in shaded; a remark when k sits at its limit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "figure.h"

namespace plots {

namespace {

const Rgb burn_in_fill = hex(0xebebeb);
const Pen limit_pen{hex(0xa33a00), 0.9, {3, 2}};

std::string check(const TraceFigure &f)
{
    for (std::size_t c = 0; c < f.chains.size(); ++c) {
        const TraceFigure::Chain &ch = f.chains[c];
        if ((!ch.loglik.empty() && ch.loglik.size() != ch.iteration.size()) ||
            (!ch.k.empty() && ch.k.size() != ch.iteration.size()))
            return "chain " + std::to_string(c + 1) + " has " + std::to_string(ch.iteration.size()) +
                   " iterations but " + std::to_string(ch.loglik.size()) + " log-likelihoods and " +
                   std::to_string(ch.k.size()) + " values of k";
    }
    return {};
}

// A series on the page, broken where a value is not finite.
struct Line {
    std::vector<double> x, y;
    void add(double px, double py)
    {
        x.push_back(px);
        y.push_back(py);
    }
    void gap() { add(std::numeric_limits<double>::quiet_NaN(), 0); }
};

// The series reduced for drawing: within each column of `column` pt only
// the first, the lowest, the highest and the last point, in their order
// (the M4 reduction of Jugel et al. 2014), which draws the same line as all
// of the points. Ten thousand samples per chain thus cost a few thousand
// segments, not ten thousand, in the SVG and PDF.
Line reduce(const Line &in, double column)
{
    Line out;
    std::size_t start = 0;
    auto flush = [&](std::size_t end) {
        if (start == end)
            return;
        std::size_t lo = start, hi = start;
        for (std::size_t i = start; i < end; ++i) {
            if (in.y[i] < in.y[lo])
                lo = i;
            if (in.y[i] > in.y[hi])
                hi = i;
        }
        std::size_t keep[] = {start, lo, hi, end - 1};
        std::sort(std::begin(keep), std::end(keep));
        for (std::size_t i = 0; i < 4; ++i)
            if (i == 0 || keep[i] != keep[i - 1])
                out.add(in.x[keep[i]], in.y[keep[i]]);
    };
    for (std::size_t i = 0; i < in.x.size(); ++i) {
        const bool finite = std::isfinite(in.x[i]) && std::isfinite(in.y[i]);
        if (!finite || std::floor(in.x[i] / column) != std::floor(in.x[start] / column)) {
            flush(i);
            start = i;
        }
        if (!finite) {
            out.gap();
            start = i + 1;
        }
    }
    flush(in.x.size());
    return out;
}

// values against iteration on the page; as steps when the values hold
// until the next sample (k changes only at a birth or a death).
Line trace_line(const Panel &p, const std::vector<double> &iteration, const std::vector<double> &values, bool steps,
                double column)
{
    Line line;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (steps && i > 0 && std::isfinite(values[i - 1]) && std::isfinite(values[i]))
            line.add(p.px(iteration[i]), p.py(values[i - 1]));
        line.add(p.px(iteration[i]), p.py(values[i]));
    }
    return reduce(line, column);
}

// The share of samples after burn-in with k at its limit; NaN without any.
double share_at_limit(const TraceFigure &f)
{
    if (f.k_max <= 0)
        return not_given;
    std::size_t at = 0, all = 0;
    for (const TraceFigure::Chain &ch : f.chains)
        for (std::size_t i = 0; i < ch.k.size(); ++i)
            if (ch.iteration[i] >= f.burn_in && std::isfinite(ch.k[i])) {
                ++all;
                at += ch.k[i] >= f.k_max - 0.5;
            }
    return all == 0 ? not_given : static_cast<double>(at) / all;
}

void draw_panel_traces(Drawing &d, const Panel &p, const TraceFigure &f, bool k, double column)
{
    d.begin_clip(p.area);
    if (f.burn_in > p.x.scale.data.lo) {
        Path shade;
        const double x0 = p.px(p.x.scale.data.lo), x1 = p.px(std::min(f.burn_in, p.x.scale.data.hi));
        shade.rect({x0, p.area.y, x1 - x0, p.area.h});
        d.fill(std::move(shade), burn_in_fill);
    }
    if (k && f.k_max > 0) {
        Path limit;
        limit.move_to(p.area.x, p.py(f.k_max));
        limit.line_to(p.area.right(), p.py(f.k_max));
        d.stroke(std::move(limit), limit_pen);
    }
    for (std::size_t c = 0; c < f.chains.size(); ++c) {
        const TraceFigure::Chain &ch = f.chains[c];
        const Line line = trace_line(p, ch.iteration, k ? ch.k : ch.loglik, k, column);
        Path path;
        path.polyline(line.x, line.y);
        d.stroke(std::move(path), {series_colour(c), 0.6, {}, 0.85});
    }
    d.end_clip();
}

void draw(Drawing &d, const TraceFigure &f)
{
    const double top = draw_title(d, f.options.title);
    RangeFinder it, ll, ll_all, k;
    bool any = false;
    for (const TraceFigure::Chain &ch : f.chains) {
        it.add(ch.iteration);
        ll_all.add(ch.loglik);
        // ln L's axis follows the samples after burn-in: the first
        // iterations, far below, would crush them into a line (they run off
        // the panel's bottom, as the shading says where).
        for (std::size_t i = 0; i < ch.iteration.size() && i < ch.loglik.size(); ++i)
            if (ch.iteration[i] >= f.burn_in)
                ll.add(ch.loglik[i]);
        k.add(ch.k);
        any = any || !ch.iteration.empty();
    }
    if (ll.empty())
        ll = ll_all;
    if (f.k_max > 0)
        k.add(f.k_max);
    std::vector<LegendEntry> entries;
    for (std::size_t c = 0; c < f.chains.size(); ++c)
        entries.push_back(line_entry("chain " + std::to_string(c + 1), {series_colour(c), 1.4}));
    if (f.burn_in > 0 && !it.empty() && f.burn_in > it.get({}).lo)
        entries.push_back(band_entry("burn-in", burn_in_fill, 1));
    if (f.k_max > 0)
        entries.push_back(line_entry("largest k allowed", limit_pen));
    std::vector<Block> blocks{legend_block(entries, 4)};
    const double share = share_at_limit(f);
    if (share > 0.5) {
        char buf[256];
        std::snprintf(buf, sizeof buf,
                      "k is at its limit of %d nodes in %.0f\u00a0%% of the samples after burn-in: the data may want "
                      "more nodes than allowed; raise the limit and run again.",
                      f.k_max, 100 * share);
        blocks.push_back(paragraph_block(buf, fonts::small, warning_colour));
    }
    const Rect area = layout_page(d, top, blocks);
    // The iterations exactly, from the first to the last.
    const Range x = widen(it.get({0, 1}), {0, 1}, 1);
    const AxisSpec x_spec{"iteration", x, false, false, false, 1};
    // k is a whole number: half a unit of room above and below.
    const Range k_data = widen(k.get({0, 1}), {0, 1}, 1);
    const double tick_h = measure_text("0", fonts::tick).height;
    const double gap = 6, bottom_room = tick_length + 2 + tick_h + 3 + measure_text("0", fonts::axis).height;
    const double panel_h = (area.h - gap - bottom_room) / 2;
    const Rect upper_outer{area.x, area.y, area.w, panel_h + tick_length + 2};
    const Rect lower_outer{area.x, area.y + panel_h + gap, area.w, area.h - panel_h - gap};
    const Range ll_data = widen(ll.get({0, 1}), {0, 1}, 1);
    // Room below for the end of the burn-in: a quarter of the span.
    const AxisSpec ll_spec{"ln L", pad({ll_data.lo - 0.25 * ll_data.width(), ll_data.hi}, 0.05), false, false, true};
    const AxisSpec k_spec{"k (nodes)", {k_data.lo - 0.5, k_data.hi + 0.5}, false, false, false, 1};
    // Both panels start at the wider of their left margins, so that their
    // iteration axes line up.
    const double left = std::max(panel_left_edge(upper_outer, ll_spec, false), panel_left_edge(lower_outer, k_spec));
    const Panel upper = make_panel(d, "loglik", upper_outer, {"", x, false, false, false, 1}, ll_spec, false, left);
    const Panel lower = make_panel(d, "k", lower_outer, x_spec, k_spec, true, left);
    const double column = 0.5;
    for (const Panel *p : {&upper, &lower}) {
        draw_grid(d, *p);
        draw_panel_traces(d, *p, f, p == &lower, column);
        if (!any)
            draw_note(d, p->area, "No samples to show");
    }
    draw_axes(d, upper, false);
    draw_axes(d, lower);
}

}  // namespace

bool draw_traces(const TraceFigure &fig, Drawing *out, std::string *message)
{
    return draw_figure(fig.options, check(fig), [&](Drawing &d) { draw(d, fig); }, out, message);
}

bool write_traces(const TraceFigure &fig, const std::string &base, std::string *message)
{
    return write_figure(draw_traces, fig, base, message);
}

}  // namespace plots
