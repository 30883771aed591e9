/*
 * Reads histpred's options, checks a set of predictions, and turns a sample and its predictions
 * into the CSV tables the program writes: the sample's rows with predicted values, 4He/3He step
 * ratios, fit statistics with a verdict, and AFT length densities. Every table takes `p` parallel
 * to `sample.data`: p[i] is the prediction for datum i, and `model` answers per datum index too.
 * prediction_columns and prediction_values test the same conditions (vitrinite present, counts
 * present), so a header and its rows always have the same width. profile_gradient settles the
 * per-point gradient of a profile from -G or the history's third column.
 */
#include "histpred.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "models/csv.h"
#include "models/fit.h"
#include "models/ft_counts.h"
#include "models/step_heating.h"

// The options listed here are exactly those histpred_options accepts, and the output columns are
// the ones prediction_columns appends.
const char *const kHistpredHelp =
    "histpred: predicted ages and track lengths of a sample along a thermal history\n"
    "\n"
    "Usage: histpred -t HISTORY -s SAMPLE.csv [-o OUT.csv] [-L LENGTHS.csv] [-R RATIOS.csv]\n"
    "                [--fit FIT.csv] [-G GRADIENT] [--no-normalise]\n"
    "\n"
    "  -t HISTORY      thermal history: pairs \"time temperature\", time in Ma (past\n"
    "                  negative, up to 0), temperature in degrees C, linear between\n"
    "                  points; He and tracks accumulate from the first point\n"
    "  -s SAMPLE.csv   the sample: one row per datum (AHe, ZHe, AFT, ZFT, VR);\n"
    "                  for a profile, several samples with their elevation_m or\n"
    "                  depth_m, the history being that of the highest (shallowest)\n"
    "  -G GRADIENT     geothermal gradient of a profile, C/km: a sample dz metres\n"
    "                  below the reference is hotter by GRADIENT dz / 1000 (or a\n"
    "                  third column of the history gives it at each point)\n"
    "  -o OUT.csv      write the predictions there (default: standard output)\n"
    "  -L LENGTHS.csv  write the predicted length distribution of each AFT datum\n"
    "                  there: grain,length_um,density on a 0.1 um grid, 0 to 20 um\n"
    "  -R RATIOS.csv   write the predicted 4He/3He ratio evolution of each step-\n"
    "                  heating experiment there: grain,step,f3_cum,R_pred,R_obs,\n"
    "                  R_obs_sd,f3_obs_cum (R: the step's 4He/3He over the bulk\n"
    "                  ratio; f3_cum: the cumulative 3He fraction, predicted, and\n"
    "                  f3_obs_cum measured)\n"
    "  --fit FIT.csv   write how well the history fits each observation there:\n"
    "                  sample,grain,system,statistic,n,observed,predicted,sigma,\n"
    "                  value,p, a row per statistic (age_z: an age's z-score;\n"
    "                  lengths_ks: the Kolmogorov-Smirnov distance of the track\n"
    "                  lengths; mtl_z: the mean length's z-score, sigma its\n"
    "                  standard error; counts_chi2: the grain counts against\n"
    "                  the predicted age; ro_z: %Ro's z-score; ratio_chi2: the\n"
    "                  4He/3He steps against the prediction), then the\n"
    "                  verdict: good when every p is\n"
    "                  at least 0.5, acceptable when every p is at least 0.05,\n"
    "                  else poor\n"
    "  --no-normalise  report AFT ages unnormalised (by default they are divided\n"
    "                  by 0.893, the reduced density of the age standard, as\n"
    "                  zeta-calibrated ages are)\n"
    "  -h, --help      print this help and exit\n"
    "\n"
    "Output: CSV, the sample's own columns, then pred_age_Ma (He: raw age; AFT:\n"
    "pooled age; ZFT: age), ft (He: production-weighted ejection factor),\n"
    "pred_mtl_um and pred_mtl_sd_um (AFT, ZFT: mean and standard deviation of\n"
    "the predicted lengths, c-axis projected when the length file has angles;\n"
    "empty when no track is left) and loglik (data with an observation; empty\n"
    "when the history makes a measured track impossible); with vitrinite data,\n"
    "pred_ro_pct; with grain counts, obs_pooled_age_Ma, obs_central_age_Ma and\n"
    "dispersion (of the counts alone). Unusual values are reported on standard error\n"
    "as \"histpred: warning: ...\". Exit status 0, or 1 with a message on\n"
    "standard error.\n";

