#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "tools/common/release.h"

#include "../scratch_file.h"
#include "../sphere_release.h"

namespace {

// f = 1 - exp(-seta^2): starts at 0, increases to 1, and follows the tail law
// exactly with A = 0 and B = -1. Rows every 0.25 up to 2.25 (f = 0.99367,
// the first row above 0.99); rows 1.75, 2.0 and 2.25 lie above 0.95.
double gauss_f(double s) { return 1 - std::exp(-s * s); }

std::string gauss_table(int nrows = 10)
{
    std::string text;
    char line[64];
    for (int i = 0; i < nrows; ++i) {
        std::snprintf(line, sizeof line, "%.6f %.9f\n", 0.25 * i, gauss_f(0.25 * i));
        text += line;
    }
    return text;
}

int load(ReleaseTable &t, const std::string &text, RelReader reader, std::string &msg)
{
    ScratchFile f(text);
    return release_load(t, f.path(), reader, msg);
}

int set_rows(ReleaseTable &t, const std::vector<real> &s, const std::vector<real> &f)
{
    std::string msg;
    return release_set_rows(t, s.data(), f.data(), static_cast<int>(s.size()), msg);
}

} // namespace

TEST(ReleaseLoad, FailuresGiveTheirStatusAndMessage)
{
    struct {
        const char *name;
        std::string text;
        int status;
        const char *msg;
    } cases[] = {
        {"empty file", "", REL_EMPTY, "Release file is empty\n"},
        {"text only", "seta fraction\nnone here\n", REL_EMPTY, "Release file is empty\n"},
        {"first row above 0.99", "0.5 0.995\n1.0 0.999\n", REL_NO_TAIL, "Release file cannot be extrapolated\n"},
        {"never above 0.95", "0 0\n1 0.5\n2 0.95\n", REL_NO_TAIL, "Release file cannot be extrapolated\n"},
        {"one row above 0.95 then the end", "0 0\n1 0.5\n2 0.96\n", REL_NO_TAIL,
         "Release file cannot be extrapolated\n"},
        {"the tail rows at one seta", "0 0\n1 0.5\n2 0.96\n2 0.97\n", REL_NO_TAIL,
         "Release file cannot be extrapolated\n"},
        {"a tail that grows", "0 0\n1 0.5\n2 0.98\n3 0.96\n", REL_NO_TAIL,
         "Release file cannot be extrapolated\n"},
        {"tail rows at exactly 1", "0 0\n1 0.5\n2 0.96\n3 1\n4 1\n", REL_NO_TAIL,
         "Release file cannot be extrapolated\n"},
    };
    for (auto &c : cases) {
        for (RelReader r : {REL_LINES, REL_TOKENS}) {
            ReleaseTable t;
            std::string msg;
            EXPECT_EQ(load(t, c.text, r, msg), c.status) << c.name;
            EXPECT_EQ(msg, c.msg) << c.name;
            EXPECT_EQ(t.nrel, 0) << c.name << ": a refused table holds nothing";
            EXPECT_TRUE(t.rows.empty()) << c.name;
        }
    }
    ReleaseTable t;
    std::string msg;
    EXPECT_EQ(release_load(t, "/nonexistent/dir/r.rel", REL_LINES, msg), REL_NOT_FOUND);
    EXPECT_EQ(msg, "Release file not found: /nonexistent/dir/r.rel\n");
}

TEST(ReleaseLoad, RowsUpToTheFirstFractionAbove099)
{
    // One row after the first above 0.95 is enough. (A row that falls back
    // would make 1 - f grow: refused above, as a tail that grows.)
    ReleaseTable t;
    std::string msg;
    EXPECT_EQ(load(t, "0 0\n1 0.5\n2 0.96\n2.5 0.97\n", REL_LINES, msg), REL_OK) << msg;
    EXPECT_EQ(t.nrel, 4);

    // Whatever follows the first fraction above 0.99 is not read.
    std::string tail = gauss_table();
    for (int i = 0; i < 50; ++i)
        tail += "9 0.2\n";
    tail += "garbage\n";
    ReleaseTable a, b;
    ASSERT_EQ(load(a, gauss_table(), REL_LINES, msg), REL_OK);
    ASSERT_EQ(load(b, tail, REL_LINES, msg), REL_OK);
    EXPECT_EQ(a.nrel, 10);
    EXPECT_EQ(b.nrel, 10);
    EXPECT_EQ(a.pext[0], b.pext[0]);
    EXPECT_EQ(a.pext[1], b.pext[1]);
}

