// histpred: the predicted ages and track lengths of a sample along a thermal
// history. The option reader and the two output tables, callable in-process.
#pragma once

#include <string>
#include <vector>

#include "models/sample.h"
#include "models/sample_model.h"

struct HistpredOptions {
    std::string history, sample, output, lengths;
    bool normalise = true;
    bool help = false;
};

// Reads the command line. False with *message (one line) on an unknown
// option, an option without its value, or a missing -t or -s.
bool histpred_options(int argc, char **argv, HistpredOptions *out, std::string *message);

// The help text.
extern const char *const kHistpredHelp;

// The predictions as CSV: the sample's own columns, then pred_age_Ma, ft,
// pred_mtl_um, pred_mtl_sd_um and loglik ("%.10g"; a cell that does not
// apply to the datum is empty).
std::string prediction_table(const models::Sample &sample, const std::vector<models::Prediction> &p);

// The predicted length distribution of each fission-track datum:
// grain,length_um,density on a 0.1 um grid from 0 to 20 um.
std::string length_table(const models::Sample &sample, const models::SampleModel &model);
