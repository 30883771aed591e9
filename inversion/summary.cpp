/*
 * Reduces a set of sampled thermal histories to statistics on regular time grids. quantile and
 * mean are the basic reductions, and interval_of sorts a copy and combines them into a mean with a
 * central 95 % range. summary_of samples one per-path quantity (temperature at a depth offset, or
 * gradient) at n times from t_oldest down to 0. At each time it keeps only the paths present and
 * records their mean, median and 2.5 % and 97.5 % quantiles. path_density instead bins each path's
 * temperature at column centre times into a per-column normalised t-T histogram.
 */
#include "summary.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace inversion {

double quantile(const std::vector<double> &sorted, double q)
{
    if (sorted.empty())
        return std::numeric_limits<double>::quiet_NaN();
    // x is the fractional rank; e.g. 5 values and q = 0.975 give x = 3.9 and i = 3, so the result
    // is sorted[3] + 0.9 (sorted[4] - sorted[3]).
    const double x = (sorted.size() - 1) * q;
    const std::size_t i = static_cast<std::size_t>(x);
    // Covers q = 1 and a single value, where i + 1 would index past the end.
    if (i + 1 >= sorted.size())
        return sorted.back();
    return sorted[i] + (sorted[i + 1] - sorted[i]) * (x - i);
}

double mean(const std::vector<double> &v)
{
    double s = 0;
    for (double x : v)
        s += x;
    // An empty input gives NaN instead of 0 / 0.
    return v.empty() ? std::numeric_limits<double>::quiet_NaN() : s / static_cast<double>(v.size());
}

Interval interval_of(std::vector<double> v)
{
    // An empty input keeps the Interval defaults, NaN in all three fields, and skips the sort.
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    return {mean(v), quantile(v, 0.025), quantile(v, 0.975)};
}

namespace {

template <class F>
TemperatureSummary summary_of(const std::vector<const PathState *> &paths, double t_oldest, int n, F value)
{
    TemperatureSummary out;
    std::vector<double> T;
    T.reserve(paths.size());
    // Times run in equal steps from t_oldest at g = 0 to 0 at g = n - 1; e.g. t_oldest = 100 and n
    // = 5 give 100, 75, 50, 25, 0. With n = 1 only the last-time branch runs, so there is no
    // division by n - 1 = 0.
    for (int g = 0; g < n; ++g) {
        // The last time is the present itself (not t_oldest * 0 = -0).
        const double t = g == n - 1 ? 0.0 : t_oldest * (1 - static_cast<double>(g) / (n - 1));
        T.clear();
        for (const PathState *p : paths) {
            const double v = value(*p, t);
            // NaN marks a path that does not exist at t; it is left out rather than counted, so
            // each time's statistics cover only the paths present then.
            if (!std::isnan(v))
                T.push_back(v);
        }
        // quantile needs its input sorted.
        std::sort(T.begin(), T.end());
        double sum = 0;
        for (double v : T)
            sum += v;
        out.time.push_back(t);
        out.mean.push_back(T.empty() ? std::numeric_limits<double>::quiet_NaN() : sum / T.size());
        out.median.push_back(quantile(T, 0.5));
        out.lo95.push_back(quantile(T, 0.025));
        out.hi95.push_back(quantile(T, 0.975));
    }
    return out;
}

}  // namespace

TemperatureSummary summarise(const std::vector<const PathState *> &paths, double t_oldest, int n, double offset_m)
{
    return summary_of(paths, t_oldest, n, [offset_m](const PathState &p, double t) { return p.temperature_at(t, offset_m); });
}

TemperatureSummary summarise_gradient(const std::vector<const PathState *> &paths, double t_oldest, int n)
{
    return summary_of(paths, t_oldest, n, [](const PathState &p, double t) { return p.gradient_at(t); });
}

std::vector<double> path_density(const std::vector<const PathState *> &paths, double t_oldest, int n_time,
                                 double T_min, double T_max, int n_temp, double offset_m)
{
    std::vector<double> density(static_cast<std::size_t>(n_time) * n_temp, 0.0);
    for (int c = 0; c < n_time; ++c) {
        // Each column is sampled at its centre time, not its edge; e.g. t_oldest = 100 and n_time
        // = 4 give 87.5, 62.5, 37.5, 12.5.
        const double t = t_oldest * (1 - (c + 0.5) / n_time);
        double *column = &density[static_cast<std::size_t>(c) * n_temp];
        double count = 0;
        for (const PathState *p : paths) {
            const double T = p->temperature_at(t, offset_m);
            if (std::isnan(T))
                continue;
            // Linear binning; e.g. T_min = 0, T_max = 200 and n_temp = 20 put T = 55 in row 5.
            // Temperatures outside [T_min, T_max) fall outside 0..n_temp-1.
            const int row = static_cast<int>(std::floor((T - T_min) / (T_max - T_min) * n_temp));
            if (row >= 0 && row < n_temp)
                column[row] += 1;
            // Out-of-range temperatures still add to count, so a column's fractions sum to less
            // than 1 when some paths leave the grid.
            count += 1;
        }
        // A column where no path exists stays all zero rather than dividing by zero.
        if (count > 0)
            for (int r = 0; r < n_temp; ++r)
                column[r] /= count;
    }
    return density;
}

}  // namespace inversion
