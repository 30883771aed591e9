/*
 * Lays out and draws plot panels whose margins come from the measured sizes of their tick labels
 * and titles. make_panel sizes the margins, chooses ticks for each axis by trying denser sets
 * first and falling back until neighbouring labels keep a gap, and records the panel's scales in
 * the drawing. draw_grid and draw_axes then work from the returned Panel, so make_panel must come
 * first. Titles, notes, paragraphs and legends are drawn from the top of their area downwards and
 * return the y below. legend_height and draw_legend share legend_grid, so a measured legend height
 * matches the drawn one.
 */
#include "axes.h"

#include <algorithm>
#include <cmath>

namespace plots {

namespace {

const Rgb grid_colour = hex(0xe6e6e6);
const Pen frame_pen{black, 0.6, {}, 1, false};

// range may be grown past the data by snapping. labels runs parallel to major, with an empty
// string for a tick left bare by thinning.
struct TickSet {
    Range range;
    std::vector<double> major, minor;
    std::vector<std::string> labels;
};

// Whether neighbouring labels at these positions along an axis keep a gap.
bool readable(const Scale &s, const std::vector<double> &ticks, const std::vector<std::string> &labels, bool vertical)
{
    const double gap = 0.6 * fonts::tick.size;
    std::size_t last = ticks.size();    // the last labelled tick so far
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        if (labels[i].empty())
            continue;
        if (last < ticks.size()) {
            const TextMetrics a = measure_text(labels[last], fonts::tick), b = measure_text(labels[i], fonts::tick);
            const double distance = std::fabs(s(ticks[i]) - s(ticks[last]));
            const double needed = vertical ? (a.height + b.height) / 2 : (a.width + b.width) / 2;
            if (distance < needed + gap)
                return false;
        }
        last = i;
    }
    return true;
}

// Where no set of ticks leaves room for every label: the labels of every
// second tick (then every third, ...) only, the others left as bare ticks.
void thin_labels(const Scale &s, std::vector<double> &ticks, std::vector<std::string> &labels, bool vertical)
{
    const std::vector<std::string> all = labels;
    for (std::size_t every = 2; every < all.size() && !readable(s, ticks, labels, vertical); ++every)
        for (std::size_t i = 0; i < all.size(); ++i)
            labels[i] = i % every == 0 ? all[i] : std::string();
}

// The page positions run from 0 to length, which is enough to measure distances between labels.
Scale scale_over(Range r, double length, bool log)
{
    return {r, 0, length, log};
}

// The count starts at one tick per 48 pt across or 28 pt up, so 300 pt across gives 7, and falls
// to 2. The range is snapped anew for each count. The first readable set is returned. Otherwise
// best holds the two-tick set, whose labels are thinned.
TickSet linear_ticks(const AxisSpec &spec, Range data, double length, bool vertical)
{
    const double spacing = vertical ? 28 : 48;
    TickSet best;
    for (int count = std::max(2, static_cast<int>(length / spacing) + 1); count >= 2; --count) {
        TickSet t;
        t.range = spec.snap ? snap_to_ticks(data, count, spec.min_step) : data;
        const Ticks ticks = nice_ticks(t.range, count, spec.min_step);
        t.major = ticks.values;
        for (double v : t.major)
            t.labels.push_back(tick_label(v, ticks.step));
        best = t;
        if (readable(scale_over(t.range, length, false), t.major, t.labels, vertical))
            return best;
    }
    thin_labels(scale_over(best.range, length, false), best.major, best.labels, vertical);
    return best;
}

// The candidates run from 1, 2, 5 in every decade to one label every 50 decades. Sets with fewer
// than two ticks are skipped. The first usable set is kept as a fallback, and a later set replaces
// it only if readable. The loop stops at the first readable set.
TickSet log_tick_set(const AxisSpec &spec, double length, bool vertical)
{
    TickSet t;
    t.range = spec.snap ? snap_log(spec.data) : spec.data;
    const Scale s = scale_over(t.range, length, true);
    const struct {
        std::vector<int> mantissas;
        int decade_step;
    } candidates[] = {{{1, 2, 5}, 1}, {{1}, 1}, {{1}, 2}, {{1}, 3}, {{1}, 5}, {{1}, 10}, {{1}, 20}, {{1}, 50}};
    bool found = false, fits = false;
    for (const auto &c : candidates) {
        std::vector<double> major = log_ticks(t.range, c.mantissas, c.decade_step);
        if (major.size() < 2)
            continue;
        std::vector<std::string> labels;
        for (double v : major)
            labels.push_back(log_tick_label(v));
        if (found && !readable(s, major, labels, vertical))
            continue;
        t.major = std::move(major);
        t.labels = std::move(labels);
        found = true;
        if (readable(s, t.major, t.labels, vertical)) {
            fits = true;
            break;
        }
    }
    if (found && !fits)
        thin_labels(s, t.major, t.labels, vertical);
    // No candidate gave two ticks, so linear ticks are chosen within the same log range. snap is
    // turned off, so that range stays as it was snapped.
    if (!found) {
        // Less than about half a decade: linear steps on the log scale.
        AxisSpec linear = spec;
        linear.snap = false;
        TickSet l = linear_ticks(linear, t.range, length, vertical);
        t.major = l.major;
        t.labels = l.labels;
        return t;
    }
    // The 2..9 of each decade, unlabelled, where a decade has room for them.
    const double per_decade = length / std::log10(t.range.hi / t.range.lo);
    if (per_decade >= 25)
        for (double v : log_ticks(t.range, {1, 2, 3, 4, 5, 6, 7, 8, 9}))
            if (std::none_of(t.major.begin(), t.major.end(), [&](double m) { return std::fabs(m - v) <= 1e-9 * v; }))
                t.minor.push_back(v);
    return t;
}

// A log axis needs a positive, non-empty range. Otherwise the axis is linear over the same data,
// even when spec.log is set.
TickSet choose_ticks(const AxisSpec &spec, double length, bool vertical)
{
    if (spec.log && spec.data.lo > 0 && spec.data.hi > spec.data.lo)
        return log_tick_set(spec, length, vertical);
    AxisSpec linear = spec;
    linear.log = false;
    return linear_ticks(linear, spec.data, length, vertical);
}

// from and to are page positions, and swapping them reverses the axis. The log flag is kept only
// when the final range starts above zero.
Axis make_axis(const AxisSpec &spec, const TickSet &t, double from, double to)
{
    Axis a;
    a.label = spec.label;
    a.scale = {t.range, from, to, spec.log && t.range.lo > 0};
    a.ticks = t.major;
    a.tick_labels = t.labels;
    a.minor = t.minor;
    return a;
}

double text_height(const Font &f)
{
    return measure_text("0", f).height;
}

}  // namespace

