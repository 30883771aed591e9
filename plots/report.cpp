/*
 * Lays a report out onto pages of a fixed size and writes it as one PDF: a title part, headings,
 * paragraphs, tables and figures. Composer walks the blocks once, moving a cursor y_ down the text
 * area and starting a page whenever the next item does not fit. Text and rules are drawn into each
 * page's Drawing, while figures are recorded as placements that point at the document's own
 * drawings. write_report renders each page's content and then each placed figure, translated and
 * scaled, onto a cairo PDF surface, and writes the bytes only when cairo reports success.
 * report_pages runs the same layout only to count the pages.
 */
#include "report.h"

#include <cairo-pdf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "axes.h"
#include "output.h"

namespace plots {

// Each of the four builders sets the kind and moves in only the fields that kind uses; every other
// field keeps its default.
ReportBlock report_heading(std::string text)
{
    ReportBlock b;
    b.kind = ReportBlock::Kind::heading;
    b.text = std::move(text);
    return b;
}

ReportBlock report_paragraph(std::string text)
{
    ReportBlock b;
    b.kind = ReportBlock::Kind::paragraph;
    b.text = std::move(text);
    return b;
}

ReportBlock report_table(ReportTable table)
{
    ReportBlock b;
    b.kind = ReportBlock::Kind::table;
    b.table = std::move(table);
    return b;
}

ReportBlock report_figure(Drawing figure, std::string caption)
{
    ReportBlock b;
    b.kind = ReportBlock::Kind::figure;
    b.figure = std::move(figure);
    b.caption = std::move(caption);
    return b;
}

namespace {

constexpr Font title_font{18, true};
constexpr Font heading_font{13, true};
constexpr Font body_font{10};
constexpr Font table_font{8.5};
constexpr Font table_header_font{8.5, true};
constexpr Font caption_font{9};
constexpr Font footer_font{8.5};
constexpr double page_margin = 56;    // about 2 cm
constexpr double cell_pad = 4;

// Every vertical step of the layout is measured from the height of "0" in the font concerned.
double line_height(const Font &f)
{
    return measure_text("0", f).height;
}

// A figure placed on a page: drawn with its top left at (x, y), scaled.
struct Placement {
    // Points into the document's blocks, not a copy, so the document must outlive the pages that
    // refer to it.
    const Drawing *figure;
    double x, y, scale;
};

struct Page {
    // Holds the page's text, rules, running title and footer; the figures are drawn over it at
    // render time.
    Drawing content;
    std::vector<Placement> figures;
};

// Lays the document out page after page.
class Composer {
public:
    explicit Composer(const ReportDocument &doc) : doc_(doc)
    {
        // The text area leaves the margin on every side and keeps two footer lines free at the
        // bottom. Example: a 595 × 842 pt page gives a width of 483 pt.
        text_ = {page_margin, page_margin, doc.page_width_pt - 2 * page_margin,
                 doc.page_height_pt - 2 * page_margin - 2 * line_height(footer_font)};
        // Starting the first page here means page() and pages_.back() always have a page to work
        // on.
        new_page();
    }

    std::vector<Page> compose()
    {
        title_part();
        for (std::size_t i = 0; i < doc_.blocks.size(); ++i) {
            const ReportBlock &b = doc_.blocks[i];
            switch (b.kind) {
            case ReportBlock::Kind::heading:
                // A heading is told how tall the start of the next block is, so that it can move
                // to a new page together with it; the last block gets 0.
                heading(b.text, i + 1 < doc_.blocks.size() ? first_height(doc_.blocks[i + 1]) : 0);
                break;
            case ReportBlock::Kind::paragraph: paragraph(b.text, body_font); break;
            case ReportBlock::Kind::table: table(b.table); break;
            case ReportBlock::Kind::figure: figure(b.figure, b.caption); break;
            }
        }
        footers();
        // Moves the pages out, so each Composer yields its pages once.
        return std::move(pages_);
    }

private:
    Drawing &page() { return pages_.back().content; }
    // The room left between the cursor and the bottom of the text area; it is negative once an
    // item has run past the bottom.
    double room() const { return text_.bottom() - y_; }

    void new_page()
    {
        // Each page is a Drawing of the page's size at 72 dpi, carrying the document title.
        pages_.push_back({Drawing(doc_.page_width_pt, doc_.page_height_pt, 72, doc_.title), {}});
        y_ = text_.y;
        // Every page after the first carries the title, fitted to the text width, right-aligned in
        // the top margin.
        if (pages_.size() > 1 && !doc_.title.empty())
            page().text(fit_text(doc_.title, footer_font, text_.w), footer_font, grey, text_.right(),
                        page_margin / 2, HAlign::right, VAlign::top);
    }

