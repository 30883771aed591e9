// Limits of what a sample can hold, shared by the readers of the sample file
// and of the history file: a value beyond them is refused with its likely
// cause, since no rock can have it.
#pragma once

namespace models {

// Age of the oldest solids of the solar system, 4567.30 +- 0.16 Ma
// (Connelly et al. 2012): no mineral and no history is older.
inline constexpr double kEarthAgeMa = 4567;

// The unit in which a time found beyond the age of the Earth was most likely
// written: thousands of years up to 1e6 "Ma", years above.
inline const char *likely_time_unit(double Ma)
{
    return Ma < 1e6 ? "ka" : "years";
}

}  // namespace models
