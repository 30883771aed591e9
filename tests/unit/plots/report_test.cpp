// The report: a PDF of the pages its content needs, a page number on every
// page, tables that carry on over pages and split where too wide, figures
// whose text stays text; the same bytes for the same document.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "plots/report.h"
#include "support.h"
#include "synthetic.h"

namespace {

std::string page_text(const std::string &pdf, int page)
{
    const std::string n = std::to_string(page);
    return run_command("pdftotext -f " + n + " -l " + n + " " + pdf + " - 2>&1").out;
}

int pdf_pages(const std::string &pdf)
{
    const std::string info = run_command("pdfinfo " + pdf + " 2>&1").out;
    std::smatch m;
    return std::regex_search(info, m, std::regex("Pages:\\s+([0-9]+)")) ? std::stoi(m[1]) : -1;
}

}  // namespace

TEST(Report, PagesNumberedAndContentWhereExpected)
{
    ScratchDir dir;
    const plots::ReportDocument doc = synthetic::report(150);
    const std::string pdf = dir.path() + "/report.pdf";
    std::string message;
    ASSERT_TRUE(plots::write_report(doc, pdf, &message)) << message;
    const int pages = pdf_pages(pdf);
    EXPECT_EQ(pages, plots::report_pages(doc));
    // 150 rows of about 11 pt cannot share one A4 page with anything, and two figures follow.
    EXPECT_GE(pages, 5);
    for (int p = 1; p <= pages; ++p) {
        const std::string text = page_text(pdf, p);
        EXPECT_NE(text.find("page " + std::to_string(p) + " of " + std::to_string(pages)), std::string::npos)
            << "page " << p << ":\n" << text;
    }
    const std::string first = page_text(pdf, 1);
    for (const std::string &s : {doc.title, "Command line: " + doc.command_line, "Version: " + doc.version,
                                 "Date: " + doc.date, std::string("Table 1. Grains of the sample."), std::string("KB07-g0")})
        EXPECT_NE(first.find(s), std::string::npos) << s;
    // The sample table carries on, its header repeated, up to its last row.
    const std::string second = page_text(pdf, 2);
    EXPECT_NE(second.find("Table 1 (continued)"), std::string::npos) << second;
    EXPECT_NE(second.find("radius"), std::string::npos) << second;
    const std::string all = run_command("pdftotext " + pdf + " - 2>&1").out;
    EXPECT_NE(all.find("KB07-g149"), std::string::npos);
    // Sixteen columns do not fit across: shown in groups, each with the first column.
    EXPECT_NE(all.find("(columns, part 2 of"), std::string::npos);
    EXPECT_NE(all.find("column-heading-15"), std::string::npos);
    // The figures, their labels extractable, and the diagnostics after them.
    for (const std::string s : {"Figure 1. Posterior thermal histories.", "Temperature (°C)",
                                 "Figure 2. Observed and predicted ages.", "Split R-hat"})
        EXPECT_NE(all.find(s), std::string::npos) << s;
    // A heading never ends a page.
    for (int p = 1; p <= pages; ++p) {
        const std::string text = page_text(pdf, p);
        for (const std::string h : {"Figures", "Diagnostics", "Constraints", "Fit"}) {
            const std::size_t at = text.find("\n" + h + "\n");
            if (at == std::string::npos)
                continue;
            const std::string after = text.substr(at + h.size() + 2);
            EXPECT_LT(after.find_first_not_of(" \n\f"), after.find("page " + std::to_string(p) + " of")) << h << " ends page " << p;
        }
    }
}

TEST(Report, ShortDocumentOnePage)
{
    plots::ReportDocument doc;
    doc.title = "A short run";
    doc.date = "2024-01-02";
    doc.blocks = {plots::report_heading("Diagnostics"), plots::report_paragraph("All is well.")};
    EXPECT_EQ(plots::report_pages(doc), 1);
    ScratchDir dir;
    std::string message;
    ASSERT_TRUE(plots::write_report(doc, dir.path() + "/r.pdf", &message)) << message;
    EXPECT_EQ(pdf_pages(dir.path() + "/r.pdf"), 1);
    EXPECT_NE(page_text(dir.path() + "/r.pdf", 1).find("page 1 of 1"), std::string::npos);
    // A page too small to hold anything is refused, and nothing written.
    doc.page_width_pt = 10;
    EXPECT_FALSE(plots::write_report(doc, dir.path() + "/small.pdf", &message));
    EXPECT_NE(message.find("small.pdf"), std::string::npos) << message;
    EXPECT_EQ(dir.entries(), 1);
}
