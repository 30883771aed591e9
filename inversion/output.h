// The files of an inversion, each written whole or not at all.
#pragma once

#include <string>
#include <vector>

#include "inversion/constraints.h"
#include "inversion/sampler.h"
#include "models/sample.h"
#include "models/sample_model.h"

namespace inversion {

struct Report {
    std::string sample_path, constraints_path;
    const models::Sample *sample = nullptr;
    const Constraints *constraints = nullptr;
    const SamplerSettings *settings = nullptr;
    std::vector<ChainResult> chains;   // in chain order
    int threads = 1;
    int processes = 1;
    double seconds = 0;
};

// Times of summary.csv, from the oldest possible start to the present.
inline constexpr int kSummaryTimes = 201;

// The text of each file (the tests compare them byte for byte).
std::string chain_text(const ChainResult &chain);
std::string summary_text(const Report &report);
std::string history_of(const PathState &s);

// Writes chain_<c>.csv, summary.csv, maxlik.hst, predictions.csv,
// diagnostics.txt and the figures (paths, ages, lengths_<grain>, traces; PNG
// and SVG) into dir, which exists. model is a prepared model of the sample
// (it predicts the best history). False with *message naming the file that
// could not be written.
bool write_report(const std::string &dir, const Report &report, models::SampleModel model, std::string *message);

// Makes the folder dir (and its parents) unless it exists. False with
// *message when it cannot be made or is not a folder.
bool make_folder(const std::string &dir, std::string *message);

}  // namespace inversion
