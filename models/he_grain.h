// A (U-Th-Sm)/He grain: production, ejection and diffusion along a path,
// with RDAAM (apatite), ZRDAAM (zircon) or a plain Arrhenius law.
#pragma once

#include <array>

#include "models/alpha.h"
#include "models/datum.h"
#include "models/diffusivity.h"
#include "models/he.h"
#include "models/step_heating.h"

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
    std::vector<FitStatistic> fit(const Prediction &p) const override;

    // For a solver shared by several grains: the grain's place in it, its
    // diffusivity in step k of the tables, and its prediction from the bulk
    // He the solver gives. A grain with a 4He/3He experiment also follows
    // the profile of its 4He in each step (step_profile, before finish).
    int add_to(HeSolver *solver) const;
    void update(HeSolver *solver, int slot) const;
    double diffusivity(const PathTables &tables, std::size_t k) const;
    bool has_steps() const { return !steps_.empty(); }
    void reset_profile() { series_.reset(); }
    void step_profile(double D, double dt, const std::array<double, kIsotopes> &decay);
    void finish(const PathTables &tables, double bulk_he, Prediction *out);

    // Modes of the series of a 4He profile: 2000 keep R within 1e-5 of
    // 20000 modes (the step-heating tests).
    static constexpr int kProfileModes = 2000;

private:
    void set_chemistry();
    // The grain's diffusivity in the lab at T (K), with its damage of today.
    double lab_diffusivity(const PathTables &tables, double T_K) const;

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
    // 4He/3He: the lab steps, their observed ratios, and the grain's 4He
    // as a series of modes.
    std::vector<HeatingStep> steps_;
    ObservedRatios observed_;
    SphereHeSeries series_;
    RatioEvolution evolution_;
};

}  // namespace models
