// An apatite fission-track datum: its pooled age and its predicted length
// distribution along a path, from the tracks of the most resistant apatite
// (Ketcham et al. 2007 or 1999) converted to the datum's kinetics.
#pragma once

#include "models/datum.h"

namespace models {

class AftDatum : public DatumModel {
public:
    AftDatum(const Datum &d, const DatumSettings &settings);
    std::unique_ptr<DatumModel> clone() const override { return std::make_unique<AftDatum>(*this); }
    TableNeeds needs() const override;
    void predict(const PathTables &tables, Prediction *out) override;
    void set_parameter(ParameterKind kind, double value) override;

    const LengthDistribution *lengths() const override { return &distribution_; }
    const std::vector<double> *observed_lengths() const override { return &lengths_; }
    bool projected() const override { return projected_; }

private:
    void set_kinetics();

    FtLaw law_;
    bool has_dpar_, has_l0_;
    double dpar_, rmr0_, kappa_, l0_;
    bool kinetics_vary_ = false;          // rmr0 is a parameter of the chain
    bool projected_;
    std::vector<double> lengths_;         // observed, projected when angles were given
    bool has_age_;
    double age_, sd_;
    DatumSettings settings_;
    LengthDistribution distribution_;
    std::vector<LengthComponent> components_;
};

// Lengths as a prediction is compared with them: c-axis projected when every
// track has its angle.
std::vector<double> comparable_lengths(const TrackLengths &t);

}  // namespace models
