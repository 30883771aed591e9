// Text stays text: the PDF's labels can be extracted (pdftotext), the SVG
// parses as XML and holds each label as a <text> element, and labels with
// raised or lowered parts keep them.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "figures.h"
#include "plots/text.h"
#include "support.h"

namespace {

// s with line ends and no-break spaces made plain spaces, as a reader
// searches text (a label may be wrapped over lines).
std::string plain_spaces(const std::string &s)
{
    // U+00A0 is the two bytes C2 A0 in UTF-8.
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\n') {
            out += ' ';
        } else if (s[i] == '\xc2' && i + 1 < s.size() && s[i + 1] == '\xa0') {
            out += ' ';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The text of every <text> element of an SVG file, one a line, read by
// Python's XML parser (which fails on a document that is not well formed).
CommandResult svg_texts(const std::string &path)
{
    return run_command("/usr/bin/python3 -c 'import sys, xml.etree.ElementTree as E\n"
                       "root = E.parse(sys.argv[1]).getroot()\n"
                       "assert root.tag == \"{http://www.w3.org/2000/svg}svg\"\n"
                       "for t in root.iter(\"{http://www.w3.org/2000/svg}text\"): print(\"\".join(t.itertext()))' " +
                       path + " 2>&1");
}

const std::map<std::string, std::vector<std::string>> expected_labels = {
    {"paths", {"Sample KB-07: posterior thermal histories", "Time (Ma)", "Temperature (°C)", "expected model (mean)",
               "maximum likelihood", "true path", "square-root"}},
    {"ages", {"Sample KB-07: observed and predicted ages", "observed age (Ma)", "predicted (Ma)", "KB07-z2",
              "(c) age against eU", "eU (ppm)"}},
    {"crowded-ages", {"observed raw He age (Ma)", "raw He age (Ma)", "left out in (a)"}},
    {"lengths", {"measured length (µm)", "c-axis projected length (µm)", "Kolmogorov–Smirnov: D = 0.071, p = 0.68"}},
    {"traces", {"ln L", "k (nodes)", "iteration", "burn-in", "k is at its limit of 8 nodes"}},
    {"age-elevation", {"elevation (m)", "raw He age (Ma)", "VP-1"}},
    {"gradient", {"geothermal gradient (°C/km)", "Time (Ma)"}},
    {"ratio", {"cumulative ³He fraction released", "bulk ratio"}},
    {"vitrinite", {"observed %Ro", "predicted %Ro", "W2-1000 m"}},
};

}  // namespace

TEST(FigureText, PdfTextIsExtractable)
{
    ScratchDir dir;
    for (const NamedFigure &f : all_figures()) {
        const auto it = expected_labels.find(f.name);
        if (it == expected_labels.end())
            continue;
        SCOPED_TRACE(f.name);
        const std::string base = dir.path() + "/" + f.name;
        std::string message;
        ASSERT_TRUE(f.write(base, &message)) << message;
        const CommandResult text = run_command("pdftotext " + base + ".pdf - 2>&1");
        ASSERT_EQ(text.status, 0) << text.out;
        for (const std::string &label : it->second)
            EXPECT_NE(plain_spaces(text.out).find(label), std::string::npos) << label << " not in\n" << text.out;
    }
}

TEST(FigureText, SvgParsesAndHoldsEveryLabelAsText)
{
    ScratchDir dir;
    for (const NamedFigure &f : all_figures()) {
        SCOPED_TRACE(f.name);
        const std::string base = dir.path() + "/" + f.name;
        std::string message;
        ASSERT_TRUE(f.write(base, &message)) << message;
        const CommandResult texts = svg_texts(base + ".svg");
        ASSERT_EQ(texts.status, 0) << texts.out;
        // One <text> element per label of the drawing, none outlined.
        plots::Drawing d;
        ASSERT_TRUE(f.draw(&d, &message));
        std::istringstream lines(texts.out);
        std::size_t n = 0;
        for (std::string line; std::getline(lines, line);)
            ++n;
        EXPECT_EQ(n, d.text_boxes().size());
        EXPECT_EQ(read_file(base + ".svg").find("glyph"), std::string::npos);
        if (const auto it = expected_labels.find(f.name); it != expected_labels.end()) {
            for (const std::string &label : it->second)
                EXPECT_NE(plain_spaces(texts.out).find(label), std::string::npos) << label << " not in\n" << texts.out;
        }
    }
}

// Marks of raised and lowered parts, and a ratio label that uses them.
TEST(FigureText, RaisedAndLoweredRuns)
{
    using Shift = plots::TextRun::Shift;
    const struct {
        const char *label;
        std::vector<plots::TextRun> runs;
    } cases[] = {
        {"plain", {{"plain", Shift::none}}},
        {"R_{step} / R_{bulk}", {{"R", Shift::none}, {"step", Shift::sub}, {" / R", Shift::none}, {"bulk", Shift::sub}}},
        {"10^{\u22123}", {{"10", Shift::none}, {"\u22123", Shift::super}}},
        {"x^{open", {{"x", Shift::none}, {"open", Shift::super}}},
        {"a_b ^c", {{"a_b ^c", Shift::none}}},
    };
    for (const auto &c : cases) {
        const std::vector<plots::TextRun> runs = plots::text_runs(c.label);
        ASSERT_EQ(runs.size(), c.runs.size()) << c.label;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.runs[i].text) << c.label;
            EXPECT_EQ(runs[i].shift, c.runs[i].shift) << c.label;
        }
    }
    // The SVG sets a lowered run in a smaller tspan and comes back to the baseline.
    ScratchDir dir;
    std::string message;
    ASSERT_TRUE(plots::write_ratio_evolution(synthetic::ratio(), dir.path() + "/r", &message)) << message;
    const std::string svg = read_file(dir.path() + "/r.svg");
    EXPECT_NE(svg.find(">R<tspan dy=\"1.9\" font-size=\"6.65\">step</tspan><tspan dy=\"-1.9\"> / R</tspan>"
                       "<tspan dy=\"1.9\" font-size=\"6.65\">bulk</tspan></text>"),
              std::string::npos);
    // Lowered text is smaller, so the label is narrower than written flat.
    EXPECT_LT(plots::measure_text("R_{step}", {9.5}).width, plots::measure_text("Rstep", {9.5}).width);
}