TEST(ReleaseLoad, BlankLinesAndHeadersByReader)
{
    std::string text = "seta f\n" + gauss_table(3) + "\n" + gauss_table(10).substr(gauss_table(3).size());
    ReleaseTable lines, tokens;
    std::string msg;
    ASSERT_EQ(load(lines, text, REL_LINES, msg), REL_OK) << msg;
    // The header before the first row is skipped; the blank line repeats row 2.
    ASSERT_EQ(lines.nrel, 11);
    EXPECT_EQ(lines.prel_seta()[3], lines.prel_seta()[2]);
    EXPECT_EQ(lines.prel_fc()[3], lines.prel_fc()[2]);
    // The token reader stops at the header: nothing read.
    EXPECT_EQ(load(tokens, text, REL_TOKENS, msg), REL_EMPTY);
    // Without the header, the token reader takes the blank line as white space.
    ASSERT_EQ(load(tokens, text.substr(7), REL_TOKENS, msg), REL_OK) << msg;
    EXPECT_EQ(tokens.nrel, 10);

    // A repeated row (zero-width interval) gives no division by zero: at its
    // seta, the row's own fraction; around it, straight lines.
    lines.iquad = 0;
    EXPECT_FLOAT_EQ(seta2fc(lines, 0.5f), static_cast<float>(gauss_f(0.5)));
    EXPECT_NEAR(seta2fc(lines, 0.4f), 0.4 * gauss_f(0.25) + 0.6 * gauss_f(0.5), 1e-6);
    EXPECT_NEAR(seta2fc(lines, 0.625f), (gauss_f(0.5) + gauss_f(0.75)) / 2, 1e-6);
    EXPECT_FLOAT_EQ(fc2seta(lines, static_cast<float>(gauss_f(0.5))), 0.5f);
    lines.iquad = 1;
    lines.cursor = -1;
    for (real s : {0.3f, 0.5f, 0.6f, 0.55f})
        EXPECT_TRUE(std::isfinite(seta2fc(lines, s))) << s;
}

TEST(ReleaseLoad, ValueThatIsNoRealIsRefusedByBothReaders)
{
    // Row 3 of the table replaced by a row holding the value; the file names
    // it with its line, whatever the reader.
    const std::string rows = gauss_table();
    const std::size_t third = rows.find('\n', rows.find('\n') + 1) + 1;
    const std::string rest = rows.substr(rows.find('\n', third) + 1);
    for (const char *v : {"nan", "inf", "-inf", "1e39", "-1e39", "NaN"}) {
        for (const std::string &row : {std::string("0.5 ") + v, std::string(v) + " 0.2"}) {
            ScratchFile f(rows.substr(0, third) + row + "\n" + rest);
            for (RelReader r : {REL_LINES, REL_TOKENS}) {
                ReleaseTable t;
                std::string msg, warning = "stale";
                EXPECT_EQ(release_load(t, f.path(), r, msg, &warning), REL_BAD_VALUE) << row;
                EXPECT_EQ(msg, std::string("Release file ") + f.path() + ", line 3: invalid value " + v
                                   + " (NaN, infinite or beyond the float range)\n");
                EXPECT_EQ(warning, "");
                EXPECT_EQ(t.nrel, 0);
            }
        }
    }
    // A title that sscanf would start reading as a number ("Infinite") is a
    // title for the line reader, skipped like any other.
    ReleaseTable t;
    std::string msg;
    ASSERT_EQ(load(t, "Infinite sheet\n" + rows, REL_LINES, msg), REL_OK) << msg;
    EXPECT_EQ(t.nrel, 10);
}

