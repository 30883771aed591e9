// Convergence diagnostics over several chains (Gelman et al. 2013, Bayesian
// Data Analysis, 3rd ed., sections 11.4-11.5).
#pragma once

#include <vector>

namespace inversion {

// Split-R-hat: each chain cut in two halves, then the potential scale
// reduction sqrt(var+ / W) over the 2m sequences, with W the mean variance
// within sequences, B/n the variance of their means and var+ = (n-1)/n W +
// B/n. NaN when the quantity never varies.
double split_rhat(const std::vector<std::vector<double>> &chains);

// Effective sample size: m n / (1 + 2 sum of autocorrelations), the
// autocorrelation at lag t estimated over the chains as
// 1 - (W - mean of the chains' autocovariances at t) / var+, summed in pairs
// while the pairs stay positive (Geyer's initial positive sequence). NaN
// when the quantity never varies.
double effective_sample_size(const std::vector<std::vector<double>> &chains);

}  // namespace inversion
