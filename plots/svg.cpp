// A drawing written as SVG by hand: paths as <path>, images as embedded
// PNG, and labels as <text> (cairo's SVG surface would outline each glyph,
// and nobody could then edit a label). Coordinates are in points, with the
// page size in pt; element names are numbered in the order they appear, so
// the same drawing gives the same bytes.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "output.h"

namespace plots {

namespace {

// Formats with three decimals, then strips trailing zeros and a bare point, so 1.5 gives "1.500"
// then "1.5", 2.0 gives "2", and -0.0004 rounds to "-0.000", is cut to "-0" and returned as "0";
// equal values always give equal text.
std::string number(double v)
{
    // NaN and infinities would make the attribute unparsable, so they are written as 0.
    if (!std::isfinite(v))
        v = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

// Each channel is clamped to [0, 1] and rounded to a byte: (1, 0.5, 0) gives 255, lround(127.5) =
// 128 and 0, so "#ff8000"; the buffer of 8 holds the seven characters and the terminator.
std::string colour(Rgb c)
{
    auto byte = [](double u) { return static_cast<unsigned>(std::lround(255 * std::clamp(u, 0.0, 1.0))); };
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return buf;
}

// Escapes for both text content and attribute values; attributes here are always delimited by
// double quotes, which is why '"' is escaped too.
std::string escaped(const std::string &text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string path_data(const Path &path)
{
    std::string d;
    const std::vector<Point> &p = path.points();
    // k walks the point list in step with the ops: move and line take one point, curve takes
    // three, close takes none. So move, curve, close over four points gives "M0 0 C1 1 2 2 3 3 Z".
    std::size_t k = 0;
    auto point = [&](std::size_t i) { return number(p[i].x) + " " + number(p[i].y); };
    for (Path::Op op : path.ops()) {
        if (!d.empty())
            d += ' ';
        switch (op) {
        case Path::Op::move:
            d += 'M';
            d += point(k++);
            break;
        case Path::Op::line:
            d += 'L';
            d += point(k++);
            break;
        case Path::Op::curve:
            d += 'C';
            for (int i = 0; i < 3; ++i) {
                d += point(k++);
                d += i < 2 ? " " : "";
            }
            break;
        case Path::Op::close: d += "Z"; break;
        }
    }
    return d;
}

std::string shape(const Shape &s)
{
    std::string e = "<path";
    if (!s.id.empty())
        e += " id=\"" + escaped(s.id) + "\"";
    e += " d=\"" + path_data(s.path) + "\"";
    if (s.filled) {
        e += " fill=\"" + colour(s.fill) + "\"";
        // Opacity is written only below 1, so opaque shapes keep the attribute out of the file.
        if (s.fill_alpha < 1)
            e += " fill-opacity=\"" + number(s.fill_alpha) + "\"";
    } else {
        e += " fill=\"none\"";
    }
    if (s.stroked) {
        const Pen &pen = s.pen;
        e += " stroke=\"" + colour(pen.colour) + "\" stroke-width=\"" + number(pen.width) + "\"";
        if (pen.alpha < 1)
            e += " stroke-opacity=\"" + number(pen.alpha) + "\"";
        // Round caps are used only on solid pens, because a round cap on each dash would stretch
        // it beyond the length set in the dash array; round joins apply either way.
        e += pen.round && pen.dash.empty() ? " stroke-linecap=\"round\"" : "";
        e += pen.round ? " stroke-linejoin=\"round\"" : "";
        if (!pen.dash.empty()) {
            e += " stroke-dasharray=\"";
            for (std::size_t i = 0; i < pen.dash.size(); ++i) {
                if (i > 0)
                    e += ' ';
                e += number(pen.dash[i]);
            }
            e += "\"";
        }
    }
    return e + "/>\n";
}

// cairo's PNG stream callback: closure is the std::string handed to
// cairo_surface_write_to_png_stream, and each chunk is appended to it. It always reports success.
cairo_status_t append(void *closure, const unsigned char *data, unsigned int length)
{
    static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Standard base64 with '=' padding. Each full group of three bytes gives four digits, and a tail
// of one or two bytes gives two or three digits plus padding; "Ma" gives "TWE=", and an empty
// input gives "".
std::string base64(const std::string &bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += {digits[v >> 18], digits[(v >> 12) & 63], digits[(v >> 6) & 63], digits[v & 63]};
    }
    if (i + 1 == bytes.size()) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += {digits[v >> 18], digits[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += {digits[v >> 18], digits[(v >> 12) & 63], digits[(v >> 6) & 63], '='};
    }
    return out;
}

// The raster as a PNG, each pixel repeated `repeat` times in both
// directions: a viewer that smooths images anyway then blurs only the last
// fraction of each cell, not the whole of it.
std::string raster_png(const Raster &r, int repeat)
{
    const int w = r.width * repeat, h = r.height * repeat;
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> image(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h), cairo_surface_destroy);
    std::string png;
    // If the surface cannot be created, the PNG comes back empty, and the image is then written
    // with an empty data URI.
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS)
        return png;
    // The surface is flushed before its pixels are written directly, and it is marked dirty after,
    // as cairo requires for direct access to image data.
    cairo_surface_flush(image.get());
    unsigned char *data = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    for (int row = 0; row < h; ++row) {
        auto *line = reinterpret_cast<std::uint32_t *>(data + static_cast<std::ptrdiff_t>(row) * stride);
        for (int col = 0; col < w; ++col) {
            // Nearest-neighbour scaling: output pixel (row, col) reads source cell (row / repeat,
            // col / repeat).
            const std::uint32_t v = r.argb[static_cast<std::size_t>(row / repeat) * r.width + col / repeat];
            // Any pixel with nonzero alpha is made fully opaque, and a zero-alpha pixel becomes 0.
            // ARGB32 is premultiplied, so a transparent pixel must have zero colour channels as
            // well.
            line[col] = (v >> 24) != 0 ? (v | 0xff000000u) : 0u;
        }
    }
    cairo_surface_mark_dirty(image.get());
    cairo_surface_write_to_png_stream(image.get(), append, &png);
    return png;
}

std::string raster(const Raster &r)
{
    // Up to about 1200 pixels along the longer side.
    const int repeat = std::max(1, 1200 / std::max(r.width, r.height));
    // The image is stretched to the target box, ignoring its own aspect ratio, and asks viewers
    // not to smooth it.
    return "<image x=\"" + number(r.where.x) + "\" y=\"" + number(r.where.y) + "\" width=\"" + number(r.where.w) +
           "\" height=\"" + number(r.where.h) +
           "\" preserveAspectRatio=\"none\" image-rendering=\"optimizeSpeed\" style=\"image-rendering:pixelated\" "
           "xlink:href=\"data:image/png;base64," +
           base64(raster_png(r, repeat)) + "\"/>\n";
}

std::string label(const Label &l)
{
    // x at the side the label lines up with, y on its baseline, in the
    // frame of the label (turned for a vertical one).
    const double x = l.align == HAlign::left ? 0 : l.align == HAlign::centre ? l.metrics.width / 2 : l.metrics.width;
    std::string e = "<text transform=\"translate(" + number(l.origin.x) + " " + number(l.origin.y) + ")" +
                    (l.vertical ? " rotate(-90)" : "") + "\" x=\"" + number(x) + "\" y=\"" + number(l.metrics.baseline) +
                    "\" font-family=\"" + font_family + ", sans-serif\" font-size=\"" + number(l.font.size) + "\"";
    if (l.font.bold)
        e += " font-weight=\"bold\"";
    if (l.font.italic)
        e += " font-style=\"italic\"";
    if (l.align != HAlign::left)
        e += l.align == HAlign::centre ? " text-anchor=\"middle\"" : " text-anchor=\"end\"";
    e += " fill=\"" + colour(l.colour) + "\">";
    // A raised or lowered run at two thirds of the size; the next run
    // returns to the baseline.
    double shifted = 0;
    for (const TextRun &run : text_runs(l.text)) {
        // SVG's y grows downward, so a superscript rises by -0.35 of the size and a subscript
        // drops by 0.2, matching the rise used for Pango.
        const double to = run.shift == TextRun::Shift::super ? -0.35 * l.font.size
                          : run.shift == TextRun::Shift::sub ? 0.2 * l.font.size
                                                             : 0.0;
        // Plain text still on the baseline needs no tspan.
        if (run.shift == TextRun::Shift::none && shifted == 0) {
            e += escaped(run.text);
            continue;
        }
        e += "<tspan dy=\"";
        // dy is relative to the previous run. At size 9, "R_{step}x" gives "step" a dy of 1.8,
        // then "x" a dy of -1.8 at full size, which brings it back to the baseline.
        e += number(to - shifted);
        e += '"';
        if (run.shift != TextRun::Shift::none) {
            e += " font-size=\"";
            e += number(0.7 * l.font.size);
            e += '"';
        }
        e += '>';
        e += escaped(run.text);
        e += "</tspan>";
        shifted = to;
    }
    return e + "</text>\n";
}

}  // namespace

std::string svg_document(const Drawing &d)
{
    // The width and height are in pt and the viewBox uses the same numbers, so one user unit is
    // one point, the unit of the drawing.
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                    "version=\"1.1\" width=\"" +
                    number(d.width()) + "pt\" height=\"" + number(d.height()) + "pt\" viewBox=\"0 0 " +
                    number(d.width()) + " " + number(d.height()) + "\">\n";
    if (!d.title().empty())
        s += "<title>" + escaped(d.title()) + "</title>\n";
    // An opaque white background is drawn first, under every item.
    s += "<rect width=\"" + number(d.width()) + "\" height=\"" + number(d.height()) + "\" fill=\"#ffffff\"/>\n";
    int clips = 0, open = 0;
    for (const Item &item : d.items()) {
        if (const auto *sh = std::get_if<Shape>(&item)) {
            s += shape(*sh);
        } else if (const auto *r = std::get_if<Raster>(&item)) {
            s += raster(*r);
        } else if (const auto *l = std::get_if<Label>(&item)) {
            s += label(*l);
        } else if (const auto *c = std::get_if<ClipBegin>(&item)) {
            // Clip ids are numbered clip1, clip2, … in order of appearance, so the output is
            // reproducible. Each clip opens a group that stays open until a later item closes it.
            const std::string id = "clip" + std::to_string(++clips);
            s += "<clipPath id=\"" + id + "\"><rect x=\"" + number(c->area.x) + "\" y=\"" + number(c->area.y) +
                 "\" width=\"" + number(c->area.w) + "\" height=\"" + number(c->area.h) + "\"/></clipPath>\n";
            s += "<g clip-path=\"url(#" + id + ")\">\n";
            ++open;
        } else if (open > 0) {
            s += "</g>\n";
            --open;
        }
    }
    // Groups still open at the end are closed, so the document stays well-formed XML.
    for (; open > 0; --open)
        s += "</g>\n";
    return s + "</svg>\n";
}

}  // namespace plots
