// The posterior predicted He age of a grain as a function of its eU or its
// radius: the curves every study of radiation damage draws beside the
// observed ages. Synthetic grains of the sample's typical composition and
// size are predicted along a subset of the kept histories (of the reference
// sample).
#pragma once

#include <vector>

#include "inversion/output.h"

namespace inversion {

struct AgeCurve {
    models::System system = models::System::AHe;
    std::vector<double> x, mean, lo95, hi95;    // x: eU (ppm) or radius (um); ages in Ma
};

// eU = U + 0.238 Th + 0.0012 Sm (ppm), the alpha productivity of the three
// parents relative to U (Cooperdock et al. 2019).
double effective_uranium(const models::Datum &d);

// For each He system of the sample with at least one grain: the curve
// along eU (at the median radius and Th/U, Sm/U of its grains) and along the
// radius (at their median composition). Empty with --prior-only.
std::vector<AgeCurve> eU_curves(const Report &report);
std::vector<AgeCurve> radius_curves(const Report &report);

}  // namespace inversion