TEST(ReleaseLoad, TokenReaderAnnouncesRowsAfterItsData)
{
    // The token reader ends at a word: notes after the rows are silent, rows
    // of numbers after it are announced. The line reader repeats the row
    // above a line of text, as for a blank line, and ignores nothing.
    const std::string rows = gauss_table();
    const std::size_t cut = rows.find("1.000000");
    const std::string head = rows.substr(0, cut), tail = rows.substr(cut);
    ScratchFile notes(rows + "fraccurve -t sph, 10 rows\n");
    ScratchFile split(head + "second part:\n" + tail);
    ReleaseTable t;
    std::string msg, warning;
    ASSERT_EQ(release_load(t, notes.path(), REL_TOKENS, msg, &warning), REL_OK) << msg;
    EXPECT_EQ(warning, "");
    EXPECT_EQ(release_load(t, split.path(), REL_TOKENS, msg, &warning), REL_NO_TAIL);
    EXPECT_EQ(warning, std::string("Warning: Release file ") + split.path()
                           + ", line 5: the data end at \"second\", which is not a number; "
                             "6 lines of numbers after it are ignored\n");
    ASSERT_EQ(release_load(t, split.path(), REL_LINES, msg, &warning), REL_OK) << msg;
    EXPECT_EQ(warning, "");
    EXPECT_EQ(t.nrel, 11);
}

TEST(ReleaseTail, FitRecoversAnExactLaw)
{
    ReleaseTable t;
    std::string msg;
    ASSERT_EQ(load(t, gauss_table(), REL_LINES, msg), REL_OK) << msg;
    EXPECT_EQ(t.setaext, 1.75f);
    EXPECT_NEAR(t.pext[0], 0.0, 1e-3);
    EXPECT_NEAR(t.pext[1], -1.0, 1e-3);

    // A fraction of exactly 1 among the tail rows carries no decay rate and
    // is left out of the fit, which still gives the law of the other rows.
    std::string with_one = gauss_table(9) + "2.2 1\n";
    ASSERT_EQ(load(t, with_one, REL_LINES, msg), REL_OK) << msg;
    EXPECT_NEAR(t.pext[0], 0.0, 2e-3);
    EXPECT_NEAR(t.pext[1], -1.0, 2e-3);
}

TEST(ReleaseTail, Resol2)
{
    // 2x + y = 5, x + 3y = 10: x = 1, y = 3.
    const real a[4] = {2, 1, 1, 3}, b[2] = {5, 10};
    real x[2] = {0, 0};
    EXPECT_EQ(resol2(a, b, x), 0);
    EXPECT_FLOAT_EQ(x[0], 1);
    EXPECT_FLOAT_EQ(x[1], 3);
    const real sing[4] = {1, 2, 2, 4};
    real y[2] = {7, 7};
    EXPECT_EQ(resol2(sing, b, y), 1);
    EXPECT_EQ(y[0], 7);
    EXPECT_EQ(y[1], 7);
}

