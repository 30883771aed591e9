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

// Grains solved together: every grain has the same number of cells and takes
// the same steps, each with its own diffusivity. The cells of all grains are
// stored side by side, so that a step works on every grain at once (the
// recurrences of the Thomas algorithm run in parallel across grains instead
// of one after another).
class HeSolver {
public:
    // No grain yet; each will have `cells` cells (at least two), shrinking
    // towards its surface by `stretch` (b above; 0 for equal cells).
    explicit HeSolver(int cells, double stretch = 0);
    // One grain.
    HeSolver(Geometry geometry, double radius_um, int cells, double stretch = 0);

    // Adds a grain; returns its index.
    int add_grain(Geometry geometry, double radius_um);
    int grains() const { return G_; }
    // Gives grain g another radius (its parents' production follows).
    void set_radius(int g, double radius_um);

    // The production of He by each isotope in a grain: a_i N_i times the
    // mean fraction of the chain's alphas retained in each cell.
    void set_parents(int g, const Parents &N, Mineral mineral, Stopping stopping);

    // No He anywhere; or a uniform concentration C (atoms/g). Grains changed
    // since the last step take their new form at the next reset or step; a
    // grain added clears the He of every grain.
    void reset(double C = 0);
    // One step of dt (Myr), grain g diffusing at D[g] (um^2/Myr), the parents
    // decaying by decay[i] per atom (see decay_increments).
    void step(const double *D, double dt, const std::array<double, kIsotopes> &decay);
    // The same for the grains of one group alone (grains kGroup * group up
    // to kGroup more; D indexed by grain as above). A caller that takes all
    // its steps group by group keeps each group's cells in the cache: the
    // cost of a grain then does not grow with their number. The numbers are
    // those of step().
    static constexpr int kGroup = 8;
    int groups() const { return (G_ + kGroup - 1) / kGroup; }
    void step_group(int group, const double *D, double dt, const std::array<double, kIsotopes> &decay);
    // One grain: one step with the He produced in each cell given (atoms/g).
    void step(double D, double dt, const std::vector<double> &produced);

    // Volume-mean He of grain g (atoms/g).
    double bulk(int g = 0) const;

private:
    struct Grain {
        Geometry geometry;
        double R;
        std::vector<double> face, volume, in, out;
        double surface_own, surface_inner;
        // The parents, and the mean fraction of each chain's alphas
        // retained in each cell (computed for the grain's size).
        Parents N{};
        Mineral mineral = Mineral::Apatite;
        Stopping stopping = Stopping::Ketcham2011;
        bool has_parents = false;
        std::array<std::vector<double>, kIsotopes> retained, production;
    };
    void shape(Grain *g) const;
    void retain(Grain *g) const;
    // Lays the grains out side by side: all of them when their number has
    // changed the width of a row, else only those that changed. Adding
    // grains one by one thus costs one layout, at the first step.
    void lay_out();
    void lay_out_grain(int g);
    void advance(const double *D, double dt);
    void advance_group(int group, const double *D, double dt);

    int n_, G_ = 0;
    // Grains per cell row, G rounded up to even: the rows are worked on two
    // grains at a time (SSE2 pairs); a padding grain neither makes nor
    // exchanges He.
    int stride_ = 0;
    double stretch_;
    std::vector<Grain> grain_;
    std::vector<int> changed_;      // grains to lay out again
    bool relayout_ = false;         // every grain
    // Cell j of grain g at [j * stride + g].
    std::vector<double> volume_, in_, out_;
    std::vector<double> surface_own_, surface_inner_;    // per grain
    std::array<std::vector<double>, kIsotopes> production_;
    std::vector<double> C_, rhs_, source_, upper_, lower_, inv_pivot_;
    std::vector<double> k_;   // per grain, during a step
};

}  // namespace models
