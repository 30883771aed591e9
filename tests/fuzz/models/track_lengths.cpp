// Track-length files: whatever the file holds, the reader either refuses it
// with a one-line message and leaves the lengths as they were, or yields at
// least one track, every length in (0, 25] um and, when the file has angles,
// every angle in [0, 90] degrees (one written above 90 is its supplement).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../fuzz_file.h"
#include "models/sample.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    models::TrackLengths t;
    t.tracks.push_back({-1, -1});
    std::string message;
    if (!models::read_track_lengths(fuzz_file(data, size), &t, &message)) {
        if (message.empty() || message.find_first_of(std::string("\n\r\0", 3)) != std::string::npos ||
            t.tracks.size() != 1 || t.tracks[0].length_um != -1)
            std::abort();
        return 0;
    }
    if (t.tracks.empty() || !message.empty())
        std::abort();
    for (const models::TrackLength &x : t.tracks) {
        if (!std::isfinite(x.length_um) || !(x.length_um > 0 && x.length_um <= 25))
            std::abort();
        if (t.has_angles && !(std::isfinite(x.angle_deg) && x.angle_deg >= 0 && x.angle_deg <= 90))
            std::abort();
    }
    return 0;
}
