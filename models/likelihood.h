// Log-likelihood of one datum given its prediction.
#pragma once

namespace models {

// An age (Ma) observed with 1-sigma sd against the prediction: Gaussian with
// variance sd^2 + (model_error * observed)^2, normalisation included
// (ln L = -[ln(2 pi s^2) + (predicted - observed)^2 / s^2] / 2), so that
// likelihoods with different model errors compare.
double age_loglik(double predicted, double observed, double sd, double model_error);

}  // namespace models