    void need(double height)
    {
        // A page is started only when the cursor is below the top. An item taller than a whole
        // page is therefore drawn at the top of a page, rather than leaving blank page after blank
        // page.
        if (height > room() && y_ > text_.y)
            new_page();
    }

    void line(const std::string &text, const Font &f, Rgb colour = black)
    {
        need(line_height(f));
        // The cursor moves to the bottom of the rectangle that text reports for what it drew.
        y_ = page().text(text, f, colour, text_.x, y_, HAlign::left, VAlign::top).bottom();
    }

    void paragraph(const std::string &text, const Font &f, double after = 6)
    {
        for (const std::string &l : wrap_text(text, f, text_.w))
            line(l, f);
        y_ += after;
    }

    void title_part()
    {
        if (!doc_.title.empty())
            paragraph(doc_.title, title_font, 10);
        // Only non-empty facts are printed, each followed by a 2 pt gap, and 12 pt follow the
        // whole part.
        const std::pair<const char *, const std::string *> facts[] = {
            {"Command line: ", &doc_.command_line}, {"Version: ", &doc_.version}, {"Date: ", &doc_.date}};
        for (const auto &[name, value] : facts)
            if (!value->empty())
                paragraph(name + *value, body_font, 2);
        y_ += 12;
    }

    // The height of the start of a block: what must follow a heading on its page.
    double first_height(const ReportBlock &b) const
    {
        // A figure must keep its full height with its heading. A table must keep two caption lines
        // and four table lines, and any other block three body lines.
        switch (b.kind) {
        case ReportBlock::Kind::figure: return figure_height(b.figure, b.caption);
        case ReportBlock::Kind::table: return 4 * line_height(table_font) + 2 * line_height(caption_font);
        default: return 3 * line_height(body_font);
        }
    }

    double figure_scale(const Drawing &fig, double caption_h) const
    {
        // Across the text; a figure taller than a whole page is made smaller to fit one.
        return std::min(text_.w / fig.width(), (text_.h - caption_h - 6) / fig.height());
    }

    double caption_height(const std::string &text) const
    {
        return wrap_text(text, caption_font, text_.w).size() * line_height(caption_font);
    }

    double figure_height(const Drawing &fig, const std::string &caption) const
    {
        // An empty drawing takes no room, which matches figure, since figure draws nothing for it.
        if (fig.width() <= 0 || fig.height() <= 0)
            return 0;
        const double caption_h = caption_height("Figure 00. " + caption);
        return fig.height() * figure_scale(fig, caption_h) + 6 + caption_h;
    }

    void heading(const std::string &text, double next)
    {
        // With the start of what follows, so that it does not end a page.
        need(std::min(line_height(heading_font) + 12 + next, text_.h));
        // 8 pt go before a heading, except at the top of a page.
        y_ += y_ > text_.y ? 8 : 0;
        paragraph(text, heading_font, 4);
    }

    void figure(const Drawing &fig, const std::string &caption)
    {
        // Empty drawings are skipped without taking a figure number.
        if (fig.width() <= 0 || fig.height() <= 0)
            return;
        const std::string text = "Figure " + std::to_string(++figures_) + ". " + caption;
        const double caption_h = caption_height(text);
        const double scale = figure_scale(fig, caption_h);
        const double h = fig.height() * scale;
        need(h + 6 + caption_h);
        // The figure is centred across the text width at the cursor, and only its placement is
        // recorded here.
        pages_.back().figures.push_back({&fig, text_.x + (text_.w - fig.width() * scale) / 2, y_, scale});
        y_ += h + 6;
        paragraph(text, caption_font, 12);
    }

    // The widths of the columns and the groups they are shown in.
    struct Columns {
        std::vector<double> width;
        std::vector<std::vector<std::size_t>> groups;
    };

