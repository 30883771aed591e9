#include "release.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

#include "cli.h"
#include "datafile.h"

namespace {

// Longest line the line reader keeps (the rest of a longer line is dropped).
constexpr size_t REL_LINE_MAX = 127;

// What one line holds for the line reader.
enum class LineRow { Row, NoRow, Bad };

// The word of rank i (from 0) of a line.
std::string nth_word(const std::string &line, int i)
{
    std::size_t b = 0;
    for (int k = 0;; ++k) {
        b = line.find_first_not_of(" \t\r\v\f", b);
        if (b == std::string::npos)
            return {};
        const std::size_t e = std::min(line.find_first_of(" \t\r\v\f", b), line.size());
        if (k == i)
            return line.substr(b, e - b);
        b = e;
    }
}

// Scans a line as "%g %g". A value written as NaN, an infinity or beyond the
// float range is Bad (its word in *bad); one that sscanf only takes from the
// start of a word ("Infinite" as the start of a title) leaves the line
// without a row, as any other text.
LineRow scan_pair(const std::string &line, real *s, real *f, std::string *bad)
{
    float v[2];
    const int got = std::sscanf(line.c_str(), "%g %g", &v[0], &v[1]);
    for (int i = 0; i < got; ++i) {
        if (std::isfinite(v[i]))
            continue;
        const std::string word = nth_word(line, i);
        real whole;
        if (classify_token(word, &whole) != TokenKind::Invalid)
            return LineRow::NoRow;
        *bad = word;
        return LineRow::Bad;
    }
    if (got != 2)
        return LineRow::NoRow;
    *s = v[0];
    *f = v[1];
    return LineRow::Row;
}

// Line reader: every line is a row. A line that does not scan repeats the row
// above it (a blank line inside the table); lines before the first row that
// scans (a header) are skipped, since there is no row to repeat.
DataEnd read_rows_lines(FILE *fp, std::vector<real> &s, std::vector<real> &f)
{
    DataEnd end;
    std::string line;
    real ps = 0, pf = 0;
    bool have_row = false;
    for (int lineno = 1; read_line(fp, line, REL_LINE_MAX); ++lineno) {
        const LineRow row = scan_pair(line, &ps, &pf, &end.bad_text);
        if (row == LineRow::Bad) {
            end.bad_line = lineno;
            return end;
        }
        if (row == LineRow::Row)
            have_row = true;
        else if (!have_row)
            continue;
        s.push_back(ps);
        f.push_back(pf);
        if (pf > fcmax)
            break;
    }
    return end;
}

// Token reader: rows are successive pairs of numbers, whatever the lines, up
// to the first that does not convert or the first row above fcmax.
DataEnd read_rows_tokens(FILE *fp, std::vector<real> &s, std::vector<real> &f)
{
    return read_number_groups(fp, 2, [&](const real *row, int) {
        s.push_back(row[0]);
        f.push_back(row[1]);
        return !(row[1] > fcmax);
    });
}

// Rounds to real. A value beyond the float range (a line through two rows far
// steeper than any release curve, or an argument far outside the table) is
// held at the largest float of its sign rather than becoming infinite.
real held(double v)
{
    constexpr double big = std::numeric_limits<real>::max();
    return static_cast<real>(v > big ? big : (v < -big ? -big : v));
}

// seta^2 at which the tail law ln(1 - f) = A + B*seta^2 reaches the fraction
// fc (below 1).
real law_seta2(const ReleaseTable &t, real fc)
{
    return held((std::log(static_cast<double>(1 - fc)) - t.pext[0]) / t.pext[1]);
}

// Straight line through rows j and j+1 of (x, y) at v in single precision;
// on a zero-width interval (a jump) the value after the jump.
real table_lerp(const real *x, const real *y, int j, real v)
{
    real dx = x[j + 1] - x[j];
    if (dx == 0)
        return y[j + 1];
    return y[j] + (y[j + 1] - y[j]) / dx * (v - x[j]);
}

} // namespace

// Where the width, the slope or the product overflows the float range (an
// infinite width would flatten the line to its first row), the same line is
// evaluated in double, which holds it.
real table_line(const real *x, const real *y, int j, real v)
{
    real r = table_lerp(x, y, j, v);
    const real width = x[j + 1] - x[j];
    if ((std::isfinite(r) && std::isfinite(width)) || std::isnan(v))
        return r;
    const double dx = static_cast<double>(x[j + 1]) - x[j];     // not 0: table_lerp stepped it
    return held(y[j] + (static_cast<double>(y[j + 1]) - y[j]) * ((v - static_cast<double>(x[j])) / dx));
}

