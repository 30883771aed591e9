#include "histpred.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "models/csv.h"
#include "models/fit.h"

const char *const kHistpredHelp =
    "histpred: predicted ages and track lengths of a sample along a thermal history\n"
    "\n"
    "Usage: histpred -t HISTORY -s SAMPLE.csv [-o OUT.csv] [-L LENGTHS.csv] [--fit FIT.csv]\n"
    "                [--no-normalise]\n"
    "\n"
    "  -t HISTORY      thermal history: pairs \"time temperature\", time in Ma (past\n"
    "                  negative, up to 0), temperature in degrees C, linear between\n"
    "                  points; He and tracks accumulate from the first point\n"
    "  -s SAMPLE.csv   the sample: one row per datum (AHe, ZHe, AFT, ZFT, VR)\n"
    "  -o OUT.csv      write the predictions there (default: standard output)\n"
    "  -L LENGTHS.csv  write the predicted length distribution of each AFT datum\n"
    "                  there: grain,length_um,density on a 0.1 um grid, 0 to 20 um\n"
    "  --fit FIT.csv   write how well the history fits each observation there:\n"
    "                  sample,grain,system,statistic,n,observed,predicted,sigma,\n"
    "                  value,p, a row per statistic (age_z: an age's z-score;\n"
    "                  lengths_ks: the Kolmogorov-Smirnov distance of the track\n"
    "                  lengths; mtl_z: the mean length's z-score, sigma its\n"
    "                  standard error), then the verdict: good when every p is\n"
    "                  at least 0.5, acceptable when every p is at least 0.05,\n"
    "                  else poor\n"
    "  --no-normalise  report AFT ages unnormalised (by default they are divided\n"
    "                  by 0.893, the reduced density of the age standard, as\n"
    "                  zeta-calibrated ages are)\n"
    "  -h, --help      print this help and exit\n"
    "\n"
    "Output: CSV, the sample's own columns, then pred_age_Ma (He: raw age; AFT:\n"
    "pooled age), ft (He: production-weighted ejection factor), pred_mtl_um and\n"
    "pred_mtl_sd_um (AFT: mean and standard deviation of the predicted lengths,\n"
    "c-axis projected when the length file has angles; empty when no track is\n"
    "left) and loglik (data with an observation; empty when the history makes a\n"
    "measured track impossible). Unusual values are reported on standard error\n"
    "as \"histpred: warning: ...\". Exit status 0, or 1 with a message on\n"
    "standard error.\n";

bool histpred_options(int argc, char **argv, HistpredOptions *out, std::string *message)
{
    HistpredOptions o;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        std::string *value = nullptr;
        if (!std::strcmp(arg, "-h") || !std::strcmp(arg, "--help")) {
            o.help = true;
            *out = o;
            return true;
        }
        if (!std::strcmp(arg, "--no-normalise")) {
            o.normalise = false;
            continue;
        }
        if (!std::strcmp(arg, "-t"))
            value = &o.history;
        else if (!std::strcmp(arg, "-s"))
            value = &o.sample;
        else if (!std::strcmp(arg, "-o"))
            value = &o.output;
        else if (!std::strcmp(arg, "-L"))
            value = &o.lengths;
        else if (!std::strcmp(arg, "--fit"))
            value = &o.fit;
        if (value == nullptr) {
            *message = std::string("unknown option \"") + arg + "\" (histpred -h lists the options)";
            return false;
        }
        if (i + 1 >= argc || argv[i + 1][0] == '\0') {
            *message = std::string("option ") + arg + " needs a file name";
            return false;
        }
        *value = argv[++i];
    }
    if (o.history.empty() || o.sample.empty()) {
        *message = "a history (-t) and a sample (-s) are needed (histpred -h for help)";
        return false;
    }
    *out = o;
    return true;
}

namespace {

std::string number(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

void append_row(std::string *out, const std::vector<std::string> &cells)
{
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (k > 0)
            *out += ',';
        *out += models::csv_quote(cells[k]);
    }
    *out += '\n';
}

}  // namespace

namespace {

// "<sample file>:<line>: grain "<name>": ", the datum a message is about.
std::string datum_name(const models::Sample &sample, const models::Datum &d)
{
    return models::csv::shown(sample.path) + ":" + std::to_string(d.line) + ": grain " +
           models::csv::quote_value(d.grain) + ": ";
}

bool is_ft(const models::Datum &d)
{
    return d.system == models::System::AFT;
}

// Why a fission-track datum with measured tracks has no likelihood.
std::string impossible_tracks(const models::SampleModel &model, std::size_t i)
{
    if (model.lengths(i).empty())
        return "this history leaves no track (every one is annealed), yet " +
               std::to_string(model.observed_lengths(i).size()) + " were measured";
    return "a measured track lies where this history leaves none (its predicted density is 0)";
}

}  // namespace