TEST(ReleaseConvert, TableAndTailOnEachSide)
{
    ReleaseTable t;
    std::string msg;
    ASSERT_EQ(load(t, gauss_table(), REL_LINES, msg), REL_OK) << msg;
    const real *s = t.prel_seta(), *f = t.prel_fc();

    // A tabulated fraction returns its row's seta; 0.95 is interpolated in the
    // table (between rows 6 and 7); just above 0.95 the tail law answers.
    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(fc2seta(t, f[i]), s[i]) << i;
    real lin = s[6] + (s[7] - s[6]) / (f[7] - f[6]) * (0.95f - f[6]);
    EXPECT_FLOAT_EQ(fc2seta(t, 0.95f), lin);
    real above = std::nextafter(0.95f, 1.0f);
    double tail = std::sqrt((std::log(1.0 - above) - t.pext[0]) / t.pext[1]);
    EXPECT_NEAR(fc2seta(t, above), tail, 1e-5);
    EXPECT_GT(std::fabs(tail - lin), 1e-3) << "the two laws differ here";

    // A tail whose rows do not follow one law: at setaext the fitted law, not
    // the row, gives the fraction.
    ReleaseTable u;
    ASSERT_EQ(set_rows(u, {0, 1, 2, 2.5f, 3}, {0, 0.5f, 0.96f, 0.99f, 0.995f}), REL_OK);
    EXPECT_EQ(u.setaext, 2.0f);
    double law = 1 - std::exp(u.pext[1] * 4.0 + u.pext[0]);
    EXPECT_NEAR(seta2fc(u, 2.0f), law, 1e-6);
    EXPECT_GT(std::fabs(law - 0.96), 1e-3);

    // seta2fc at setaext uses the tail law, not the row itself.
    t.cursor = -1;
    double at_ext = 1 - std::exp(t.pext[1] * 1.75 * 1.75 + t.pext[0]);
    EXPECT_NEAR(seta2fc(t, 1.75f), at_ext, 1e-6);
    // Inside the table: straight line between rows.
    real mid = seta2fc(t, 0.375f);
    EXPECT_FLOAT_EQ(mid, (f[1] + f[2]) / 2);
    // Far in the tail the fraction tends to 1 and never exceeds it.
    EXPECT_LE(seta2fc(t, 3.0f), 1.0f);
    EXPECT_NEAR(seta2fc(t, 3.0f), 1 - std::exp(-9.0), 1e-4);
}

TEST(ReleaseConvert, CursorGivesTheSameAnswerInAnyOrder)
{
    ReleaseTable t;
    std::string msg;
    ASSERT_EQ(load(t, gauss_table(), REL_LINES, msg), REL_OK) << msg;
    const real args[] = {0.1f, 1.6f, 0.3f, 0.3f, 1.2f, 0.0f, 0.8f, 1.74f, 0.05f};
    for (int iquad : {0, 1}) {
        t.iquad = iquad;
        for (real a : args) {
            t.cursor = -1;
            real fresh = seta2fc(t, a);
            EXPECT_EQ(seta2fc(t, a), fresh) << "iquad " << iquad << " seta " << a;
        }
        // The same values when the cursor comes from anywhere.
        for (real a : args) {
            real moved = seta2fc(t, a);
            t.cursor = -1;
            EXPECT_EQ(moved, seta2fc(t, a)) << "iquad " << iquad << " seta " << a;
        }
    }
    t.iquad = 0;
    for (real fc : {0.5f, 0.01f, 0.9f, 0.2f}) {
        real moved = fc2seta(t, fc);
        t.cursor = -1;
        EXPECT_EQ(moved, fc2seta(t, fc)) << fc;
    }
}

TEST(ReleaseConvert, QuadraticVariant)
{
    // Fractions that are an exact parabola of seta below the tail: the
    // quadratic conversion reproduces them anywhere, the first interval
    // included (rows 0, 1, 2); the linear one does not.
    std::vector<real> s = {0, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f};
    std::vector<real> f;
    for (real x : s)
        f.push_back(x < 0.55f ? x * x + x : 0);
    f[6] = 0.96f;
    f[7] = 0.98f;
    ReleaseTable t;
    ASSERT_EQ(set_rows(t, s, f), REL_OK);
    t.iquad = 1;
    for (real x : {0.05f, 0.15f, 0.26f, 0.33f, 0.01f}) {
        double want = static_cast<double>(x) * x + x;
        EXPECT_NEAR(seta2fc(t, x), want, 1e-6) << x;
    }
    t.iquad = 0;
    EXPECT_GT(std::fabs(seta2fc(t, 0.05f) - (0.05 * 0.05 + 0.05)), 1e-3);

    // Deep in the tail (B*seta^2 + A <= -20) the quadratic variant returns
    // exactly 1; the linear one 1 - exp(q) (1 in single precision as well).
    t.iquad = 1;
    double q = t.pext[1] * 100.0 * 100.0 + t.pext[0];
    ASSERT_LE(q, -20);
    EXPECT_EQ(seta2fc(t, 100.0f), 1.0f);
    EXPECT_EQ(seta2fc(t, INFINITY), 1.0f);
}

