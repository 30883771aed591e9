// Drawing with cairo: owning handles for its objects, a figure written as PNG
// and SVG from one drawing routine, text placed by its anchor, and strokes.
#pragma once

#include <cairo.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "colour.h"

namespace plots {

struct SurfaceRelease {
    void operator()(cairo_surface_t *s) const { cairo_surface_destroy(s); }
};
struct ContextRelease {
    void operator()(cairo_t *cr) const { cairo_destroy(cr); }
};
struct PatternRelease {
    void operator()(cairo_pattern_t *p) const { cairo_pattern_destroy(p); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using Pattern = std::unique_ptr<cairo_pattern_t, PatternRelease>;
using Context = std::unique_ptr<cairo_t, ContextRelease>;

// A rectangle in device units (pixels of the PNG, px of the SVG), y down.
struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
    constexpr double right() const { return x + w; }
    constexpr double bottom() const { return y + h; }
};

// Draws a whole figure of the given size on a context whose page is white.
using DrawFigure = std::function<void(cairo_t *, double width, double height)>;

// Draws the figure twice, into base.png (figure_width x figure_height
// pixels) and base.svg (the same geometry in px), each file written whole
// under a temporary name and then renamed. False, with *message naming the
// file, when either cannot be written, or when fault (why the data cannot
// be drawn) is not empty: then nothing is written.
bool write_figure(const std::string &fault, const DrawFigure &draw, const std::string &base, std::string *message);

// svg with the names that cairo gives the elements of a surface (the page,
// an embedded image: "surface124", "image130") renumbered from 1 in the
// order they appear. cairo counts every surface the process has created, so
// without this the same figure drawn twice in one process would differ.
std::string stable_svg_names(const std::string &svg);

// A series of values that must match another in length, and its name.
struct NamedSeries {
    const std::vector<double> *values;
    const char *name;
};

// The fault of the first series that is neither empty nor of length n, as
// "the <name> has <size> values for <n> <what>"; empty when all agree.
std::string mismatch(std::initializer_list<NamedSeries> series, std::size_t n, const char *what);

// cairo_save ... cairo_restore for one scope.
class Saved {
public:
    explicit Saved(cairo_t *cr) : cr_(cr) { cairo_save(cr_); }
    Saved(const Saved &) = delete;
    Saved &operator=(const Saved &) = delete;
    ~Saved() { cairo_restore(cr_); }

private:
    cairo_t *cr_;
};

void set_colour(cairo_t *cr, Rgb c, double alpha = 1);

// Sizes of text, in px.
inline constexpr double title_size = 17;
inline constexpr double label_size = 15;
inline constexpr double tick_size = 13;
inline constexpr double legend_size = 13;

enum class HAlign { left, centre, right };
enum class VAlign { top, middle, bottom };

struct TextStyle {
    explicit TextStyle(double size_px, bool bold_face = false, Rgb text_colour = black)
        : size(size_px), bold(bold_face), colour(text_colour)
    {
    }
    double size;
    bool bold;
    Rgb colour;
};

// Width of text in px.
double text_width(cairo_t *cr, const std::string &text, const TextStyle &style);

// text itself when it fits in max_width px, otherwise its longest start that
// fits followed by an ellipsis (never a split UTF-8 character).
std::string fit_text(cairo_t *cr, const std::string &text, const TextStyle &style, double max_width);

// The box that text would occupy, unturned, with its anchor at (x, y).
Rect text_box(cairo_t *cr, const std::string &text, double x, double y, const TextStyle &style, HAlign h,
              VAlign v);

// Writes text with its anchor point at (x, y); angle in radians turns it
// counter-clockwise (-pi/2 writes upwards, for a vertical axis). Clears the
// current path. Returns the box the text occupies (for an unturned text).
Rect draw_text(cairo_t *cr, const std::string &text, double x, double y, const TextStyle &style,
               HAlign h, VAlign v, double angle = 0);

// How a line is drawn. A halo is a wider white line laid first, which keeps
// a dark line readable over the colours of a density.
struct Stroke {
    Stroke(Rgb line_colour, double line_width, std::vector<double> dashes = {}, double opacity = 1,
           double halo_width = 0)
        : colour(line_colour), width(line_width), dash(std::move(dashes)), alpha(opacity), halo(halo_width)
    {
    }
    Rgb colour;
    double width;
    std::vector<double> dash;      // on/off lengths in px; empty for a solid line
    double alpha;
    double halo;                   // extra width of the white halo, 0 for none
};

// Strokes the current path with style (and its halo), then clears it.
void stroke_path(cairo_t *cr, const Stroke &style);

// A polyline through the points (x[i], y[i]) already in device units, broken
// where a point is not finite; a point alone between breaks becomes a small
// ring. Adds to the current path.
void add_polyline(cairo_t *cr, const std::vector<double> &x, const std::vector<double> &y);

}  // namespace plots
