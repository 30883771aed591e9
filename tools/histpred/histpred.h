// histpred: the predicted ages and track lengths of a sample along a thermal
// history. The option reader and the two output tables, callable in-process.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "models/path.h"
#include "models/sample.h"
#include "models/sample_set.h"

struct HistpredOptions {
    std::string history, sample, output, lengths, fit, ratios;
    bool normalise = true;
    bool help = false;
    // The geothermal gradient (C/km) of a profile, constant through time.
    bool has_gradient = false;
    double gradient = 0;
};

// The gradient at each point of the history for the samples of a profile:
// -G, or the history's third column (not both). Empty for a file of one
// position. False, with *message, when a profile has none, or a file of one
// position is given one.
bool profile_gradient(const HistpredOptions &options, const models::Sample &sample,
                      const models::HistoryRead &history, std::vector<double> *gradient, std::string *message);

// Reads the command line. False with *message (one line) on an unknown
// option, an option without its value, or a missing -t or -s.
bool histpred_options(int argc, char **argv, HistpredOptions *out, std::string *message);

// The help text.
extern const char *const kHistpredHelp;

// Checks that every prediction is a number that can be printed. False, with
// *message naming the datum and the cause, when one is not (a He grain whose
// model gave no finite He content). A datum whose measured tracks this path
// makes impossible (a track where the predicted density is 0) has no
// log-likelihood to print: a warning in *warnings says so.
bool check_predictions(const models::Sample &sample, const models::SampleSet &model,
                       const std::vector<models::Prediction> &p, std::vector<std::string> *warnings,
                       std::string *message);

// The names of the prediction columns for a sample: pred_age_Ma, ft,
// pred_mtl_um, pred_mtl_sd_um and loglik; then pred_ro_pct when a datum is
// vitrinite, and obs_pooled_age_Ma, obs_central_age_Ma and dispersion when
// one has grain counts.
std::vector<std::string> prediction_columns(const models::Sample &sample);

// Their values for datum i, NaN (kNoValue) where the cell is empty: a column
// that does not apply to the datum, a mean length and its SD when the path
// leaves no track, loglik when the path makes an observation impossible.
inline constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();
std::vector<double> prediction_values(const models::Sample &sample, const models::SampleSet &model,
                                      const std::vector<models::Prediction> &p, std::size_t i);

// The predictions as CSV: the sample's own columns, then pred_age_Ma, ft,
// pred_mtl_um, pred_mtl_sd_um and loglik ("%.10g"; a cell that does not
// apply to the datum is empty, and so are the mean length and its SD when the
// path leaves no track, and loglik when the path makes an observation
// impossible).
std::string prediction_table(const models::Sample &sample, const models::SampleSet &model,
                             const std::vector<models::Prediction> &p);

// How well the path fits each observation (--fit), as CSV:
// sample,grain,system,statistic,n,observed,predicted,sigma,value,p with one
// row per statistic: age_z (an age's z-score), lengths_ks (the
// Kolmogorov-Smirnov distance of a track-length set), mtl_z (the z-score of
// the mean track length; sigma its standard error); then a row "verdict"
// whose value is good, acceptable or poor and p the least p (both empty
// without any observation). A cell with no value is empty.
std::string fit_table(const models::Sample &sample, const models::SampleSet &model,
                      const std::vector<models::Prediction> &p);

// The predicted ratio evolution of each 4He/3He experiment (-R):
// grain,step,f3_cum,R_pred,R_obs,R_obs_sd,f3_obs_cum with one row per lab
// step (its number, or "fusion"): the predicted cumulative 3He fraction at
// its end, the step's 4He/3He over the bulk ratio, predicted and observed
// (empty where the step has no 3He), and the measured cumulative 3He
// fraction.
std::string ratio_table(const models::Sample &sample, const std::vector<models::Prediction> &p);

// The predicted length distribution of each fission-track datum:
// grain,length_um,density on a 0.1 um grid from 0 to 20 um.
std::string length_table(const models::Sample &sample, const models::SampleSet &model);