namespace {

struct Margins {
    double top, bottom, left;
    TickSet y;
};

// The bottom margin holds the ticks, 2 pt, the tick labels, 3 pt and the axis title. The top
// margin is half a tick label, so the top y label is not cut. The y ticks are chosen here, for a
// height of at least 10 pt, because their widest label sets the left margin.
Margins margins(const Rect &outer, const AxisSpec &y, bool x_labels, bool x_titled)
{
    const double tick_h = text_height(fonts::tick), axis_h = text_height(fonts::axis);
    Margins m;
    m.bottom = x_labels ? tick_length + 2 + tick_h + 3 + (x_titled ? axis_h : 0) : tick_length + 2;
    m.top = tick_h / 2;
    m.y = choose_ticks(y, std::max(10.0, outer.h - m.top - m.bottom), true);
    double widest = 0;
    for (const std::string &l : m.y.labels)
        widest = std::max(widest, measure_text(l, fonts::tick).width);
    m.left = tick_length + 3 + widest + (y.label.empty() ? 0 : 4 + axis_h);
    return m;
}

}  // namespace

double panel_left_edge(const Rect &outer, const AxisSpec &y, bool x_labels)
{
    return outer.x + margins(outer, y, x_labels, true).left;
}

Panel make_panel(Drawing &d, const std::string &name, const Rect &outer, const AxisSpec &x, const AxisSpec &y,
                 bool x_labels, double left_edge, bool square)
{
    Margins m = margins(outer, y, x_labels, !x.label.empty());
    Rect area{outer.x, outer.y + m.top, outer.w, std::max(10.0, outer.h - m.top - m.bottom)};
    // The last x tick label reaches half its width beyond the area.
    const std::string last = x.log ? log_tick_label(x.data.hi) : tick_label(x.data.hi, 1);
    const double right = measure_text(last, fonts::tick).width / 2 + 2;
    area.x = std::max(outer.x + m.left, left_edge);
    area.w = std::max(10.0, outer.right() - right - area.x);
    // A wide area loses width. A tall one loses height, stays at the top of outer, and has its y
    // ticks chosen again for the shorter height.
    if (square && area.w > area.h) {
        area.w = area.h;
    } else if (square && area.h > area.w) {
        // Shorter, at the top of outer; the ticks of y again for its height.
        area.h = area.w;
        m = margins({outer.x, outer.y, outer.w, area.h + m.top + m.bottom}, y, x_labels, !x.label.empty());
    }
    // The x ticks are chosen once the area's width is final.
    const TickSet tx = choose_ticks(x, area.w, false);
    Panel p;
    p.name = name;
    p.area = area;
    p.x = x.reversed ? make_axis(x, tx, area.right(), area.x) : make_axis(x, tx, area.x, area.right());
    // Unless reversed, y maps the range's low end to the area's bottom.
    p.y = y.reversed ? make_axis(y, m.y, area.y, area.bottom()) : make_axis(y, m.y, area.bottom(), area.y);
    d.add_panel({name, area, p.x.scale, p.y.scale});
    return p;
}

