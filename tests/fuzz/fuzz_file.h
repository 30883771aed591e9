// The file readers take a path: each fuzz input is written to one in-memory
// file of the process (rewritten for every input, no disk involved) and the
// reader is given its name.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

inline const char *fuzz_file(const uint8_t *data, std::size_t size)
{
    static int fd = -1;
    static std::string path;
    if (fd < 0) {
        fd = memfd_create("thermo-fuzz", 0);
        if (fd < 0)
            std::abort();
        path = "/proc/self/fd/" + std::to_string(fd);
    }
    if (ftruncate(fd, 0) != 0)
        std::abort();
    std::size_t done = 0;
    while (done < size) {
        const ssize_t w = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (w <= 0)
            std::abort();
        done += static_cast<std::size_t>(w);
    }
    return path.c_str();
}
