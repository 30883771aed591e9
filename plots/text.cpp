#include "text.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps the patterns of the fonts it has matched for the life of
// the process, in caches that Pango's per-thread font maps hold and that no
// one frees at exit; the leak check would report them in every program that
// sets text. Releasing them at exit instead (FcFini and cairo's reset) races
// with the font maps still alive then and aborts in cairo's own assertions.
// Only allocations whose stack ends in fontconfig are left out: a layout or
// a context of ours left behind is a GLib allocation and is still reported.
// The count of what was left out is not news: it is not printed.
extern "C" const char *__lsan_default_suppressions();
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char *__lsan_default_options();
extern "C" const char *__lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace plots {

namespace {

struct GObjectRelease {
    void operator()(void *p) const { g_object_unref(p); }
};
struct FontDescriptionRelease {
    void operator()(PangoFontDescription *p) const { pango_font_description_free(p); }
};
struct FontOptionsRelease {
    void operator()(cairo_font_options_t *p) const { cairo_font_options_destroy(p); }
};
using ContextHandle = std::unique_ptr<PangoContext, GObjectRelease>;
using LayoutHandle = std::unique_ptr<PangoLayout, GObjectRelease>;
using FontHandle = std::unique_ptr<PangoFontDescription, FontDescriptionRelease>;

// One point per unit, unhinted metrics, unrounded glyph positions: a layout
// has the same size whatever the scale it is drawn at.
void configure(PangoContext *context)
{
    pango_cairo_context_set_resolution(context, 72);
    std::unique_ptr<cairo_font_options_t, FontOptionsRelease> options(cairo_font_options_create());
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options.get());
    pango_context_set_round_glyph_positions(context, FALSE);
}

// The context that measures: of the thread's default font map (Pango's
// font maps are not shared between threads).
PangoContext *measuring_context()
{
    thread_local ContextHandle context = [] {
        ContextHandle c(pango_font_map_create_context(pango_cairo_font_map_get_default()));
        configure(c.get());
        return c;
    }();
    return context.get();
}

FontHandle description(const Font &font)
{
    FontHandle d(pango_font_description_new());
    pango_font_description_set_family(d.get(), font_family);
    pango_font_description_set_absolute_size(d.get(), font.size * PANGO_SCALE);
    pango_font_description_set_weight(d.get(), font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d.get(), font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

std::string escaped(const std::string &text)
{
    char *e = g_markup_escape_text(text.c_str(), static_cast<gssize>(text.size()));
    std::string out(e);
    g_free(e);
    return out;
}

// Raised and lowered runs at seven tenths of the size, by 0.35 and 0.2 of
// it (the SVG writer uses the same figures).
std::string pango_markup(const std::string &label, const Font &font)
{
    auto units = [&](double fraction) { return std::to_string(std::lround(fraction * font.size * PANGO_SCALE)); };
    std::string markup;
    for (const TextRun &r : text_runs(label)) {
        if (r.shift == TextRun::Shift::none) {
            markup += escaped(r.text);
            continue;
        }
        markup += "<span size=\"";
        markup += units(0.7);
        markup += "\" rise=\"";
        if (r.shift == TextRun::Shift::sub)
            markup += '-';
        markup += units(r.shift == TextRun::Shift::super ? 0.35 : 0.2);
        markup += "\">";
        markup += escaped(r.text);
        markup += "</span>";
    }
    return markup;
}

LayoutHandle layout_of(PangoContext *context, const std::string &label, const Font &font)
{
    LayoutHandle layout(pango_layout_new(context));
    const FontHandle d = description(font);
    pango_layout_set_font_description(layout.get(), d.get());
    pango_layout_set_markup(layout.get(), pango_markup(label, font).c_str(), -1);
    return layout;
}

bool is_continuation(unsigned char c)
{
    return (c & 0xc0) == 0x80;
}

// The label cut after its first n characters (marks kept whole).
std::string first_characters(const std::vector<TextRun> &runs, std::size_t n)
{
    std::string out;
    for (const TextRun &r : runs) {
        std::size_t end = 0;
        while (end < r.text.size() && n > 0) {
            ++end;
            while (end < r.text.size() && is_continuation(static_cast<unsigned char>(r.text[end])))
                ++end;
            --n;
        }
        const std::string part = r.text.substr(0, end);
        if (!part.empty())
            out += r.shift == TextRun::Shift::none    ? part
                   : r.shift == TextRun::Shift::super ? "^{" + part + "}"
                                                      : "_{" + part + "}";
        if (n == 0)
            break;
    }
    return out;
}

}  // namespace

std::vector<TextRun> text_runs(const std::string &label)
{
    std::vector<TextRun> runs;
    auto append = [&](TextRun::Shift shift, const std::string &text) {
        if (text.empty())
            return;
        if (!runs.empty() && runs.back().shift == shift)
            runs.back().text += text;
        else
            runs.push_back({text, shift});
    };
    std::size_t i = 0;
    std::string plain;
    while (i < label.size()) {
        if ((label[i] == '^' || label[i] == '_') && i + 1 < label.size() && label[i + 1] == '{') {
            append(TextRun::Shift::none, plain);
            plain.clear();
            const std::size_t close = label.find('}', i + 2);
            const std::size_t end = close == std::string::npos ? label.size() : close;
            append(label[i] == '^' ? TextRun::Shift::super : TextRun::Shift::sub, label.substr(i + 2, end - i - 2));
            i = close == std::string::npos ? label.size() : close + 1;
        } else {
            plain += label[i++];
        }
    }
    append(TextRun::Shift::none, plain);
    return runs;
}

TextMetrics measure_text(const std::string &label, const Font &font)
{
    const LayoutHandle layout = layout_of(measuring_context(), label, font);
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    return {static_cast<double>(logical.width) / PANGO_SCALE, static_cast<double>(logical.height) / PANGO_SCALE,
            static_cast<double>(pango_layout_get_baseline(layout.get())) / PANGO_SCALE};
}

namespace {

// U+2060 WORD JOINER: an invisible character that forbids a line break.
const std::string word_joiner = "\u2060";

// plain with a word joiner after each ASCII character that is followed by
// more of its word: Pango would otherwise break "--dpi" after its first
// hyphen or a file name after a slash, and a command line or a name cut
// there reads as another one.
std::string join_words(const std::string &plain)
{
    const auto gap = [](char c) { return c == ' ' || c == '\n'; };
    std::string joined;
    joined.reserve(plain.size() * 2);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        joined += plain[i];
        const auto c = static_cast<unsigned char>(plain[i]);
        if (c < 0x80 && !gap(plain[i]) && i + 1 < plain.size() && !gap(plain[i + 1]))
            joined += word_joiner;
    }
    return joined;
}

void remove_joiners(std::string &s)
{
    for (std::size_t at = s.find(word_joiner); at != std::string::npos; at = s.find(word_joiner, at))
        s.erase(at, word_joiner.size());
}

}  // namespace

std::vector<std::string> wrap_text(const std::string &plain, const Font &font, double width)
{
    LayoutHandle layout(pango_layout_new(measuring_context()));
    const FontHandle d = description(font);
    pango_layout_set_font_description(layout.get(), d.get());
    const std::string joined = join_words(plain);
    pango_layout_set_text(layout.get(), joined.c_str(), static_cast<int>(joined.size()));
    pango_layout_set_width(layout.get(), static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    // Pango may have replaced invalid UTF-8: cut its own copy of the text.
    const std::string text = pango_layout_get_text(layout.get());
    std::vector<std::string> lines;
    for (GSList *l = pango_layout_get_lines_readonly(layout.get()); l != nullptr; l = l->next) {
        const auto *line = static_cast<PangoLayoutLine *>(l->data);
        std::string s = text.substr(static_cast<std::size_t>(line->start_index), static_cast<std::size_t>(line->length));
        remove_joiners(s);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\n'))
            s.pop_back();
        lines.push_back(s);
    }
    return lines;
}

std::string fit_text(const std::string &label, const Font &font, double width)
{
    if (measure_text(label, font).width <= width)
        return label;
    const std::vector<TextRun> runs = text_runs(label);
    std::size_t chars = 0;
    for (const TextRun &r : runs)
        for (char c : r.text)
            chars += !is_continuation(static_cast<unsigned char>(c));
    static const std::string ellipsis = "\u2026";
    // The longest start that fits, by bisection over whole characters.
    std::size_t lo = 0, hi = chars;
    while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (measure_text(first_characters(runs, mid) + ellipsis, font).width <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return first_characters(runs, lo) + ellipsis;
}

void show_text(cairo_t *cr, const std::string &label, const Font &font)
{
    const ContextHandle context(pango_cairo_create_context(cr));
    configure(context.get());
    const LayoutHandle layout = layout_of(context.get(), label, font);
    pango_cairo_show_layout(cr, layout.get());
}

}  // namespace plots