// Arguments are read left to right; a repeated option keeps its last value.
bool histpred_options(int argc, char **argv, HistpredOptions *out, std::string *message)
{
    HistpredOptions o;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        std::string *value = nullptr;
        // -h returns at once with help set, before the check for -t and -s and before any later
        // argument is read, so "histpred -h -x" succeeds.
        if (!std::strcmp(arg, "-h") || !std::strcmp(arg, "--help")) {
            o.help = true;
            *out = o;
            return true;
        }
        if (!std::strcmp(arg, "--no-normalise")) {
            o.normalise = false;
            continue;
        }
        // The whole next argument must parse as a number: "-G 25" gives 25, while "25x" (end left
        // at 'x'), a missing value (text "") and "nan" (fails both comparisons inside the
        // negation) are refused.
        if (!std::strcmp(arg, "-G")) {
            char *end = nullptr;
            const char *text = i + 1 < argc ? argv[i + 1] : "";
            const double g = std::strtod(text, &end);
            if (*text == '\0' || *end != '\0' || !(g >= 0 && g <= 500)) {
                *message = std::string("option -G: \"") + text + "\" is not a gradient from 0 to 500 C/km";
                return false;
            }
            o.has_gradient = true;
            o.gradient = g;
            ++i;
            continue;
        }
        // Every remaining option takes a file name; anything not matched here, including a lone
        // "-", leaves value null and is unknown.
        if (!std::strcmp(arg, "-t"))
            value = &o.history;
        else if (!std::strcmp(arg, "-s"))
            value = &o.sample;
        else if (!std::strcmp(arg, "-o"))
            value = &o.output;
        else if (!std::strcmp(arg, "-L"))
            value = &o.lengths;
        else if (!std::strcmp(arg, "-R"))
            value = &o.ratios;
        else if (!std::strcmp(arg, "--fit"))
            value = &o.fit;
        if (value == nullptr) {
            *message = std::string("unknown option \"") + arg + "\" (histpred -h lists the options)";
            return false;
        }
        // Only an empty or missing next argument is refused; one starting with '-' is taken as the
        // file name, so "-o -t" names an output file "-t".
        if (i + 1 >= argc || argv[i + 1][0] == '\0') {
            *message = std::string("option ") + arg + " needs a file name";
            return false;
        }
        *value = argv[++i];
    }
    // The other file names may stay empty; only the history and sample are required.
    if (o.history.empty() || o.sample.empty()) {
        *message = "a history (-t) and a sample (-s) are needed (histpred -h for help)";
        return false;
    }
    *out = o;
    return true;
}

namespace {

// Ten significant digits: 0.1 prints as "0.1", 123456789012 as "1.23456789e+11".
std::string number(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// Each cell goes through csv_quote, so a grain name containing a comma stays one cell.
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
    return d.system == models::System::AFT || d.system == models::System::ZFT;
}

bool is_he(const models::Datum &d)
{
    return d.system == models::System::AHe || d.system == models::System::ZHe;
}

// A datum whose predicted lengths are a distribution (apatite: zircon gives
// their mean and SD only).
bool has_distribution(const models::Datum &d)
{
    return d.system == models::System::AFT;
}

bool counted(const models::Datum &d)
{
    return d.counts.method != models::FtCounts::Method::None;
}

// Why a fission-track datum with measured tracks has no likelihood.
std::string impossible_tracks(const models::SampleSet &model, std::size_t i)
{
    if (model.lengths(i).empty())
        return "this history leaves no track (every one is annealed), yet " +
               std::to_string(model.observed_lengths(i).size()) + " were measured";
    return "a measured track lies where this history leaves none (its predicted density is 0)";
}

}  // namespace

