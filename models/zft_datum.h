// A zircon fission-track datum: its age by the decay-consistent sum over the
// cohorts of each step (formed inside their step, so that the age is
// converged in the step), and the mean and SD of its predicted lengths.
//
// Zircon lengths are compared through their mean: no spread of the lengths
// of one cohort is published for zircon, so the lengths enter as their
// observed mean, with the standard error of that mean (their SD over the
// square root of their number) and the uncertainty of l0 added in
// quadrature, against the predicted mean.
#pragma once

#include "models/datum.h"
#include "models/zircon_ft.h"

namespace models {

class ZftDatum : public DatumModel {
public:
    ZftDatum(const Datum &d, const DatumSettings &settings);
    std::unique_ptr<DatumModel> clone() const override { return std::make_unique<ZftDatum>(*this); }
    TableNeeds needs() const override { return {}; }
    void predict(const PathTables &tables, Prediction *out) override;
    std::vector<FitStatistic> fit(const Prediction &p) const override;

private:
    // The mean observed length against the prediction.
    FitStatistic mean_length(const Prediction &p) const;

    const ZirconTrackLaw *law_;
    bool has_age_;
    double age_, sd_, model_error_;
    std::vector<double> lengths_;
    double mean_length_ = 0, mean_length_se_ = 0;
    ZirconFissionTrack tracks_;
};

}  // namespace models
