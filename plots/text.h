// Text of the figures, measured and set by Pango (through pangocairo) in
// DejaVu Sans. Sizes are in points, and a figure's unit is the point, so a
// label measured here has the same box on every output (PNG at any dpi, PDF,
// SVG): hinting of metrics and rounding of glyph positions are off.
//
// A label is UTF-8 with two marks: "^{...}" sets what the braces hold as a
// superscript and "_{...}" as a subscript ("\u00b5m^{\u22121}", "R_{step}").
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

namespace plots {

struct Font {
    double size = 9;    // pt
    bool bold = false;
    bool italic = false;
};

// A piece of a label at one baseline shift.
struct TextRun {
    enum class Shift { none, super, sub };
    std::string text;
    Shift shift = Shift::none;
};

// The label cut into its runs; braces left open run to the end.
std::vector<TextRun> text_runs(const std::string &label);

// The box Pango gives a label on one line: its logical width and height and
// the baseline, from the top of the box.
struct TextMetrics {
    double width = 0, height = 0, baseline = 0;
};
TextMetrics measure_text(const std::string &label, const Font &font);

// plain text (no marks) broken into lines of at most width pt at spaces (a
// word longer than the width is broken where it must); "\n" ends a line.
std::vector<std::string> wrap_text(const std::string &plain, const Font &font, double width);

// label shortened, when wider than width pt, to its longest start that fits
// followed by an ellipsis (whole UTF-8 characters, marks kept whole).
std::string fit_text(const std::string &label, const Font &font, double width);

// Sets label on cr with the top left of its box at the current point, in
// the current colour.
void show_text(cairo_t *cr, const std::string &label, const Font &font);

// The font family the figures ask for (and write into SVG files).
inline constexpr const char *font_family = "DejaVu Sans";

}  // namespace plots
