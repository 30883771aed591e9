#include "lengths.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace models {

namespace {
constexpr double kInvSqrt2Pi = 0.39894228040143267794;
constexpr double kInvSqrt2 = 0.70710678118654752440;
}  // namespace

double normal_density(double z)
{
    return kInvSqrt2Pi * std::exp(-0.5 * z * z);
}

double normal_upper_tail(double z)
{
    return 0.5 * std::erfc(z * kInvSqrt2);
}

void LengthDistribution::assign(const std::vector<LengthComponent> &components, double truncate_um)
{
    parts_.clear();
    truncate_ = truncate_um;
    // With X ~ N(m, s^2) and z = (c - m)/s, above the truncation c:
    //   P = Q(z),  E[X] = m Q + s phi(z),  E[X^2] = (m^2 + s^2) Q + s (m + c) phi(z).
    double total = 0, first = 0, second = 0;
    for (const LengthComponent &c : components) {
        if (!(c.weight > 0))
            continue;
        parts_.push_back(c);
        const double z = (truncate_um - c.mean_um) / c.sd_um;
        const double Q = normal_upper_tail(z), phi = normal_density(z);
        total += c.weight * Q;
        first += c.weight * (c.mean_um * Q + c.sd_um * phi);
        second += c.weight * ((c.mean_um * c.mean_um + c.sd_um * c.sd_um) * Q
                              + c.sd_um * (c.mean_um + truncate_um) * phi);
    }
    total_ = total;
    if (total > 0) {
        mean_ = first / total;
        const double var = second / total - mean_ * mean_;
        sd_ = var > 0 ? std::sqrt(var) : 0;
    } else {
        mean_ = sd_ = 0;
    }
}

double LengthDistribution::density(double l_um) const
{
    if (total_ <= 0 || l_um < truncate_)
        return 0;
    double sum = 0;
    for (const LengthComponent &c : parts_)
        sum += c.weight * normal_density((l_um - c.mean_um) / c.sd_um) / c.sd_um;
    return sum / total_;
}

double LengthDistribution::cdf(double l_um) const
{
    if (total_ <= 0 || l_um <= truncate_)
        return 0;
    // Each component's mass between the truncation c and l, Q(z_c) - Q(z_l),
    // from upper tails: no cancellation where both are small.
    double sum = 0;
    for (const LengthComponent &c : parts_)
        sum += c.weight * (normal_upper_tail((truncate_ - c.mean_um) / c.sd_um) -
                           normal_upper_tail((l_um - c.mean_um) / c.sd_um));
    return std::min(1.0, sum / total_);
}

double LengthDistribution::loglik(const std::vector<double> &lengths_um) const
{
    double sum = 0;
    for (double l : lengths_um) {
        const double f = density(l);
        if (!(f > 0))
            return -std::numeric_limits<double>::infinity();
        sum += std::log(f);
    }
    return sum;
}

}  // namespace models