namespace {

int fail(ReleaseTable &t, std::string &msg, int status, const std::string &text)
{
    release_free(t);
    msg = text;
    return status;
}

// Least-squares fit of ln(1 - f) = A + B*seta^2 over the rows from the first
// fraction above fcext. Rows whose fraction is 1 or more carry no decay rate
// (ln 0) and are left out of the sums.
int fit_tail(ReleaseTable &t)
{
    const real *s = t.prel_seta();
    const real *f = t.prel_fc();
    int k = 0;
    while (k < t.nrel && !(f[k] > fcext))
        ++k;
    if (k == t.nrel || t.nrel - k < 2)
        return REL_NO_TAIL;
    t.setaext = s[k];

    int n = 0;
    real sx = 0, sxx = 0, sy = 0, sxy = 0;
    for (int i = k; i < t.nrel; ++i) {
        if (!(f[i] < 1))
            continue;
        real x = s[i] * s[i];
        real y = static_cast<real>(std::log(static_cast<double>(1 - f[i])));
        ++n;
        sx += x;
        sxx += x * x;
        sy += y;
        sxy += x * y;
    }
    if (n < 2)
        return REL_NO_TAIL;
    const real mat[4] = {static_cast<real>(n), sx, sx, sxx};
    const real bb[2] = {sy, sxy};
    real p[2];
    if (resol2(mat, bb, p) != 0)
        return REL_NO_TAIL;        // every tail row at the same seta
    // B must be negative: 1 - f has to decay beyond the table. Any other fit
    // would extrapolate to fractions above 1.
    if (!std::isfinite(p[0]) || !(p[1] < 0) || !std::isfinite(p[1]))
        return REL_NO_TAIL;
    t.pext[0] = p[0];
    t.pext[1] = p[1];
    // ln(1 - f) grows as f falls, so the law's seta is smallest just above
    // fcext: if it is 0 or more there, it is for every fraction above.
    t.law_from_fcext = !(law_seta2(t, std::nextafter(fcext, 1.0f)) < 0);
    return REL_OK;
}

// The rows of a release function run forward: a row whose seta or fraction
// falls below the one before it is an error of the file (rows out of order,
// a mistyped value). Equal values are kept.
int check_forward(const ReleaseTable &t, std::string &msg)
{
    const real *s = t.prel_seta();
    const real *f = t.prel_fc();
    for (int i = 1; i < t.nrel; ++i) {
        const bool seta_back = s[i] < s[i - 1];
        if (!seta_back && !(f[i] < f[i - 1]))
            continue;
        const real *c = seta_back ? s : f;
        char text[160];
        std::snprintf(text, sizeof text, "Release file: %s decreases at row %d (%g after %g)\n",
                      seta_back ? "seta" : "fraction", i + 1, static_cast<double>(c[i]),
                      static_cast<double>(c[i - 1]));
        msg = text;
        return REL_DECREASING;
    }
    return REL_OK;
}

} // namespace

bool read_line(FILE *fp, std::string &line, size_t maxlen)
{
    line.clear();
    int c = std::fgetc(fp);
    if (c == EOF)
        return false;
    for (; c != EOF && c != '\n'; c = std::fgetc(fp))
        if (line.size() < maxlen)
            line += static_cast<char>(c);
    return true;
}

namespace {

// The message naming the first step that no experiment can have (a
// temperature at or below absolute zero, a duration of zero or less), or an
// empty text.
std::string step_fault(const std::vector<real> &v, int n, int temp_col, int time_col)
{
    const std::size_t steps = v.size() / static_cast<std::size_t>(n);
    char text[160];
    for (std::size_t i = 0; i < steps; ++i) {
        const real temp = v[i * static_cast<std::size_t>(n) + static_cast<std::size_t>(temp_col)];
        const real time = v[i * static_cast<std::size_t>(n) + static_cast<std::size_t>(time_col)];
        // No diffusivity exists at or below 0 K: 10000/T would be infinite or
        // negative and the step would release gas from nothing.
        if (at_or_below_absolute_zero(temp)) {
            std::snprintf(text, sizeof text, "Temperature at or below absolute zero at step %zu: %g\n",
                          i + 1, static_cast<double>(temp));
            return text;
        }
        // A step lasts some time: D/a^2 is the exposure gained over it
        // divided by its duration.
        if (!(time > 0)) {
            std::snprintf(text, sizeof text, "Duration zero or negative at step %zu: %g\n", i + 1,
                          static_cast<double>(time));
            return text;
        }
    }
    return {};
}

}  // namespace