// Returns false at the first datum with a non-finite prediction, with *message naming that datum's
// file line and grain. The one case passed with a warning is an AFT datum whose log-likelihood is
// minus infinity. Warnings are appended, never cleared.
bool check_predictions(const models::Sample &sample, const models::SampleSet &model,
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
            // The He cause is used only for He data; a fission-track datum with a non-finite age
            // is blamed on the track model instead.
            std::string cause = "the He model gave no finite He content along this history";
            if (d.he_law == models::HeLaw::Arrhenius && is_he(d))
                cause += " (D0_cm2_s " + number(d.D0_cm2_s) + " and Ea_kJ_mol " + number(d.Ea_kJ_mol) +
                         " give a diffusivity the solver cannot step)";
            return refuse("the predicted age is not a finite number: " + (ft ? "the track model failed" : cause));
        }
        if (is_he(d) && !std::isfinite(q.ft))
            return refuse("the ejection factor FT is not a finite number");
        // The mean and SD are checked only when tracks remain, since with none there is no mean to
        // be finite.
        if (has_distribution(d) && !model.lengths(i).empty() && !(std::isfinite(q.mtl_um) && std::isfinite(q.mtl_sd_um)))
            return refuse("the predicted mean track length is not a finite number");
        if (d.system == models::System::VR && !std::isfinite(q.ro_pct))
            return refuse("the predicted reflectance is not a finite number");
        for (double r : q.ratio)
            if (!std::isfinite(r))
                return refuse("a predicted 4He/3He ratio of the step heating is not a finite number");
        // Minus infinity on a datum with a length distribution means a measured track has zero
        // likelihood; NaN, plus infinity, or any other system is refused.
        if (q.has_loglik && !std::isfinite(q.loglik)) {
            if (!(has_distribution(d) && q.loglik < 0))
                return refuse("the log-likelihood is not a finite number");
            warnings->push_back(datum_name(sample, d) + impossible_tracks(model, i) +
                                ": the likelihood is 0 and loglik is left empty");
        }
    }
    return true;
}

namespace {

bool has_vitrinite(const models::Sample &sample)
{
    return std::any_of(sample.data.begin(), sample.data.end(),
                       [](const models::Datum &d) { return d.system == models::System::VR; });
}

bool has_counts(const models::Sample &sample)
{
    return std::any_of(sample.data.begin(), sample.data.end(), counted);
}

}  // namespace

// The five columns come first for every sample; the optional ones are added only when some datum
// needs them.
std::vector<std::string> prediction_columns(const models::Sample &sample)
{
    std::vector<std::string> columns = {"pred_age_Ma", "ft", "pred_mtl_um", "pred_mtl_sd_um", "loglik"};
    // The columns of the data some samples have: after the others, so that
    // the table of a sample without them is as it always was.
    if (has_vitrinite(sample))
        columns.push_back("pred_ro_pct");
    if (has_counts(sample))
        for (const char *name : {"obs_pooled_age_Ma", "obs_central_age_Ma", "dispersion"})
            columns.push_back(name);
    return columns;
}

// Returns values in the order of prediction_columns, with kNoValue wherever a column does not
// apply to datum i. An AHe datum, for instance, gives age, ft, two kNoValue and its loglik.
std::vector<double> prediction_values(const models::Sample &sample, const models::SampleSet &model,
                                      const std::vector<models::Prediction> &p, std::size_t i)
{
    const models::Datum &d = sample.data[i];
    const models::Prediction &q = p[i];
    const bool vr = d.system == models::System::VR;
    // No track left: no length to have a mean or a spread.
    const bool lengths = has_distribution(d) ? !model.lengths(i).empty()
                                             : d.system == models::System::ZFT && q.mtl_um > 0;
    // A VR datum has no age, only a reflectance; a non-finite loglik is left out, which is the AFT
    // case check_predictions turned into a warning.
    std::vector<double> v = {vr ? kNoValue : q.age_Ma, is_he(d) ? q.ft : kNoValue,
                             lengths ? q.mtl_um : kNoValue, lengths ? q.mtl_sd_um : kNoValue,
                             q.has_loglik && std::isfinite(q.loglik) ? q.loglik : kNoValue};
    if (has_vitrinite(sample))
        v.push_back(vr ? q.ro_pct : kNoValue);
    if (has_counts(sample)) {
        if (counted(d)) {
            // What the counts say alone, path or not: the pooled age, and the
            // central age with the grains' dispersion (Galbraith and Laslett).
            const models::CentralAge c = models::central_age(d.counts);
            v.push_back(models::pooled_age(d.counts).age_Ma);
            v.push_back(c.defined ? c.age_Ma : kNoValue);
            v.push_back(c.defined ? c.dispersion : kNoValue);
        } else {
            // An uncounted datum still fills the three count columns so its row keeps the header's
            // width.
            v.insert(v.end(), 3, kNoValue);
        }
    }
    return v;
}

// The sample's own header and cells are written unchanged, then the prediction columns; any NaN
// value becomes an empty cell.
std::string prediction_table(const models::Sample &sample, const models::SampleSet &model,
                             const std::vector<models::Prediction> &p)
{
    std::string out;
    std::vector<std::string> header = sample.header;
    const std::vector<std::string> columns = prediction_columns(sample);
    header.insert(header.end(), columns.begin(), columns.end());
    append_row(&out, header);
    for (std::size_t i = 0; i < sample.data.size(); ++i) {
        std::vector<std::string> cells = sample.data[i].cells;
        for (double v : prediction_values(sample, model, p, i))
            cells.push_back(std::isnan(v) ? "" : number(v));
        append_row(&out, cells);
    }
    return out;
}

