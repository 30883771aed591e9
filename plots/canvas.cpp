#include "canvas.h"

#include <cairo-svg.h>
#include <fontconfig/fontconfig.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <numbers>

#include "figures.h"
#include "io/files.h"

namespace plots {

namespace {

// cairo hands its encoded output to this callback piece by piece.
cairo_status_t write_to_file(void *closure, const unsigned char *data, unsigned int length)
{
    return std::fwrite(data, 1, length, static_cast<FILE *>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                              : CAIRO_STATUS_WRITE_ERROR;
}

void paint_page(cairo_t *cr, const DrawFigure &draw, double width, double height)
{
    set_colour(cr, white);
    cairo_paint(cr);
    draw(cr, width, height);
}

// The figure as a PNG; an error message, or empty when every byte was written.
std::string render_png(const DrawFigure &draw, int width, int height, FILE *out)
{
    // No alpha channel: the page is opaque, and an RGB file is smaller.
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return cairo_status_to_string(cairo_surface_status(surface.get()));
    {
        Context cr(cairo_create(surface.get()));
        paint_page(cr.get(), draw, width, height);
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
            return cairo_status_to_string(cairo_status(cr.get()));
    }
    cairo_surface_flush(surface.get());
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface.get(), write_to_file, out);
    return status == CAIRO_STATUS_SUCCESS ? std::string() : cairo_status_to_string(status);
}

cairo_status_t append_to_string(void *closure, const unsigned char *data, unsigned int length)
{
    static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

std::string render_svg(const DrawFigure &draw, int width, int height, FILE *out)
{
    // Kept in memory until finished, so that its names can be made stable.
    std::string svg;
    Surface surface(cairo_svg_surface_create_for_stream(append_to_string, &svg, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return cairo_status_to_string(cairo_surface_status(surface.get()));
    // px rather than pt, so that the SVG shows at the size of the PNG.
    cairo_svg_surface_set_document_unit(surface.get(), CAIRO_SVG_UNIT_PX);
    {
        Context cr(cairo_create(surface.get()));
        paint_page(cr.get(), draw, width, height);
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
            return cairo_status_to_string(cairo_status(cr.get()));
    }
    // Finishing writes the document out through the callback.
    cairo_surface_finish(surface.get());
    const cairo_status_t status = cairo_surface_status(surface.get());
    if (status != CAIRO_STATUS_SUCCESS)
        return cairo_status_to_string(status);
    svg = stable_svg_names(svg);
    return std::fwrite(svg.data(), 1, svg.size(), out) == svg.size() ? std::string() : std::strerror(errno);
}

// Built with AddressSanitizer, a program's leak check at exit would report the
// font caches that cairo and fontconfig keep for the life of the process;
// they are released at exit, once text has been set. Elsewhere the process's
// end returns them, and other users of fontconfig in the process (a Qt front
// end) keep theirs.
#if defined(__SANITIZE_ADDRESS__)
void release_font_caches()
{
    cairo_debug_reset_static_data();
    FcFini();
}
void release_font_caches_at_exit()
{
    static const bool registered = std::atexit(release_font_caches) == 0;
    (void)registered;
}
#else
void release_font_caches_at_exit() {}
#endif

bool fail(const std::string &path, const std::string &why, std::string *message)
{
    if (message != nullptr)
        *message = "cannot write " + path + ": " + why;
    return false;
}

}  // namespace

std::string stable_svg_names(const std::string &svg)
{
    std::string out;
    out.reserve(svg.size());
    std::map<std::string, std::string> renamed;
    std::map<std::string, int> count;    // names given so far, by kind
    std::size_t i = 0;
    while (i < svg.size()) {
        // A name follows id=" or a reference #.
        const bool name_may_start = i > 0 && (svg[i - 1] == '"' || svg[i - 1] == '#');
        std::size_t end = i;
        std::string kind;
        for (const std::string k : {"surface", "image"}) {
            if (!name_may_start || svg.compare(i, k.size(), k) != 0)
                continue;
            end = i + k.size();
            while (end < svg.size() && std::isdigit(static_cast<unsigned char>(svg[end])))
                ++end;
            if (end > i + k.size()) {
                kind = k;
                break;
            }
        }
        if (kind.empty()) {
            out += svg[i++];
            continue;
        }
        const auto [it, fresh] = renamed.try_emplace(svg.substr(i, end - i));
        if (fresh)
            it->second = kind + std::to_string(++count[kind]);
        out += it->second;
        i = end;
    }
    return out;
}

bool write_figure(const std::string &fault, const DrawFigure &draw, const std::string &base, std::string *message)
{
    const std::string png_path = base + ".png", svg_path = base + ".svg";
    if (!fault.empty())
        return fail(png_path + " and " + svg_path, fault, message);
    const int width = figure_width, height = figure_height;
    AtomicOutFile png, svg;
    if (!png.open(png_path))
        return fail(png_path, std::strerror(errno), message);
    if (!svg.open(svg_path))
        return fail(svg_path, std::strerror(errno), message);
    std::string why = render_png(draw, width, height, png.get());
    if (!why.empty())
        return fail(png_path, why, message);
    why = render_svg(draw, width, height, svg.get());
    if (!why.empty())
        return fail(svg_path, why, message);
    // Both drawn: only a full disk or a vanished folder can fail from here.
    errno = 0;
    if (!png.commit())
        return fail(png_path, errno != 0 ? std::strerror(errno) : "write error", message);
    errno = 0;
    if (!svg.commit())
        return fail(svg_path, errno != 0 ? std::strerror(errno) : "write error", message);
    return true;
}

std::string mismatch(std::initializer_list<NamedSeries> series, std::size_t n, const char *what)
{
    for (const NamedSeries &s : series)
        if (!s.values->empty() && s.values->size() != n)
            return std::string("the ") + s.name + " has " + std::to_string(s.values->size()) + " values for " +
                   std::to_string(n) + " " + what;
    return {};
}

void set_colour(cairo_t *cr, Rgb c, double alpha)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

namespace {

void select_font(cairo_t *cr, const TextStyle &style)
{
    release_font_caches_at_exit();
    // DejaVu Sans (fonts-dejavu-core) is on every machine the project
    // installs; fontconfig falls back to another sans-serif face without it.
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           style.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, style.size);
}

}  // namespace

double text_width(cairo_t *cr, const std::string &text, const TextStyle &style)
{
    Saved saved(cr);
    select_font(cr, style);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    return e.x_advance;
}

std::string fit_text(cairo_t *cr, const std::string &text, const TextStyle &style, double max_width)
{
    if (text_width(cr, text, style) <= max_width)
        return text;
    static const std::string ellipsis = "\u2026";
    // Cut at the start of a UTF-8 character (not at a continuation byte),
    // one character at a time, until the rest and the ellipsis fit.
    std::string::size_type n = text.size();
    while (n > 0) {
        do
            --n;
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xc0) == 0x80);
        const std::string cut = text.substr(0, n) + ellipsis;
        if (text_width(cr, cut, style) <= max_width)
            return cut;
    }
    return ellipsis;
}

namespace {

// Where the baseline of text starts, relative to its anchor, and its box.
struct Placement {
    double dx, dy;
    Rect box;
};

// The font must already be selected.
Placement place(cairo_t *cr, const std::string &text, double x, double y, HAlign h, VAlign v)
{
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    cairo_text_extents_t te;
    cairo_text_extents(cr, text.c_str(), &te);
    const double w = te.x_advance;
    const double dx = h == HAlign::left ? 0 : h == HAlign::centre ? -w / 2 : -w;
    // Vertical placement from the font's ascent and descent rather than the
    // ink of this text, so that labels in a row share a baseline.
    const double dy = v == VAlign::top ? fe.ascent : v == VAlign::middle ? (fe.ascent - fe.descent) / 2 : -fe.descent;
    return {dx, dy, {x + dx, y + dy - fe.ascent, w, fe.ascent + fe.descent}};
}

}  // namespace

Rect text_box(cairo_t *cr, const std::string &text, double x, double y, const TextStyle &style, HAlign h,
              VAlign v)
{
    Saved saved(cr);
    select_font(cr, style);
    return place(cr, text, x, y, h, v).box;
}

Rect draw_text(cairo_t *cr, const std::string &text, double x, double y, const TextStyle &style,
               HAlign h, VAlign v, double angle)
{
    Saved saved(cr);
    select_font(cr, style);
    const Placement p = place(cr, text, x, y, h, v);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    set_colour(cr, style.colour);
    cairo_move_to(cr, p.dx, p.dy);
    cairo_show_text(cr, text.c_str());
    // show_text leaves a current point, from which the next arc or line_to
    // would draw a stray line.
    cairo_new_path(cr);
    return p.box;
}

void stroke_path(cairo_t *cr, const Stroke &style)
{
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, style.dash.empty() ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    if (style.halo > 0) {
        set_colour(cr, white, 0.85);
        cairo_set_line_width(cr, style.width + style.halo);
        cairo_set_dash(cr, nullptr, 0, 0);
        cairo_stroke_preserve(cr);
    }
    set_colour(cr, style.colour, style.alpha);
    cairo_set_line_width(cr, style.width);
    cairo_set_dash(cr, style.dash.data(), static_cast<int>(style.dash.size()), 0);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
}

void add_polyline(cairo_t *cr, const std::vector<double> &x, const std::vector<double> &y)
{
    const std::size_t n = std::min(x.size(), y.size());
    auto finite = [&](std::size_t i) { return i < n && std::isfinite(x[i]) && std::isfinite(y[i]); };
    for (std::size_t i = 0; i < n; ++i) {
        if (!finite(i))
            continue;
        const bool first = i == 0 || !finite(i - 1);
        if (first && !finite(i + 1)) {
            // A point with no finite neighbour: a small ring, so that it shows.
            cairo_new_sub_path(cr);
            cairo_arc(cr, x[i], y[i], 2, 0, 2 * std::numbers::pi);
        } else if (first) {
            cairo_move_to(cr, x[i], y[i]);
        } else {
            cairo_line_to(cr, x[i], y[i]);
        }
    }
}

}  // namespace plots