TEST(ReleaseConvert, BelowTheFirstRowStaysInTheFirstInterval)
{
    // A table that starts above 0: values below it extend the first interval.
    std::vector<real> s = {0.2f, 0.4f, 1.0f, 1.2f};
    std::vector<real> f = {0.1f, 0.3f, 0.96f, 0.98f};
    ReleaseTable t;
    ASSERT_EQ(set_rows(t, s, f), REL_OK);
    EXPECT_NEAR(seta2fc(t, 0.1f), 0.0, 1e-7);
    EXPECT_NEAR(fc2seta(t, 0.0f), 0.1, 1e-7);
    EXPECT_EQ(t.cursor, 0);
    t.iquad = 1;
    EXPECT_TRUE(std::isfinite(seta2fc(t, 0.0f)));

    // Two rows only: setaext is the first row and the quadratic variant,
    // short of three rows, uses the straight line.
    std::vector<real> s2 = {1.0f, 1.2f}, f2 = {0.96f, 0.98f};
    ReleaseTable u;
    ASSERT_EQ(set_rows(u, s2, f2), REL_OK);
    u.iquad = 1;
    EXPECT_FLOAT_EQ(seta2fc(u, 0.9f), 0.95f);
}

TEST(ReleaseConvert, SphereShortTimes)
{
    // The sphere's release function, tabulated every 0.02 from its series
    // 1 - 6/pi^2 sum exp(-k^2 seta^2)/k^2, agrees at short times with
    // 6/sqrt(pi) sqrt(Dt/a^2) - 3 Dt/a^2, Dt/a^2 = (seta/pi)^2.
    std::vector<real> s, f;
    sphere_release_rows(s, f);
    ReleaseTable t;
    ASSERT_EQ(set_rows(t, s, f), REL_OK);
    for (int iquad : {0, 1}) {
        t.iquad = iquad;
        t.cursor = -1;
        for (double x : {0.05, 0.11, 0.23, 0.37}) {
            double dt = x * x / (std::numbers::pi * std::numbers::pi);
            double shortf = 6 / std::sqrt(std::numbers::pi) * std::sqrt(dt) - 3 * dt;
            EXPECT_NEAR(seta2fc(t, static_cast<real>(x)), shortf, iquad ? 2e-5 : 2e-4) << x;
        }
    }
    // fc2seta inverts seta2fc inside the table.
    t.iquad = 0;
    t.cursor = -1;
    for (double x : {0.07, 0.5, 1.1}) {
        real fc = seta2fc(t, static_cast<real>(x));
        EXPECT_NEAR(fc2seta(t, fc), x, 1e-5) << x;
    }
    // The tail law of the sphere: 1 - f -> 6/pi^2 exp(-seta^2).
    EXPECT_NEAR(t.pext[1], -1.0, 1e-3);
    EXPECT_NEAR(t.pext[0], std::log(6 / (std::numbers::pi * std::numbers::pi)), 2e-3);
}

TEST(ReleaseTable, FreeEmptiesIt)
{
    ReleaseTable t;
    std::string msg;
    ASSERT_EQ(load(t, gauss_table(), REL_LINES, msg), REL_OK);
    seta2fc(t, 0.6f);
    release_free(t);
    EXPECT_EQ(t.nrel, 0);
    EXPECT_TRUE(t.rows.empty());
    EXPECT_EQ(t.cursor, -1);
}

