// A drawn figure as a list of what is on the page: filled or stroked paths,
// raster images, labels and clip regions, in points (1/72 in) from the top
// left corner, y down. One drawing is rendered by cairo into PNG and PDF and
// written by hand into SVG (where labels stay <text> elements that an editor
// can change), so every format shows the same figure.
//
// A drawing also keeps what tests and callers may want to know of it: the
// box of every label, and the plot panels with their maps from data to page.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "colour.h"
#include "text.h"
#include "ticks.h"

namespace plots {

struct Point {
    double x = 0, y = 0;
};

struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
    constexpr double right() const { return x + w; }
    constexpr double bottom() const { return y + h; }
};

// Area common to a and b (0 when they only touch).
double overlap_area(const Rect &a, const Rect &b);

// A map of data values onto page coordinates: data.lo goes to `from` and
// data.hi to `to` (to < from for a y axis that grows upwards, or for a time
// axis that runs from the oldest on the left). On a log scale the data must
// be positive; values that are not are mapped to NaN.
struct Scale {
    Range data{0, 1};
    double from = 0, to = 1;
    bool log = false;
    double operator()(double v) const;
};

// An outline: straight and cubic pieces, in several sub-paths.
class Path {
public:
    enum class Op : unsigned char { move, line, curve, close };
    void move_to(double x, double y);
    void line_to(double x, double y);
    void curve_to(double x1, double y1, double x2, double y2, double x3, double y3);
    void close();
    void rect(const Rect &r);
    void circle(double cx, double cy, double r);
    // A polyline through the points, broken where a point is not finite.
    void polyline(const std::vector<double> &x, const std::vector<double> &y);
    bool empty() const { return ops_.empty(); }
    const std::vector<Op> &ops() const { return ops_; }
    const std::vector<Point> &points() const { return points_; }    // 1 per move/line, 3 per curve

private:
    std::vector<Op> ops_;
    std::vector<Point> points_;
};

// How a line is drawn; width in pt, dashes as on/off lengths in pt.
struct Pen {
    Pen(Rgb c = black, double w = 0.6, std::vector<double> d = {}, double a = 1, bool r = true)
        : colour(c), width(w), dash(std::move(d)), alpha(a), round(r)
    {
    }
    Rgb colour;
    double width;
    std::vector<double> dash;
    double alpha;
    bool round;    // round caps and joins, else butt caps and mitre joins
};

struct Shape {
    Path path;
    bool filled = false;
    Rgb fill = black;
    double fill_alpha = 1;
    bool stroked = false;
    Pen pen;
    std::string id;    // a name for the SVG element, empty for none
};

// An image of width x height pixels (0xAARRGGBB, alpha 0 or 255) stretched
// over `where`, each pixel a sharp-edged rectangle (no smoothing).
struct Raster {
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;
    Rect where;
};

enum class HAlign { left, centre, right };
enum class VAlign { top, middle, baseline, bottom };

// A label on one line. Its box is on the page (turned with it); origin is
// the top left of the unturned layout, which a vertical label turns by 90
// degrees counter-clockwise about that point to read upwards.
struct Label {
    std::string text;    // with ^{} and _{} marks
    Font font;
    Rgb colour = black;
    Point origin;
    bool vertical = false;
    HAlign align = HAlign::left;    // how it lines up, for SVG viewers with other fonts
    TextMetrics metrics;
    Rect box;
};

struct ClipBegin {
    Rect area;
};
struct ClipEnd {};

using Item = std::variant<Shape, Raster, Label, ClipBegin, ClipEnd>;

// A plot panel of a drawing and its maps, by the name the figure gives it.
struct PanelMap {
    std::string name;
    Rect area;
    Scale x, y;
};

class Drawing {
public:
    Drawing() = default;
    Drawing(double width_pt, double height_pt, double dpi, std::string title);

    double width() const { return width_; }
    double height() const { return height_; }
    double dpi() const { return dpi_; }
    const std::string &title() const { return title_; }
    const std::vector<Item> &items() const { return items_; }
    const std::vector<PanelMap> &panels() const { return panels_; }
    const PanelMap *panel(const std::string &name) const;
    // The boxes of every label, in the order they were set.
    std::vector<Rect> text_boxes() const;

    void add(Shape shape);
    void add(Raster raster);
    void add_panel(PanelMap panel) { panels_.push_back(std::move(panel)); }
    void begin_clip(const Rect &area);
    void end_clip();

    // The path filled, or stroked, or both.
    void fill(Path path, Rgb colour, double alpha = 1, std::string id = {});
    void stroke(Path path, const Pen &pen, std::string id = {});
    void fill_and_stroke(Path path, Rgb colour, double alpha, const Pen &pen, std::string id = {});

    // The box a label would take with its anchor at (x, y).
    static Rect box_of(const std::string &text, const Font &font, double x, double y, HAlign h, VAlign v,
                       bool vertical = false);
    // The same for a label already measured.
    static Rect box_of(const TextMetrics &m, double x, double y, HAlign h, VAlign v, bool vertical = false);
    // Sets a label with its anchor at (x, y) and returns its box. A vertical
    // label reads upwards; h then runs along it (bottom to top) and v across.
    Rect text(const std::string &text, const Font &font, Rgb colour, double x, double y, HAlign h, VAlign v,
              bool vertical = false);

private:
    double width_ = 0, height_ = 0, dpi_ = 150;
    std::string title_;
    std::vector<Item> items_;
    std::vector<PanelMap> panels_;
};

}  // namespace plots
