/*
 * Adapts the vitrinite model as a datum: predict takes %Ro at the present along the path and
 * scores it as a Gaussian observation, and fit reports the same comparison as ro_z.
 */
#include "vr_datum.h"

#include "models/fit.h"
#include "models/likelihood.h"

namespace models {

VrDatum::VrDatum(const Datum &d) : kinetics_(&vitrinite_kinetics(d.vr_model)), ro_(d.ro_pct), sd_(d.ro_sd_pct) {}

void VrDatum::predict(const PathTables &tables, Prediction *out)
{
    *out = Prediction{};
    out->ro_pct = vitrinite_ro(*kinetics_, tables.path());
    out->has_loglik = true;
    // %Ro observed with a Gaussian error, as an age is.
    out->loglik = age_loglik(out->ro_pct, ro_, sd_, 0);
}

std::vector<FitStatistic> VrDatum::fit(const Prediction &p) const
{
    FitStatistic f = age_statistic(p.ro_pct, ro_, sd_, 0);
    f.name = "ro_z";
    return {f};
}

}  // namespace models
