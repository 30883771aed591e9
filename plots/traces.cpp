// Traces of the chains: log-likelihood and number of free nodes against
// iteration, one colour per chain, in two panels sharing the iteration axis.
#include <algorithm>
#include <cmath>
#include <limits>

#include "axes.h"
#include "figures.h"
#include "layout.h"

namespace plots {

namespace {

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

struct Panels {
    Plot loglik, k;
};

Panels make_panels(const TraceFigure &f)
{
    RangeFinder it, ll, k;
    for (const TraceFigure::Chain &ch : f.chains) {
        it.add(ch.iteration);
        ll.add(ch.loglik);
        k.add(ch.k);
    }
    const Rect &top = loglik_panel, &bottom = k_panel;
    // The iterations exactly, from the first sample kept to the last.
    const Range x = widen(it.get({0, 1}), {0, 1}, 1);
    const Range y_ll = pad(widen(ll.get({0, 1}), {0, 1}, 1), 0.05);
    // k is a whole number: ticks on whole numbers, and half a unit of room
    // above and below so that the extreme values stay clear of the frame.
    const Range k_data = widen(k.get({0, 1}), {0, 1}, 1);
    const Range y_k{k_data.lo - 0.5, k_data.hi + 0.5};
    Panels p;
    p.loglik.area = top;
    // Iterations are whole numbers, and so are their ticks.
    p.loglik.x = make_axis("Iteration", x, top.x, top.right(), false, 1);
    p.loglik.y = make_axis("Log-likelihood", y_ll, top.bottom(), top.y, true);
    p.k.area = bottom;
    p.k.x = make_axis("Iteration", x, bottom.x, bottom.right(), false, 1);
    p.k.y = make_axis("Free nodes k", y_k, bottom.bottom(), bottom.y, true, 1);
    return p;
}

// A series in device units, broken where a value is not finite.
struct Line {
    std::vector<double> x, y;
    void add(double px, double py)
    {
        x.push_back(px);
        y.push_back(py);
    }
    void gap() { add(std::numeric_limits<double>::quiet_NaN(), 0); }
};

// The series reduced for drawing: within each pixel column only the first,
// the lowest, the highest and the last point, in their order (the M4
// reduction of Jugel et al. 2014), which rasterises to the same line as all
// of the points. Ten thousand samples per chain thus cost a few thousand
// line segments, not ten thousand, in the SVG.
Line reduce(const Line &in)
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
        if (!finite || std::floor(in.x[i]) != std::floor(in.x[start])) {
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

// values against iteration in device units; as steps when the values hold
// until the next sample (k changes only at a birth or a death).
Line trace_line(const Plot &plot, const std::vector<double> &iteration, const std::vector<double> &values,
                bool steps)
{
    Line line;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (steps && i > 0 && std::isfinite(values[i - 1]) && std::isfinite(values[i]))
            line.add(plot.px(iteration[i]), plot.py(values[i - 1]));
        line.add(plot.px(iteration[i]), plot.py(values[i]));
    }
    return reduce(line);
}

void draw_traces(cairo_t *cr, const Plot &plot, const TraceFigure &f, bool k)
{
    Clip clip(cr, plot.area);
    for (std::size_t c = 0; c < f.chains.size(); ++c) {
        const TraceFigure::Chain &ch = f.chains[c];
        const Line line = trace_line(plot, ch.iteration, k ? ch.k : ch.loglik, k);
        add_polyline(cr, line.x, line.y);
        stroke_path(cr, {series_colour(c), 1.1, {}, 0.85});
    }
}

}  // namespace

bool write_traces(const TraceFigure &fig, const std::string &base, std::string *message)
{
    auto draw = [&fig](cairo_t *cr, double width, double) {
        const Panels p = make_panels(fig);
        std::vector<LegendEntry> entries;
        bool any = false;
        for (std::size_t c = 0; c < fig.chains.size(); ++c) {
            entries.push_back(line_entry("Chain " + std::to_string(c + 1), {series_colour(c), 2.2}));
            any = any || !fig.chains[c].iteration.empty();
        }
        for (const Plot *plot : {&p.loglik, &p.k}) {
            draw_grid(cr, *plot);
            draw_traces(cr, *plot, fig, plot == &p.k);
            if (!any)
                draw_note(cr, plot->area, "No samples to show");
        }
        draw_axes(cr, p.loglik, false);
        draw_axes(cr, p.k);
        draw_title(cr, fig.title, width);
        draw_legend(cr, side_column, entries);
    };
    return write_figure(check(fig), draw, base, message);
}

}  // namespace plots
