// Thermal histories as the sampler moves them, and their prior.
//
// A history is a piecewise-linear path through a start node (t0, T0), k free
// nodes (t_1, T_1) .. (t_k, T_k) with t0 < t_1 < .. < t_k < 0, and the
// present (0, T_p). Its prior density, with L = -t0 and dT = T_high - T_low:
//
//   p(theta) = p(k) * [k! / L^k] * [1/dT]^k * 1/|start box| * N(T_p; mean, sd) * I(theta)
//
// p(k) = 1/(k_max - k_min + 1) on [k_min, k_max]; k!/L^k is the density of k
// times uniform on (t0, 0) kept in order; each free temperature is uniform
// on [T_low, T_high]; the start node is uniform in its box; I is 1 when the
// path passes through every constraint box, 0 otherwise.
#pragma once

#include <vector>

#include "inversion/constraints.h"
#include "inversion/rng.h"
#include "models/path.h"

namespace inversion {

struct Node {
    double t, T;
};

struct PathState {
    Node start;
    std::vector<Node> nodes;   // the free nodes, in time order
    double present = 10;       // temperature at 0 Ma

    int k() const { return static_cast<int>(nodes.size()); }
    // The whole path, start and present included.
    models::Path path() const;
};

class Prior {
public:
    explicit Prior(const Constraints &c) : c_(c) {}
    const Constraints &constraints() const { return c_; }

    // ln p(theta) up to a constant that does not depend on theta (or on k);
    // -infinity outside the prior's support.
    double log_density(const PathState &s) const;
    // Whether the path through these nodes passes through the box.
    static bool passes(const PathState &s, const TtBox &box);

    // A random history inside the support: the start node uniform in its
    // box, one node uniform in each constraint box (so the path passes
    // through all of them), as many more free nodes as k_min asks for from
    // the prior, and the present from its Gaussian. False when no such
    // history was found (the boxes cannot all be met with k_max nodes).
    bool draw(Rng &rng, PathState *out) const;

private:
    Constraints c_;
};

}  // namespace inversion