// One row per heating step of each datum that has steps; the fusion step is labelled "fusion", the
// others by their 1-based position. p[i].f3_cum and p[i].ratio are indexed by step, like d.steps.
std::string ratio_table(const models::Sample &sample, const std::vector<models::Prediction> &p)
{
    std::string out = "grain,step,f3_cum,R_pred,R_obs,R_obs_sd,f3_obs_cum\n";
    for (std::size_t i = 0; i < sample.data.size(); ++i) {
        const models::Datum &d = sample.data[i];
        if (d.steps.empty())
            continue;
        const models::ObservedRatios o = models::observed_ratios(d.steps);
        // Observed ratio and SD are blank for steps observed_ratios did not use, but the observed
        // cumulative 3He fraction is written for every step.
        for (std::size_t k = 0; k < d.steps.size(); ++k)
            append_row(&out, {d.grain, d.steps[k].fusion ? "fusion" : std::to_string(k + 1), number(p[i].f3_cum[k]),
                              number(p[i].ratio[k]), o.used[k] ? number(o.ratio[k]) : "",
                              o.used[k] ? number(o.sd[k]) : "", number(o.f3_cum[k])});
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

// Each datum contributes the rows its model's fit returns for its prediction; the sample column is
// blank if the datum's site index lies outside sample.sites. Every p is collected for the final
// verdict row.
std::string fit_table(const models::Sample &sample, const models::SampleSet &model,
                      const std::vector<models::Prediction> &p)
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
        for (const models::FitStatistic &f : model.datum(i).fit(p[i]))
            row(d, f.name, f.n, f.observed, f.predicted, f.sigma, f.value, f.p);
    }
    const models::Verdict v = models::verdict_of(all_p);
    // The verdict row's n counts all statistics over all data, and its p column shows the smallest
    // p, blank when there were none.
    const std::string least = all_p.empty() ? "" : number(*std::min_element(all_p.begin(), all_p.end()));
    append_row(&out, {"", "", "", "verdict", std::to_string(all_p.size()), "", "", "", models::verdict_name(v), least});
    return out;
}

// Only AFT data are written, 201 rows each: k from 0 to 200 gives lengths 0.0 to 20.0 um. Dividing
// k by 10 rather than adding 0.1 repeatedly keeps each grid point exact, so k = 3 prints "0.3".
std::string length_table(const models::Sample &sample, const models::SampleSet &model)
{
    std::string out = "grain,length_um,density\n";
    for (std::size_t i = 0; i < sample.data.size(); ++i) {
        if (sample.data[i].system != models::System::AFT)
            continue;
        const models::LengthDistribution &f = model.lengths(i);
        // Quoted once per datum, then joined by hand, since every other cell is a plain number.
        const std::string grain = models::csv_quote(sample.data[i].grain);
        for (int k = 0; k <= 200; ++k) {
            const double l = k / 10.0;
            out += grain + ',' + number(l) + ',' + number(f.density(l)) + '\n';
        }
    }
    return out;
}

// Sets *gradient to one value per history point for a profile, or clears it for a single position.
// A profile is any sample set where some site has a non-zero offset.
bool profile_gradient(const HistpredOptions &o, const models::Sample &sample, const models::HistoryRead &history,
                      std::vector<double> *gradient, std::string *message)
{
    bool profile = false;
    for (const models::Site &s : sample.sites)
        profile = profile || s.offset_m != 0;
    const bool in_history = !history.gradient.empty();
    // Refused whether or not the samples form a profile, since the two sources would conflict.
    if (o.has_gradient && in_history) {
        *message = "the gradient is given twice: by -G and by the third column of " + o.history;
        return false;
    }
    // Samples all at one position need no gradient, and giving one is an error rather than being
    // ignored.
    if (!profile) {
        if (o.has_gradient || in_history) {
            *message = sample.path + ": one sample (or samples at one position): a gradient ("
                       + std::string(o.has_gradient ? "-G" : "the history's third column")
                       + ") needs a profile of samples at several positions";
            return false;
        }
        gradient->clear();
        return true;
    }
    if (!o.has_gradient && !in_history) {
        *message = sample.path + ": " + std::to_string(sample.sites.size())
                   + " samples at different positions (a profile): give the geothermal gradient with -G (C/km) "
                     "or as a third column of the history";
        return false;
    }
    *gradient = in_history ? history.gradient : std::vector<double>(history.path.size(), o.gradient);
    return true;
}
