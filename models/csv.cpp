/*
 * Reads a data file whole into a string, with a size limit, and splits it into records without
 * copying it: Reader keeps only a string_view, a byte position and a line count, so the loaded
 * text must outlive it. next() skips blank and comment lines, reads cells one by one and stops at
 * the record's line end, so records are read in order. The remaining functions build one-line
 * messages (quote_value, shown, at, number_text), check a cell's number against its Bounds, and
 * quote a cell on output so that Reader reads it back unchanged.
 */
#include "csv.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/files.h"
#include "io/numbers.h"
#include "sample.h"

namespace models::csv {

namespace {

std::string too_large()
{
    // kMaxFileBytes >> 20 is the limit in MiB: 64 << 20 gives "64 MiB".
    return "the file is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
}

std::string system_error(const char *what)
{
    // errno is read here, so this must be called right after the failing call, before anything
    // else can change errno.
    return std::string(what) + ": " + std::strerror(errno);
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Length of the well-formed UTF-8 character at the start of text, or 0.
std::size_t utf8_length(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    // Only the lead byte's range and the continuation bytes' top bits (10) are checked; 0xC0 and
    // 0xC1 are refused as leads.
    const std::size_t n = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    // A sequence cut short by the end of the text counts as malformed.
    if (n == 0 || text.size() < n)
        return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return 0;
    }
    return n;
}

// Escapes what would break a one-line message or garble a terminal (control
// characters, bytes that are not UTF-8); with in_quotes, also the quote and
// the backslash, so that the quoted text reads back unambiguously.
std::string escaped(std::string_view text, bool in_quotes)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80) {
            // A well-formed sequence is copied whole, and the loop's own ++i supplies the last
            // step. A stray byte at 0x80 or above falls through and is written as \x escape.
            const std::size_t n = utf8_length(text.substr(i));
            if (n > 0) {
                out += text.substr(i, n);
                i += n - 1;
                continue;
            }
        }
        if (in_quotes && (c == '"' || c == '\\')) {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u >= 0x7f) {
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

bool load(const std::string &path, bool regular_only, std::string *text, std::string *why)
{
    struct stat st {};
    // stat comes before fopen because opening a FIFO can block until a writer appears.
    if (regular_only) {
        if (::stat(path.c_str(), &st) != 0) {
            *why = system_error("cannot open");
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            *why = "not a regular file";
            return false;
        }
    }
    InFile fp(std::fopen(path.c_str(), "rb"));
    if (!fp) {
        *why = system_error("cannot open");
        return false;
    }
    std::string data;
    // fstat on the opened stream refuses a folder even without regular_only. If fstat fails, the
    // size checks are skipped and the read loop still enforces the limit.
    if (::fstat(::fileno(fp.get()), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            *why = "a folder, not a file";
            return false;
        }
        if (S_ISREG(st.st_mode)) {
            if (static_cast<unsigned long long>(st.st_size) > kMaxFileBytes) {
                *why = too_large();
                return false;
            }
            data.reserve(static_cast<std::size_t>(st.st_size));
        }
    }
    // A pipe has no size: its length is checked as it is read.
    char buf[1 << 16];
    for (;;) {
        const std::size_t n = std::fread(buf, 1, sizeof buf, fp.get());
        // The size is checked before appending, so data never exceeds the limit. Exactly 64 MiB is
        // accepted, and one byte more is refused.
        if (data.size() + n > kMaxFileBytes) {
            *why = too_large();
            return false;
        }
        data.append(buf, n);
        // A short read means end of file or an error, and ferror below tells which.
        if (n < sizeof buf)
            break;
    }
    if (std::ferror(fp.get())) {
        *why = system_error("cannot read");
        return false;
    }
    *text = std::move(data);
    return true;
}

Reader::Reader(std::string_view text) : text_(text)
{
    // Skipping the byte-order mark leaves line_ at 1.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF")
        pos_ = 3;
}

void Reader::skip_blanks()
{
    while (pos_ < text_.size() && is_blank(text_[pos_]))
        ++pos_;
}

void Reader::skip_ignored_lines()
{
    while (pos_ < text_.size()) {
        // The scan looks ahead with p, so pos_ moves only past whole ignored lines and never into
        // a line that holds data. A CR not followed by LF makes the line non-blank.
        std::size_t p = pos_;
        while (p < text_.size() && is_blank(text_[p]))
            ++p;
        if (p < text_.size() && text_[p] == '\r' && (p + 1 == text_.size() || text_[p + 1] == '\n'))
            ++p;
        const bool blank = p == text_.size() || text_[p] == '\n';
        if (!blank && text_[p] != '#')
            return;
        const std::size_t eol = text_.find('\n', p);
        if (eol == std::string_view::npos) {
            pos_ = text_.size();
            return;
        }
        pos_ = eol + 1;
        ++line_;
    }
}

// At a comma, a line end (LF, CR LF, or a CR that ends the text) or the end.
bool Reader::at_cell_end() const
{
    if (pos_ == text_.size())
        return true;
    const char c = text_[pos_];
    if (c == '\r')
        return pos_ + 1 == text_.size() || text_[pos_ + 1] == '\n';
    return c == ',' || c == '\n';
}

// From an opening quote to its closing quote; false when the text ends first.
bool Reader::quoted_cell(std::string *value)
{
    ++pos_;
    while (pos_ < text_.size()) {
        // Commas, CR and LF inside quotes are cell text. Each LF still advances line_ so that
        // later records report the right line.
        const char c = text_[pos_++];
        if (c == '"') {
            if (pos_ < text_.size() && text_[pos_] == '"') {
                ++pos_;
                *value += '"';
                continue;
            }
            return true;
        }
        if (c == '\n')
            ++line_;
        *value += c;
    }
    // The caller reports this as a quote that is never closed.
    return false;
}

// Up to the next comma or line end; false at a quote inside the cell.
bool Reader::plain_cell(std::string *value)
{
    const std::size_t begin = pos_;
    // Only a comma or an LF stops a plain cell. A CR before the LF is removed below, and any other
    // CR stays in the cell.
    while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\n') {
        if (text_[pos_] == '"')
            return false;
        ++pos_;
    }
    std::string_view cell = text_.substr(begin, pos_ - begin);
    const bool line_end = pos_ == text_.size() || text_[pos_] == '\n';
    if (line_end && !cell.empty() && cell.back() == '\r')
        cell.remove_suffix(1);      // the CR of a CR LF line end
    // Leading blanks were already skipped by next(); the trailing ones are trimmed here.
    while (!cell.empty() && is_blank(cell.back()))
        cell.remove_suffix(1);
    value->assign(cell);
    return true;
}

Reader::Result Reader::next(std::size_t keep, Record *record, Fault *fault)
{
    skip_ignored_lines();
    if (pos_ == text_.size())
        return Result::End;
    record->line = line_;
    record->cells.clear();
    record->count = 0;
    for (;;) {
        ++record->count;
        // The line is captured before the cell is read, because a quoted cell may span lines and a
        // fault must point to where the cell starts.
        const int cell_line = line_;
        const auto fail = [&](std::string what) {
            *fault = Fault{cell_line, record->count, std::move(what)};
            return Result::Fault;
        };
        std::string value;
        skip_blanks();
        if (pos_ < text_.size() && text_[pos_] == '"') {
            if (!quoted_cell(&value))
                return fail("the quote that opens this cell is never closed");
            skip_blanks();
            if (!at_cell_end())
                return fail("text after the closing quote: " + quote_value(text_.substr(pos_, 20)));
        } else if (!plain_cell(&value)) {
            return fail("a quote inside a cell that does not start with one"
                        " (quote the whole cell and double the inner quotes)");
        }
        // Cells are later read through c_str(), where a NUL would silently cut the text short.
        if (value.find('\0') != std::string::npos)
            return fail("a NUL byte in the cell: " + quote_value(value));
        // count is 1-based, so with keep = 2 only the first two cells are stored; every cell is
        // still parsed and counted.
        if (record->count <= keep)
            record->cells.push_back(std::move(value));
        if (pos_ < text_.size() && text_[pos_] == ',') {
            ++pos_;
            continue;
        }
        // A CR can be here only after a quoted cell, where at_cell_end allowed CR LF or a CR that
        // ends the text. Any byte left after it is the LF.
        if (pos_ < text_.size() && text_[pos_] == '\r')
            ++pos_;
        if (pos_ < text_.size()) {
            ++pos_;                 // the LF
            ++line_;
        }
        return Result::Record;
    }
}

std::string quote_value(std::string_view value)
{
    constexpr std::size_t kShown = 60;
    std::size_t n = value.size();
    if (n > kShown) {
        n = kShown;
        // Cut before a whole UTF-8 character, not inside one.
        while (n > 0 && (static_cast<unsigned char>(value[n]) & 0xC0) == 0x80)
            --n;
    }
    // The "..." inside the closing quote marks a value that was cut.
    return '"' + escaped(value.substr(0, n), true) + (n < value.size() ? "...\"" : "\"");
}

std::string shown(std::string_view path)
{
    return escaped(path, false);
}

bool iequals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Only ASCII letters fold case; bytes at 0x80 or above must match exactly.
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool names_a_column(const std::string &first_cell)
{
    if (first_cell.empty())
        return false;
    char *end = nullptr;
    // strtod also reads leading whitespace, "nan", "inf" and hex. The cell names a column only if
    // nothing at all was read: "13.x" yields 13 and so counts as a value.
    std::strtod(first_cell.c_str(), &end);
    return end == first_cell.c_str();
}

std::string at(const std::string &file, int line)
{
    return file + ":" + std::to_string(line) + ": ";
}

std::string at(const std::string &file, int line, std::size_t column)
{
    return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

std::string number_text(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

namespace {

// Why a cell that parse_double refused is not a value.
std::string not_a_value(const std::string &text)
{
    char *end = nullptr;
    // errno is cleared because strtod sets ERANGE on a range error and otherwise leaves errno
    // alone.
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // The checks run in this order, so "1e999" (an infinite result with ERANGE) gets the range
    // message, while a literal "inf" gets the infinity message.
    if (end != text.c_str() && *end == '\0') {
        if (std::isnan(v))
            return "NaN is not a value";
        if (errno == ERANGE)
            return "the number is out of the range of a double";
        if (std::isinf(v))
            return "infinity is not a value";
    }
    return "expected a number";
}

}  // namespace

bool bounded_number(const std::string &text, const Bounds &b, double *out, std::string *why)
{
    double v = 0;
    if (!parse_double(text.c_str(), &v)) {
        *why = not_a_value(text) + ", found " + quote_value(text);
        return false;
    }
    // An open bound excludes its own value. For the radius (lo = 0, open), 0 gives "the radius
    // must be above 0 um, found "0"".
    const bool low = b.lo_open ? !(v > b.lo) : !(v >= b.lo);
    const bool high = b.hi_open ? !(v < b.hi) : !(v <= b.hi);
    if (low || high) {
        *why = std::string(b.what) + " must be " +
               (low ? (b.lo_open ? "above " : "at least ") + number_text(b.lo)
                    : (b.hi_open ? "below " : "at most ") + number_text(b.hi)) +
               b.unit + ", found " + quote_value(text);
        return false;
    }
    *out = v;
    return true;
}

bool bounded_count(const std::string &text, const Bounds &b, double *out, std::string *why)
{
    double v = 0;
    if (!bounded_number(text, b, &v, why))
        return false;
    // The range is checked first, so an out-of-range 2.5 gets the range message, and an in-range
    // 2.5 gets the whole-number one.
    if (v != std::floor(v)) {
        *why = std::string(b.what) + " is a whole number, found " + quote_value(text);
        return false;
    }
    *out = v;
    return true;
}

}  // namespace models::csv

namespace models {

std::string csv_quote(const std::string &cell)
{
    // Besides what RFC 4180 quotes, a cell with spaces or tabs around it (a
    // reader trims them from an unquoted cell) and one starting with '#' (the
    // first cell of a row would make it a comment) are quoted, so that any
    // cell reads back as it was.
    const bool plain = cell.find_first_of(",\"\r\n") == std::string::npos &&
                       (cell.empty() || (!csv::is_blank(cell.front()) && !csv::is_blank(cell.back()) &&
                                         cell.front() != '#'));
    if (plain)
        return cell;
    std::string out = "\"";
    for (const char c : cell) {
        // Each quote is doubled, which Reader::quoted_cell reads back as a single quote.
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + '"';
}

}  // namespace models
