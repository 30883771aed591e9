#include "sample_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "models/fission_track.h"
#include "models/likelihood.h"

namespace models {

struct SampleModel::HeGrain {
    std::size_t datum;
    HeLaw law;
    Parents N;
    std::array<double, kIsotopes> alphas;   // a_i N_i: alphas per unit of decay
    ArrheniusParams arrhenius;
    double ft;
    bool has_age;
    double age, sd;
};

struct SampleModel::FtDatum {
    std::size_t datum;
    FtLaw law;
    double rmr0, kappa, l0;
    bool projected;
    std::vector<double> lengths;             // observed, projected when angles were given
    bool has_age;
    double age, sd;
    LengthDistribution distribution;
};

SampleModel::SampleModel() = default;
SampleModel::~SampleModel() = default;
SampleModel::SampleModel(const SampleModel &) = default;

namespace {

DamageConversion rdaam_conversion()
{
    const double rmr0 = kFlowers2009.rmr0;
    return DamageConversion{DamageConversion::Kind::ApatiteRdaam, rmr0, 1.04 - rmr0, 0};
}

DamageConversion zrdaam_conversion()
{
    return DamageConversion{DamageConversion::Kind::ZirconRdaam, 0, 0, kGuenthner2013Zircon.rmin};
}

}  // namespace

namespace {

std::string datum_name(const Sample &sample, const Datum &d)
{
    char line[32];
    std::snprintf(line, sizeof line, ":%d: grain ", d.line);
    return sample.path + line + d.grain + ": ";
}

// Lengths as the prediction will be compared with them: c-axis projected
// when every track has its angle.
std::vector<double> comparable_lengths(const TrackLengths &t)
{
    std::vector<double> out;
    out.reserve(t.tracks.size());
    for (const TrackLength &k : t.tracks)
        out.push_back(t.has_angles ? c_axis_projected(k.length_um, k.angle_deg) : k.length_um);
    return out;
}

}  // namespace

bool SampleModel::prepare(const Sample &sample, const ModelSettings &settings, std::string *message)
{
    settings_ = settings;
    kinds_.clear();
    slot_.clear();
    he_.clear();
    ft_.clear();
    rdaam_ = zrdaam_ = k07_ = k99_ = false;
    k07_drop_ = k99_drop_ = 1;
    solver_ = HeSolver(settings.resolution.cells, settings.resolution.stretch);
    for (std::size_t i = 0; i < sample.data.size(); ++i) {
        const Datum &d = sample.data[i];
        kinds_.push_back(d.system);
        if (d.system == System::AFT) {
            FtDatum f{i, d.ft_law, 0, 0, 0, d.lengths.has_angles, {}, d.has_age, d.age_Ma, d.age_sd_Ma, {}};
            f.rmr0 = d.has_rmr0 ? d.rmr0 : rmr0_from_dpar(d.ft_law, d.dpar_um);
            f.kappa = kappa_of(d.ft_law, f.rmr0);
            if (d.has_l0)
                f.l0 = d.l0_um;
            else if (d.has_dpar)
                f.l0 = f.projected ? l0_projected_from_dpar(d.dpar_um) : l0_unprojected_from_dpar(d.dpar_um);
            else
                f.l0 = kDefaultL0;
            f.lengths = comparable_lengths(d.lengths);
            for (std::size_t k = 0; k < f.lengths.size(); ++k)
                if (f.lengths[k] < kShortestTrack) {
                    char buf[160];
                    std::snprintf(buf, sizeof buf,
                                  "track %zu of %s is %.4g um%s, shorter than the %.2f um the annealing "
                                  "model can predict",
                                  k + 1, d.lengths_file.c_str(), f.lengths[k],
                                  f.projected ? " once projected on the c axis" : "", kShortestTrack);
                    *message = datum_name(sample, d) + buf;
                    return false;
                }
            const double drop = f.rmr0 + (1 - f.rmr0) * std::pow(kTotalAnnealing, 1 / f.kappa);
            if (d.ft_law == FtLaw::Ketcham1999) {
                k99_ = true;
                k99_drop_ = std::min(k99_drop_, drop);
            } else {
                k07_ = true;
                k07_drop_ = std::min(k07_drop_, drop);
            }
            slot_.push_back(ft_.size());
            ft_.push_back(std::move(f));
            continue;
        }
        const Mineral mineral = d.system == System::AHe ? Mineral::Apatite : Mineral::Zircon;
        HeGrain g{i, d.he_law, parents_from_ppm(d.U_ppm, d.Th_ppm, d.Sm_ppm), {},
                  ArrheniusParams{d.D0_cm2_s, d.Ea_kJ_mol}, 0, d.has_age, d.age_Ma, d.age_sd_Ma};
        std::array<double, kIsotopes> ft{};
        for (int k = 0; k < kIsotopes; ++k) {
            g.alphas[k] = kAlphas[k] * g.N[k];
            ft[k] = ft_chain(d.geometry, chain_stops(mineral, d.stopping, static_cast<Isotope>(k)),
                             d.radius_um);
        }
        g.ft = ft_weighted(g.N, ft);
        solver_.set_parents(solver_.add_grain(d.geometry, d.radius_um), g.N, mineral, d.stopping);
        if (d.he_law == HeLaw::Rdaam) {
            rdaam_ = k07_ = true;
        } else if (d.he_law == HeLaw::Zrdaam) {
            zrdaam_ = true;
        }
        slot_.push_back(he_.size());
        he_.push_back(std::move(g));
    }
    if (!std::isfinite(settings_.resolution.steps.hot_C)) {
        bool arrhenius = false, zircon = false;
        for (const Datum &d : sample.data) {
            arrhenius = arrhenius || (d.system != System::AFT && d.he_law == HeLaw::Arrhenius);
            zircon = zircon || d.system == System::ZHe;
        }
        if (!arrhenius)
            settings_.resolution.steps.hot_C = zircon ? kZirconOpen : kApatiteOpen;
    }
    apatite_damage_.reset();
    zircon_damage_.reset();
    if (rdaam_) {
        apatite_damage_.emplace(kKetcham2007, rdaam_conversion());
        k07_drop_ = std::min(k07_drop_, rdaam_conversion().lowest_r());
    }
    if (zrdaam_)
        zircon_damage_.emplace(kGuenthner2013, zrdaam_conversion());
    return true;
}

void SampleModel::anneal_along_steps()
{
    const CohortOrigin origin = settings_.cohort_origin;
    if (k07_)
        apatite_.run(steps_, decay_, kKetcham2007, k07_drop_, apatite_damage_ ? &*apatite_damage_ : nullptr, origin);
    if (zrdaam_)
        zircon_.run(steps_, decay_, kGuenthner2013, zrdaam_conversion().lowest_r(), zircon_damage_ ? &*zircon_damage_ : nullptr, origin);
    if (k99_)
        ketcham1999_.run(steps_, decay_, kKetcham1999, k99_drop_, nullptr, origin);
    const std::size_t n = steps_.size();
    if (rdaam_) {
        rdaam_steps_.resize(n);
        for (std::size_t k = 0; k < n; ++k)
            rdaam_steps_[k] = rdaam_step(kFlowers2009, steps_.T_K[k]);
    }
    if (zrdaam_) {
        zrdaam_steps_.resize(n);
        for (std::size_t k = 0; k < n; ++k)
            zrdaam_steps_[k] = zrdaam_step(kGuenthner2013Zircon, steps_.T_K[k]);
    }
}

void SampleModel::predict(const Path &path, std::vector<Prediction> *out)
{
    resample(path, settings_.resolution.steps, &steps_);
    decay_increments(steps_, &decay_);
    anneal_along_steps();
    out->assign(kinds_.size(), Prediction{});
    if (!he_.empty())
        predict_he(out);
    for (FtDatum &d : ft_)
        predict_ft(d, &(*out)[d.datum]);
}

namespace {

// Annealed alpha dose of a grain from the per-isotope sums.
double dose_of(const std::array<double, kIsotopes> &alphas, const std::array<double, kIsotopes> &sum)
{
    return alphas[U238] * sum[U238] + alphas[U235] * sum[U235] + alphas[Th232] * sum[Th232]
           + alphas[Sm147] * sum[Sm147];
}

// The damage in the middle of step k, where the Crank-Nicolson step takes
// its diffusivity: the mean of the damage at the step's two ends.
double mid_step_dose(const std::array<double, kIsotopes> &alphas,
                     const std::vector<std::array<double, kIsotopes>> &end_of_step, std::size_t k)
{
    const double end = dose_of(alphas, end_of_step[k]);
    return k == 0 ? end / 2 : (dose_of(alphas, end_of_step[k - 1]) + end) / 2;
}

}  // namespace

double SampleModel::diffusivity(const HeGrain &g, std::size_t k) const
{
    switch (g.law) {
    case HeLaw::Rdaam:
        return rdaam_D(kFlowers2009, rdaam_steps_[k],
                       rdaam_rho_v(kFlowers2009, mid_step_dose(g.alphas, apatite_.dose(), k)));
    case HeLaw::Zrdaam:
        return zrdaam_D(kGuenthner2013Zircon, zrdaam_steps_[k], mid_step_dose(g.alphas, zircon_.dose(), k));
    case HeLaw::Arrhenius:
        break;
    }
    return arrhenius_D(g.arrhenius, steps_.T_K[k]);
}

void SampleModel::predict_he(std::vector<Prediction> *out)
{
    const std::size_t n = steps_.size(), grains = he_.size();
    D_.resize(grains);
    solver_.reset();
    for (std::size_t k = 0; k < n; ++k) {
        for (std::size_t g = 0; g < grains; ++g)
            D_[g] = diffusivity(he_[g], k);
        solver_.step(D_.data(), steps_.dt[k], decay_[k]);
    }
    for (std::size_t g = 0; g < grains; ++g) {
        const HeGrain &grain = he_[g];
        Prediction &p = (*out)[grain.datum];
        p.age_Ma = he_age(grain.N, solver_.bulk(static_cast<int>(g)));
        p.ft = grain.ft;
        p.has_loglik = grain.has_age;
        if (grain.has_age)
            p.loglik = age_loglik(p.age_Ma, grain.age, grain.sd, settings_.model_error);
    }
}

void SampleModel::predict_ft(FtDatum &d, Prediction *out)
{
    const std::vector<double> &r_mr = d.law == FtLaw::Ketcham1999 ? ketcham1999_.final_r() : apatite_.final_r();
    const std::size_t n = steps_.size();
    double age = 0;
    components_.clear();
    for (std::size_t k = 0; k < n; ++k) {
        const double r = fc_mr_to_lr(r_mr[k], d.rmr0, d.kappa);
        const double rho = track_density(r);
        if (rho <= 0)
            continue;
        age += rho * steps_.dt[k];
        // Tracks formed in the step, as 238U fissions (Myr of present
        // production), times their density: confined tracks are sampled in
        // proportion to both.
        const double weight = decay_[k][U238] / kLambda[U238] * rho;
        if (d.projected) {
            components_.push_back({weight, r * d.l0, d.l0 * reduced_sd_projected(r)});
        } else {
            const double rm = unprojected_reduced_length(d.law, r);
            components_.push_back({weight, rm * d.l0, d.l0 * reduced_sd_unprojected(rm)});
        }
    }
    d.distribution.assign(components_, kShortestTrack);
    out->age_Ma = settings_.normalise_aft ? age / kStandardDensity : age;
    out->mtl_um = d.distribution.mean();
    out->mtl_sd_um = d.distribution.sd();
    out->has_loglik = d.has_age || !d.lengths.empty();
    out->loglik = 0;
    if (d.has_age)
        out->loglik += age_loglik(out->age_Ma, d.age, d.sd, settings_.model_error);
    if (!d.lengths.empty())
        out->loglik += d.distribution.loglik(d.lengths);
}

double SampleModel::total_loglik(const std::vector<Prediction> &predictions)
{
    double sum = 0;
    for (const Prediction &p : predictions)
        if (p.has_loglik)
            sum += p.loglik;
    return sum;
}

const LengthDistribution &SampleModel::lengths(std::size_t datum) const
{
    return ft_[slot_[datum]].distribution;
}

const std::vector<double> &SampleModel::observed_lengths(std::size_t datum) const
{
    return ft_[slot_[datum]].lengths;
}

bool SampleModel::projected_lengths(std::size_t datum) const
{
    return ft_[slot_[datum]].projected;
}

}  // namespace models
