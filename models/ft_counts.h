// Fission-track ages from track counts, their dispersion, and the likelihood
// of the counts given a model age.
//
// External detector (zeta calibration, Hurford and Green 1983): a grain's
// spontaneous tracks Ns against the induced tracks Ni of its mica print,
//     t = ln(1 + lambda g zeta rho_d Ns/Ni) / lambda,
// with lambda the total decay constant of 238U, g = 0.5 the geometry factor,
// zeta in yr cm^2 and rho_d the dosimeter's track density (cm^-2); 1 sigma
//     sigma_t / t = sqrt(1/Ns + 1/Ni + 1/Nd + (sigma_zeta/zeta)^2).
// LA-ICP-MS (Hasebe et al. 2004): the induced count is replaced by the
// counted area Omega times the U content P measured there,
//     t = ln(1 + lambda g zeta Ns/(Omega P)) / lambda,
// zeta in Myr ppm cm^2 (or the unit of the U proxy); U is taken as exact,
// so sigma_t / t = sqrt(1/Ns + (sigma_zeta/zeta)^2).
// The pooled age puts the sums of the grains in the same formula.
//
// The grains of one sample scatter by more than counting when their ages
// differ (mixed kinetics, partial annealing): Galbraith's (1981) chi-square
// tests for it, and the central age (Galbraith and Laslett 1993) takes the
// log-ratios of the grains as normal about a common value with a relative
// spread sigma, the dispersion, fitted with the counting errors.
//
// Ages are in Ma, on the zeta scale: a model age compared with them must be
// normalised the same way (the fission-track models divide by the
// standard's density reduction).
#pragma once

#include <vector>

#include "models/data_check.h"
#include "models/sample.h"

namespace models {

// Whether a set of counts can be used: copies into *usable (when ok) the
// grains that carry
// information. Refused: no method, zeta <= 0, a negative zeta sd, for the
// external detector rho_d <= 0 or Nd negative or not whole, a count negative
// or not whole (or not a number), an LA-ICP-MS grain of area <= 0 or
// negative U or tracks without U, no grain left, no induced track
// (external detector). Dropped with a warning: a grain with no track at all
// (Ns + Ni = 0; LA-ICP-MS: Ns = 0 and U = 0), which says nothing of the
// age. Warned: no spontaneous track in the whole sample (pooled age 0, no
// central age), Nd = 0 (the dosimeter's error is left out), an external
// detector zeta outside 200-500 yr cm^2 (typical of apatite). Grains are
// named by their order in the counts ("grain 3"), from 1.
DataCheck check_counts(const FtCounts &counts, FtCounts *usable);

// An age from counts with its 1 sigma (Ma). A grain without spontaneous
// tracks has age 0 and, instead of a sigma (infinite), the 95 % upper limit
// of its age; an external-detector grain without induced tracks has an
// infinite age and the 95 % lower limit. limit_Ma is NaN otherwise.
struct CountAge {
    double age_Ma = 0, sd_Ma = 0;
    double limit_Ma;
};

// What a grain age does with a zero count. The one-sided 95 % limit comes
// from the binomial law of Ns given Ns + Ni (external detector) or the
// Poisson law of Ns (LA-ICP-MS). AddHalf adds 0.5 to Ns and Ni of an
// external-detector grain with a zero count, as IsoplotR does (for
// LA-ICP-MS it converts U into an equivalent Ni, which is not done here:
// LA-ICP-MS grains always get the limit).
enum class ZeroCount { Limit, AddHalf };

std::vector<CountAge> grain_ages(const FtCounts &counts, ZeroCount zero = ZeroCount::Limit);
CountAge pooled_age(const FtCounts &counts);

// The dispersion test: for the external detector Galbraith's
//     X2 = sum over grains of (Ns_j sum Ni - Ni_j sum Ns)^2 / (Ns_j + Ni_j) / (sum Ns sum Ni),
// for LA-ICP-MS the Poisson index of dispersion sum (Ns_j - e_j)^2 / e_j with
// e_j = sum Ns Omega_j P_j / sum Omega P; P = P(chi2 with n - 1 degrees of
// freedom >= X2). P < 0.05: the grains scatter more than counting allows,
// report the central age.
struct ChiSquare {
    double x2 = 0;
    int dof = 0;
    double p = 1;
};
ChiSquare chi_square(const FtCounts &counts);

// The central age of external-detector counts: with m_j = Ns_j + Ni_j,
// y_j = Ns_j/m_j, from theta = sum Ns / sum m and sigma = 0.15, repeat
//     w_j = m_j / [theta (1 - theta) + (m_j - 1) theta^2 (1 - theta)^2 sigma^2],
//     sigma <- sigma sqrt(sum w_j^2 (y_j - theta)^2 / sum w_j),
//     theta <- sum w_j y_j / sum w_j
// until both change by less than the tolerance (or a fixed number of
// times, as IsoplotR and pyFTracks do: 30). The age takes theta/(1 - theta)
// as Ns/Ni; sigma_t/t = sqrt(1/(sum w theta^2 (1 - theta)^2) + 1/Nd +
// (sigma_zeta/zeta)^2). When the grains scatter less than counting allows,
// sigma falls to 0 only geometrically (about 0.77 a round): values below
// zero_below are reported as 0.
struct CentralAgeOptions {
    double tolerance = 1e-12;
    int max_iterations = 10000;
    int fixed_iterations = 0;   // > 0: exactly this many rounds
    double zero_below = 1e-6;
};
struct CentralAge {
    bool defined = false;       // false without spontaneous tracks (theta = 0)
    double age_Ma = 0, sd_Ma = 0;
    double dispersion = 0;      // sigma, the relative spread of the grains' true ages
    double theta = 0;
    int iterations = 0;
    bool converged = false;
};
CentralAge central_age(const FtCounts &counts, const CentralAgeOptions &options = {});

// Log-likelihood of the counts given a model age t (Ma, zeta scale).
// External detector: the binomial law of Ns_j given m_j = Ns_j + Ni_j with
// theta = r/(1 + r), r = (e^(lambda t) - 1)/(lambda g zeta rho_d), which
// needs no U content (Gallagher 1995):
//     ln L = sum over grains of ln C(m_j, Ns_j) + Ns_j ln theta + Ni_j ln(1 - theta).
// LA-ICP-MS: Ns_j is Poisson of mean mu_j = (e^(lambda t) - 1) Omega_j P_j /
// (lambda g zeta):
//     ln L = sum over grains of Ns_j ln mu_j - mu_j - ln Ns_j!.
// Either peaks at the pooled age. Both depend on the grains only through
// sums, formed once here: an evaluation costs a few logarithms.
class CountLikelihood {
public:
    CountLikelihood() = default;
    explicit CountLikelihood(const FtCounts &counts);
    double operator()(double model_age_Ma) const;

private:
    bool detector_ = true;
    double scale_ = 0;          // lambda g zeta (rho_d): r or mu/(Omega P) is expm1(lambda t)/scale
    double Ns_ = 0, Ni_ = 0;    // sums of the counts
    double exposure_ = 0;       // LA-ICP-MS: sum of Omega P
    double constant_ = 0;       // the terms that do not depend on t
};

}  // namespace models