int read_step_file(const char *path, const StepColumns &cols, std::vector<real> &out,
                   std::vector<int> &lines, std::string &msg, std::string *warning)
{
    out.clear();
    lines.clear();
    InFile fp(std::fopen(path, "r"));
    if (!fp) {
        msg = std::string("Input file not found: ") + path + "\n";
        return 1;
    }
    DataEnd end;
    try {
        end = read_number_table(fp.get(), cols.n, out, lines);
    } catch (const std::bad_alloc &) {
        out.clear();
        lines.clear();
        msg = "Memory allocation failure\n";
        return 1;
    }
    fp.reset();
    set_data_end_warning(warning, "Input file", path, end);
    if (end.bad()) {
        out.clear();
        lines.clear();
        msg = data_bad_value_message(Lang::English, "Input file", path, end) + "\n";
        return 1;
    }
    if (out.empty()) {
        msg = "Input file is empty\n";
        return 1;
    }
    msg = step_fault(out, cols.n, cols.temp, cols.time);
    if (!msg.empty()) {
        out.clear();
        lines.clear();
        return 1;
    }
    return 0;
}

bool decimal_to_natural(real &logd, const char *kind, const std::string &path, int line, std::string &msg)
{
    const real natural = static_cast<real>(logd * LN10);
    if (std::isfinite(natural)) {
        logd = natural;
        return true;
    }
    char text[160];
    std::snprintf(text, sizeof text, ", line %d: decimal Log(D/a^2) %g is beyond the float range as a natural logarithm\n",
                  line, static_cast<double>(logd));
    msg = std::string(kind) + " " + path + text;
    return false;
}

void set_data_end_warning(std::string *warning, const char *kind, const std::string &path, const DataEnd &end)
{
    if (warning == nullptr)
        return;
    *warning = data_end_warning(Lang::English, kind, path, end);
    if (!warning->empty())
        *warning += "\n";
}

real tinv_of_celsius(real temp)
{
    return static_cast<real>(10000 / (temp + T_KELVIN));
}

void release_free(ReleaseTable &t)
{
    std::vector<real>().swap(t.rows);
    t.nrel = 0;
    t.pext[0] = t.pext[1] = 0;
    t.setaext = 0;
    t.law_from_fcext = true;
    t.cursor = -1;
}

int release_set_rows(ReleaseTable &t, const real *seta, const real *fc, int n, std::string &msg)
{
    release_free(t);
    if (n < 1)
        return fail(t, msg, REL_EMPTY, "Release file is empty\n");
    try {
        t.rows.resize(2 * static_cast<size_t>(n));
    } catch (const std::bad_alloc &) {
        return fail(t, msg, REL_NO_MEMORY, "Memory allocation failure\n");
    }
    t.nrel = n;
    for (int i = 0; i < n; ++i) {
        t.rows[i] = seta[i];
        t.rows[n + i] = fc[i];
    }
    if (fit_tail(t) != REL_OK)
        return fail(t, msg, REL_NO_TAIL, "Release file cannot be extrapolated\n");
    std::string text;
    if (check_forward(t, text) != REL_OK)
        return fail(t, msg, REL_DECREASING, text);
    msg.clear();
    return REL_OK;
}

int release_load(ReleaseTable &t, const char *path, RelReader reader, std::string &msg, std::string *warning)
{
    release_free(t);
    if (warning != nullptr)
        warning->clear();
    InFile fp(std::fopen(path, "r"));
    if (!fp)
        return fail(t, msg, REL_NOT_FOUND, std::string("Release file not found: ") + path + "\n");
    std::vector<real> s, f;
    DataEnd end;
    bool nomem = false;
    try {
        end = reader == REL_LINES ? read_rows_lines(fp.get(), s, f) : read_rows_tokens(fp.get(), s, f);
    } catch (const std::bad_alloc &) {
        nomem = true;
    }
    fp.reset();
    if (nomem)
        return fail(t, msg, REL_NO_MEMORY, "Memory allocation failure\n");
    set_data_end_warning(warning, "Release file", path, end);
    if (end.bad())
        return fail(t, msg, REL_BAD_VALUE, data_bad_value_message(Lang::English, "Release file", path, end) + "\n");
    return release_set_rows(t, s.data(), f.data(), static_cast<int>(s.size()), msg);
}