namespace {

// Fraction released by a sphere at seta (its series).
double sphere_f(double s)
{
    if (s == 0)
        return 0;
    double sum = 0;
    for (int k = 1; k < 3000; ++k)
        sum += std::exp(-k * k * s * s) / (k * k);
    return 1 - 6 / (std::numbers::pi * std::numbers::pi) * sum;
}

// A grain of two spherical domains: 98 % of the gas in domains of size a,
// 2 % in domains ten times larger, which degas a hundred times more slowly
// (seta scales as 1/size). Past 0.95 its ln(1 - f) bends from the small
// domains' rate to the large ones': a straight line fitted over those rows
// meets fcext only before seta 0.
double two_domains_f(double s) { return 0.98 * sphere_f(s) + 0.02 * sphere_f(s / 10); }

// Its table every 0.01 up to the first fraction above 0.99.
void two_domains_rows(std::vector<real> &s, std::vector<real> &f)
{
    for (int i = 0;; ++i) {
        s.push_back(static_cast<real>(0.01 * i));
        f.push_back(static_cast<real>(two_domains_f(0.01 * i)));
        if (f.back() > fcmax)
            return;
    }
}

// The least-squares line ln(1 - f) = A + B*seta^2 over the rows from the
// first fraction above fcext, in double.
void fit_in_double(const std::vector<real> &s, const std::vector<real> &f, double &a, double &b)
{
    double n = 0, sx = 0, sxx = 0, sy = 0, sxy = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (!(f[i] > fcext) || !(f[i] < 1))
            continue;
        double x = static_cast<double>(s[i]) * s[i], y = std::log(1 - static_cast<double>(f[i]));
        n += 1;
        sx += x;
        sxx += x * x;
        sy += y;
        sxy += x * y;
    }
    double det = n * sxx - sx * sx;
    a = (sxx * sy - sx * sxy) / det;
    b = (n * sxy - sx * sy) / det;
}

} // namespace

TEST(ReleaseLoad, RowsThatGoBackAreRefusedByRow)
{
    struct {
        const char *name;
        std::string text;
        const char *msg;
    } cases[] = {
        {"seta goes back", "0 0\n0.5 0.4\n0.4 0.5\n2 0.96\n3 0.99\n",
         "Release file: seta decreases at row 3 (0.4 after 0.5)\n"},
        {"fraction goes back", "0 0\n0.5 0.4\n1 0.3\n2 0.96\n3 0.99\n",
         "Release file: fraction decreases at row 3 (0.3 after 0.4)\n"},
        {"both go back: seta is named", "0 0\n0.5 0.4\n0.25 0.2\n2 0.96\n3 0.99\n",
         "Release file: seta decreases at row 3 (0.25 after 0.5)\n"},
        {"a fraction falls among the tail rows", "0 0\n1 0.5\n2 0.96\n2.5 0.98\n2.8 0.97\n3 0.995\n",
         "Release file: fraction decreases at row 5 (0.97 after 0.98)\n"},
        {"the last row read goes back", "0 0\n1 0.5\n2 0.96\n2.5 0.98\n2.4 0.995\n",
         "Release file: seta decreases at row 5 (2.4 after 2.5)\n"},
    };
    for (auto &c : cases) {
        for (RelReader r : {REL_LINES, REL_TOKENS}) {
            ReleaseTable t;
            std::string msg;
            EXPECT_EQ(load(t, c.text, r, msg), REL_DECREASING) << c.name;
            EXPECT_EQ(msg, c.msg) << c.name;
            EXPECT_EQ(t.nrel, 0) << c.name;
            EXPECT_TRUE(t.rows.empty()) << c.name;
        }
    }
    // Rows counted by each reader: the header is not a row; the blank line is
    // one for the line reader (it repeats the row above) and none for tokens.
    ReleaseTable t;
    std::string msg;
    const std::string text = "0 0\n\n0.5 0.4\n1 0.3\n2 0.96\n3 0.99\n";
    EXPECT_EQ(load(t, "seta f\n" + text, REL_LINES, msg), REL_DECREASING);
    EXPECT_EQ(msg, "Release file: fraction decreases at row 4 (0.3 after 0.4)\n");
    EXPECT_EQ(load(t, text, REL_TOKENS, msg), REL_DECREASING);
    EXPECT_EQ(msg, "Release file: fraction decreases at row 3 (0.3 after 0.4)\n");
}

