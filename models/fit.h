// How well a path fits each datum, in the statistics HeFTy users know
// (Ketcham 2005): a z-score and its two-sided p for an age or a mean track
// length, the Kolmogorov-Smirnov distance and its p for a set of track
// lengths, and the verdict on the whole path.
#pragma once

#include <cstddef>
#include <vector>

#include "models/datum.h"
#include "models/lengths.h"
#include "models/sample.h"

namespace models {

// A path is good when every datum's p is at least kGoodFitP, acceptable
// when every p is at least kAcceptableFitP (Ketcham 2005).
inline constexpr double kGoodFitP = 0.5, kAcceptableFitP = 0.05;

// Probability that a standard normal variable lies at least |z| from 0:
// 2 (1 - Phi(|z|)).
double two_sided_p(double z);

// An observation against its prediction: z = (predicted - observed)/sigma
// for an age, (observed - predicted)/sigma for a mean length; p two-sided.
struct ZFit {
    double observed = 0, predicted = 0, sigma = 0, z = 0, p = 0;
};

// An age (Ma) with its 1-sigma against the prediction, with a model
// uncertainty: sigma^2 = sd_obs^2 + sd_model^2.
ZFit age_fit(double predicted, double observed, double sd_obs, double sd_model);

// The mean of the observed lengths against the mean of the predicted
// distribution. sigma is the standard error of the mean of that many lengths
// drawn from the prediction (its SD over the square root of their number):
// the spread the observed mean has if the path is right. When the path leaves
// no track, predicted, sigma and z are NaN (no value) and p is 0.
ZFit mean_length_fit(const std::vector<double> &lengths_um, const LengthDistribution &f);

// Kolmogorov-Smirnov distance between the observed lengths and the
// predicted distribution: the largest gap between their cumulative
// distributions (1 when the path leaves no track).
double ks_distance(std::vector<double> lengths_um, const LengthDistribution &f);

// Probability that the distance of n lengths drawn from the predicted
// distribution itself is at least d. Exact (Marsaglia, Tsang and Wang 2003,
// J. Stat. Softw. 8(18); p = 1 - P(D_n < d), so to 1e-15 or so) for up to
// 10000 lengths, but where n is at least 100 and n d^2 above 3.76 (p below
// about 1e-3): there their closed form 2 exp(-(2.000071 + 0.331/sqrt(n) +
// 1.409/n) n d^2), within 1 % of the exact p down to p = 5e-5. Beyond 10000
// lengths, Kolmogorov's limiting distribution at (sqrt(n) + 0.12 +
// 0.11/sqrt(n)) d (Stephens 1970), within 1e-3 of the exact p.
double kolmogorov_p(double d, std::size_t n);

// The verdict on a path from the p of each of its statistics: None without
// any statistic.
enum class Verdict { None, Poor, Acceptable, Good };
Verdict verdict_of(const std::vector<double> &p);
// "good", "acceptable", "poor", or "" for None.
const char *verdict_name(Verdict v);

// One statistic of a datum against its prediction: its name ("age_z",
// "lengths_ks", "mtl_z", ...), the number of observations it rests on, the
// observed and predicted values and their sigma where it has them (NaN
// otherwise), the statistic itself and its p.
struct FitStatistic {
    const char *name = "";
    std::size_t n = 0;
    double observed = 0, predicted = 0, sigma = 0, value = 0, p = 0;
};

// The statistics of a datum along the path of its prediction (model is the
// datum's model, holding the lengths of that prediction). model_error is the
// fraction of each observed age added as model uncertainty.
std::vector<FitStatistic> datum_fit(const Datum &d, const Prediction &p, const DatumModel &model,
                                    double model_error);

// The verdict on a path from the statistics of all its data.
Verdict fit_verdict(const std::vector<FitStatistic> &statistics);

}  // namespace models
