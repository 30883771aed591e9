// A scratch file name of the temporary folder that no other test process
// uses: ctest runs every test case as a process of its own, in parallel.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

inline std::string scratch_path(const std::string &stem)
{
    static std::atomic<int> count{0};
    return (std::filesystem::temp_directory_path() /
            (stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(count++)))
        .string();
}