TEST(ReleaseLoad, EqualRowsRunForward)
{
    // A jump at one seta (0.5 to 0.6 at seta 1) and a plateau (0.6 from seta
    // 1 to 2) are kept; over a zero-width interval the conversions take the
    // value after it. Rows past the first fraction above 0.99 may fall back:
    // they are not read.
    ReleaseTable t;
    std::string msg;
    const std::string text = "0 0\n1 0.5\n1 0.6\n2 0.6\n3 0.96\n4 0.995\n2 0.1\n";
    for (RelReader r : {REL_LINES, REL_TOKENS}) {
        ASSERT_EQ(load(t, text, r, msg), REL_OK) << msg;
        EXPECT_EQ(t.nrel, 6);
        EXPECT_FLOAT_EQ(fc2seta(t, 0.6f), 2.0f);
        EXPECT_FLOAT_EQ(fc2seta(t, 0.78f), 2.5f);
        t.cursor = -1;
        EXPECT_FLOAT_EQ(seta2fc(t, 1.0f), 0.6f);
        EXPECT_FLOAT_EQ(seta2fc(t, 0.5f), 0.25f);
    }
}

TEST(ReleaseConvert, TailThatMeetsFcextBeforeSeta0)
{
    // Two domains: the fit over the tail rows puts A below ln(1 - fcext),
    // so the law has no seta for the fractions just above fcext.
    std::vector<real> s, f;
    two_domains_rows(s, f);
    double a, b;
    fit_in_double(s, f, a, b);
    ASSERT_LT(a, std::log(1 - static_cast<double>(fcext)));
    ReleaseTable t;
    std::string msg;
    ASSERT_EQ(release_set_rows(t, s.data(), f.data(), static_cast<int>(s.size()), msg), REL_OK) << msg;
    EXPECT_FALSE(t.law_from_fcext);
    EXPECT_NEAR(t.pext[0], a, 1e-3);
    EXPECT_NEAR(t.pext[1], b, 1e-4);

    // The rows answer up to the last one: seta of the grain's own fractions,
    // below and above fcext, found again.
    for (double x : {1.0, 1.62, 1.75, 2.0, 2.5, 3.3, 4.5}) {
        real fc = static_cast<real>(two_domains_f(x));
        EXPECT_NEAR(fc2seta(t, fc), x, 2e-3) << x << " f " << fc;
    }
    // Beyond the last row the law's decay rate carries on from it:
    // seta^2 = s_last^2 + (ln(1 - fc) - ln(1 - f_last))/B.
    const double sl = s.back(), fl = f.back();
    for (real fc : {0.9925f, 0.995f, 0.999f, 0.9999f}) {
        double want = std::sqrt(sl * sl + (std::log(1.0 - fc) - std::log(1 - fl)) / b);
        EXPECT_NEAR(fc2seta(t, fc), want, 2e-3 * want) << fc;
    }
    // ... continuous there, and never going back as the fraction grows.
    EXPECT_NEAR(fc2seta(t, std::nextafter(f.back(), 1.0f)), sl, 1e-3);
    t.cursor = -1;
    real prev = fc2seta(t, 0);
    for (int i = 1; i < 100000; ++i) {
        real fc = 0.9f + 0.1f * static_cast<real>(i) / 100000;
        real x = fc2seta(t, fc);
        ASSERT_GE(x, prev) << fc;
        prev = x;
    }
}

