#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "tools/common/release.h"

namespace {

// A file holding text, removed at the end of the test.
class TmpFile {
public:
    explicit TmpFile(const std::string &text)
    {
        char name[] = "/tmp/release_testXXXXXX";
        int fd = mkstemp(name);
        path_ = name;
        FILE *fp = fdopen(fd, "w");
        std::fputs(text.c_str(), fp);
        std::fclose(fp);
    }
    ~TmpFile() { std::remove(path_.c_str()); }
    const char *path() const { return path_.c_str(); }

private:
    std::string path_;
};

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
    TmpFile f(text);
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
    for (int i = 0; i <= 100; ++i) {
        double x = 0.02 * i, sum = 0;
        for (int k = 1; k < 3000 && i > 0; ++k)
            sum += std::exp(-k * k * x * x) / (k * k);
        s.push_back(static_cast<real>(x));
        f.push_back(i == 0 ? 0.0f : static_cast<real>(1 - 6 / (std::numbers::pi * std::numbers::pi) * sum));
    }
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
