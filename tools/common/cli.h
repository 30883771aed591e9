// Option helpers and output tables of the command-line tools (on top of the
// strict numbers and checked files of io/).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "io/files.h"
#include "io/numbers.h"
#include "numeric/m_def.h"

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

