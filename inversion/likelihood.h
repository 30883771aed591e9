// What the sampler knows of the data: the log-likelihood of a history.
#pragma once

#include <memory>
#include <vector>

#include "inversion/prior.h"
#include "models/sample_model.h"

namespace inversion {

struct ChainResult;

class Likelihood {
public:
    virtual ~Likelihood() = default;
    // A copy with its own work space, for one chain.
    virtual std::unique_ptr<Likelihood> copy() const = 0;
    // ln L of a proposed history; what it predicts is kept as the
    // candidate's until the next proposal.
    virtual double propose(const PathState &s) = 0;
    // The candidate becomes the current history.
    virtual void accept() = 0;
    // Appends to the chain's result what is kept of the current history:
    // per datum, its predicted age and mean track length; with density, the
    // predicted length densities of the data with lengths.
    virtual void keep(const PathState &current, bool density, ChainResult *out) = 0;
};

// The likelihood of a sample's data by the sample models.
class SampleLikelihood : public Likelihood {
public:
    explicit SampleLikelihood(const models::SampleModel &model);
    std::unique_ptr<Likelihood> copy() const override;
    double propose(const PathState &s) override;
    void accept() override;
    void keep(const PathState &current, bool density, ChainResult *out) override;

private:
    models::SampleModel model_;
    std::vector<models::Prediction> current_, candidate_;
    std::vector<std::size_t> with_lengths_;
};

// No data: the sampler then draws from the prior itself.
class NoLikelihood : public Likelihood {
public:
    std::unique_ptr<Likelihood> copy() const override { return std::make_unique<NoLikelihood>(); }
    double propose(const PathState &) override { return 0; }
    void accept() override {}
    void keep(const PathState &, bool, ChainResult *) override {}
};

}  // namespace inversion
