// A scratch file name of the temporary folder that no other test process
// uses: ctest runs every test case as a process of its own, in parallel.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>

inline std::string scratch_path(const std::string &stem)
{
    static std::atomic<int> count{0};
    return (std::filesystem::temp_directory_path() /
            (stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(count++)))
        .string();
}

// A scratch file holding the given bytes, removed when the test is done with it.
class ScratchFile {
public:
    explicit ScratchFile(const std::string &text) : path_(scratch_path("scratch"))
    {
        std::FILE *fp = std::fopen(path_.c_str(), "wb");
        if (fp != nullptr) {
            std::fwrite(text.data(), 1, text.size(), fp);
            std::fclose(fp);
        }
    }
    ScratchFile(const ScratchFile &) = delete;
    ScratchFile &operator=(const ScratchFile &) = delete;
    ~ScratchFile() { std::remove(path_.c_str()); }
    const char *path() const { return path_.c_str(); }

private:
    std::string path_;
};
