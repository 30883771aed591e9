// Fission-track (and radiation-damage) annealing laws, the kinetic parameters
// of apatite, track densities and lengths, and the c-axis projection.
#pragma once

#include "anneal/fc_law.h"
#include "models/sample.h"

namespace models {

// An annealing law of the fanning-curvilinear family, written for t in Myr
// and T in kelvin:
//     g(t, T) = C0 + C1 (ln t - C2) / (ln(1/T) - C3),
// and r(g) by the simplified form (1/r - 1)^alpha = g (Ketcham et al. 2007;
// Guenthner et al. 2013 for zircon damage, alpha < 0) or the Box-Cox form
// {[(1 - r^beta)/beta]^alpha - 1}/alpha = g (Ketcham et al. 1999).
//
// The annealing state of a population of tracks is s = (ln t_eq - C2) /
// (ln(1/T) - C3), which does not depend on the temperature at which the
// equivalent time t_eq is counted (the lines of equal annealing are straight
// in ln t against ln(1/T) and meet at ln(1/T) = C3): g = C0 + C1 s.
struct AnnealingLaw {
    enum class Form { Simplified, BoxCox };
    Form form;
    FcConstants fc;           // C2 for t in Myr
    double alpha, beta;       // beta for the Box-Cox form only

    // ln(1/T) - C3, positive below the temperature where the lines meet.
    double fan(double T_K) const;
    double r_of_g(double g) const;
    double g_of_r(double r) const;
    // Reduced length after t Myr at T kelvin.
    double reduced_length(double t_Myr, double T_K) const;
    // The time at T that anneals a fresh population to r (Myr).
    double equivalent_time(double r, double T_K) const;
};

// Ketcham et al. (2007a) c-axis projected, the most resistant apatite.
extern const AnnealingLaw kKetcham2007;
// Ketcham, Donelick and Carlson (1999) c-axis projected, Box-Cox form.
extern const AnnealingLaw kKetcham1999;
// Guenthner et al. (2013) zircon damage annealing (C0 = 6.24534).
extern const AnnealingLaw kGuenthner2013;

const AnnealingLaw &law_of(FtLaw law);

// rmr0 from Dpar (um, etched in 5.5 M HNO3): Ketcham et al. (1999)
// 1 - exp(0.647 (Dpar - 1.75) - 1.834), 0.84 at and below 1.75 um, 0 at and
// above 4.58 um; Ketcham et al. (2007a) 0.84 ((4.58 - Dpar)/2.98)^0.21,
// which is 0.84 at 1.60 um (and below) and 0 at 4.58 um (and above).
double rmr0_from_dpar(FtLaw law, double dpar_um);

// The exponent of the conversion to the less resistant apatite:
// 1 - rmr0 with the 1999 law, 1.04 - rmr0 with the 2007 law, at most 1.
double kappa_of(FtLaw law, double rmr0);

// Initial track lengths from Dpar (Carlson, Donelick and Ketcham 1999):
// c-axis projected 16.10 + 0.205 Dpar, unprojected 15.63 + 0.283 Dpar.
double l0_projected_from_dpar(double dpar_um);
double l0_unprojected_from_dpar(double dpar_um);
// Initial length without Dpar or a measured value, um.
inline constexpr double kDefaultL0 = 16.1;

// Below this reduced length (of the less resistant apatite) a track cohort
// is taken as fully annealed (Ketcham et al. 2000): no density, no length.
inline constexpr double kTotalAnnealing = 0.55;

// Reduced track density of a cohort from its reduced c-axis projected
// length: 0 below kTotalAnnealing, else Ketcham et al. (2000) eq. 7 (the
// toolkit's one length-to-density law).
double track_density(double r_lr);

// Reduced unprojected (mean) length from a reduced c-axis projected one:
// with the 1999 law, Ketcham et al. (1999) -1.499 r^2 + 4.150 r - 1.656; with
// the 2007 law, the later fit -0.8792 r^2 + 3.0864 r - 1.2101
// (non-Cf-irradiated tracks in both).
double unprojected_reduced_length(FtLaw law, double r_c);

// Standard deviation of the lengths of one cohort, as a fraction of l0
// (Carlson and Donelick fits): c-axis projected 0.1081 - 0.1642 r +
// 0.1052 r^2; unprojected 0.4572 - 0.8815 r + 0.4947 r^2 of the unprojected
// reduced length.
double reduced_sd_projected(double r_c);
double reduced_sd_unprojected(double r_m);

// c-axis projected length of a track of length l (um) at angle theta
// (degrees) to the c axis (Donelick, Ketcham and Carlson 1999): the ellipse
// through the track with l_a = 1.632 l_c - 10.879, or, for short tracks at
// high angle, the line of accelerated length reduction.
double c_axis_projected(double l_um, double theta_deg);

// Tracks shorter than this (um; r = 0.13 of the calibration set) are not
// observed: the predicted distribution is truncated there.
inline constexpr double kShortestTrack = 2.18;

}  // namespace models
