/*
 * Builds posterior predicted-age curves for the sample's He grains. families() groups the AHe and
 * ZHe grains whose He law is not Arrhenius, and typical() turns each group into one synthetic
 * grain with the group's median radius and parent contents. eU_curves and radius_curves vary that
 * grain's eU or radius over kCurvePoints values spanning the group's range. predict_curve then
 * prepares a fresh models::SampleModel on these synthetic grains, predicts them along a strided
 * subset of the kept histories, and reduces each point's ages to a mean and a 2.5 to 97.5 % band.
 * Both entry points return nothing when only the prior was sampled.
 */
#include "curves.h"

#include <algorithm>
#include <cmath>

#include "inversion/summary.h"
#include "models/sample_model.h"

namespace inversion {

// A weighted sum of the three parents in ppm. It sets both a family's eU span and the factor by
// which the typical grain is rescaled.
double effective_uranium(const models::Datum &d)
{
    return d.U_ppm + 0.238 * d.Th_ppm + 0.0012 * d.Sm_ppm;
}

namespace {

// Points per curve. Both builders divide k by kCurvePoints - 1, so k = 0 gives the first end of
// the range and k = 15 the last.
constexpr int kCurvePoints = 16;
// Target count of histories per curve, used as a stride divisor. With 250 kept paths the stride is
// 250 / 100 = 2, giving 125 histories; with fewer than 100 paths every one is used.
constexpr std::size_t kCurveHistories = 100;

// Takes its argument by value because it sorts it, and quantile is handed the sorted copy.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return quantile(v, 0.5);
}

// The grains of one system, and the ones to predict along x.
struct Family {
    models::System system;
    std::vector<const models::Datum *> grains;
};

// AHe comes first, then ZHe. The grains are pointers into sample.data, so they stay valid only
// while that sample is unchanged; a system with no eligible grain yields no family.
std::vector<Family> families(const models::Sample &sample)
{
    std::vector<Family> out;
    for (models::System s : {models::System::AHe, models::System::ZHe}) {
        Family f{s, {}};
        for (const models::Datum &d : sample.data)
            if (d.system == s && d.he_law != models::HeLaw::Arrhenius)
                f.grains.push_back(&d);
        if (!f.grains.empty())
            out.push_back(f);
    }
    return out;
}

// Predicts the synthetic grains along a subset of the kept histories.
AgeCurve predict_curve(const Report &r, models::System system, const std::vector<double> &x,
                       const std::vector<models::Datum> &grains)
{
    AgeCurve c;
    c.system = system;
    models::Sample sample;
    sample.path = r.job->sample.path;
    sample.data = grains;
    models::SampleModel model;
    std::string message;
    // If the model cannot be prepared on the synthetic grains, the curve comes back with only its
    // system set and no points.
    if (!model.prepare(sample, models::ModelSettings{}, &message))
        return c;
    const std::vector<const PathState *> paths = all_paths(r);
    // For 100 or more kept paths, the integer stride paths / 100 yields between 100 and 199
    // histories; for example, 199 paths give stride 1 and 200 give stride 2.
    const std::size_t step = std::max<std::size_t>(1, paths.size() / kCurveHistories);
    std::vector<std::vector<double>> ages(x.size());
    std::vector<models::Prediction> p;
    for (std::size_t i = 0; i < paths.size(); i += step) {
        models::Path path;
        // A history whose reference path (offset 0) cannot be built is skipped, so its points rest
        // on fewer ages.
        if (paths[i]->path(0, &path) != models::PathFault::None)
            continue;
        // Predictions come back in the order of the synthetic grains, so p[k] belongs to x[k].
        model.predict(path, &p);
        for (std::size_t k = 0; k < x.size(); ++k)
            ages[k].push_back(p[k].age_Ma);
    }
    for (std::size_t k = 0; k < x.size(); ++k) {
        // quantile needs the ages sorted. A point with no ages is dropped, so c.x can be shorter
        // than x.
        std::sort(ages[k].begin(), ages[k].end());
        if (ages[k].empty())
            continue;
        double sum = 0;
        for (double a : ages[k])
            sum += a;
        c.x.push_back(x[k]);
        c.mean.push_back(sum / ages[k].size());
        c.lo95.push_back(quantile(ages[k], 0.025));
        c.hi95.push_back(quantile(ages[k], 0.975));
    }
    return c;
}

// The least and the greatest of a quantity over the grains of a family.
template <class F>
std::pair<double, double> span(const Family &f, F value)
{
    // lo starts at infinity and hi at 0, so the result is the true least and greatest value for
    // positive quantities.
    double lo = INFINITY, hi = 0;
    for (const models::Datum *d : f.grains) {
        lo = std::min(lo, value(*d));
        hi = std::max(hi, value(*d));
    }
    return {lo, hi};
}

models::Datum typical(const Family &f)
{
    std::vector<double> radius, U, Th, Sm;
    for (const models::Datum *d : f.grains) {
        radius.push_back(d->radius_um);
        U.push_back(d->U_ppm);
        Th.push_back(d->Th_ppm);
        Sm.push_back(d->Sm_ppm);
    }
    // The other fields are copied from the family's first grain. The observed age, the
    // uncertainties and the steps are then cleared, since the synthetic grain is only predicted.
    models::Datum g = *f.grains.front();
    g.radius_um = median(radius);
    g.U_ppm = median(U);
    g.Th_ppm = median(Th);
    g.Sm_ppm = median(Sm);
    g.has_age = false;
    g.radius_sd_um = g.eU_rsd = 0;
    g.steps.clear();
    return g;
}

}  // namespace

