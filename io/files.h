// Checked files: an input file closed when it goes out of scope, an output
// file that reports lost writes, an output file that appears under its name
// only when it is complete, and the final check of standard output.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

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

// An output file written whole or not at all: the text goes to a temporary
// file beside the destination, which commit() renames to the destination
// once every write has succeeded. A file never committed (an error, an
// exception, a killed process) leaves the destination as it was; the
// temporary file is removed on destruction. A destination that exists and
// is not a regular file (/dev/null, a pipe, a terminal) is written directly:
// it holds nothing to protect, and a rename would replace the device itself.
class AtomicOutFile {
public:
    AtomicOutFile() = default;
    AtomicOutFile(const AtomicOutFile &) = delete;
    AtomicOutFile &operator=(const AtomicOutFile &) = delete;
    ~AtomicOutFile();

    // Creates the temporary file for path; false (with errno set) when the
    // folder of path cannot take it.
    bool open(const std::string &path);
    FILE *get() const { return fp_; }
    // Flushes, closes and renames onto the destination; false when a write,
    // the close or the rename failed (the destination is then untouched).
    bool commit();

private:
    void discard();
    FILE *fp_ = nullptr;
    std::string path_, tmp_;
    bool direct_ = false;
};

// Flushes standard output; false when what the program printed did not all
// get out (for example standard output redirected to a full disk).
bool stdout_ok();

// The status a program ends with: status itself when standard output is
// sound; otherwise failure_message is printed on standard error and the
// status is 1.
int finish_with_stdout_check(int status, const char *failure_message);
