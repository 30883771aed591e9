// 4He/3He step heating (Shuster and Farley 2004, EPSL 217:1): the natural
// 4He profile of a grain, read out by degassing it step by step in the
// laboratory against the uniform 3He made in it by proton irradiation.
//
// The grain is a sphere of radius a, x = r/a. Both isotopes diffuse with
// the surface held at zero, with dimensionless time tau = integral of D dt/a^2
// (a lab step at T_k for dt_k adds D(T_k) dt_k/a^2). A profile is written in
// the sphere's eigenfunctions, split into its value at the rim C_b and a
// remainder that vanishes there:
//     C(x) = C_b + sum over n of c_n sin(n pi x)/x,
//     c_n = 2 integral over [0, 1] of x (C - C_b) sin(n pi x) dx.
// The uniform part degasses in closed form (Crank 1975, sec. 6.3): its
// content falls by the fractional loss F(tau) of a uniform sphere; mode n
// decays as exp(-n^2 pi^2 tau). So the content, over 4 pi a^3, is
//     M(tau) = C_b (1 - F(tau))/3 + sum over n of c_n (-1)^(n+1) e^(-n^2 pi^2 tau)/(n pi),
// step k releases M(tau_(k-1)) - M(tau_k) and fusion what is left. Without
// the split, a profile that is not zero at the rim would have c_n ~ 1/n and
// its first steps would need far more modes than any truncation keeps.
//
// The ratio evolution diagram plots R_k = (4He_k/3He_k)/(sum 4He/sum 3He)
// against the cumulative 3He fraction at the end of step k. A uniform 4He
// profile gives R = 1 at every step; a profile depleted at the rim by
// diffusion starts low and rises, one depleted by alpha ejection starts at
// C(a)/mean C.
//
// In a sample model, a step-heating grain's natural 4He is best made by
// SphereHeSeries along the same steps, with the same diffusivities, as its
// He solver: exact in time for each step's D, it resolves the rim far below
// a cell (2000 modes give R to 1e-5, 20000 to 1e-9) and gives the bulk He
// too, for about what the finite-volume solve costs. project_cells reads a
// finite-volume profile instead, cheaply, but its R is only second order in
// the cells: 0.1 to 0.6 % off with 64 cells shrinking towards the rim,
// worst in the first steps of a cold history.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "models/alpha.h"
#include "models/constants.h"
#include "models/data_check.h"
#include "models/sample.h"

namespace models {

// A concentration profile of a sphere in its eigenfunctions (any unit of
// concentration; only ratios count in the laboratory).
struct SphereProfile {
    double rim = 0;             // C_b, the uniform part
    std::vector<double> c;      // c_n, n = 1, 2, ...
    // Content of the modes beyond the last, taken as released in the first
    // lab step: they decay as exp(-n^2 pi^2 tau_1), nothing for n^2 pi^2 tau_1
    // above 40 (see modes_for_first_step).
    double tail = 0;

    // Content over 4 pi a^3 after a further tau of diffusion (0: now).
    double content(double tau = 0) const;
};

// Fractional loss of a uniform sphere after tau: 6 sqrt(tau/pi) - 3 tau below
// tau = 0.01 (its neglected terms are below 1e-40 there), else
// 1 - (6/pi^2) sum of e^(-n^2 pi^2 tau)/n^2.
double uniform_sphere_loss(double tau);

// Modes in which the first lab step sees every one that still holds He:
// n^2 pi^2 tau_1 >= 40 beyond the last (at least 64).
int modes_for_first_step(double tau_1);

// Modes of the profiles a geological history builds (see SphereHeSeries).
inline constexpr int kDefaultModes = 20000;

// The fraction of alphas retained at each depth of a sphere whose alphas
// stop at distance s a (the retained-fraction profile of alpha ejection,
// 1 in the core and 1/2 - s/4 at the rim): on [0, 1 - s] x C = x, on
// [1 - s, 1] x C = x/2 + (1 - s^2 - x^2)/(4 s) (zero inside s - 1 when
// s > 1, zero everywhere from s = 2). Its sine coefficients are the
// integrals of a polynomial times a sine, in closed form; tail holds what
// the modes miss of its content FT/3 (FT = 1 - 3s/4 + s^3/16).
SphereProfile ejection_profile(double s, int modes);

// A profile given by the cell means of a finite-volume solution (faces
// x_0 = 0 < x_1 < ... < x_n = 1 as fractions of the radius, one mean per
// cell), projected on modes: x C is taken linear between the volume
// centroids of the cells, where a cell mean is the profile's value to
// second order, flat in C near the centre, and zero at the rim (where the
// solver holds it). Its coefficients then come from the slope changes at
// the centroids, c_n = -2/(n pi)^2 sum of (jump of slope) sin(n pi x_j);
// tail holds what the modes miss of the reconstruction's content.
SphereProfile project_cells(const std::vector<double> &faces, const std::vector<double> &means, int modes);

// The 4He of one grain along a geological history, in the modes of the
// sphere (no C_b: diffusion holds the rim at zero). A step of constant D
// and constant production p_n (the step's production spread evenly over
// it) is exact for every mode:
//     c_n <- c_n e^(-k_n dt) + p_n (1 - e^(-k_n dt))/k_n,  k_n = n^2 pi^2 D/a^2,
// whatever the step's length, with the production's uniform part C_b
// 2(-1)^(n+1)/(n pi) among the p_n. The modes beyond the last are left out:
// what they miss is the He of a depleted rim thinner than a/N, which only a
// grain with D t/a^2 below about 1/(pi N)^2 over its whole history keeps;
// it then lacks at most 6/(pi^2 N) of its content.
class SphereHeSeries {
public:
    SphereHeSeries(double radius_um, int modes = kDefaultModes);