TEST(ReleaseConvert, NoNaNOrInfinityOnALoadedTable)
{
    // The conversions give a number for any finite argument, inside or
    // outside [0, 1] and seta >= 0; fc2seta gives +infinity from 1 on, since
    // no finite time releases all the gas.
    std::vector<real> s2, f2;
    two_domains_rows(s2, f2);
    struct {
        const char *name;
        std::vector<real> s, f;
    } tables[] = {
        {"sphere-like", {0, 0.5f, 1, 1.5f, 1.75f, 2, 2.25f},
         {0, 0.221199f, 0.632121f, 0.894601f, 0.953223f, 0.981684f, 0.993668f}},
        {"two domains", s2, f2},
        // A jump to 0.99 at seta 0: the law meets 0.99 at seta 0.
        {"jump at seta 0", {0, 0, 2}, {0, 0.99f, 0.999f}},
        {"starting in the tail", {0, 1}, {0.9897f, 0.999f}},
        // Rows 1e-40 apart in fraction, or 1e-45 in seta: slopes beyond
        // the float range.
        {"steep in fraction", {0, 1, 2, 3}, {0, 1e-40f, 0.96f, 0.99f}},
        {"steep in seta", {0, 1e-45f, 1, 2}, {0, 0.5f, 0.96f, 0.99f}},
        // Tail rows from seta -20 to 20.05: A = ln(1 - f) - B*seta^2 is about
        // 250, and exp(A) at seta 0 lies beyond any float.
        {"tail across seta 0", {-20, -20, 20.05f}, {0.96f, 0.97f, 0.99f}},
    };
    const real fcs[] = {-1e30f, -1, -0.5f, 0, 1e-41f, 0.3f, 0.95f, 0.950001f, 0.96f, 0.99f,
                        0.9999f, std::nextafter(1.0f, 0.0f), 1, 1.5f, 1e30f, 0.2f, 0};
    const real setas[] = {-1e30f, -1, 0, 1e-45f, 0.7f, 1.8f, 3, 1e10f, 1e30f, 0.1f, -0.5f};
    for (auto &c : tables) {
        ReleaseTable t;
        std::string msg;
        ASSERT_EQ(release_set_rows(t, c.s.data(), c.f.data(), static_cast<int>(c.s.size()), msg), REL_OK)
            << c.name << ": " << msg;
        for (real fc : fcs) {
            real x = fc2seta(t, fc);
            if (fc < 1)
                EXPECT_TRUE(std::isfinite(x)) << c.name << " fc2seta(" << fc << ") = " << x;
            else
                EXPECT_EQ(x, INFINITY) << c.name << " fc2seta(" << fc << ")";
        }
        for (int iquad : {0, 1}) {
            t.iquad = iquad;
            t.cursor = -1;
            for (real x : setas)
                EXPECT_TRUE(std::isfinite(seta2fc(t, x)))
                    << c.name << " iquad " << iquad << " seta2fc(" << x << ") = " << seta2fc(t, x);
        }
    }

    // Where a slope overflows, the line through the two rows still holds:
    // at a row its own value, between them the straight line.
    ReleaseTable t;
    std::string msg;
    const real sf[] = {0, 1, 2, 3}, ff[] = {0, 1e-40f, 0.96f, 0.99f};
    ASSERT_EQ(release_set_rows(t, sf, ff, 4, msg), REL_OK);
    EXPECT_EQ(fc2seta(t, 0), 0.0f);
    EXPECT_FLOAT_EQ(fc2seta(t, 0.5e-40f), 0.5f);
    const real ss[] = {0, 1e-45f, 1, 2}, fs[] = {0, 0.5f, 0.96f, 0.99f};
    ASSERT_EQ(release_set_rows(t, ss, fs, 4, msg), REL_OK);
    EXPECT_EQ(seta2fc(t, 0), 0.0f);
    EXPECT_EQ(seta2fc(t, 1e-45f), 0.5f);
}

TEST(ReleaseConvert, JumpToTheTailAtSeta0)
{
    // Rows (0, 0), (0, 0.99), (2, 0.999): the law through the two tail rows
    // is ln(1 - f) = ln 0.01 - (ln 10/4) seta^2, which gives 0.99 at seta 0
    // and nothing between 0.95 and 0.99. The rows answer up to 0.999:
    // 0.995 lies 5/9 of the way from seta 0 to 2; beyond, the law's rate from
    // the last row: seta^2 = 4 + (ln 0.0005 - ln 0.001)/(-ln 10/4).
    const real s[] = {0, 0, 2}, f[] = {0, 0.99f, 0.999f};
    ReleaseTable t;
    std::string msg;
    ASSERT_EQ(release_set_rows(t, s, f, 3, msg), REL_OK) << msg;
    EXPECT_FALSE(t.law_from_fcext);
    EXPECT_NEAR(t.pext[0], std::log(0.01), 1e-5);
    EXPECT_NEAR(t.pext[1], -std::log(10.0) / 4, 1e-5);
    EXPECT_EQ(fc2seta(t, 0.96f), 0.0f);
    EXPECT_NEAR(fc2seta(t, 0.995f), 2.0 * 5 / 9, 1e-4);
    EXPECT_NEAR(fc2seta(t, 0.9995f), std::sqrt(4 + 4 * std::log(2.0) / std::log(10.0)), 1e-4);
}