std::vector<AgeCurve> eU_curves(const Report &r)
{
    std::vector<AgeCurve> out;
    if (r.job->options.settings.prior_only)
        return out;
    for (const Family &f : families(r.job->sample)) {
        const auto [lo, hi] = span(f, effective_uranium);
        const models::Datum base = typical(f);
        // The rescaling below divides by this eU, so a family whose median composition has no
        // positive eU gets no curve.
        if (!(effective_uranium(base) > 0))
            continue;
        std::vector<double> x;
        std::vector<models::Datum> grains;
        for (int k = 0; k < kCurvePoints; ++k) {
            // The grid is geometric, from half the least eU to twice the greatest. For lo = 10 and
            // hi = 40 the ratio is 16, so it runs from 5 to 80 ppm, each step multiplying by
            // 16^(1/15), about 1.20.
            const double eU = 0.5 * lo * std::pow(4 * hi / lo, k / (kCurvePoints - 1.0));
            models::Datum g = base;
            // Scaling U, Th and Sm by one factor gives the target eU while keeping the typical
            // Th/U and Sm/U ratios.
            const double scale = eU / effective_uranium(base);
            g.U_ppm *= scale;
            g.Th_ppm *= scale;
            g.Sm_ppm *= scale;
            x.push_back(eU);
            grains.push_back(g);
        }
        out.push_back(predict_curve(r, f.system, x, grains));
    }
    return out;
}

std::vector<AgeCurve> radius_curves(const Report &r)
{
    std::vector<AgeCurve> out;
    if (r.job->options.settings.prior_only)
        return out;
    for (const Family &f : families(r.job->sample)) {
        const auto [lo, hi] = span(f, [](const models::Datum &d) { return d.radius_um; });
        const models::Datum base = typical(f);
        std::vector<double> x;
        std::vector<models::Datum> grains;
        for (int k = 0; k < kCurvePoints; ++k) {
            models::Datum g = base;
            // The grid is linear, from 0.7 of the least radius to 1.3 of the greatest. For lo = 40
            // and hi = 80 um it runs from 28 to 104 um in 15 steps of about 5.07 um.
            g.radius_um = 0.7 * lo + (1.3 * hi - 0.7 * lo) * k / (kCurvePoints - 1.0);
            x.push_back(g.radius_um);
            grains.push_back(g);
        }
        out.push_back(predict_curve(r, f.system, x, grains));
    }
    return out;
}

}  // namespace inversion
