/*
 * Turns a Drawing into PNG and PDF bytes with cairo and writes the output files. render replays
 * the drawing's items in order onto any cairo context, sending shapes, rasters and labels to the
 * draw overloads and nesting save and restore around clip regions. png_bytes and pdf_bytes each
 * create a surface that streams its output into a string, render into it, and report cairo's
 * status text on failure; PNG output also gets a resolution chunk inserted after its header.
 * write_drawing makes PNG, SVG and PDF for one base name and hands them to write_files.
 */
#include "output.h"

#include <cairo-pdf.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>

#include "io/files.h"

namespace plots {

namespace {

// These deleters let unique_ptr destroy each surface and context on every return path.
struct SurfaceRelease {
    void operator()(cairo_surface_t *s) const { cairo_surface_destroy(s); }
};
struct ContextRelease {
    void operator()(cairo_t *cr) const { cairo_destroy(cr); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using Context = std::unique_ptr<cairo_t, ContextRelease>;

void set_colour(cairo_t *cr, Rgb c, double alpha = 1)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// Points are consumed in step with the ops: move and line take one point, curve takes three, and
// close takes none. The path must hold as many points as its ops use.
void trace(cairo_t *cr, const Path &path)
{
    const std::vector<Point> &p = path.points();
    std::size_t k = 0;
    for (Path::Op op : path.ops()) {
        switch (op) {
        case Path::Op::move: cairo_move_to(cr, p[k].x, p[k].y), ++k; break;
        case Path::Op::line: cairo_line_to(cr, p[k].x, p[k].y), ++k; break;
        case Path::Op::curve:
            cairo_curve_to(cr, p[k].x, p[k].y, p[k + 1].x, p[k + 1].y, p[k + 2].x, p[k + 2].y);
            k += 3;
            break;
        case Path::Op::close: cairo_close_path(cr); break;
        }
    }
}

// The fill keeps the path so it can also be stroked, and new_path at the end clears it so the next
// item starts empty. Round caps are used only on solid lines. The dash is reset after stroking so
// later strokes are solid.
void draw(cairo_t *cr, const Shape &s)
{
    trace(cr, s.path);
    if (s.filled) {
        set_colour(cr, s.fill, s.fill_alpha);
        cairo_fill_preserve(cr);
    }
    if (s.stroked) {
        const Pen &pen = s.pen;
        set_colour(cr, pen.colour, pen.alpha);
        cairo_set_line_width(cr, pen.width);
        cairo_set_line_cap(cr, pen.round && pen.dash.empty() ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, pen.round ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
        cairo_set_dash(cr, pen.dash.data(), static_cast<int>(pen.dash.size()), 0);
        cairo_stroke_preserve(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    cairo_new_path(cr);
}

void draw(cairo_t *cr, const Raster &r)
{
    Surface image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.width, r.height));
    // If cairo could not create the image, the raster is skipped.
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS)
        return;
    // Flushing before writing the pixel memory and marking it dirty afterwards is cairo's rule for
    // direct access to image data.
    cairo_surface_flush(image.get());
    unsigned char *data = cairo_image_surface_get_data(image.get());
    const int stride = cairo_image_surface_get_stride(image.get());
    for (int row = 0; row < r.height; ++row) {
        auto *line = reinterpret_cast<std::uint32_t *>(data + static_cast<std::ptrdiff_t>(row) * stride);
        for (int col = 0; col < r.width; ++col) {
            // Opaque or empty: premultiplied alpha needs nothing more.
            const std::uint32_t v = r.argb[static_cast<std::size_t>(row) * r.width + col];
            // Any nonzero alpha becomes 255, so 0x40123456 turns into 0xff123456, and alpha 0
            // becomes 0 whatever the colour bits hold.
            line[col] = (v >> 24) != 0 ? (v | 0xff000000u) : 0u;
        }
    }
    cairo_surface_mark_dirty(image.get());
    cairo_save(cr);
    cairo_rectangle(cr, r.where.x, r.where.y, r.where.w, r.where.h);
    cairo_clip(cr);
    // Each pixel becomes a where.w / width by where.h / height cell with nearest filtering, so
    // cells stay sharp; 100 pixels across a 250 pt box give 2.5 pt cells.
    cairo_translate(cr, r.where.x, r.where.y);
    cairo_scale(cr, r.where.w / r.width, r.where.h / r.height);
    cairo_set_source_surface(cr, image.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
}

void draw(cairo_t *cr, const Label &l)
{
    cairo_save(cr);
    set_colour(cr, l.colour);
    cairo_translate(cr, l.origin.x, l.origin.y);
    // A quarter turn counter-clockwise about the origin makes vertical labels read from bottom to
    // top.
    if (l.vertical)
        cairo_rotate(cr, -std::numbers::pi / 2);
    cairo_move_to(cr, 0, 0);
    show_text(cr, l.text, l.font);
    cairo_new_path(cr);
    cairo_restore(cr);
}

// This stream callback serves both PNG and PDF output: the closure is the destination string, and
// each chunk is appended to it.
cairo_status_t append_to_string(void *closure, const unsigned char *data, unsigned int length)
{
    static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// CRC-32 of PNG chunks (ISO 3309, as zlib computes it).
std::uint32_t crc32(const unsigned char *data, std::size_t n)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // The register starts at all ones, each byte is folded in through the table, and the result is
    // inverted at the end.
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < n; ++i)
        c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

void put32(std::string *s, std::uint32_t v)
{
    // Most significant byte first, as PNG stores integers.
    for (int shift = 24; shift >= 0; shift -= 8)
        s->push_back(static_cast<char>((v >> shift) & 0xff));
}

// The pHYs chunk, which tells programs that place the image (word
// processors, journals' checks) its resolution; it follows IHDR, which
// follows the 8-byte signature and is 25 bytes long.
void add_resolution(std::string *png, double dpi)
{
    constexpr std::size_t after_ihdr = 8 + 25;
    // Output shorter than the signature plus IHDR is left unchanged.
    if (png->size() < after_ihdr)
        return;
    std::string chunk = "pHYs";
    // PNG stores pixels per metre: 300 dpi / 0.0254 = 11811.02, which rounds to 11811.
    const auto per_metre = static_cast<std::uint32_t>(std::lround(dpi / 0.0254));
    put32(&chunk, per_metre);
    put32(&chunk, per_metre);
    chunk.push_back(1);    // unit: the metre
    std::string whole;
    // The length counts only the 9 data bytes (two 4-byte values and the unit byte). The CRC also
    // covers the type, which is why chunk starts with it.
    put32(&whole, 9);
    whole += chunk;
    put32(&whole, crc32(reinterpret_cast<const unsigned char *>(chunk.data()), chunk.size()));
    png->insert(after_ihdr, whole);
}

}  // namespace

void render(cairo_t *cr, const Drawing &d, bool page)
{
    cairo_save(cr);
    // With page set, the whole drawing area is painted white before the items.
    if (page) {
        set_colour(cr, white);
        cairo_rectangle(cr, 0, 0, d.width(), d.height());
        cairo_fill(cr);
    }
    int clips = 0;
    // A clip start saves the state and narrows the clip. Any other item matched by none of the
    // four cases restores the latest clip and is ignored when no clip is open. Clips still open at
    // the end are restored, so the final restore balances only the first save.
    for (const Item &item : d.items()) {
        if (const auto *s = std::get_if<Shape>(&item)) {
            draw(cr, *s);
        } else if (const auto *r = std::get_if<Raster>(&item)) {
            draw(cr, *r);
        } else if (const auto *l = std::get_if<Label>(&item)) {
            draw(cr, *l);
        } else if (const auto *c = std::get_if<ClipBegin>(&item)) {
            cairo_save(cr);
            cairo_rectangle(cr, c->area.x, c->area.y, c->area.w, c->area.h);
            cairo_clip(cr);
            ++clips;
        } else if (clips > 0) {
            cairo_restore(cr);
            --clips;
        }
    }
    for (; clips > 0; --clips)
        cairo_restore(cr);
    cairo_restore(cr);
}

int png_width(const Drawing &d)
{
    // A point is 1/72 inch, so 500 pt at 300 dpi gives lround(2083.3) = 2083 pixels; the result is
    // never less than 1.
    return std::max(1, static_cast<int>(std::lround(d.width() * d.dpi() / 72)));
}

int png_height(const Drawing &d)
{
    return std::max(1, static_cast<int>(std::lround(d.height() * d.dpi() / 72)));
}

bool png_bytes(const Drawing &d, std::string *out, std::string *error)
{
    // The negated test also refuses a NaN dpi. Sides over 32767 pixels are refused with a message
    // before cairo is asked for the surface.
    if (!(d.dpi() > 0) || png_width(d) > 32767 || png_height(d) > 32767) {
        *error = "a figure of " + std::to_string(d.width()) + " x " + std::to_string(d.height()) +
                 " pt cannot be drawn at " + std::to_string(d.dpi()) + " dpi";
        return false;
    }
    // No alpha channel: the page is opaque, and an RGB file is smaller.
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, png_width(d), png_height(d)));
    cairo_status_t status = cairo_surface_status(surface.get());
    if (status == CAIRO_STATUS_SUCCESS) {
        Context cr(cairo_create(surface.get()));
        // Drawing coordinates are in points, so the context is scaled by dpi/72 into pixels.
        cairo_scale(cr.get(), d.dpi() / 72, d.dpi() / 72);
        render(cr.get(), d);
        status = cairo_status(cr.get());
    }
    // out is cleared on every path past the size check, so a failed call leaves no bytes from an
    // earlier one.
    out->clear();
    if (status == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(surface.get());
        status = cairo_surface_write_to_png_stream(surface.get(), append_to_string, out);
    }
    if (status != CAIRO_STATUS_SUCCESS) {
        *error = cairo_status_to_string(status);
        return false;
    }
    // The chunk is added only after a successful write.
    add_resolution(out, d.dpi());
    return true;
}

cairo_surface_t *pdf_surface(std::string *out, double width_pt, double height_pt, const std::string &title)
{
    // The surface streams into out as cairo writes, and out is complete only after the surface is
    // finished.
    cairo_surface_t *s = cairo_pdf_surface_create_for_stream(append_to_string, out, width_pt, height_pt);
    // cairo would write the time of the run, and the same figure would never
    // give the same bytes twice.
    cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_CREATE_DATE, "2000-01-01T00:00:00Z");
    cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_CREATOR, "thermochron");
    // The title entry is set only when there is a title.
    if (!title.empty())
        cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_TITLE, title.c_str());
    return s;
}

