// Thermal histories as the sampler moves them, and their prior.
//
// A history is a piecewise-linear path through a start node (t0, T0), k free
// nodes (t_1, T_1) .. (t_k, T_k) with t0 < t_1 < .. < t_k < 0, and the
// present (0, T_p). T is the temperature of the reference sample. In a
// profile of several samples every node also carries the geothermal
// gradient G (C/km), linear between nodes like T, and the sample at dz
// metres below the reference follows
//
//   T_s(t) = T(t) + G(t) dz / 1000.
//
// A history also carries the grain parameters of the run (radii, eU factors,
// kinetic parameters of grains measured with an uncertainty).
//
// Its prior density, with L = -t0, dT = T_high - T_low and dG = G_max - G_min:
//
//   p(theta) = p(k) * [k! / L^k] * [1/dT]^k * [1/dG]^(k+2) * 1/|start box| * N(T_p; mean, sd)
//              * [N(G_p; G_mean, G_sd) dG]  * prod_j N(x_j; m_j, s_j) * I(theta)
//
// p(k) = 1/(k_max - k_min + 1) on [k_min, k_max]; k!/L^k is the density of k
// times uniform on (t0, 0) kept in order; each free temperature is uniform
// on [T_low, T_high]; in a profile each node's G is uniform on [G_min,
// G_max] (today's Gaussian instead when present_gradient is given); the
// start node is uniform in its box; each grain parameter x_j is Gaussian
// about its measured value, truncated to its range; I is 1 when every
// sample's path passes through the boxes that name it (the reference's
// through the others), every slope is within the rate limit, and every
// value lies in its range, 0 otherwise. The normalisations of the truncated
// Gaussians do not depend on theta and are left out.
#pragma once

#include <string>
#include <vector>

#include "inversion/constraints.h"
#include "inversion/rng.h"
#include "models/path.h"

namespace inversion {

struct Node {
    double t = 0, T = 0;
    double G = 0;          // geothermal gradient, C/km (0 unless a profile)
};

// A grain parameter of the chain and its prior: Gaussian about the measured
// value, truncated to (lo, hi).
struct ParameterPrior {
    std::string name;      // "radius_um:KB07-a1", as the outputs name it
    double mean = 0, sd = 0;
    double lo = 0, hi = 0;
};

// The shape of the histories of a run: where the samples lie and which
// grain parameters the chains carry.
struct Structure {
    // Per sample, metres below the reference sample (>= 0); one sample at 0
    // when the run has one.
    std::vector<double> offsets_m{0.0};
    std::vector<std::string> names{""};
    bool profile = false;  // the nodes carry a gradient
    std::vector<ParameterPrior> parameters;
    // The deepest sample.
    std::size_t deepest() const;
};

struct PathState {
    Node start;
    std::vector<Node> nodes;   // the free nodes, in time order
    Node present{0, 10, 0};    // t = 0
    std::vector<double> params;

    int k() const { return static_cast<int>(nodes.size()); }
    // The path of the sample dz metres below the reference, start and
    // present included. Any fault of the points is reported as make_path
    // reports it (*out untouched then).
    models::PathFault path(double offset_m, models::Path *out, std::size_t *where = nullptr) const;
    // Temperature of that sample at time t (Ma); NaN before the start.
    double temperature_at(double t, double offset_m = 0) const;
    // Gradient at time t; NaN before the start.
    double gradient_at(double t) const;
};

class Prior {
public:
    // The boxes' sample names must be among structure.names (see
    // check_structure).
    Prior(const Constraints &c, const Structure &structure);
    const Constraints &constraints() const { return c_; }
    const Structure &structure() const { return s_; }

    // ln p(theta) up to a constant that does not depend on theta (or on k);
    // -infinity outside the prior's support.
    double log_density(const PathState &s) const;

    // Whether the path through these nodes, of the sample dz metres below
    // the reference, passes through the box.
    static bool passes(const PathState &s, const TtBox &box, double offset_m);

    // A random history inside the support. The start node is drawn where
    // every box can still be reached, one node in each box (so the path
    // passes through all of them), as many more free nodes as k_min asks for
    // from the prior, the present and the grain parameters from theirs; when
    // the rate limit or a box is still broken, random moves of the history
    // that never make the breach larger bring it inside. False, with *why
    // naming the constraint that could not be met, when no such history was
    // found.
    bool draw(Rng &rng, PathState *out, std::string *why) const;

    // How far a history is from the support (0 inside): the summed
    // temperature distances to missed boxes and the rate excesses, and
    // infinity for a fault of the ranges. *worst names the constraint that
    // contributes most (its line in the constraints file).
    double breach(const PathState &s, std::string *worst = nullptr) const;

private:
    // Sample index of each box.
    std::vector<std::size_t> box_site_;
    double max_offset_ = 0;
    Constraints c_;
    Structure s_;
};

// A fault of the constraints that no drawing can overcome (a box out of the
// reach of every node, a box naming an unknown sample, a profile without a
// gradient, a gradient for a single sample): the message names the file,
// the line and the statement; empty when there is none.
std::string check_structure(const Constraints &c, const Structure &structure);

// ln k! for k = 0 .. kMaxNodes, from a table (std::lgamma writes a global
// and would race between the chains' threads).
double log_factorial(int k);

}  // namespace inversion
