// Option values and output streams of the command-line tools.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "numeric/m_def.h"

// Strict conversions of an option value or a file token. The whole text must
// be one number in the syntax that "%g" (or "%d") reads; empty text, trailing
// characters ("1.5.3"), NaN, infinities and values out of the range of the
// destination type are refused (false is returned and *out is untouched).
bool cli_real(const char *text, real *out);
bool cli_double(const char *text, double *out);
bool cli_int(const char *text, int *out);

// Options of the release-curve tools, examined from argv[i].
//
// A file-name option: when argv[i] is name, the next argument (if there is
// one) is stored in dest and i moves past it; an option given last keeps the
// previous name. False when argv[i] is not name.
bool cli_file_option(int argc, char **argv, int &i, const char *name, std::string &dest);
// An option that always takes two real values (-D, -g, -lg): each value
// present is read into first and second, and i moves past both. False, with
// msg "Invalid value for <option>: <text>\n", at a value that is not a finite
// number.
bool cli_two_reals(int argc, char **argv, int &i, real *first, real *second, std::string &msg);

// A file opened for reading, closed when it goes out of scope.
struct FileCloser {
    void operator()(FILE *fp) const { std::fclose(fp); }
};
using InFile = std::unique_ptr<FILE, FileCloser>;

// An output file opened for writing that reports, when closed, whether every
// write reached the file (a full disk or /dev/full is an error, not a silent
// loss). Closes itself on destruction.
class OutFile {
public:
    OutFile() = default;
    OutFile(const OutFile &) = delete;
    OutFile &operator=(const OutFile &) = delete;
    ~OutFile();

    // Opens (and truncates) path; false when it cannot be created.
    bool open(const char *path);
    FILE *get() const { return fp_; }
    // Flushes and closes; false when any write or the close failed.
    bool close();

private:
    FILE *fp_ = nullptr;
};

// Where a table goes: the file named by the user or, for an empty name,
// standard output. The messages are those of the release-curve tools.
class TableOutput {
public:
    // Creates the file (standard output for an empty path); false, with msg
    // "Output file cannot be created: <path>\n", when it cannot be created.
    bool open(const std::string &path, std::string &msg);
    FILE *get() const { return path_.empty() ? stdout : file_.get(); }
    bool is_stdout() const { return path_.empty(); }
    // Closes the file; false, with msg "Output file cannot be written:
    // <path>\n", when a write to it was lost. Standard output is left open.
    bool close(std::string &msg);

private:
    std::string path_;
    OutFile file_;
};

// What a tool prints on standard error when its standard output failed.
inline constexpr const char *STDOUT_CANNOT_BE_WRITTEN = "Standard output cannot be written";

// Prints each line of a help text followed by a newline.
template <std::size_t N>
void cli_print_lines(FILE *out, const char *const (&lines)[N])
{
    for (const char *line : lines)
        std::fprintf(out, "%s\n", line);
}

// Flushes standard output; false when what the tool printed did not all get
// out (for example standard output redirected to a full disk).
bool cli_stdout_ok();

// The status a tool ends with: status itself when standard output is sound;
// otherwise failure_message is printed on standard error and the status is 1.
int cli_finish(int status, const char *failure_message);