void draw_grid(Drawing &d, const Panel &p)
{
    Path grid;
    for (double v : p.x.ticks) {
        grid.move_to(p.px(v), p.area.y);
        grid.line_to(p.px(v), p.area.bottom());
    }
    for (double v : p.y.ticks) {
        grid.move_to(p.area.x, p.py(v));
        grid.line_to(p.area.right(), p.py(v));
    }
    d.stroke(std::move(grid), {grid_colour, 0.5, {}, 1, false});
}

// Minor ticks are half the length of labelled ones. The boxes of the x labels are recorded so that
// a y label overlapping one is skipped. labels_left follows the leftmost non-empty y label, so the
// y title sits left of it.
void draw_axes(Drawing &d, const Panel &p, bool x_labels)
{
    const Rect &a = p.area;
    Path frame;
    frame.rect(a);
    d.stroke(std::move(frame), frame_pen);
    Path ticks;
    for (double v : p.y.ticks) {
        ticks.move_to(a.x, p.py(v));
        ticks.line_to(a.x - tick_length, p.py(v));
    }
    for (double v : p.y.minor) {
        ticks.move_to(a.x, p.py(v));
        ticks.line_to(a.x - tick_length / 2, p.py(v));
    }
    for (double v : p.x.ticks) {
        ticks.move_to(p.px(v), a.bottom());
        ticks.line_to(p.px(v), a.bottom() + tick_length);
    }
    for (double v : p.x.minor) {
        ticks.move_to(p.px(v), a.bottom());
        ticks.line_to(p.px(v), a.bottom() + tick_length / 2);
    }
    d.stroke(std::move(ticks), frame_pen);

    std::vector<Rect> x_boxes;
    double below = a.bottom() + tick_length;
    if (x_labels) {
        for (std::size_t i = 0; i < p.x.ticks.size(); ++i) {
            const Rect box = d.text(p.x.tick_labels[i], fonts::tick, black, p.px(p.x.ticks[i]),
                                    a.bottom() + tick_length + 1, HAlign::centre, VAlign::top);
            x_boxes.push_back(box);
            below = std::max(below, box.bottom());
        }
        if (!p.x.label.empty())
            d.text(fit_text(p.x.label, fonts::axis, a.w + 20), fonts::axis, black, a.x + a.w / 2, below + 2,
                   HAlign::centre, VAlign::top);
    }
    // A y label that would run into an x label at the corner is left out.
    double labels_left = a.x - tick_length;
    for (std::size_t i = 0; i < p.y.ticks.size(); ++i) {
        const double x = a.x - tick_length - 2, y = p.py(p.y.ticks[i]);
        const Rect box = Drawing::box_of(p.y.tick_labels[i], fonts::tick, x, y, HAlign::right, VAlign::middle);
        if (std::any_of(x_boxes.begin(), x_boxes.end(), [&](const Rect &b) { return overlap_area(b, box) > 0; }))
            continue;
        d.text(p.y.tick_labels[i], fonts::tick, black, x, y, HAlign::right, VAlign::middle);
        if (!p.y.tick_labels[i].empty())
            labels_left = std::min(labels_left, box.x);
    }
    // The y title reads upwards, just left of the tick labels.
    if (!p.y.label.empty())
        d.text(fit_text(p.y.label, fonts::axis, a.h + 10), fonts::axis, black, labels_left - 3, a.y + a.h / 2,
               HAlign::centre, VAlign::bottom, true);
}

