// What the kept samples say, on regular grids: the posterior temperature of
// a sample at each time, the gradient, and the density of paths in t-T
// space.
#pragma once

#include <limits>
#include <vector>

#include "inversion/prior.h"

namespace inversion {

// At n regular times from t_oldest to 0: the mean, median and 2.5 % and
// 97.5 % quantiles of a quantity of the histories that exist then (those
// started before). NaN where none does.
struct TemperatureSummary {
    std::vector<double> time, mean, median, lo95, hi95;
};
// The temperature of the sample offset_m below the reference.
TemperatureSummary summarise(const std::vector<const PathState *> &paths, double t_oldest, int n,
                             double offset_m = 0);
// The geothermal gradient.
TemperatureSummary summarise_gradient(const std::vector<const PathState *> &paths, double t_oldest, int n);

// The quantile q of sorted values, by linear interpolation between order
// statistics (x[(n-1) q]).
double quantile(const std::vector<double> &sorted, double q);

// The mean of values (NaN for none), and their mean and 95 % interval.
double mean(const std::vector<double> &v);
struct Interval {
    double mean = std::numeric_limits<double>::quiet_NaN();    // NaN: no value
    double lo = std::numeric_limits<double>::quiet_NaN();
    double hi = std::numeric_limits<double>::quiet_NaN();
};
Interval interval_of(std::vector<double> v);

// The fraction of histories in each cell of a grid of n_time columns from
// t_oldest to 0 and n_temp rows from T_min to T_max, per column
// (density[i_time * n_temp + i_temp]); a history is counted at each
// column's centre time, on the path of the sample offset_m below the
// reference.
std::vector<double> path_density(const std::vector<const PathState *> &paths, double t_oldest, int n_time,
                                 double T_min, double T_max, int n_temp, double offset_m = 0);

}  // namespace inversion
