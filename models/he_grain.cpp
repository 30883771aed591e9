#include "he_grain.h"

#include "models/fit.h"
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
    return k == 0 ? end / 2 : (dose_of(alphas, end_of_step[k - 1]) + end) / 2;
}

}  // namespace

HeGrain::HeGrain(const Datum &d, const DatumSettings &settings, const Resolution &resolution)
    : law_(d.he_law), geometry_(d.geometry), mineral_(d.system == System::ZHe ? Mineral::Zircon : Mineral::Apatite),
      stopping_(d.stopping), radius_um_(d.radius_um), measured_(parents_from_ppm(d.U_ppm, d.Th_ppm, d.Sm_ppm)),
      arrhenius_{d.D0_cm2_s, d.Ea_kJ_mol}, has_age_(d.has_age), age_(d.age_Ma), sd_(d.age_sd_Ma),
      model_error_(settings.model_error), solver_(resolution.cells, resolution.stretch), steps_(d.steps),
      observed_(observed_ratios(d.steps)), series_(d.radius_um, d.steps.empty() ? 1 : kProfileModes)
{
    set_chemistry();
    add_to(&solver_);
}

void HeGrain::set_chemistry()
{
    if (!steps_.empty())
        series_ = SphereHeSeries(radius_um_, kProfileModes);
    std::array<double, kIsotopes> ft{};
    for (int k = 0; k < kIsotopes; ++k) {
        N_[k] = measured_[k] * eU_factor_;
        alphas_[k] = kAlphas[k] * N_[k];
        ft[k] = ft_chain(geometry_, chain_stops(mineral_, stopping_, static_cast<Isotope>(k)), radius_um_);
    }
    ft_ = ft_weighted(N_, ft);
    if (!steps_.empty())
        series_.set_parents(N_, mineral_, stopping_);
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
    return arrhenius_D(arrhenius_, t.steps().T_K[k]);
}

void HeGrain::step_profile(double D, double dt, const std::array<double, kIsotopes> &decay)
{
    series_.step(D, dt, decay);
}

double HeGrain::lab_diffusivity(const PathTables &t, double T_K) const
{
    const std::size_t last = t.steps().size() - 1;
    switch (law_) {
    case HeLaw::Rdaam:
        return rdaam_D(kFlowers2009, T_K, rdaam_rho_v(kFlowers2009, dose_of(alphas_, t.ketcham2007().dose()[last])));
    case HeLaw::Zrdaam:
        return zrdaam_D(kGuenthner2013Zircon, T_K, dose_of(alphas_, t.zircon().dose()[last]));
    case HeLaw::Arrhenius:
        break;
    }
    return arrhenius_D(arrhenius_, T_K);
}

void HeGrain::finish(const PathTables &t, double bulk_he, Prediction *out)
{
    out->age_Ma = he_age(N_, bulk_he);
    out->ft = ft_;
    out->has_loglik = has_age_ || !steps_.empty();
    out->loglik = has_age_ ? age_loglik(out->age_Ma, age_, sd_, model_error_) : 0;
    if (steps_.empty())
        return;
    // The lab degasses 4He and 3He with the same D(T)/a^2, from the 4He
    // profile of today and the uniform 3He of the proton irradiation.
    const std::vector<double> tau =
        lab_tau(steps_, radius_um_, [&](double T_K) { return lab_diffusivity(t, T_K); });
    ratio_evolution(series_.profile(), steps_, tau, 1.0, &evolution_);
    out->f3_cum = evolution_.f3_cum;
    out->ratio = evolution_.ratio;
    out->loglik += ratio_loglik(evolution_, observed_);
}

void HeGrain::predict(const PathTables &t, Prediction *out)
{
    const Steps &steps = t.steps();
    solver_.reset();
    if (!steps_.empty())
        series_.reset();
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const double D = diffusivity(t, k);
        solver_.step(&D, steps.dt[k], t.decay()[k]);
        if (!steps_.empty())
            step_profile(D, steps.dt[k], t.decay()[k]);
    }
    *out = Prediction{};
    finish(t, solver_.bulk(0), out);
}

std::vector<FitStatistic> HeGrain::fit(const Prediction &p) const
{
    std::vector<FitStatistic> out;
    if (has_age_)
        out.push_back(age_statistic(p.age_Ma, age_, sd_, model_error_));
    if (!steps_.empty()) {
        // Each used step's ratio against the prediction, in units of its
        // 1-sigma.
        double x2 = 0;
        std::size_t n = 0;
        for (std::size_t k = 0; k < observed_.ratio.size(); ++k)
            if (observed_.used[k]) {
                const double z = (p.ratio[k] - observed_.ratio[k]) / observed_.sd[k];
                x2 += z * z;
                ++n;
            }
        out.push_back(chi_square_statistic("ratio_chi2", x2, n));
    }
    return out;
}

}  // namespace models
