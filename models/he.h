// Production, alpha ejection and diffusion of He in one grain (a sphere or a
// slab) by conservative finite volumes.
//
// The grain (radius, or slab half-width, R) is cut into n cells; cell j runs
// between faces f_j and f_(j+1), with f_j = R tanh(b j/n)/tanh(b), so that
// the cells shrink smoothly towards the surface (b = 0: equal cells). Near
// the surface the He profile is steepest: there alphas are ejected, and
// there a cold grain loses He through a depleted layer far thinner than
// the grain. Each cell holds its mean concentration C_j. Between cells the
// flux is D times the face area (r^2 in a sphere, 1 in a slab) times the
// difference of the neighbours over the distance of their centres; none
// crosses the centre. He is lost at the surface, C(R) = 0, the flux there
// taken from the parabola through C(R) = 0 and the last two cells
// (second-order, as in the interior). The He made in a cell is the exact
// volume mean of the fraction of alphas that stop inside the grain, so with
// no diffusion the bulk He is exactly FT times the He produced (a grain
// held cold has FT times its age), and bulk He changes only by production
// and the flux at the surface.
//
// Time steps by TR-BDF2 (Bank et al. 1985): a trapezoidal stage over
// gamma dt, then BDF2 to the end of the step, gamma = 2 - sqrt(2). It is
// second order like Crank-Nicolson but L-stable: when the grain is hot and a
// step far exceeds the diffusion time of a cell, Crank-Nicolson carries the
// sharp features of the ejection profile as an error that flips sign every
// step instead of decaying, and a quench freezes whatever phase it met;
// TR-BDF2 damps it. Both stages solve with the same tridiagonal matrix.
#pragma once

#include <array>
#include <vector>

#include "models/alpha.h"
#include "models/sample.h"

namespace models {

class HeSolver {
public:
    // At least two cells; stretch is b above (0 for equal cells).
    HeSolver(Geometry geometry, double radius_um, int cells, double stretch = 0);

    int cells() const { return n_; }
    double radius() const { return R_; }
    // Inner and outer face of cell j (um).
    double face(int j) const { return face_[j]; }

    // The production of He by each isotope: a_i N_i times the mean fraction
    // of the chain's alphas retained in each cell.
    void set_parents(const Parents &N, Mineral mineral, Stopping stopping);

    // No He anywhere; or a uniform concentration C (atoms/g).
    void reset(double C = 0);
    // One step of dt (Myr) at diffusivity D (um^2/Myr), the parents decaying
    // by decay[i] per atom (see decay_increments).
    void step(double D, double dt, const std::array<double, kIsotopes> &decay);
    // One step with the He produced in each cell given (atoms/g).
    void step(double D, double dt, const std::vector<double> &produced);

    // Volume-mean He of the grain (atoms/g), and of cell j.
    double bulk() const;
    double concentration(int j) const { return C_[j]; }

private:
    void advance(double D, double dt);
    void back_substitute();

    Geometry geometry_;
    int n_;
    double R_;
    std::vector<double> face_;        // n + 1 faces, 0 to R
    std::vector<double> volume_;      // fraction of the grain in each cell
    // The exchange of cell j with its inner and outer neighbours per unit of
    // D, over the cell's volume: dC_j/dt = D (in_j (C_(j-1) - C_j) + ...).
    // The last cell's outer term is the surface flux (see the .cpp).
    std::vector<double> in_, out_;
    double surface_own_ = 0, surface_inner_ = 0;
    std::array<std::vector<double>, kIsotopes> production_;   // a_i N_i times the retained fraction
    std::vector<double> C_, rhs_, source_;
    std::vector<double> upper_, lower_, inv_pivot_;            // the factored matrix
};

}  // namespace models
