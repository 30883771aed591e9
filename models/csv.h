// Data files of the sample models: read whole, with a size limit, and split
// into records by the rules of RFC 4180, with the comments and blank lines a
// hand-written file has.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace models::csv {

// No sample or track-length file comes near this (a sample of 10^5 grains
// fills a few MiB): a larger file is refused before it is read whole.
constexpr std::size_t kMaxFileBytes = std::size_t(64) << 20;

// Reads the file at path whole into *text. False with *why set to what went
// wrong ("cannot open: No such file or directory", "the file is larger than
// 64 MiB", ...). With regular_only, anything but a regular file (a device, a
// pipe, a folder) is refused before it is opened, so that a name written in
// a data file can never make the reader wait on a terminal or a pipe.
bool load(const std::string &path, bool regular_only, std::string *text, std::string *why);

// One record: the cells of a row as written (a quoted cell without its quotes
// and with its doubled quotes made single; an unquoted cell trimmed of the
// spaces and tabs around it).
struct Record {
    int line = 0;                      // line where the record starts (1-based)
    std::vector<std::string> cells;    // the first cells, as many as asked for
    std::size_t count = 0;             // how many cells the record has
};

// A fault of the CSV syntax itself.
struct Fault {
    int line = 0;                      // line where the faulty cell starts
    std::size_t cell = 0;              // its position in the record (1-based)
    std::string what;
};

// Splits a text into records: comma-separated cells; double-quoted cells may
// hold commas, doubled quotes and line breaks; CR LF ends a line as LF does;
// a UTF-8 byte-order mark at the start is skipped; lines whose first
// character other than a space or a tab is '#', and lines of spaces and
// tabs only, are skipped (outside quotes).
class Reader {
public:
    explicit Reader(std::string_view text);

    enum class Result { Record, End, Fault };
    // Reads the next record. Only its first `keep` cells are stored; the
    // others are still read (their faults reported, their lines counted) and
    // counted in record->count, so that a row of a million commas costs no
    // million strings.
    Result next(std::size_t keep, Record *record, Fault *fault);

private:
    void skip_ignored_lines();
    void skip_blanks();
    bool at_cell_end() const;
    bool quoted_cell(std::string *value);
    bool plain_cell(std::string *value);

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// A cell's text as a message shows it: in double quotes, with quotes,
// backslashes, control characters and bytes that are not UTF-8 escaped (the
// message stays on one line of readable text) and cut after 60 bytes.
std::string quote_value(std::string_view value);
// A file name as a message shows it: control characters and bytes that are
// not UTF-8 escaped.
std::string shown(std::string_view path);
// ASCII comparison without case.
bool iequals(std::string_view a, std::string_view b);

// Whether the first cell of a file's first line names a column rather than
// holds a value: it is not empty and no number can be read from its start
// ("length_um", "Ns (tracks)"; not "13.x" or "nan", which are values to
// check and refuse, never a line to skip).
bool names_a_column(const std::string &first_cell);

// The place of a message: "<file>:<line>: " and "<file>:<line>:<column>: ".
std::string at(const std::string &file, int line);
std::string at(const std::string &file, int line, std::size_t column);

// A number as messages show it ("%.10g").
std::string number_text(double v);

// The range a value must fall in, and how a message names it.
struct Bounds {
    const char *what;           // "the radius"
    const char *unit;           // " um", or "" for a ratio
    double lo;
    bool lo_open;
    double hi;                  // infinity: no upper limit
    bool hi_open;
};

// Reads the number of a cell within its bounds; false with *why set to what
// is wrong, the cell quoted ("the radius must be above 0 um, found "0"").
bool bounded_number(const std::string &text, const Bounds &b, double *out, std::string *why);
// The same for a count: a whole number within the bounds.
bool bounded_count(const std::string &text, const Bounds &b, double *out, std::string *why);

}  // namespace models::csv
