// Helpers of the figure tests: a scratch folder, a PNG read back into
// pixels, and the colours the figures promise.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "plots/colour.h"

// A fresh folder under the temporary folder, removed with all it holds.
class ScratchDir {
public:
    ScratchDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "plots_test_XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string &path() const { return path_; }
    // Names of what the folder holds.
    int entries() const
    {
        int n = 0;
        for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator(path_))
            ++n;
        return n;
    }

private:
    std::string path_;
};

struct Rgb8 {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb8 &) const = default;
};

inline Rgb8 rgb8(plots::Rgb c)
{
    auto byte = [](double u) { return static_cast<int>(u * 255 + 0.5); };
    return {byte(c.r), byte(c.g), byte(c.b)};
}

inline std::ostream &operator<<(std::ostream &os, const Rgb8 &c)
{
    return os << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A PNG file read back with cairo.
class Png {
public:
    explicit Png(const std::string &path)
        : surface_(cairo_image_surface_create_from_png(path.c_str()), cairo_surface_destroy)
    {
    }
    bool ok() const { return cairo_surface_status(surface_.get()) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface_.get()); }
    int height() const { return cairo_image_surface_get_height(surface_.get()); }
    // The pixel (x, y), counted from the top left.
    Rgb8 at(double x, double y) const
    {
        const int stride = cairo_image_surface_get_stride(surface_.get());
        const unsigned char *row = cairo_image_surface_get_data(surface_.get()) + static_cast<int>(y) * stride;
        const std::uint32_t v = reinterpret_cast<const std::uint32_t *>(row)[static_cast<int>(x)];
        return {static_cast<int>(v >> 16 & 0xff), static_cast<int>(v >> 8 & 0xff), static_cast<int>(v & 0xff)};
    }

private:
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface_;
};

inline const Rgb8 white8{255, 255, 255};

// Whether two colours differ by at most tolerance in every channel.
inline testing::AssertionResult near(const Rgb8 &a, const Rgb8 &b, int tolerance)
{
    if (std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << a << " differs from " << b << " by more than " << tolerance;
}

// Brightness of a pixel, 0 (black) to 255 (white).
inline int brightness(const Rgb8 &c)
{
    return (c.r + c.g + c.b) / 3;
}

inline std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// What a command printed on standard output, and its exit status.
struct CommandResult {
    int status = -1;
    std::string out;
};

inline CommandResult run_command(const std::string &command)
{
    CommandResult r;
    FILE *p = ::popen(command.c_str(), "r");
    if (p == nullptr)
        return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    r.status = ::pclose(p);
    return r;
}