void draw_panel_letter(Drawing &d, const Panel &p, const std::string &letter)
{
    d.text(letter, fonts::heading, black, p.area.x + 3, p.area.y + 2, HAlign::left, VAlign::top);
}

// A title of more than two wrapped lines has all lines after the first joined and shortened onto
// the second line. The returned y adds a margin below the last line.
double draw_title(Drawing &d, const std::string &title)
{
    if (title.empty())
        return margin;
    // On two lines at most, the second shortened if it must be.
    const double width = d.width() - 2 * margin;
    std::vector<std::string> lines = wrap_text(title, fonts::title, width);
    if (lines.size() > 2) {
        std::string rest;
        for (std::size_t i = 1; i < lines.size(); ++i)
            rest += (i > 1 ? " " : "") + lines[i];
        lines = {lines[0], fit_text(rest, fonts::title, width)};
    }
    double y = margin;
    for (const std::string &line : lines)
        y = d.text(line, fonts::title, black, d.width() / 2, y, HAlign::centre, VAlign::top).bottom();
    return y + margin;
}

void draw_note(Drawing &d, const Rect &area, const std::string &note)
{
    d.text(fit_text(note, fonts::axis, area.w - 10), fonts::axis, grey, area.x + area.w / 2, area.y + area.h / 2,
           HAlign::centre, VAlign::middle);
}

// Each wrapped line starts at the bottom of the one before.
double draw_paragraph(Drawing &d, const Rect &area, const std::string &plain, const Font &font, Rgb colour)
{
    double y = area.y;
    for (const std::string &line : wrap_text(plain, font, area.w))
        y = d.text(line, font, colour, area.x, y, HAlign::left, VAlign::top).bottom();
    return y;
}

// The white stroke is wider than the pen by halo and is drawn first, so it lies under the line.
void stroke_with_halo(Drawing &d, const Path &path, const Pen &pen, double halo, const std::string &id)
{
    if (halo > 0)
        d.stroke(path, {white, pen.width + halo, {}, 0.85, pen.round});
    d.stroke(path, pen, id);
}

LegendEntry line_entry(std::string text, Pen pen)
{
    return {std::move(text), [pen](Drawing &d, const Rect &s) {
                Path p;
                p.move_to(s.x, s.y + s.h / 2);
                p.line_to(s.right(), s.y + s.h / 2);
                d.stroke(std::move(p), pen);
            }};
}

// The sample rectangle is inset 1 pt at the top and bottom. An edge pen is used only when one is
// given.
LegendEntry band_entry(std::string text, Rgb fill, double alpha, const Pen *edge)
{
    const bool with_edge = edge != nullptr;
    const Pen pen = with_edge ? *edge : Pen{};
    return {std::move(text), [=](Drawing &d, const Rect &s) {
                Path p;
                p.rect({s.x, s.y + 1, s.w, s.h - 2});
                if (with_edge)
                    d.fill_and_stroke(std::move(p), fill, alpha, pen);
                else
                    d.fill(std::move(p), fill, alpha);
            }};
}

