/*
 * Builds one model for each datum of a sample and predicts them all along a path. prepare turns
 * each datum into a datum model, gathers the table needs of the AFT and He data, and registers
 * every He grain with one shared HeSolver. predict builds one of the two PathTables from the path,
 * steps the He grains together group by group, and lets every other datum read the same tables.
 * kinds_, data_ and the output vector follow the sample's order, he_ lists the He data's positions
 * in that order, and profiled_ lists positions within he_. keep_last and predict_datum work on
 * whichever table slot was last kept.
 */
#include "sample_model.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "models/aft_datum.h"
#include "models/fission_track.h"
#include "models/he_grain.h"
#include "models/vr_datum.h"
#include "models/zft_datum.h"

namespace models {

const char *parameter_name(ParameterKind kind)
{
    switch (kind) {
    case ParameterKind::Radius: return "radius_um";
    case ParameterKind::EUFactor: return "eU_factor";
    case ParameterKind::Dpar: return "dpar_um";
    case ParameterKind::Rmr0: return "rmr0";
    }
    return "";
}

SampleModel::SampleModel() = default;
SampleModel::~SampleModel() = default;
SampleModel::SampleModel(SampleModel &&) noexcept = default;
SampleModel &SampleModel::operator=(SampleModel &&) noexcept = default;

// Datum models are held by unique_ptr, so each is copied through clone(); every other member, the
// solver and both table slots included, is copied as it is.
SampleModel::SampleModel(const SampleModel &o)
    : settings_(o.settings_), kinds_(o.kinds_), parameters_(o.parameters_), he_(o.he_), profiled_(o.profiled_),
      he_changed_(o.he_changed_),
      solver_(o.solver_), D_(o.D_), tables_{o.tables_[0], o.tables_[1]}, last_(o.last_), current_(o.current_)
{
    for (const auto &d : o.data_)
        data_.push_back(d->clone());
}

SampleModel &SampleModel::operator=(const SampleModel &o)
{
    if (this != &o) {
        // Copy, then move: *this changes only after the whole copy, clones included, has been
        // built.
        SampleModel copy(o);
        *this = std::move(copy);
    }
    return *this;
}

namespace {

std::string datum_name(const Sample &sample, const Datum &d)
{
    char line[32];
    // Builds the prefix "path:line: grain G: " that every prepare message starts with; 32 bytes
    // hold the colon, any int line number and the fixed text.
    std::snprintf(line, sizeof line, ":%d: grain ", d.line);
    return sample.path + line + d.grain + ": ";
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The parameters of a datum measured with an uncertainty.
void add_parameters(std::size_t i, const Datum &d, std::vector<GrainParameter> *out)
{
    // A zero or negative sd leaves the quantity fixed, and only a positive one adds an entry. The
    // eU entry takes 1 where the others take the measured value, and rmr0's last bound is 1 where
    // the others' is infinity.
    if (d.radius_sd_um > 0)
        out->push_back({i, ParameterKind::Radius, d.radius_um, d.radius_sd_um, 0, kInfinity});
    if (d.eU_rsd > 0)
        out->push_back({i, ParameterKind::EUFactor, 1, d.eU_rsd, 0, kInfinity});
    if (d.dpar_sd_um > 0)
        out->push_back({i, ParameterKind::Dpar, d.dpar_um, d.dpar_sd_um, 0, kInfinity});
    if (d.rmr0_sd > 0)
        out->push_back({i, ParameterKind::Rmr0, d.rmr0, d.rmr0_sd, 0, 1});
}

}  // namespace

bool SampleModel::prepare(const Sample &sample, const ModelSettings &settings, std::string *message)
{
    // Every member is rebuilt, so a model can be prepared again for another sample; the solver is
    // recreated with the new resolution before any grain is added to it.
    settings_ = settings;
    kinds_.clear();
    data_.clear();
    parameters_.clear();
    he_.clear();
    profiled_.clear();
    solver_ = HeSolver(settings.resolution.cells, settings.resolution.stretch);
    const DatumSettings ds{settings.normalise_aft, settings.model_error};
    TableNeeds needs;
    bool arrhenius = false, zircon = false;
    for (std::size_t i = 0; i < sample.data.size(); ++i) {
        const Datum &d = sample.data[i];
        kinds_.push_back(d.system);
        add_parameters(i, d, &parameters_);
        if (d.system == System::AFT) {
            auto f = std::make_unique<AftDatum>(d, ds);
            const std::vector<double> &lengths = *f->observed_lengths();
            // The lengths are checked as the datum compares them, projected when it projects; the
            // first one below kShortestTrack stops prepare, with its 1-based number, its file and
            // its length.
            for (std::size_t k = 0; k < lengths.size(); ++k)
                if (lengths[k] < kShortestTrack) {
                    char buf[160];
                    std::snprintf(buf, sizeof buf,
                                  "track %zu of %s is %.4g um%s, shorter than the %.2f um the annealing "
                                  "model can predict",
                                  k + 1, d.lengths_file.c_str(), lengths[k],
                                  f->projected() ? " once projected on the c axis" : "", kShortestTrack);
                    *message = datum_name(sample, d) + buf;
                    return false;
                }
            needs.add(f->needs());
            data_.push_back(std::move(f));
            continue;
        }
        if (d.system == System::VR) {
            data_.push_back(std::make_unique<VrDatum>(d));
            continue;
        }
        if (d.system == System::ZFT) {
            // Zircon tracks anneal where apatite keeps nothing: the steps stay
            // fine up to the zircon systems' limit.
            zircon = true;
            data_.push_back(std::make_unique<ZftDatum>(d, ds));
            continue;
        }
        // Any datum that is not AFT, VR or ZFT becomes an He grain, and one with step-heating
        // steps must be a sphere.
        if (!d.steps.empty() && d.geometry != Geometry::Sphere) {
            *message = datum_name(sample, d) + "a 4He/3He experiment (steps_file) is modelled in a sphere: give the "
                                               "grain's equivalent-sphere radius with geometry sphere";
            return false;
        }
        auto g = std::make_unique<HeGrain>(d, ds, settings.resolution);
        needs.add(g->needs());
        // predict_he later addresses this grain in the solver by its position in he_, the index g
        // passed to update and bulk.
        g->add_to(&solver_);
        // profiled_ records the position in he_, not the datum index, and grows in ascending
        // order, which predict_he relies on to walk it group by group.
        if (g->has_steps())
            profiled_.push_back(he_.size());
        he_.push_back(i);
        arrhenius = arrhenius || d.he_law == HeLaw::Arrhenius;
        zircon = zircon || d.system == System::ZHe;
        data_.push_back(std::move(g));
    }
    // Flags start clear; set_parameter raises them.
    he_changed_.assign(he_.size(), false);
    D_.resize(he_.size());
    // A hot_C that is not finite counts as unset. With any Arrhenius grain it stays so, since that
    // law has no open temperature; otherwise any ZFT or ZHe datum picks the zircon limit, so a
    // sample of AFT and ZHe data gets kZirconOpen.
    if (!std::isfinite(settings_.resolution.steps.hot_C) && !arrhenius)
        settings_.resolution.steps.hot_C = zircon ? kZirconOpen : kApatiteOpen;
    // Both slots get the same configuration, so either can serve as the last or the current one.
    for (PathTables &t : tables_)
        t.configure(needs, settings_.resolution.steps, settings_.cohort_origin);
    last_ = current_ = 0;
    return true;
}

void SampleModel::predict_he(const PathTables &tables, std::vector<Prediction> *out)
{
    // Grains whose parameter changed since the last solve are pushed into the solver again before
    // it is reset and stepped.
    for (std::size_t g = 0; g < he_.size(); ++g)
        if (he_changed_[g]) {
            static_cast<const HeGrain &>(*data_[he_[g]]).update(&solver_, static_cast<int>(g));
            he_changed_[g] = false;
        }
    const Steps &steps = tables.steps();
    solver_.reset();
    for (std::size_t g : profiled_)
        static_cast<HeGrain &>(*data_[he_[g]]).reset_profile();
    // Group by group, every step: a group's cells stay in the cache.
    std::size_t next_profiled = 0;
    for (int group = 0; group < solver_.groups(); ++group) {
        const std::size_t begin = static_cast<std::size_t>(group) * HeSolver::kGroup;
        const std::size_t end = std::min(he_.size(), begin + HeSolver::kGroup);
        // Because profiled_ is ascending, this group's profiled grains are the run from
        // first_profiled to next_profiled. For a group covering positions 0 to 3 with profiled_ =
        // {1, 5}, next_profiled stops at 1, so only grain 1 steps a profile here.
        const std::size_t first_profiled = next_profiled;
        while (next_profiled < profiled_.size() && profiled_[next_profiled] < end)
            ++next_profiled;
        for (std::size_t k = 0; k < steps.size(); ++k) {
            for (std::size_t g = begin; g < end; ++g)
                D_[g] = static_cast<const HeGrain &>(*data_[he_[g]]).diffusivity(tables, k);
            solver_.step_group(group, D_.data(), steps.dt[k], tables.decay()[k]);
            // Each profile is stepped with the same D as its grain's cells in the solver, read
            // from D_ by its position in he_.
            for (std::size_t q = first_profiled; q < next_profiled; ++q)
                static_cast<HeGrain &>(*data_[he_[profiled_[q]]]).step_profile(D_[profiled_[q]], steps.dt[k],
                                                                                 tables.decay()[k]);
        }
    }
    // Each grain's result goes to its datum's slot in out, which predict has already sized to the
    // whole sample.
    for (std::size_t g = 0; g < he_.size(); ++g)
        static_cast<HeGrain &>(*data_[he_[g]]).finish(tables, solver_.bulk(static_cast<int>(g)), &(*out)[he_[g]]);
}

void SampleModel::predict(const Path &path, std::vector<Prediction> *out)
{
    // Builds into the slot not held as current, so the kept tables survive any number of trial
    // paths until keep_last.
    last_ = 1 - current_;
    PathTables &tables = tables_[last_];
    tables.build(path);
    // Every prediction is reset first; each datum's slot is then written once, by predict_he or by
    // the loop below.
    out->assign(kinds_.size(), Prediction{});
    if (!he_.empty())
        predict_he(tables, out);
    // AHe and ZHe data are skipped here because predict_he has already written them.
    for (std::size_t i = 0; i < data_.size(); ++i)
        if (kinds_[i] != System::AHe && kinds_[i] != System::ZHe)
            data_[i]->predict(tables, &(*out)[i]);
}

void SampleModel::keep_last()
{
    // Only the index moves; the next predict then builds into the other slot.
    current_ = last_;
}

void SampleModel::predict_datum(std::size_t datum, Prediction *out)
{
    // Reads the kept tables, not those of the last predict, which may differ from them.
    data_[datum]->predict(tables_[current_], out);
}

double SampleModel::total_loglik(const std::vector<Prediction> &predictions)
{
    // Data with no observation add nothing; an empty vector sums to 0.
    double sum = 0;
    for (const Prediction &p : predictions)
        if (p.has_loglik)
            sum += p.loglik;
    return sum;
}

std::vector<GrainParameter> SampleModel::parameters() const
{
    return parameters_;
}

void SampleModel::set_parameter(std::size_t datum, ParameterKind kind, double value)
{
    data_[datum]->set_parameter(kind, value);
    // he_ holds each datum at most once, so at most one flag is set; it makes the next predict_he
    // push the grain's new parameters into the shared solver.
    for (std::size_t g = 0; g < he_.size(); ++g)
        if (he_[g] == datum)
            he_changed_[g] = true;
}

const LengthDistribution &SampleModel::lengths(std::size_t datum) const
{
    return *data_[datum]->lengths();
}

const std::vector<double> &SampleModel::observed_lengths(std::size_t datum) const
{
    return *data_[datum]->observed_lengths();
}

bool SampleModel::projected_lengths(std::size_t datum) const
{
    return data_[datum]->projected();
}

}  // namespace models
