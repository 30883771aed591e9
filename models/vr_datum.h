// A vitrinite reflectance datum: %Ro at the present along the path, from the
// parallel reactions of Easy%Ro or Basin%Ro integrated exactly over each
// linear segment.
#pragma once

#include "models/datum.h"
#include "models/vitrinite.h"

namespace models {

class VrDatum : public DatumModel {
public:
    explicit VrDatum(const Datum &d);
    std::unique_ptr<DatumModel> clone() const override { return std::make_unique<VrDatum>(*this); }
    TableNeeds needs() const override { return {}; }
    void predict(const PathTables &tables, Prediction *out) override;
    std::vector<FitStatistic> fit(const Prediction &p) const override;

private:
    const VitriniteKinetics *kinetics_;
    double ro_, sd_;
};

}  // namespace models