    Columns columns(const ReportTable &t) const
    {
        // Two widths are worked out for each column: natural, with every cell on one line, and
        // shortest, its widest word capped at a third of the text. Both include padding on each
        // side.
        const std::size_t n = t.header.size();
        std::vector<double> natural(n, 0), shortest(n, 0);
        auto widest_word = [](const std::string &s, const Font &f) {
            double w = 0;
            std::size_t start = 0;
            // The loop runs while start <= s.size(), so the piece after the last separator is
            // measured too. Example: "ab cd" measures "ab" and then "cd".
            while (start <= s.size()) {
                const std::size_t end = std::min(s.find_first_of(" \n", start), s.size());
                w = std::max(w, measure_text(s.substr(start, end - start), f).width);
                start = end + 1;
            }
            return w;
        };
        for (std::size_t c = 0; c < n; ++c) {
            natural[c] = measure_text(t.header[c], table_header_font).width;
            shortest[c] = widest_word(t.header[c], table_header_font);
            for (const auto &row : t.rows)
                if (c < row.size()) {
                    natural[c] = std::max(natural[c], measure_text(row[c], table_font).width);
                    shortest[c] = std::max(shortest[c], widest_word(row[c], table_font));
                }
            // A column need not be wider than a third of the page, whatever it holds.
            shortest[c] = std::min(shortest[c], text_.w / 3) + 2 * cell_pad;
            natural[c] += 2 * cell_pad;
        }
        Columns out;
        out.width = natural;
        // Groups of columns whose shortest widths fit, the first column in each.
        std::vector<std::size_t> group{0};
        double used = n > 0 ? shortest[0] : 0;
        for (std::size_t c = 1; c < n; ++c) {
            if (used + shortest[c] > text_.w && group.size() > 1) {
                out.groups.push_back(group);
                group = {0};
                used = shortest[0];
            }
            group.push_back(c);
            used += shortest[c];
        }
        if (n > 0)
            out.groups.push_back(group);
        // Within a group, natural widths where they fit; otherwise the room
        // above the shortest widths shared in proportion to what each lacks.
        for (const auto &g : out.groups) {
            double sum_natural = 0, sum_short = 0;
            for (std::size_t c : g) {
                sum_natural += natural[c];
                sum_short += shortest[c];
            }
            if (sum_natural <= text_.w)
                continue;
            // Example: a natural sum of 600, a shortest sum of 400 and a text width of 483 give
            // spare 83 and lack 200. A column with natural 300 and shortest 150 then gets 150 + 83
            // × 150 / 200 = 212.25.
            const double spare = std::max(0.0, text_.w - sum_short), lack = sum_natural - sum_short;
            for (std::size_t c : g)
                if (c != 0 || &g == &out.groups.front())
                    out.width[c] = shortest[c] + (lack > 0 ? spare * (natural[c] - shortest[c]) / lack : 0);
        }
        return out;
    }

    // Lines of each cell of a row, wrapped to its column.
    std::vector<std::vector<std::string>> wrapped(const std::vector<std::string> &row, const std::vector<std::size_t> &g,
                                                  const Columns &cols, const Font &f) const
    {
        std::vector<std::vector<std::string>> cells;
        for (std::size_t c : g)
            cells.push_back(c < row.size() && !row[c].empty()
                                ? wrap_text(row[c], f, std::max(4.0, cols.width[c] - 2 * cell_pad))
                                : std::vector<std::string>{""});
        return cells;
    }

    double row_height(const std::vector<std::vector<std::string>> &cells, const Font &f) const
    {
        // A row is at least one line tall, and its height adds one cell_pad to the tallest cell's
        // lines.
        std::size_t lines = 1;
        for (const auto &c : cells)
            lines = std::max(lines, c.size());
        return lines * line_height(f) + cell_pad;
    }

    void rule(double x0, double x1, double width)
    {
        Path p;
        p.move_to(x0, y_);
        p.line_to(x1, y_);
        page().stroke(std::move(p), {black, width, {}, 1, false});
    }

    void row(const std::vector<std::vector<std::string>> &cells, const std::vector<std::size_t> &g, const Columns &cols,
             const Font &f, const std::vector<bool> &numeric)
    {
        double x = text_.x;
        // Text starts half a pad below the cursor, leaving the other half below the last line.
        const double top = y_ + cell_pad / 2;
        for (std::size_t i = 0; i < g.size(); ++i) {
            const double w = cols.width[g[i]];
            double ly = top;
            for (const std::string &l : cells[i]) {
                const bool right = numeric[g[i]];
                ly = page()
                         .text(l, f, black, right ? x + w - cell_pad : x + cell_pad, ly,
                               right ? HAlign::right : HAlign::left, VAlign::top)
                         .bottom();
            }
            x += w;
        }
        y_ += row_height(cells, f);
    }

