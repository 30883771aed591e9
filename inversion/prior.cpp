#include "prior.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "models/constants.h"

namespace inversion {

models::Path PathState::path() const
{
    std::vector<double> t, T;
    t.reserve(nodes.size() + 2);
    T.reserve(nodes.size() + 2);
    t.push_back(start.t);
    T.push_back(start.T);
    for (const Node &n : nodes) {
        t.push_back(n.t);
        T.push_back(n.T);
    }
    t.push_back(0);
    T.push_back(present);
    models::Path p;
    models::make_path(std::move(t), std::move(T), &p);
    return p;
}

bool Prior::passes(const PathState &s, const TtBox &box)
{
    // Over each segment that overlaps the box in time, the path runs
    // linearly between its values at the ends of the overlap.
    auto segment = [&](const Node &a, const Node &b) {
        const double lo = std::max(a.t, box.t_min), hi = std::min(b.t, box.t_max);
        if (lo > hi)
            return false;
        auto at = [&](double t) { return b.t == a.t ? a.T : a.T + (b.T - a.T) * (t - a.t) / (b.t - a.t); };
        const double Ta = at(lo), Tb = at(hi);
        return std::min(Ta, Tb) <= box.T_max && std::max(Ta, Tb) >= box.T_min;
    };
    Node previous = s.start;
    for (const Node &n : s.nodes) {
        if (segment(previous, n))
            return true;
        previous = n;
    }
    return segment(previous, Node{0, s.present});
}

double Prior::log_density(const PathState &s) const
{
    constexpr double impossible = -std::numeric_limits<double>::infinity();
    const int k = s.k();
    if (k < c_.k_min || k > c_.k_max)
        return impossible;
    const TtBox &b = c_.start;
    if (!(s.start.t >= b.t_min && s.start.t <= b.t_max && s.start.T >= b.T_min && s.start.T <= b.T_max))
        return impossible;
    double previous = s.start.t;
    for (const Node &n : s.nodes) {
        if (!(n.t > previous && n.T >= c_.T_low && n.T <= c_.T_high))
            return impossible;
        previous = n.t;
    }
    if (!(previous < 0) || !(s.present > -models::kKelvin && s.present <= models::kMaxPathCelsius))
        return impossible;
    for (const TtBox &box : c_.boxes)
        if (!passes(s, box))
            return impossible;
    const double L = -s.start.t, dT = c_.T_high - c_.T_low;
    const double z = (s.present - c_.present_mean) / c_.present_sd;
    return std::lgamma(k + 1.0) - k * std::log(L) - k * std::log(dT) - 0.5 * z * z;
}

bool Prior::draw(Rng &rng, PathState *out) const
{
    const int needed = static_cast<int>(c_.boxes.size());
    for (int attempt = 0; attempt < 1000; ++attempt) {
        PathState s;
        s.start = {rng.uniform(c_.start.t_min, c_.start.t_max), rng.uniform(c_.start.T_min, c_.start.T_max)};
        s.present = c_.present_mean + c_.present_sd * rng.normal();
        const int k = std::max(c_.k_min, std::min(needed, c_.k_max));
        for (const TtBox &box : c_.boxes) {
            if (static_cast<int>(s.nodes.size()) == c_.k_max)
                break;
            const double lo = std::max(box.t_min, s.start.t);
            if (!(lo < box.t_max))
                break;
            const double T_lo = std::max(box.T_min, c_.T_low), T_hi = std::min(box.T_max, c_.T_high);
            if (!(T_lo <= T_hi))
                break;
            s.nodes.push_back({rng.uniform(lo, box.t_max), rng.uniform(T_lo, T_hi)});
        }
        while (static_cast<int>(s.nodes.size()) < k)
            s.nodes.push_back({rng.uniform(s.start.t, 0.0), rng.uniform(c_.T_low, c_.T_high)});
        std::sort(s.nodes.begin(), s.nodes.end(), [](const Node &a, const Node &b) { return a.t < b.t; });
        if (std::isfinite(log_density(s))) {
            *out = std::move(s);
            return true;
        }
    }
    return false;
}

}  // namespace inversion
