// Shared numeric definitions of the command-line tools.
#pragma once

// Floating type of every command-line tool: single precision. Values read from
// files and options are stored as real; arithmetic that meets a double
// constant below is done in double and rounded when stored back into a real.
typedef float real;

// Temperature in kelvin = degrees Celsius + T_KELVIN.
inline constexpr double T_KELVIN = 273.15;
// Gas constant, J/(mol K).
inline constexpr double R_GAS = 8.314;
// One million years in seconds, as the diffusion tools count it.
inline constexpr double SEC_PER_MA = 3.156e13;

// True for a temperature in degrees Celsius at or below absolute zero as
// written: -273.15 itself is refused although its float lies a few microkelvin
// above 0 K.
inline bool at_or_below_absolute_zero(real celsius)
{
    return celsius <= static_cast<real>(-T_KELVIN);
}
