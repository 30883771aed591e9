/*
 * Models one (U-Th-Sm)/He grain. The constructor takes the law, shape, size and chemistry from the
 * datum, derives the scaled parents, the alphas per decay and FT, and places the grain as slot 0
 * of its own solver. predict resets that solver and steps it through every step of the path, each
 * with this grain's diffusivity and the step's decay, then finish turns the bulk He into an age,
 * FT and log-likelihood. set_parameter changes the radius or the eU factor, recomputes the
 * chemistry and pushes it into slot 0. add_to, update, diffusivity and finish let a solver shared
 * with other grains do the same work.
 */
#include "he_grain.h"

#include "models/likelihood.h"

namespace models {

namespace {

// Annealed alpha dose of a grain from the per-isotope sums.
double dose_of(const std::array<double, kIsotopes> &alphas, const std::array<double, kIsotopes> &sum)
{
    return alphas[U238] * sum[U238] + alphas[U235] * sum[U235] + alphas[Th232] * sum[Th232]
           + alphas[Sm147] * sum[Sm147];
}

// The damage in the middle of step k, where the step takes its
// diffusivity: the mean of the damage at the step's two ends.
double mid_step_dose(const std::array<double, kIsotopes> &alphas,
                     const std::vector<std::array<double, kIsotopes>> &end_of_step, std::size_t k)
{
    const double end = dose_of(alphas, end_of_step[k]);
    // The first step's start is taken as zero damage, so its mid-step dose is half its end dose:
    // an end dose of 4 gives 2.
    return k == 0 ? end / 2 : (dose_of(alphas, end_of_step[k - 1]) + end) / 2;
}

}  // namespace

HeGrain::HeGrain(const Datum &d, const DatumSettings &settings, const Resolution &resolution)
    : law_(d.he_law), geometry_(d.geometry), mineral_(d.system == System::ZHe ? Mineral::Zircon : Mineral::Apatite),
      stopping_(d.stopping), radius_um_(d.radius_um), measured_(parents_from_ppm(d.U_ppm, d.Th_ppm, d.Sm_ppm)),
      arrhenius_{d.D0_cm2_s, d.Ea_kJ_mol}, has_age_(d.has_age), age_(d.age_Ma), sd_(d.age_sd_Ma),
      model_error_(settings.model_error), solver_(resolution.cells, resolution.stretch)
{
    set_chemistry();
    add_to(&solver_);
}

void HeGrain::set_chemistry()
{
    std::array<double, kIsotopes> ft{};
    for (int k = 0; k < kIsotopes; ++k) {
        // The eU factor scales every measured parent alike; FT is then each chain's retained
        // fraction, weighted by the scaled parents.
        N_[k] = measured_[k] * eU_factor_;
        alphas_[k] = kAlphas[k] * N_[k];
        ft[k] = ft_chain(geometry_, chain_stops(mineral_, stopping_, static_cast<Isotope>(k)), radius_um_);
    }
    ft_ = ft_weighted(N_, ft);
}

TableNeeds HeGrain::needs() const
{
    TableNeeds n;
    if (law_ == HeLaw::Rdaam) {
        n.ketcham2007 = n.rdaam = n.apatite_damage = true;
        n.ketcham2007_drop = rdaam_conversion().lowest_r();
    } else if (law_ == HeLaw::Zrdaam) {
        n.zircon = n.zrdaam = n.zircon_damage = true;
    }
    return n;
}

int HeGrain::add_to(HeSolver *solver) const
{
    const int slot = solver->add_grain(geometry_, radius_um_);
    solver->set_parents(slot, N_, mineral_, stopping_);
    return slot;
}

void HeGrain::update(HeSolver *solver, int slot) const
{
    solver->set_radius(slot, radius_um_);
    solver->set_parents(slot, N_, mineral_, stopping_);
}

void HeGrain::set_parameter(ParameterKind kind, double value)
{
    if (kind == ParameterKind::Radius)
        radius_um_ = value;
    else if (kind == ParameterKind::EUFactor)
        eU_factor_ = value;
    else
        return;
    set_chemistry();
    // Slot 0, because the constructor's add_to made this grain the first and only one in solver_.
    update(&solver_, 0);
}

double HeGrain::diffusivity(const PathTables &t, std::size_t k) const
{
    switch (law_) {
    case HeLaw::Rdaam:
        return rdaam_D(kFlowers2009, t.rdaam()[k],
                       rdaam_rho_v(kFlowers2009, mid_step_dose(alphas_, t.ketcham2007().dose(), k)));
    case HeLaw::Zrdaam:
        return zrdaam_D(kGuenthner2013Zircon, t.zrdaam()[k], mid_step_dose(alphas_, t.zircon().dose(), k));
    case HeLaw::Arrhenius:
        break;
    }
    // Reached only for the Arrhenius law, which depends on the step's mean temperature alone.
    return arrhenius_D(arrhenius_, t.steps().T_K[k]);
}

void HeGrain::finish(double bulk_he, Prediction *out) const
{
    out->age_Ma = he_age(N_, bulk_he);
    out->ft = ft_;
    out->has_loglik = has_age_;
    out->loglik = has_age_ ? age_loglik(out->age_Ma, age_, sd_, model_error_) : 0;
}

void HeGrain::predict(const PathTables &t, Prediction *out)
{
    const Steps &steps = t.steps();
    // Clears the He from any earlier prediction and lays out a radius or parents changed since
    // then.
    solver_.reset();
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const double D = diffusivity(t, k);
        solver_.step(&D, steps.dt[k], t.decay()[k]);
    }
    *out = Prediction{};
    finish(solver_.bulk(0), out);
}

}  // namespace models