namespace {

// The width of an entry's sample, and the space between the sample and its text.
constexpr double sample_width = 20, sample_gap = 5;

struct LegendGrid {
    int columns = 1;
    double column_width = 0;
    std::vector<std::vector<std::string>> lines;    // of each entry
};

// The natural column width is capped at 105 pt. The column count is width / natural, clamped to
// between 1 and max_columns, with a max_columns below 1 taken as 1. For example, 400 pt with a 105
// pt natural width gives 3 columns of 133.3 pt. Their text width is 133.3 - 25 - 8 = 100.3, and
// never under 20.
LegendGrid legend_grid(double width, const std::vector<LegendEntry> &entries, int max_columns, const Font &font)
{
    LegendGrid g;
    double widest = 0;
    for (const LegendEntry &e : entries)
        widest = std::max(widest, measure_text(e.text, font).width);
    // Columns as wide as the widest entry, or at least 105 pt wide with
    // their texts wrapped.
    const double natural = std::min(sample_width + sample_gap + widest + 2 * margin, 105.0);
    g.columns = std::clamp(static_cast<int>(width / natural), 1, std::max(1, max_columns));
    g.column_width = width / g.columns;
    const double text_width = std::max(20.0, g.column_width - sample_width - sample_gap - (g.columns > 1 ? margin : 0));
    for (const LegendEntry &e : entries)
        g.lines.push_back(wrap_text(e.text, font, text_width));
    return g;
}

double line_height(const Font &font)
{
    return measure_text("0", font).height;
}

}  // namespace

// Entries fill rows of g.columns. Each row is as tall as its entry with the most wrapped lines,
// plus 3 pt.
double legend_height(double width, const std::vector<LegendEntry> &entries, int max_columns, const Font &font)
{
    const LegendGrid g = legend_grid(width, entries, max_columns, font);
    double h = 0;
    for (std::size_t row = 0; row * g.columns < entries.size(); ++row) {
        std::size_t lines = 1;
        for (std::size_t i = row * g.columns; i < std::min(entries.size(), (row + 1) * g.columns); ++i)
            lines = std::max(lines, g.lines[i].size());
        h += lines * line_height(font) + 3;
    }
    return h;
}

// A row that does not fit, with one more line of room unless it is the last row, ends the legend.
// "and N more" is written if one line still fits. For example, 10 entries in 3 columns stopping at
// the third row give "and 4 more". The 0.01 tolerance absorbs rounding in the heights.
double draw_legend(Drawing &d, const Rect &area, const std::vector<LegendEntry> &entries, int max_columns,
                   const Font &font)
{
    const LegendGrid g = legend_grid(area.w, entries, max_columns, font);
    const double lh = line_height(font);
    double y = area.y;
    for (std::size_t row = 0; row * g.columns < entries.size(); ++row) {
        const std::size_t first = row * g.columns, end = std::min(entries.size(), first + g.columns);
        std::size_t lines = 1;
        for (std::size_t i = first; i < end; ++i)
            lines = std::max(lines, g.lines[i].size());
        // Room for this row and, unless it is the last, a line saying what is left.
        const bool last = end == entries.size();
        if (y + lines * lh + (last ? 0 : lh) > area.bottom() + 0.01) {
            const std::size_t left = entries.size() - first;
            if (y + lh <= area.bottom() + 0.01)
                y = d.text("and " + std::to_string(left) + " more", font, black, area.x + sample_width + sample_gap,
                           y, HAlign::left, VAlign::top)
                        .bottom() +
                    3;
            return y;
        }
        for (std::size_t i = first; i < end; ++i) {
            const double x = area.x + static_cast<double>(i - first) * g.column_width;
            entries[i].sample(d, {x, y + 1.5, sample_width, lh - 3});
            double ty = y;
            for (const std::string &l : g.lines[i])
                ty = d.text(l, font, black, x + sample_width + sample_gap, ty, HAlign::left, VAlign::top).bottom();
        }
        y += lines * lh + 3;
    }
    return y;
}

}  // namespace plots
