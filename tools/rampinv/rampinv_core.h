// Inversion of one heating step: from the cumulated release fraction reached
// at the end of the step to Log(D/a^2) at the step temperature.
#pragma once

#include "tools/common/release.h"

// Log(D/a^2) of a step of the given duration (s) that ends at the cumulated
// fraction fc (below 1). prev is the cumulated D*t/a^2 reached before the
// step; it is advanced to the step's own value, and never moves back.
// The logarithm is natural, or decimal when modlog is 1. A step that releases
// nothing gives -inf (D/a^2 too small to show); a cumulated fraction that
// decreases, or a duration that is not positive, gives nan.
real rampinv_logd(ReleaseTable &t, real fc, real duration, real &prev, int modlog);
