// Alpha production by U-238, U-235, Th-232 and Sm-147, alpha ejection from a
// sphere or a slab, the ejection factor FT and the He age equation.
#pragma once

#include <array>
#include <vector>

#include "models/constants.h"
#include "models/sample.h"

namespace models {

enum class Mineral { Apatite, Zircon };

// Present parent contents, atoms per gram, indexed by Isotope.
using Parents = std::array<double, kIsotopes>;

// Atoms per gram from concentrations as laboratories report them (ppm by
// mass): total U, split into 238U and 235U by their present atom ratio;
// Th; total Sm, of which 147Sm is kSm147Fraction of the atoms.
Parents parents_from_ppm(double U_ppm, double Th_ppm, double Sm_ppm);

// Stopping distances of the alphas of one chain: each alpha of the chain
// (or, for mean distances, one representative alpha) with its share of the
// chain's alphas; the shares sum to 1.
struct ChainStops {
    std::vector<double> distance_um, share;
};

// Ketcham et al. (2011) mean distance per isotope, or Farley et al. (1996)
// one distance per alpha (for 147Sm, which Farley et al. do not give, the
// Ketcham et al. distance).
ChainStops chain_stops(Mineral mineral, Stopping stopping, Isotope isotope);

// Fraction of the alphas emitted at a point that stop inside the grain, for
// a stopping distance S: at radius r of a sphere of radius R, or at distance
// x from the mid-plane of a slab of half-width R.
double retained_fraction(Geometry geometry, double r, double S, double R);

// Mean of retained_fraction over the shell (sphere) or layer (slab) between
// a and b, weighted by volume (r^2 dr in a sphere), computed exactly.
double retained_in_cell(Geometry geometry, double a, double b, double S, double R);

// Whole-grain retention of a homogeneous grain (Farley et al. 1996 for the
// sphere: 1 - 3S/4R + S^3/16R^3 up to S = 2R, 0 beyond; 1 - S/4R and R/S for
// the slab).
double ft_uniform(Geometry geometry, double S, double R);

// FT of one chain: the share-weighted mean over its alphas.
double ft_chain(Geometry geometry, const ChainStops &stops, double R);

// Production-weighted FT (Ketcham et al. 2011): sum of w_i FT_i / sum of
// w_i, with w_i = a_i lambda_i N_i the present alpha production of each
// isotope.
double ft_weighted(const Parents &N, const std::array<double, kIsotopes> &ft);

// He (atoms/g) made in a closed system since t Myr ago, each isotope's
// alphas counted with the factor retained[i] (1 for all of them).
double he_ingrown(const Parents &N, double t, const std::array<double, kIsotopes> &retained);

// The age t (Myr) at which he_ingrown with all alphas retained equals He:
// the raw (uncorrected) He age. Newton's method from t0 = He / sum a_i
// lambda_i N_i, which lies at or above the root of this convex increasing
// function, so the iterates fall monotonically onto it; stops when a step is
// below 1e-12 t. 0 for He <= 0; NaN when He is not finite (NaN or infinite)
// or when there is He and no parent to have made it.
double he_age(const Parents &N, double He);

}  // namespace models