TEST(FigureText, FitTextShortensAtWholeCharacters)
{
    const plots::Font font{9};
    EXPECT_EQ(plots::fit_text("KB07-a1", font, 200), "KB07-a1") << "fits: unchanged";
    // U+00B0 DEGREE SIGN is two bytes in UTF-8: a cut between them would be
    // an invalid string.
    std::string degrees;
    for (int i = 0; i < 100; ++i)
        degrees += "\u00b0";
    const std::string cut = plots::fit_text(degrees, font, 50);
    const std::string ellipsis = "\u2026";
    ASSERT_GT(cut.size(), ellipsis.size());
    EXPECT_EQ(cut.substr(cut.size() - ellipsis.size()), ellipsis);
    EXPECT_EQ((cut.size() - ellipsis.size()) % 2, 0u) << "whole characters";
    EXPECT_LE(plots::measure_text(cut, font).width, 50);
    EXPECT_GT(plots::measure_text(plots::fit_text(degrees + "x", font, 60), font).width, 50) << "the longest start";
    EXPECT_EQ(plots::fit_text(degrees, font, 1), ellipsis) << "no room at all";
    // A mark is kept whole: the cut closes its braces.
    EXPECT_EQ(plots::fit_text("R_{stepstepstepstep}", font, plots::measure_text("R_{st}\u2026", font).width),
              "R_{st}\u2026");
}

// Wrapping breaks at spaces only, keeps every word, and each line fits: a
// command line cut after the first hyphen of "--dpi" or after a slash of a
// path would read as another command.
TEST(FigureText, WrappedLinesFitTheirWidth)
{
    const plots::Font font{8.5};
    const std::string texts[] = {
        "fraction of paths per 1 \u00b0C cell at each time, square-root scale",
        "/tmp/x/build/bin/histinv -s s.csv -c c.con -n 300 -b 200 --chains 3 --quiet -o out --dpi 72 --title "
        "'Granite X' post-burn-in"};
    for (const std::string &text : texts)
        for (double width : {110.0, 130.0, 170.0, 230.0}) {
            const std::vector<std::string> lines = plots::wrap_text(text, font, width);
            ASSERT_GT(lines.size(), 1u);
            std::string joined;
            for (const std::string &l : lines) {
                EXPECT_LE(plots::measure_text(l, font).width, width) << l;
                if (!joined.empty())
                    joined += ' ';
                joined += l;
            }
            EXPECT_EQ(joined, text) << "at " << width << " pt";
        }
}
