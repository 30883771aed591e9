// histpred: predicted ages and track lengths of a sample along a thermal
// history. Reads the options, the history and the sample, predicts every
// datum with the sample models, and writes the tables.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "histpred.h"
#include "io/files.h"
#include "models/path.h"

namespace {

int fail(const std::string &message)
{
    std::fprintf(stderr, "histpred: %s\n", message.c_str());
    return 1;
}

// Values that are possible but unusual: reported, and the work goes on.
void warn(const std::vector<std::string> &warnings)
{
    for (const std::string &w : warnings)
        std::fprintf(stderr, "histpred: warning: %s\n", w.c_str());
}

// The output files, each written whole (a temporary name, then a rename),
// and none of them unless all can be: every file is opened before any is
// committed. An empty path is standard output.
class Outputs {
public:
    bool add(const std::string &path, const std::string &text, std::string *message)
    {
        if (path.empty()) {
            stdout_text_ += text;
            return true;
        }
        files_.emplace_back();
        if (!files_.back().open(path)) {
            *message = path + ": cannot create the file (" + std::strerror(errno) + ")";
            return false;
        }
        std::fputs(text.c_str(), files_.back().get());
        paths_.push_back(path);
        return true;
    }

    bool commit(std::string *message)
    {
        for (std::size_t k = 0; k < files_.size(); ++k)
            if (!files_[k].commit()) {
                *message = paths_[k] + ": cannot write the file";
                return false;
            }
        std::fputs(stdout_text_.c_str(), stdout);
        if (!stdout_ok()) {
            *message = "standard output cannot be written";
            return false;
        }
        return true;
    }

private:
    std::deque<AtomicOutFile> files_;
    std::vector<std::string> paths_;
    std::string stdout_text_;
};

}  // namespace

int main(int argc, char **argv)
{
    HistpredOptions options;
    std::string message;
    if (!histpred_options(argc, argv, &options, &message))
        return fail(message);
    if (options.help) {
        std::fputs(kHistpredHelp, stdout);
        return finish_with_stdout_check(0, "histpred: standard output cannot be written");
    }

    const models::HistoryRead history = models::read_history(options.history);
    if (!history.ok)
        return fail(history.message);
    warn(history.warnings);

    models::Sample sample;
    if (!models::read_sample(options.sample, &sample, &message))
        return fail(message);
    warn(sample.warnings);

    models::ModelSettings settings;
    settings.normalise_aft = options.normalise;
    models::SampleModel model;
    if (!model.prepare(sample, settings, &message))
        return fail(message);
    std::vector<models::Prediction> predictions;
    model.predict(history.path, &predictions);
    std::vector<std::string> warnings;
    if (!check_predictions(sample, model, predictions, &warnings, &message))
        return fail(message);
    warn(warnings);

    Outputs outputs;
    if (!outputs.add(options.output, prediction_table(sample, model, predictions), &message))
        return fail(message);
    if (!options.lengths.empty() && !outputs.add(options.lengths, length_table(sample, model), &message))
        return fail(message);
    if (!options.fit.empty() &&
        !outputs.add(options.fit, fit_table(sample, model, predictions, settings.model_error), &message))
        return fail(message);
    if (!outputs.commit(&message))
        return fail(message);
    return 0;
}