    // The production of He by each isotope: a_i N_i times the retained
    // fraction of its alphas (Ketcham et al. 2011 mean distances, or one
    // distance per alpha), as in HeSolver.
    void set_parents(const Parents &N, Mineral mineral, Stopping stopping);
    // No He.
    void reset();
    // One step of dt (Myr) at diffusivity D (um^2/Myr), the parents decaying
    // by decay[i] per atom during it (see decay_increments).
    void step(double D_um2_Myr, double dt_Myr, const std::array<double, kIsotopes> &decay);
    // One step with the production over the step given as a profile (its
    // rim and modes; its tail is left out as the series leaves out every
    // mode beyond the last).
    void step(double D_um2_Myr, double dt_Myr, const SphereProfile &produced);

    // The He profile (the modes that relaxed in the last step written out).
    const SphereProfile &profile();
    // Volume-mean He (atoms/g with parents in atoms/g).
    double bulk() { return 3 * profile().content(); }

private:
    // A step's production is the sum of weight[j] basis[j][n]: bases 0-3
    // per decay of each parent, 4 a production given as a profile.
    static constexpr int kBases = kIsotopes + 1;
    void advance(double D_um2_Myr, double dt_Myr, const std::array<double, kBases> &weight);
    // Writes out the steady modes in [from, to).
    void settle(std::size_t from, std::size_t to);

    double radius_;
    SphereProfile he_;
    std::vector<double> inv_n2_;        // 1/n^2
    std::array<std::vector<double>, kBases> basis_;
    std::vector<double> produced_;      // p_n of the step, for the modes it works on
    // Every mode from steady_from_ on relaxed within the last step: it holds
    // that step's steady state, sum of steady_weight_[j] basis_[j][n] /
    // (n^2 steady_a_), written out only when a later step or a reader needs
    // it (a cold step keeps a few hundred modes busy, not thousands).
    std::size_t steady_from_;
    std::array<double, kBases> steady_weight_{};
    double steady_a_ = 0;
};

// Cumulative dimensionless time tau at the end of each lab step but the
// fusion step, D_of_T giving the 4He diffusivity (um^2/Myr) at T kelvin.
std::vector<double> lab_tau(const std::vector<HeatingStep> &steps, double radius_um,
                            const std::function<double(double T_K)> &D_of_T);

// The predicted steps: the fraction of each isotope's released total that
// every step gives (a fusion step gives what is left; without one, the
// fractions are of the gas the steps release), the cumulative 3He fraction
// at the end of each step, and R = f4/f3.
struct RatioEvolution {
    std::vector<double> f3, f4, f3_cum, ratio;
};

// he4: the natural 4He profile; tau4: lab_tau of the steps; 3He uniform,
// degassing with D3 = d3_over_d4 D (Shuster and Farley found no isotope
// effect: 1).
void ratio_evolution(const SphereProfile &he4, const std::vector<HeatingStep> &steps,
                     const std::vector<double> &tau4, double d3_over_d4, RatioEvolution *out);

// The measured steps: the cumulative 3He fraction at the end of each step,
// R_k = (4He_k/3He_k)/(sum 4He/sum 3He) and its 1 sigma from the two
// amounts' errors (the sums taken as exact). A step without 3He has no
// ratio (used = false).
struct ObservedRatios {
    std::vector<double> f3_cum, ratio, sd;
    std::vector<bool> used;
};
ObservedRatios observed_ratios(const std::vector<HeatingStep> &steps);

// Gaussian log-likelihood of the observed ratios given the predicted ones,
// over the steps used (normalisation included).
double ratio_loglik(const RatioEvolution &predicted, const ObservedRatios &observed);

// Whether a step-heating record can be used. Refused: no step, a negative
// amount or sd, a duration <= 0 or a temperature <= 0 K of a heating step,
// a fusion step that is not the last, no 3He in all (or no 4He). Warned:
// lab temperatures that do not increase; a step without 3He (no ratio:
// left out of the fit); a step with less than 1e-4 of the 3He (its ratio is
// noisy and weighs by its counting error); a ratio with no error.
DataCheck check_heating_steps(const std::vector<HeatingStep> &steps);

}  // namespace models
