// Damage and track cohorts annealed along a path.
//
// The alpha damage (or the fission tracks) formed during one solver step is
// a cohort. Each cohort anneals by the law of its mineral from the step it
// formed in to the present, in chronological order: in every step its
// equivalent time at the step's temperature grows by the step's length
// (Ketcham 2005's recursion in the order time runs). The work is O(n^2) in
// the number of steps, done once per path and shared by every grain of a
// mineral.
#pragma once

#include <array>
#include <vector>

#include "models/constants.h"
#include "models/fission_track.h"
#include "models/path.h"

namespace models {

// For every step n and isotope i: e^(lambda_i age_start) - e^(lambda_i
// age_end), the decays per present parent atom during the step.
using DecayIncrements = std::vector<std::array<double, kIsotopes>>;
void decay_increments(const Steps &steps, DecayIncrements *out);

// How the damage of a cohort counts, from the reduced length r of its law.
struct DamageConversion {
    enum class Kind { None, ApatiteRdaam, ZirconRdaam };
    Kind kind = Kind::None;
    double rmr0 = 0, kappa = 0;   // apatite: r_lr = ((r - rmr0)/(1 - rmr0))^kappa, density of r_lr
    double rmin = 0;              // zircon: (r - rmin)/(1 - rmin)

    double density(double r) const;
    // Below this r a cohort's damage counts no more.
    double lowest_r() const;
};

// The damage density of a cohort as a function of its annealing state s
// (see AnnealingLaw), tabulated once: the law and the conversion cost two
// powers, the table a few multiplications. Cubic interpolation on a uniform
// grid in each interval where the density is smooth (the conversion's
// branch switch and its cut are nodes, each side taking its own branch's
// limit); exact evaluation before the table, 0 after it.
class DamageDensity {
public:
    DamageDensity(const AnnealingLaw &law, const DamageConversion &conversion);

    double operator()(double s) const;
    double exact(double s) const;
    // The state beyond which the density is 0.
    double last_state() const { return pieces_.back().end; }

private:
    struct Piece {
        double begin, end, inv_h;
        std::vector<double> coeff;    // four per interval
    };
    const AnnealingLaw *law_;
    DamageConversion conversion_;
    std::vector<Piece> pieces_;
};

// When, within its step, a cohort is taken as formed. Tracks and damage form
// all through a step; taking them as formed at its middle (annealed over
// half the step in it) makes the sums over cohorts midpoint rules, second
// order in the step. The published codes take them as formed at the start
// (annealed over the whole step), which is first order: at 100 C, cells of
// 1 Myr lose the youngest tracks they should keep.
enum class CohortOrigin { StepMiddle, StepStart };

class CohortAnnealing {
public:
    // Anneals one cohort per step along steps with law. A cohort whose
    // reduced length falls below drop_r is gone: from then on it counts 0
    // everywhere (drop_r must be no higher than the lowest r any user still
    // counts). With a damage density (of the same law), dose() gives for
    // every step n and isotope i the annealed damage sum over the cohorts
    // k <= n of decay[k][i] * density(r(n, k)), r at the end of step n.
    void run(const Steps &steps, const DecayIncrements &decay, const AnnealingLaw &law,
             double drop_r, const DamageDensity *damage,
             CohortOrigin origin = CohortOrigin::StepMiddle);

    const std::vector<std::array<double, kIsotopes>> &dose() const { return dose_; }
    // Reduced length at the present of the cohort of each step (0 when gone).
    const std::vector<double> &final_r() const { return final_r_; }

private:
    std::vector<std::array<double, kIsotopes>> dose_;
    std::vector<double> final_r_;
    // The cohorts still counting: the step each formed in and its state s.
    std::vector<int> live_step_;
    std::vector<double> live_s_;
};

}  // namespace models
