/*
 * Implements checked output files. OutFile wraps a stdio stream and reports on close whether the
 * flush, any earlier write or the close itself failed. AtomicOutFile writes to a hidden temporary
 * beside the destination and renames it into place in commit. discard, run by open and the
 * destructor, closes the stream and removes an uncommitted temporary. stdout_ok and
 * finish_with_stdout_check apply the same flush-and-error test to standard output at program end.
 */
#include "files.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

OutFile::~OutFile()
{
    if (fp_ != nullptr)
        std::fclose(fp_);
}

bool OutFile::open(const char *path)
{
    // Reopening closes the previous stream without reporting its errors.
    if (fp_ != nullptr)
        std::fclose(fp_);
    fp_ = std::fopen(path, "w");
    return fp_ != nullptr;
}

bool OutFile::close()
{
    if (fp_ == nullptr)
        return false;
    // ferror catches a write that failed earlier even when the final flush succeeds.
    bool ok = std::fflush(fp_) == 0 && !std::ferror(fp_);
    // The close runs whatever ok is, so the stream is released in every case.
    ok = (std::fclose(fp_) == 0) && ok;
    fp_ = nullptr;
    return ok;
}

AtomicOutFile::~AtomicOutFile()
{
    discard();
}

void AtomicOutFile::discard()
{
    if (fp_ != nullptr) {
        std::fclose(fp_);
        fp_ = nullptr;
    }
    if (!tmp_.empty()) {
        ::unlink(tmp_.c_str());
        tmp_.clear();
    }
}

bool AtomicOutFile::open(const std::string &path)
{
    discard();
    path_ = path;
    struct stat st;
    // A failing stat, as for a destination that does not exist yet, takes the temporary-file
    // route.
    direct_ = ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
    if (direct_) {
        fp_ = std::fopen(path.c_str(), "w");
        return fp_ != nullptr;
    }
    // The temporary file lies in the destination's folder, so that the
    // rename never crosses file systems and is atomic.
    const std::string::size_type slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // E.g. out/result.txt gives out/.result.txt.XXXXXX; mkstemp replaces the X's in place, hence
    // the writable buffer below.
    std::string name = dir + "." + base + ".XXXXXX";
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back('\0');
    const int fd = ::mkstemp(buf.data());
    if (fd < 0)
        return false;
    tmp_ = buf.data();
    fp_ = ::fdopen(fd, "w");
    // fdopen failed, so the descriptor is still open and is closed here; discard then removes the
    // temporary.
    if (fp_ == nullptr) {
        ::close(fd);
        discard();
        return false;
    }
    return true;
}

bool AtomicOutFile::commit()
{
    if (fp_ == nullptr)
        return false;
    bool ok = std::fflush(fp_) == 0 && !std::ferror(fp_);
    if (direct_) {
        ok = (std::fclose(fp_) == 0) && ok;
        fp_ = nullptr;
        return ok;
    }
    // mkstemp makes the file readable by its owner only; a result file gets
    // the permissions of any file the user creates.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ok = ok && ::fchmod(::fileno(fp_), 0666 & ~mask) == 0;
    ok = (std::fclose(fp_) == 0) && ok;
    fp_ = nullptr;
    // The rename runs only if the writes, chmod and close all succeeded; on failure discard
    // deletes the temporary and the destination stays as it was.
    ok = ok && std::rename(tmp_.c_str(), path_.c_str()) == 0;
    if (ok)
        tmp_.clear();
    else
        discard();
    return ok;
}

bool stdout_ok()
{
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

int finish_with_stdout_check(int status, const char *failure_message)
{
    if (stdout_ok())
        return status;
    std::fprintf(stderr, "%s\n", failure_message);
    // Even a zero status becomes 1 when standard output lost data.
    return 1;
}
