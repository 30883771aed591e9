// A (U-Th-Sm)/He grain: production, ejection and diffusion along a path,
// with RDAAM (apatite), ZRDAAM (zircon) or a plain Arrhenius law.
#pragma once

#include <array>

#include "models/alpha.h"
#include "models/datum.h"
#include "models/diffusivity.h"
#include "models/he.h"

namespace models {

class HeGrain : public DatumModel {
public:
    HeGrain(const Datum &d, const DatumSettings &settings, const Resolution &resolution);
    std::unique_ptr<DatumModel> clone() const override { return std::make_unique<HeGrain>(*this); }
    TableNeeds needs() const override;
    // Alone, on its own solver (the sample model steps its grains together
    // with add_to and finish, which give the same numbers).
    void predict(const PathTables &tables, Prediction *out) override;
    void set_parameter(ParameterKind kind, double value) override;

    // For a solver shared by several grains: the grain's place in it, its
    // diffusivity in step k of the tables, and its prediction from the bulk
    // He the solver gives.
    int add_to(HeSolver *solver) const;
    void update(HeSolver *solver, int slot) const;
    double diffusivity(const PathTables &tables, std::size_t k) const;
    void finish(double bulk_he, Prediction *out) const;

private:
    void set_chemistry();

    HeLaw law_;
    Geometry geometry_;
    Mineral mineral_;
    Stopping stopping_;
    double radius_um_;
    double eU_factor_ = 1;
    Parents measured_{};                  // parents as measured
    Parents N_{};                         // times the eU factor
    std::array<double, kIsotopes> alphas_{};   // a_i N_i: alphas per unit of decay
    ArrheniusParams arrhenius_;
    double ft_ = 0;
    bool has_age_;
    double age_, sd_, model_error_;
    HeSolver solver_;                     // this grain alone
};

}  // namespace models
