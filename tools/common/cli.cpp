#include "cli.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

bool cli_double(const char *text, double *out)
{
    if (text == nullptr || *text == '\0')
        return false;
    char *end = nullptr;
    double v = std::strtod(text, &end);
    // strtod also accepts "nan" and "inf": neither is a usable value. An
    // overflow gives an infinity; an underflow (a tiny value) is accepted.
    if (end == text || *end != '\0' || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

bool cli_real(const char *text, real *out)
{
    double v;
    if (!cli_double(text, &v))
        return false;
    // Read through float directly so that the rounding is the one of "%g".
    float f = std::strtof(text, nullptr);
    if (!std::isfinite(f))
        return false;           // overflow: 1e39 does not fit in a real
    *out = f;
    return true;
}

bool cli_int(const char *text, int *out)
{
    if (text == nullptr || *text == '\0')
        return false;
    char *end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    *out = static_cast<int>(v);
    return true;
}

bool cli_file_option(int argc, char **argv, int &i, const char *name, std::string &dest)
{
    if (std::strcmp(argv[i], name) != 0)
        return false;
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
        if (text != nullptr && !cli_real(text, dest[k])) {
            msg = std::string("Invalid value for ") + opt + ": " + text + "\n";
            return false;
        }
    }
    i += 2;
    return true;
}

OutFile::~OutFile()
{
    if (fp_ != nullptr)
        std::fclose(fp_);
}

bool OutFile::open(const char *path)
{
    if (fp_ != nullptr)
        std::fclose(fp_);
    fp_ = std::fopen(path, "w");
    return fp_ != nullptr;
}

bool OutFile::close()
{
    if (fp_ == nullptr)
        return false;
    bool ok = std::fflush(fp_) == 0 && !std::ferror(fp_);
    ok = (std::fclose(fp_) == 0) && ok;
    fp_ = nullptr;
    return ok;
}

bool TableOutput::open(const std::string &path, std::string &msg)
{
    path_ = path;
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

bool cli_stdout_ok()
{
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

int cli_finish(int status, const char *failure_message)
{
    if (cli_stdout_ok())
        return status;
    std::fprintf(stderr, "%s\n", failure_message);
    return 1;
}
