// A predicted distribution of confined track lengths: a mixture of one
// Gaussian per surviving cohort, truncated below the shortest observable
// track and normalised over what remains.
#pragma once

#include <vector>

namespace models {

struct LengthComponent {
    double weight;     // production of the cohort times its track density
    double mean_um, sd_um;
};

class LengthDistribution {
public:
    // Replaces the components; those of weight 0 are left out. truncate_um
    // is the shortest observable length.
    void assign(const std::vector<LengthComponent> &components, double truncate_um);

    // False when no track is left (every cohort annealed): the distribution
    // is then empty and every density is 0.
    bool empty() const { return total_ <= 0; }
    // Probability density at l (um), 0 below the truncation.
    double density(double l_um) const;
    // Probability of a length at or below l (um): 0 below the truncation,
    // rising to 1; in closed form from the normal tails of the components.
    // 0 everywhere when the distribution is empty.
    double cdf(double l_um) const;
    // Mean and standard deviation of the truncated mixture, in closed form.
    double mean() const { return mean_; }
    double sd() const { return sd_; }
    // Sum of ln density over the lengths (-infinity when one is impossible).
    double loglik(const std::vector<double> &lengths_um) const;

private:
    std::vector<LengthComponent> parts_;
    double truncate_ = 0, total_ = 0, mean_ = 0, sd_ = 0;
};

// The standard normal density and upper tail.
double normal_density(double z);
double normal_upper_tail(double z);

}  // namespace models
