// Inversion of one heating step: from the cumulated release fraction reached
// at the end of the step to Log(D/a^2) at the step temperature.
#pragma once

#include <string>
#include <vector>

#include "tools/common/release.h"

// Step data: per step the cumulated release fraction reached at its end, its
// duration (s) and its temperature (degrees Celsius).
struct StepData {
    std::vector<real> fc, time, temp;
};

// Reads the step file: consecutive (fraction, duration, temperature) triples,
// line breaks playing no role, up to the first token that is not a number.
// Returns 0, or 1 with the message to print in msg (the file cannot be
// opened, holds a value that is NaN, infinite or beyond the float range,
// holds no complete triple, a step at or below absolute zero or of zero or
// negative duration, or is too big for memory). When warning is given it
// receives the warning that lines of numbers after the end of the data were
// ignored (or is emptied).
int steps_load(StepData &s, const char *path, std::string &msg, std::string *warning = nullptr);

// Log(D/a^2) of a step of the given duration (s) that ends at the cumulated
// fraction fc (below 1). prev is the cumulated D*t/a^2 reached before the
// step; it is advanced to the step's own value, and never moves back.
// The logarithm is natural, or decimal when modlog is 1. A step that releases
// nothing gives -inf (D/a^2 too small to show); a cumulated fraction that
// decreases, or a duration that is not positive, gives nan.
real rampinv_logd(ReleaseTable &t, real fc, real duration, real &prev, int modlog);