bool pdf_bytes(const Drawing &d, std::string *out, std::string *error)
{
    out->clear();
    Surface surface(pdf_surface(out, d.width(), d.height(), d.title()));
    cairo_status_t status = cairo_surface_status(surface.get());
    if (status == CAIRO_STATUS_SUCCESS) {
        Context cr(cairo_create(surface.get()));
        render(cr.get(), d);
        status = cairo_status(cr.get());
    }
    // Finishing writes the rest of the PDF into out. Its status is read afterwards so a failure
    // there is reported too, but an earlier drawing error takes precedence.
    cairo_surface_finish(surface.get());
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_status(surface.get());
    if (status != CAIRO_STATUS_SUCCESS) {
        *error = cairo_status_to_string(status);
        return false;
    }
    return true;
}

bool write_files(const std::vector<std::pair<std::string, std::string>> &files, std::string *message)
{
    auto fail = [&](const std::string &path, const std::string &why) {
        if (message != nullptr)
            *message = "cannot write " + path + ": " + why;
        return false;
    };
    std::vector<std::unique_ptr<AtomicOutFile>> out;
    // Every file is opened and fully written before any commit, so a failure while writing returns
    // before anything is committed.
    for (const auto &[path, bytes] : files) {
        out.push_back(std::make_unique<AtomicOutFile>());
        if (!out.back()->open(path))
            return fail(path, std::strerror(errno));
        // errno is cleared so that a failure which sets no errno reports "write error" and not a
        // stale message.
        errno = 0;
        FILE *fp = out.back()->get();
        if (std::fwrite(bytes.data(), 1, bytes.size(), fp) != bytes.size() || std::fflush(fp) != 0 ||
            std::ferror(fp))
            return fail(path, errno != 0 ? std::strerror(errno) : "write error");
    }
    // Every byte is with the system: only a vanished folder can fail now.
    for (std::size_t i = 0; i < files.size(); ++i) {
        errno = 0;
        if (!out[i]->commit())
            return fail(files[i].first, errno != 0 ? std::strerror(errno) : "write error");
    }
    return true;
}

bool write_drawing(const Drawing &d, const std::string &base, std::string *message)
{
    // PNG and PDF are built in memory first, so a failure in either writes no file. The SVG is
    // made directly in the file list.
    std::string png, pdf, why;
    if (!png_bytes(d, &png, &why)) {
        if (message != nullptr)
            *message = "cannot write " + base + ".png: " + why;
        return false;
    }
    if (!pdf_bytes(d, &pdf, &why)) {
        if (message != nullptr)
            *message = "cannot write " + base + ".pdf: " + why;
        return false;
    }
    return write_files({{base + ".png", std::move(png)}, {base + ".svg", svg_document(d)}, {base + ".pdf", std::move(pdf)}},
                       message);
}

}  // namespace plots
