// The work of one path that the data of a sample share: the path cut into
// steps, the decay in each step, the damage and track cohorts of each
// annealing law annealed along the steps, and the temperature factors of
// the damage-dependent diffusivities. Built once per path; every datum's
// prediction reads it.
#pragma once

#include <vector>

#include "models/damage.h"
#include "models/diffusivity.h"
#include "models/path.h"

namespace models {

// Numerical resolution: the steps of the path, and the cells of each grain.
struct Resolution {
    StepRule steps;
    int cells = 64;
    // Cells shrink towards the surface (see HeSolver): with 2.5 the last
    // cell is 1/25 of the first.
    double stretch = 2.5;
    // The same, finer by factor in space and time.
    Resolution refined(int factor) const
    {
        Resolution r = *this;
        r.steps.max_dT_C /= factor;
        r.steps.max_fraction /= factor;
        r.cells *= factor;
        return r;
    }
};

// Which tables the data of a sample need.
struct TableNeeds {
    bool ketcham2007 = false;   // apatite tracks and RDAAM damage (the most resistant apatite)
    bool ketcham1999 = false;
    bool zircon = false;        // zircon damage (ZRDAAM)
    bool rdaam = false, zrdaam = false;
    // A cohort whose reduced length falls below these is dropped (the
    // lowest any datum of the sample counts).
    double ketcham2007_drop = 1, ketcham1999_drop = 1;
    // With a damage density of each mineral (RDAAM, ZRDAAM).
    bool apatite_damage = false, zircon_damage = false;
    // Merges the needs of another datum.
    void add(const TableNeeds &other);
};

// The RDAAM and ZRDAAM conversions of a cohort's reduced length to damage.
DamageConversion rdaam_conversion();
DamageConversion zrdaam_conversion();

class PathTables {
public:
    // Sets what to build (the damage densities are tabulated here, once).
    void configure(const TableNeeds &needs, const StepRule &rule, CohortOrigin origin);
    const TableNeeds &needs() const { return needs_; }

    // Builds every table along path.
    void build(const Path &path);

    const Path &path() const { return path_; }
    const Steps &steps() const { return steps_; }
    const DecayIncrements &decay() const { return decay_; }
    const CohortAnnealing &ketcham2007() const { return ketcham2007_; }
    const CohortAnnealing &ketcham1999() const { return ketcham1999_; }
    const CohortAnnealing &zircon() const { return zircon_; }
    const std::vector<RdaamStep> &rdaam() const { return rdaam_; }
    const std::vector<ZrdaamStep> &zrdaam() const { return zrdaam_; }

private:
    TableNeeds needs_;
    StepRule rule_;
    CohortOrigin origin_ = CohortOrigin::StepMiddle;
    std::vector<DamageDensity> apatite_damage_, zircon_damage_;   // zero or one each
    Path path_;
    Steps steps_;
    DecayIncrements decay_;
    CohortAnnealing ketcham2007_, ketcham1999_, zircon_;
    std::vector<RdaamStep> rdaam_;
    std::vector<ZrdaamStep> zrdaam_;
};

}  // namespace models
