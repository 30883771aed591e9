/*
 * Builds the page model declared in drawing.h. Path records each operation in ops_ and its points
 * in points_, with one point per move or line, three per curve and none per close. Drawing keeps
 * its items in the order of the calls, drops shapes and rasters that would show nothing, and for
 * labels measures the text, then turns the anchor into a top-left origin and a page box. Scale
 * maps data to page linearly, or by the logarithm of the ratio to data.lo.
 */
#include "drawing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plots {

double overlap_area(const Rect &a, const Rect &b)
{
    // The width shared on x; a at 0..10 and b at 5..20 give min(10, 20) - max(0, 5) = 5. Zero or
    // less means they are apart or only touch.
    const double w = std::min(a.right(), b.right()) - std::max(a.x, b.x);
    const double h = std::min(a.bottom(), b.bottom()) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0.0;
}

double Scale::operator()(double v) const
{
    // data.lo lands on from and data.hi on to; with data 0..10, from 100 and to 0, v = 5 gives 100
    // + 0.5 * -100 = 50.
    if (!log)
        return from + (v - data.lo) / data.width() * (to - from);
    // Negated tests so that NaN also fails. For data 1..100, v = 10 gives log 10 / log 100 = 0.5,
    // halfway from from to to.
    if (!(v > 0) || !(data.lo > 0))
        return std::numeric_limits<double>::quiet_NaN();
    return from + std::log(v / data.lo) / std::log(data.hi / data.lo) * (to - from);
}

void Path::move_to(double x, double y)
{
    ops_.push_back(Op::move);
    points_.push_back({x, y});
}

void Path::line_to(double x, double y)
{
    // With no current sub-path a line becomes a move, so a path never starts with a line.
    if (ops_.empty()) {
        move_to(x, y);
        return;
    }
    ops_.push_back(Op::line);
    points_.push_back({x, y});
}

void Path::curve_to(double x1, double y1, double x2, double y2, double x3, double y3)
{
    ops_.push_back(Op::curve);
    // Two control points, then the end point.
    points_.insert(points_.end(), {{x1, y1}, {x2, y2}, {x3, y3}});
}

void Path::close()
{
    ops_.push_back(Op::close);
}

void Path::rect(const Rect &r)
{
    move_to(r.x, r.y);
    line_to(r.right(), r.y);
    line_to(r.right(), r.bottom());
    line_to(r.x, r.bottom());
    close();
}

void Path::circle(double cx, double cy, double r)
{
    // Four cubic quarters; k puts the middle of each on the circle.
    const double k = 0.5522847498307936 * r;
    move_to(cx + r, cy);
    curve_to(cx + r, cy + k, cx + k, cy + r, cx, cy + r);
    curve_to(cx - k, cy + r, cx - r, cy + k, cx - r, cy);
    curve_to(cx - r, cy - k, cx - k, cy - r, cx, cy - r);
    curve_to(cx + k, cy - r, cx + r, cy - k, cx + r, cy);
    close();
}

void Path::polyline(const std::vector<double> &x, const std::vector<double> &y)
{
    const std::size_t n = std::min(x.size(), y.size());
    bool drawing = false;
    // drawing is true inside a run of finite points. A non-finite point ends the run, and the next
    // finite point starts a new sub-path. x = {0, 1, NaN, 3} gives a move to 0, a line to 1, then
    // a ring at 3.
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) {
            drawing = false;
            continue;
        }
        if (drawing) {
            line_to(x[i], y[i]);
            continue;
        }
        const bool alone = i + 1 >= n || !std::isfinite(x[i + 1]) || !std::isfinite(y[i + 1]);
        if (alone) {
            // A point with no finite neighbour: a small ring, so that it shows.
            circle(x[i], y[i], 1);
        } else {
            move_to(x[i], y[i]);
            drawing = true;
        }
    }
}

Drawing::Drawing(double width_pt, double height_pt, double dpi, std::string title)
    : width_(width_pt), height_(height_pt), dpi_(dpi), title_(std::move(title))
{
}

