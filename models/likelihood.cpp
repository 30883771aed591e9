/*
 * Gaussian log-density of a predicted age about the observed one; the model error adds a spread
 * proportional to the observed age.
 */
#include "likelihood.h"

#include <cmath>

namespace models {

double age_loglik(double predicted, double observed, double sd, double model_error)
{
    constexpr double kTwoPi = 6.28318530717958647693;
    const double model_sd = model_error * observed;
    const double s2 = sd * sd + model_sd * model_sd;
    const double d = predicted - observed;
    return -0.5 * (std::log(kTwoPi * s2) + d * d / s2);
}

}  // namespace models