    void table(const ReportTable &t)
    {
        if (t.header.empty())
            return;
        const int number = ++tables_;
        const Columns cols = columns(t);
        // Columns of numbers line up on the right.
        std::vector<bool> numeric(t.header.size(), !t.rows.empty());
        for (const auto &r : t.rows)
            for (std::size_t c = 0; c < t.header.size(); ++c)
                if (c < r.size() && !r[c].empty()) {
                    char *end = nullptr;
                    std::strtod(r[c].c_str(), &end);
                    numeric[c] = numeric[c] && end != nullptr && *end == '\0';
                }
        // Each group is set out as a table of its own under the same number, its caption marked
        // with the part.
        for (std::size_t gi = 0; gi < cols.groups.size(); ++gi) {
            const auto &g = cols.groups[gi];
            double right = text_.x;
            for (std::size_t c : g)
                right += cols.width[c];
            std::string caption = "Table " + std::to_string(number) + ". " + t.caption;
            if (cols.groups.size() > 1)
                caption += " (columns, part " + std::to_string(gi + 1) + " of " + std::to_string(cols.groups.size()) + ")";
            const auto head = wrapped(t.header, g, cols, table_header_font);
            const double head_h = row_height(head, table_header_font);
            auto start = [&](bool continued) {
                paragraph(continued ? "Table " + std::to_string(number) + " (continued)" : caption, caption_font, 2);
                rule(text_.x, right, 0.8);
                row(head, g, cols, table_header_font, numeric);
                rule(text_.x, right, 0.5);
            };
            const double caption_h = wrap_text(caption, caption_font, text_.w).size() * line_height(caption_font);
            // The caption and header stay with the first row.
            const double first_row = t.rows.empty() ? 0 : row_height(wrapped(t.rows[0], g, cols, table_font), table_font);
            // The caption, header and first row must fit together, so the header never ends a page
            // alone.
            need(caption_h + 2 + head_h + first_row);
            start(false);
            for (const auto &r : t.rows) {
                const auto cells = wrapped(r, g, cols, table_font);
                const double h = row_height(cells, table_font);
                // A row that does not fit closes the table with a rule, starts a page, and repeats
                // the header under a "continued" caption.
                if (h > room() && y_ > text_.y) {
                    rule(text_.x, right, 0.8);
                    new_page();
                    start(true);
                }
                row(cells, g, cols, table_font, numeric);
            }
            rule(text_.x, right, 0.8);
            y_ += 12;
        }
    }

    // Page numbers are added only after layout, since each footer shows the total.
    void footers()
    {
        const std::size_t n = pages_.size();
        for (std::size_t i = 0; i < n; ++i)
            pages_[i].content.text("page " + std::to_string(i + 1) + " of " + std::to_string(n), footer_font, grey,
                                   doc_.page_width_pt / 2, doc_.page_height_pt - page_margin / 2, HAlign::centre,
                                   VAlign::bottom);
    }

    // A reference, so the Composer must not outlive the document it lays out.
    const ReportDocument &doc_;
    Rect text_;
    std::vector<Page> pages_;
    double y_ = 0;
    int figures_ = 0, tables_ = 0;
};

bool sound_page(const ReportDocument &doc)
{
    // The comparisons reject NaN and infinite sizes as well as sizes outside 200 to 14400 pt.
    return std::isfinite(doc.page_width_pt) && std::isfinite(doc.page_height_pt) && doc.page_width_pt >= 200 &&
           doc.page_height_pt >= 200 && doc.page_width_pt <= 14400 && doc.page_height_pt <= 14400;
}

}  // namespace

int report_pages(const ReportDocument &doc)
{
    // An unsound page gives 0 pages, without laying anything out.
    return sound_page(doc) ? static_cast<int>(Composer(doc).compose().size()) : 0;
}

bool write_report(const ReportDocument &doc, const std::string &path, std::string *message)
{
    auto fail = [&](const std::string &why) {
        if (message != nullptr)
            *message = "cannot write " + path + ": " + why;
        return false;
    };
    if (!sound_page(doc))
        return fail("a page must be 200 to 14400 pt a side");
    const std::vector<Page> pages = Composer(doc).compose();
    std::string pdf;
    // The surface appends its bytes to pdf. Both handles are owned by unique_ptr, so every return
    // destroys them.
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        pdf_surface(&pdf, doc.page_width_pt, doc.page_height_pt, doc.title), cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), cairo_destroy);
    for (const Page &p : pages) {
        render(cr.get(), p.content);
        for (const Placement &f : p.figures) {
            cairo_save(cr.get());
            cairo_translate(cr.get(), f.x, f.y);
            cairo_scale(cr.get(), f.scale, f.scale);
            render(cr.get(), *f.figure);
            cairo_restore(cr.get());
        }
        cairo_show_page(cr.get());
    }
    // The context's status is read before the context is destroyed. Finishing the surface then
    // flushes the last bytes into pdf, and its own status is checked after that.
    cairo_status_t status = cairo_status(cr.get());
    cr.reset();
    cairo_surface_finish(surface.get());
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_status(surface.get());
    if (status != CAIRO_STATUS_SUCCESS)
        return fail(cairo_status_to_string(status));
    // The file is written only once the whole PDF has been made in memory.
    return write_files({{path, std::move(pdf)}}, message);
}

}  // namespace plots