const PanelMap *Drawing::panel(const std::string &name) const
{
    // The first panel with that name, or null. The pointer is into panels_, so an add_panel that
    // grows it can leave the pointer dangling.
    for (const PanelMap &p : panels_)
        if (p.name == name)
            return &p;
    return nullptr;
}

std::vector<Rect> Drawing::text_boxes() const
{
    std::vector<Rect> boxes;
    for (const Item &item : items_)
        if (const auto *l = std::get_if<Label>(&item))
            boxes.push_back(l->box);
    return boxes;
}

void Drawing::add(Shape shape)
{
    // Only visible shapes are kept; a path that is neither filled nor stroked is dropped.
    if (!shape.path.empty() && (shape.filled || shape.stroked))
        items_.push_back(std::move(shape));
}

void Drawing::add(Raster raster)
{
    if (raster.width > 0 && raster.height > 0)
        items_.push_back(std::move(raster));
}

void Drawing::begin_clip(const Rect &area)
{
    items_.emplace_back(std::in_place_type<ClipBegin>, area);
}

void Drawing::end_clip()
{
    items_.emplace_back(std::in_place_type<ClipEnd>);
}

void Drawing::fill(Path path, Rgb colour, double alpha, std::string id)
{
    Shape s;
    s.path = std::move(path);
    s.filled = true;
    s.fill = colour;
    s.fill_alpha = alpha;
    s.id = std::move(id);
    add(std::move(s));
}

void Drawing::stroke(Path path, const Pen &pen, std::string id)
{
    Shape s;
    s.path = std::move(path);
    s.stroked = true;
    s.pen = pen;
    s.id = std::move(id);
    add(std::move(s));
}

void Drawing::fill_and_stroke(Path path, Rgb colour, double alpha, const Pen &pen, std::string id)
{
    Shape s;
    s.path = std::move(path);
    s.filled = true;
    s.fill = colour;
    s.fill_alpha = alpha;
    s.stroked = true;
    s.pen = pen;
    s.id = std::move(id);
    add(std::move(s));
}

namespace {

double along(HAlign h, double w)
{
    // How far the anchor lies along the text from the layout's start: 0, half or the whole width.
    return h == HAlign::left ? 0 : h == HAlign::centre ? w / 2 : w;
}

double across(VAlign v, const TextMetrics &m)
{
    // How far the anchor lies below the layout's top.
    switch (v) {
    case VAlign::top: return 0;
    case VAlign::middle: return m.height / 2;
    case VAlign::baseline: return m.baseline;
    case VAlign::bottom: return m.height;
    }
    return 0;
}

// The origin of the layout and its box for an anchor.
std::pair<Point, Rect> place(const TextMetrics &m, double x, double y, HAlign h, VAlign v, bool vertical)
{
    if (!vertical) {
        const Point o{x - along(h, m.width), y - across(v, m)};
        return {o, {o.x, o.y, m.width, m.height}};
    }
    // Turned upwards, along runs to -y and across to +x. Width 40 and height 12, centred and
    // middle at (100, 200), give origin (94, 220) and box (94, 180, 12, 40).
    const Point o{x - across(v, m), y + along(h, m.width)};
    return {o, {o.x, o.y - m.width, m.height, m.width}};
}

}  // namespace

Rect Drawing::box_of(const std::string &text, const Font &font, double x, double y, HAlign h, VAlign v,
                     bool vertical)
{
    // Measures and places, but adds nothing.
    return place(measure_text(text, font), x, y, h, v, vertical).second;
}

Rect Drawing::box_of(const TextMetrics &m, double x, double y, HAlign h, VAlign v, bool vertical)
{
    return place(m, x, y, h, v, vertical).second;
}

Rect Drawing::text(const std::string &text, const Font &font, Rgb colour, double x, double y, HAlign h, VAlign v,
                   bool vertical)
{
    Label l;
    l.text = text;
    l.font = font;
    l.colour = colour;
    l.vertical = vertical;
    l.align = h;
    l.metrics = measure_text(text, font);
    const auto [origin, box] = place(l.metrics, x, y, h, v, vertical);
    l.origin = origin;
    l.box = box;
    // An empty label still gets its box, but it becomes no item.
    if (!text.empty())
        items_.push_back(std::move(l));
    return box;
}

}  // namespace plots
