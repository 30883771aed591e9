/*
 * Option helpers that advance the caller's index i past the values they consume, and TableOutput,
 * which sends a table either to the named file or to standard output when the path is empty.
 */
#include "cli.h"

#include <cstring>

bool cli_file_option(int argc, char **argv, int &i, const char *name, std::string &dest)
{
    if (std::strcmp(argv[i], name) != 0)
        return false;
    // When the option comes last, i stays put, dest keeps its name and the option still counts as
    // matched.
    if (i + 1 < argc)
        dest = argv[++i];
    return true;
}

bool cli_two_reals(int argc, char **argv, int &i, real *first, real *second, std::string &msg)
{
    const char *opt = argv[i];
    real *dest[2] = {first, second};
    for (int k = 0; k < 2; ++k) {
        const char *text = i + 1 + k < argc ? argv[i + 1 + k] : nullptr;
        if (text != nullptr && !parse_real(text, dest[k])) {
            msg = std::string("Invalid value for ") + opt + ": " + text + "\n";
            return false;
        }
    }
    // i advances by two even when fewer values follow, so it may pass argc; missing values leave
    // their targets unchanged.
    i += 2;
    return true;
}

bool TableOutput::open(const std::string &path, std::string &msg)
{
    path_ = path;
    // An empty path selects standard output, so nothing is opened.
    if (path_.empty() || file_.open(path_.c_str()))
        return true;
    msg = "Output file cannot be created: " + path_ + "\n";
    return false;
}

bool TableOutput::close(std::string &msg)
{
    if (path_.empty() || file_.close())
        return true;
    msg = "Output file cannot be written: " + path_ + "\n";
    return false;
}
