// The report of a run as one PDF document, composed from plain data: a
// title part (what ran, which version, when: all supplied by the caller),
// then headings, paragraphs, tables and figures in the order given, with
// the page number on every page.
//
// Tables take the widths their cells need; where the page is too narrow
// their text wraps within the columns, and where even the longest words do
// not fit, the columns are split into groups shown one after the other
// (each repeating the first column). A table longer than the page carries
// on on the next, under its header again. Figures are drawn across the
// width of the text (smaller when the page could not hold them), their
// text kept as text. The same document gives the same bytes.
#pragma once

#include <string>
#include <vector>

#include "drawing.h"

namespace plots {

struct ReportTable {
    std::string caption;                           // "Table n. " is put before it
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;    // as many cells as the header (missing cells stay empty)
};

struct ReportBlock {
    enum class Kind { heading, paragraph, table, figure };
    Kind kind = Kind::paragraph;
    std::string text;       // heading or paragraph (plain text; "\n" breaks a line)
    ReportTable table;
    Drawing figure;         // from a draw_* function
    std::string caption;    // of the figure: "Figure n. " is put before it
};

ReportBlock report_heading(std::string text);
ReportBlock report_paragraph(std::string text);
ReportBlock report_table(ReportTable table);
ReportBlock report_figure(Drawing figure, std::string caption);

struct ReportDocument {
    std::string title;
    std::string command_line, version, date;    // as the caller gives them
    std::vector<ReportBlock> blocks;
    double page_width_pt = 595.276, page_height_pt = 841.89;    // A4
};

// The number of pages the document takes.
int report_pages(const ReportDocument &doc);

// Writes the document as a PDF at path, whole or not at all; false with
// *message naming the file when it cannot.
bool write_report(const ReportDocument &doc, const std::string &path, std::string *message);

}  // namespace plots
