// The sphere's release function tabulated every 0.02 of seta up to 2, from
// its series 1 - 6/pi^2 sum_k exp(-k^2 seta^2)/k^2 (summed in double).
#pragma once

#include <cmath>
#include <numbers>
#include <vector>

#include "numeric/m_def.h"

inline void sphere_release_rows(std::vector<real> &s, std::vector<real> &f)
{
    s.clear();
    f.clear();
    for (int i = 0; i <= 100; ++i) {
        double x = 0.02 * i, sum = 0;
        for (int k = 1; k < 3000 && i > 0; ++k)
            sum += std::exp(-k * k * x * x) / (k * k);
        s.push_back(static_cast<real>(x));
        f.push_back(i == 0 ? 0.0f : static_cast<real>(1 - 6 / (std::numbers::pi * std::numbers::pi) * sum));
    }
}
