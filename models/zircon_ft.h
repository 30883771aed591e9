// Zircon fission tracks: annealing laws, the age and the lengths along the
// solver steps of a path.
//
// Two laws give the reduced mean length r of tracks annealed t at T:
// - Guenthner et al. (2013, Am. J. Sci. 313:145), a simplified fanning
//   curvilinear refit of the Yamada et al. (2007) data:
//       g = C0 + C1 (ln t - C2)/(ln(1/T) - C3),  r = 1/(1 + g^(1/alpha)),
//   alpha < 0, r = 0 once g <= 0;
// - Yamada, Murakami and Tagami (2007, Chem. Geol. 236:75), parallel
//   curvilinear: ln(-ln r) = c0 + c1 (ln t - b ln(1/T)), 0 < r < 1.
// Each law is written with a state s that does not depend on the
// temperature at which a population's equivalent time is counted:
// ln t_eq(T) = p(T) + s q(T), with p = C2, q = ln(1/T) - C3 for the fanning
// law and p = b ln(1/T), q = 1 for the parallel one; r is a function of s
// alone and falls as s grows.
//
// Tracks form at the rate of 238U fission; a cohort of tracks counts with
// the density rho = (r - rmin)/(1 - rmin), rmin = 0.2, clipped to [0, 1]
// (Tagami et al. 1999), with no further correction (no standard-density
// factor: zircon ages are calibrated on the zircon's own tracks). The age t
// is decay-consistent: with a_i the mid-step age,
//     sum over steps of dt_i rho_i e^(lambda a_i) = (e^(lambda t) - 1)/lambda,
// the sum of the age equation with the decay of 238U since each step, so
// that tracks counted at full density give the true age. Track lengths are
// unprojected (no c-axis correction is known for zircon), l = r l0.
#pragma once

#include <vector>

#include "models/constants.h"
#include "models/damage.h"
#include "models/fission_track.h"
#include "models/lengths.h"
#include "models/path.h"
#include "models/sample.h"

namespace models {

struct ZirconTrackLaw {
    ZftLaw kind;
    AnnealingLaw fanning;       // Guenthner2013 (t in Myr)
    double c0, c1, b;           // Yamada2007 (t in Myr)

    // State of tracks annealed t Myr at T kelvin, and its reduced length.
    double state(double t_Myr, double T_K) const;
    double reduced_length(double s) const;
    double reduced_length(double t_Myr, double T_K) const { return reduced_length(state(t_Myr, T_K)); }
    // The state of reduced length r (0 < r < 1).
    double state_of(double r) const;
    // ln t_eq = p(T) + s q(T).
    double p(double T_K) const;
    double q(double T_K) const;
    // The time at T_to that anneals as much as t Myr at T_from.
    double equivalent_time(double t_Myr, double T_from_K, double T_to_K) const;
};

// Guenthner et al. (2013) with the constants at full precision: C0 =
// 6.24534, C1 = -0.11977, C2 = -314.93688, C3 = -14.2868, alpha =
// -0.057206897 (t in s). The ZRDAAM damage law (kGuenthner2013) keeps the
// rounded C2 = -314.937 and alpha = -0.05721 of the paper's table, with
// which the damage-diffusivity model was calibrated and its published
// figures were computed; the track ages and lengths other codes report for
// this law need the full values (r differs by about 1e-5).
extern const ZirconTrackLaw kZftGuenthner2013;
// Yamada et al. (2007) parallel curvilinear: c0 = -63.37 (t in hours),
// c1 = 0.212, b = 43.00.
extern const ZirconTrackLaw kZftYamada2007;

const ZirconTrackLaw &zircon_track_law(ZftLaw law);

// Density of a cohort of reduced length r: (r - rmin)/(1 - rmin) in [0, 1].
double zircon_track_density(double r, double rmin = 0.2);

// Initial mean track length of zircon and its uncertainty, um (Yamada et
// al. 2007 as carried by open codes).
inline constexpr double kZirconL0 = 11.17, kZirconL0Sd = 0.051;

struct ZftOptions {
    // Density of a cohort: (r - rmin)/(1 - rmin); a cohort whose density
    // is below min_density counts 0 (some codes cut at 0.2, i.e. r < 0.36,
    // or at 0.488).
    double rmin = 0.2;
    double min_density = 0;
    // Where in its step a cohort forms. StepMiddle (half the step in its
    // own, second order) makes the age converge with the step; StepStart
    // (the whole step, as published codes do) is first order: 7 C steps
    // leave the age of a 7 C/Myr cooling 1 % young.
    CohortOrigin origin = CohortOrigin::StepMiddle;
    // Chronological: each cohort's equivalent time carried forward step by
    // step (O(n^2)). YoungestFirst: one equivalent time carried back from
    // the present (O(n), Ketcham's recursion). The two agree exactly for
    // the parallel law; for the fanning law they differ slightly, because
    // fanning anneals do not commute.
    enum class Order { Chronological, YoungestFirst };
    Order order = Order::Chronological;
    // Total decay constant of 238U, 1/Myr.
    double lambda = kLambda[U238];
    double l0_um = kZirconL0, l0_sd_um = kZirconL0Sd;
};

// Mean and standard deviation of the predicted track lengths (um): the
// cohorts weighted by rho e^(lambda a) dt, the variance scaled by n/(n - 1)
// with n the cohorts of non-zero weight, and the spread of l0 added in
// quadrature. No track left: both 0.
struct ZftLengthSummary {
    double mean_um = 0, sd_um = 0;
};

class ZirconFissionTrack {
public:
    // Anneals one cohort per step along steps with law.
    void run(const ZirconTrackLaw &law, const Steps &steps, const ZftOptions &options = {});

    // The age (Ma) of the last run.
    double age_Ma() const { return age_; }
    // Reduced length at the present of the cohort of each step (0 when gone).
    const std::vector<double> &final_r() const { return r_; }
    ZftLengthSummary lengths() const;
    // One Gaussian per surviving cohort for a LengthDistribution, of weight
    // rho e^(lambda a) dt, mean r l0 and the given spread (the spread of one
    // cohort's lengths; none is published for zircon).
    void length_components(double cohort_sd_um, std::vector<LengthComponent> *out) const;

private:
    void chronological(const Steps &steps);
    void youngest_first(const Steps &steps);

    const ZirconTrackLaw *law_ = nullptr;
    ZftOptions options_;
    double age_ = 0;
    std::vector<double> r_, weight_;
    // Per step: p and q of the law at the step's temperature.
    std::vector<double> p_, q_;
    // Chronological work: the cohorts still counting.
    std::vector<int> live_step_;
    std::vector<double> live_s_;
};

}  // namespace models
