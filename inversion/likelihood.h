// What the sampler knows of the data: the log-likelihood of a history.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "inversion/prior.h"

namespace inversion {

// The grid on which predicted length densities are kept: 0 to 20 um.
inline constexpr int kLengthGrid = 201;
inline constexpr double kLengthStep = 0.1;

// What a proposal changed: the whole history (its nodes; any grain
// parameter may have changed too), or one grain parameter alone, which the
// likelihood may answer by recomputing the one datum that carries it.
struct Change {
    int parameter = -1;    // -1: the path
    static Change path() { return {}; }
    static Change grain(int j) { return {j}; }
};

class Likelihood {
public:
    virtual ~Likelihood() = default;
    // A copy with its own work space, for one chain.
    virtual std::unique_ptr<Likelihood> copy() const = 0;
    // ln L of a proposed history (NaN counts as impossible); what it
    // predicts is kept as the candidate's until the next proposal.
    virtual double propose(const PathState &s, const Change &change) = 0;
    // The candidate becomes the current history.
    virtual void accept() = 0;

    // The names of the values kept with each row of a chain (for example
    // the predicted age of each datum), and those values for the current
    // history, appended to *row.
    virtual std::vector<std::string> columns() const = 0;
    virtual void keep(const PathState &current, std::vector<double> *row) = 0;
    // For some kept rows, more: the predicted length densities (their width,
    // 0 for none, and their values, appended to *density) and the verdict
    // on the fit of the current history (models::Verdict as an int).
    virtual std::size_t density_width() const { return 0; }
    virtual void keep_detail(const PathState &, std::vector<double> *, int *verdict) { *verdict = 0; }

    // The data whose ln L is not finite along s (one line naming each), to
    // explain a run in which no history was possible.
    virtual std::string impossible_data(const PathState &s) = 0;
};

// No data: the sampler then draws from the prior itself.
class NoLikelihood : public Likelihood {
public:
    std::unique_ptr<Likelihood> copy() const override { return std::make_unique<NoLikelihood>(); }
    double propose(const PathState &, const Change &) override { return 0; }
    void accept() override {}
    std::vector<std::string> columns() const override { return {}; }
    void keep(const PathState &, std::vector<double> *) override {}
    std::string impossible_data(const PathState &) override { return ""; }
};

}  // namespace inversion