int resol2(const real a[4], const real b[2], real x[2])
{
    real det = a[0] * a[3] - a[1] * a[2];
    if (det == 0)
        return 1;
    x[0] = (a[3] * b[0] - a[1] * b[1]) / det;
    x[1] = (a[0] * b[1] - a[2] * b[0]) / det;
    return 0;
}

int table_bracket(const real *c, int n, int &cursor, real v)
{
    int i = cursor < 0 ? 0 : (cursor > n - 1 ? n - 1 : cursor);
    while (i < n - 1 && c[i] < v)
        ++i;
    while (i > 0 && c[i] > v)
        --i;
    if (i > n - 2)
        i = n - 2;
    // Two rows at the same abscissa (a repeated row, or a jump) enclose
    // nothing: interpolate in the next interval that has a width.
    while (i < n - 2 && c[i + 1] == c[i])
        ++i;
    cursor = i;
    return i;
}

namespace {

// Seta of a fraction above the table's last row when the tail law does not
// hold from fcext: the law's decay rate B carried on from the last row,
// seta^2 = s_last^2 + (ln(1 - fc) - ln(1 - f_last))/B, which keeps seta
// growing with the fraction where the rows end.
real seta_beyond_rows(const ReleaseTable &t, real fc)
{
    const real sl = t.prel_seta()[t.nrel - 1];
    const real fl = t.prel_fc()[t.nrel - 1];
    const double dlog = std::log(static_cast<double>(1 - fc)) - std::log(static_cast<double>(1 - fl));
    return static_cast<real>(std::sqrt(static_cast<double>(held(static_cast<double>(sl) * sl + dlog / t.pext[1]))));
}

} // namespace

real fc2seta(ReleaseTable &t, real fc)
{
    // No finite time releases all the gas.
    if (fc >= 1)
        return std::numeric_limits<real>::infinity();
    if (fc > fcext) {
        if (t.law_from_fcext)
            return static_cast<real>(std::sqrt(static_cast<double>(law_seta2(t, fc))));
        if (fc > t.prel_fc()[t.nrel - 1])
            return seta_beyond_rows(t, fc);
    }
    int j = table_bracket(t.prel_fc(), t.nrel, t.cursor, fc);
    return table_line(t.prel_fc(), t.prel_seta(), j, fc);
}

namespace {

// The parabola through rows c-1, c and c+1, c being the row nearest to seta
// among the bracket (the upper one in the first interval). Falls back to the
// bracket's straight line where three distinct rows are not available.
real seta2fc_quad(ReleaseTable &t, real seta)
{
    const real *s = t.prel_seta();
    const real *f = t.prel_fc();
    int j = table_bracket(s, t.nrel, t.cursor, seta);
    if (t.nrel < 3)
        return table_line(s, f, j, seta);
    int c = (seta - s[j] > s[j + 1] - seta || j == 0) ? j + 1 : j;
    if (c > t.nrel - 2)
        c = t.nrel - 2;
    real l = seta - s[c];
    real h = s[c + 1] - s[c];
    real m = s[c - 1] - s[c];
    real d1 = f[c + 1] - f[c];
    real d0 = f[c - 1] - f[c];
    real v = h * m * m - h * h * m;
    if (h == 0 || m == 0 || v == 0)
        return table_line(s, f, j, seta);
    t.cursor = c;
    real p = (m * m * d1 - h * h * d0) / v;
    real q = (h * d0 - m * d1) / v;
    real r = f[c] + l * (p + q * l);
    // Rows too far apart for the float range: the bracket's straight line.
    return std::isfinite(r) ? r : table_line(s, f, j, seta);
}

} // namespace

real seta2fc(ReleaseTable &t, real seta)
{
    if (seta >= t.setaext) {
        real q = t.pext[1] * (seta * seta) + t.pext[0];
        if (t.iquad == 1 && !(q > -20))
            return 1;
        return held(1 - std::exp(static_cast<double>(q)));
    }
    if (t.iquad == 1)
        return seta2fc_quad(t, seta);
    int j = table_bracket(t.prel_seta(), t.nrel, t.cursor, seta);
    return table_line(t.prel_seta(), t.prel_fc(), j, seta);
}