bool check_predictions(const models::Sample &sample, const models::SampleModel &model,
                       const std::vector<models::Prediction> &p, std::vector<std::string> *warnings,
                       std::string *message)
{
    for (std::size_t i = 0; i < sample.data.size(); ++i) {
        const models::Datum &d = sample.data[i];
        const models::Prediction &q = p[i];
        const bool ft = is_ft(d);
        const auto refuse = [&](const std::string &what) {
            *message = datum_name(sample, d) + what;
            return false;
        };
        if (!std::isfinite(q.age_Ma)) {
            std::string cause = "the He model gave no finite He content along this history";
            if (d.he_law == models::HeLaw::Arrhenius && !ft)
                cause += " (D0_cm2_s " + number(d.D0_cm2_s) + " and Ea_kJ_mol " + number(d.Ea_kJ_mol) +
                         " give a diffusivity the solver cannot step)";
            return refuse("the predicted age is not a finite number: " + (ft ? "the track model failed" : cause));
        }
        if (!ft && !std::isfinite(q.ft))
            return refuse("the ejection factor FT is not a finite number");
        if (ft && !model.lengths(i).empty() && !(std::isfinite(q.mtl_um) && std::isfinite(q.mtl_sd_um)))
            return refuse("the predicted mean track length is not a finite number");
        if (q.has_loglik && !std::isfinite(q.loglik)) {
            if (!(ft && q.loglik < 0))
                return refuse("the log-likelihood is not a finite number");
            warnings->push_back(datum_name(sample, d) + impossible_tracks(model, i) +
                                ": the likelihood is 0 and loglik is left empty");
        }
    }
    return true;
}

std::string prediction_table(const models::Sample &sample, const models::SampleModel &model,
                             const std::vector<models::Prediction> &p)
{
    std::string out;
    std::vector<std::string> header = sample.header;
    for (const char *name : {"pred_age_Ma", "ft", "pred_mtl_um", "pred_mtl_sd_um", "loglik"})
        header.push_back(name);
    append_row(&out, header);
    for (std::size_t i = 0; i < sample.data.size(); ++i) {
        const models::Datum &d = sample.data[i];
        const bool ft = is_ft(d);
        // No track left: no length to have a mean or a spread.
        const bool lengths = ft && !model.lengths(i).empty();
        std::vector<std::string> cells = d.cells;
        cells.push_back(number(p[i].age_Ma));
        cells.push_back(ft ? "" : number(p[i].ft));
        cells.push_back(lengths ? number(p[i].mtl_um) : "");
        cells.push_back(lengths ? number(p[i].mtl_sd_um) : "");
        cells.push_back(p[i].has_loglik && std::isfinite(p[i].loglik) ? number(p[i].loglik) : "");
        append_row(&out, cells);
    }
    return out;
}

namespace {

// A number of the fit table, or an empty cell for no value.
std::string value_cell(double v)
{
    return std::isfinite(v) ? number(v) : "";
}

}  // namespace

std::string fit_table(const models::Sample &sample, const models::SampleModel &model,
                      const std::vector<models::Prediction> &p, double model_error)
{
    std::string out = "sample,grain,system,statistic,n,observed,predicted,sigma,value,p\n";
    std::vector<double> all_p;
    const auto row = [&](const models::Datum &d, const char *statistic, std::size_t n, double observed,
                         double predicted, double sigma, double value, double prob) {
        append_row(&out, {d.site < sample.sites.size() ? sample.sites[d.site].name : "", d.grain, models::system_name(d.system), statistic,
                          std::to_string(n), value_cell(observed), value_cell(predicted), value_cell(sigma),
                          value_cell(value), value_cell(prob)});
        all_p.push_back(prob);
    };
    for (std::size_t i = 0; i < sample.data.size(); ++i) {
        const models::Datum &d = sample.data[i];
        for (const models::FitStatistic &f : models::datum_fit(d, p[i], model.datum(i), model_error))
            row(d, f.name, f.n, f.observed, f.predicted, f.sigma, f.value, f.p);
    }
    const models::Verdict v = models::verdict_of(all_p);
    const std::string least = all_p.empty() ? "" : number(*std::min_element(all_p.begin(), all_p.end()));
    append_row(&out, {"", "", "", "verdict", std::to_string(all_p.size()), "", "", "", models::verdict_name(v), least});
    return out;
}

std::string length_table(const models::Sample &sample, const models::SampleModel &model)
{
    std::string out = "grain,length_um,density\n";
    for (std::size_t i = 0; i < sample.data.size(); ++i) {
        if (sample.data[i].system != models::System::AFT)
            continue;
        const models::LengthDistribution &f = model.lengths(i);
        const std::string grain = models::csv_quote(sample.data[i].grain);
        for (int k = 0; k <= 200; ++k) {
            const double l = k / 10.0;
            out += grain + ',' + number(l) + ',' + number(f.density(l)) + '\n';
        }
    }
    return out;
}
