// A drawing rendered into files: PNG (at the drawing's dpi), PDF (text kept
// as text in embedded fonts) and SVG (labels as <text> elements), the same
// bytes for the same drawing.
#pragma once

#include <cairo.h>

#include <string>

#include "drawing.h"

namespace plots {

// Draws d on cr, in points, under cr's current transformation: on a white
// page when `page` is true.
void render(cairo_t *cr, const Drawing &d, bool page = true);

// Pixels of the PNG of a drawing: its size in pt times dpi / 72, rounded.
int png_width(const Drawing &d);
int png_height(const Drawing &d);

// The drawing as the bytes of each file; false with *error set when cairo
// cannot make it.
bool png_bytes(const Drawing &d, std::string *out, std::string *error);
bool pdf_bytes(const Drawing &d, std::string *out, std::string *error);
std::string svg_document(const Drawing &d);

// A PDF surface that appends its bytes to *out, its metadata fixed (a fixed
// creation date, so that the same document gives the same bytes).
cairo_surface_t *pdf_surface(std::string *out, double width_pt, double height_pt, const std::string &title);

// Writes base.png, base.svg and base.pdf, all three or none: each is made
// whole in memory and written under a temporary name, and the names are
// given only once every file is on the disk. False, with *message naming
// the file, when one cannot be written (nothing is then replaced).
bool write_drawing(const Drawing &d, const std::string &base, std::string *message);

// Writes each (path, bytes) pair in the same all-or-nothing way.
bool write_files(const std::vector<std::pair<std::string, std::string>> &files, std::string *message);

}  // namespace plots
