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
// line breaks playing no role, up to the first triple that does not scan.
// Returns 0, or 1 with the message to print in msg (the file cannot be
// opened, holds no complete triple, or is too big for memory).
int steps_load(StepData &s, const char *path, std::string &msg);

// Log(D/a^2) of a step of the given duration (s) that ends at the cumulated
// fraction fc (below 1). prev is the cumulated D*t/a^2 reached before the
// step; it is advanced to the step's own value, and never moves back.
// The logarithm is natural, or decimal when modlog is 1. A step that releases
// nothing gives -inf (D/a^2 too small to show); a cumulated fraction that
// decreases, or a duration that is not positive, gives nan.
real rampinv_logd(ReleaseTable &t, real fc, real duration, real &prev, int modlog);
