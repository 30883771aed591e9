/*
 * Turns a finished Report into the run's output: a CSV for each chain, the temperature summary
 * (and for a profile, the gradient), the maximum-likelihood history files and a per-datum
 * predictions table, plus the diagnostics text and convergence warnings. Paths and grain
 * parameters are read straight from each ChainResult. Likelihood columns are read by position,
 * with the row width given by the likelihood's columns(). The best history's predictions and fit
 * statistics are recomputed on a copy of the job's data likelihood. write_files and make_folder
 * put the tables into a folder.
 */
#include "output.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "inversion/diagnostics.h"
#include "inversion/summary.h"
#include "io/files.h"

namespace inversion {

namespace {

// A non-finite value becomes an empty cell; the others get 10 significant digits.
std::string number(double v)
{
    if (!std::isfinite(v))
        return "";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// Cells are joined as given. Callers quote names through models::csv_quote before passing them in.
std::string csv_row(const std::vector<std::string> &cells)
{
    std::string out;
    for (std::size_t k = 0; k < cells.size(); ++k)
        out += (k ? "," : "") + cells[k];
    return out + '\n';
}

// The index of a kept column, or -1.
int column_index(const Report &r, const std::string &name)
{
    const std::vector<std::string> columns = r.job->likelihood->columns();
    const auto it = std::find(columns.begin(), columns.end(), name);
    return it == columns.end() ? -1 : static_cast<int>(it - columns.begin());
}

// A kept column over every kept row of every chain.
std::vector<double> column_values(const Report &r, int column)
{
    std::vector<double> v;
    if (column < 0)
        return v;
    // Each chain's kept values are one flat array of rows of this width. For width 5, row 2 column
    // 3 is at index 2 * 5 + 3 = 13.
    const std::size_t width = r.job->likelihood->columns().size();
    for (const ChainResult &c : r.chains)
        for (std::size_t s = 0; s < c.iteration.size(); ++s)
            v.push_back(c.kept[s * width + static_cast<std::size_t>(column)]);
    return v;
}

// Parameter j of every kept path, chain after chain, in kept order.
std::vector<double> parameter_values(const Report &r, std::size_t j)
{
    std::vector<double> v;
    for (const ChainResult &c : r.chains)
        for (const PathState &p : c.path)
            v.push_back(p.params[j]);
    return v;
}

}  // namespace

std::vector<double> kept_column(const Report &r, const std::string &name)
{
    return column_values(r, column_index(r, name));
}

// The pointers point into r.chains, so they are valid only while the report is unchanged.
std::vector<const PathState *> all_paths(const Report &r)
{
    std::vector<const PathState *> out;
    for (const ChainResult &c : r.chains)
        for (const PathState &p : c.path)
            out.push_back(&p);
    return out;
}

// The strict > keeps the earlier chain on a tie. Null when no chain has a best history.
const PathState *best_of(const Report &r)
{
    const ChainResult *best = nullptr;
    for (const ChainResult &c : r.chains)
        if (c.has_best && (best == nullptr || c.best_loglik > best->best_loglik))
            best = &c;
    return best ? &best->best : nullptr;
}

// The empty string means no fault, which is always the case when only the prior was sampled.
std::string result_fault(const Report &r)
{
    if (r.job->options.settings.prior_only)
        return "";
    // The last kept path of the last chain that kept any; used only to explain why no history was
    // possible.
    const PathState *last = nullptr;
    for (const ChainResult &c : r.chains)
        if (!c.path.empty())
            last = &c.path.back();
    if (best_of(r) == nullptr && last != nullptr) {
        const std::string why = r.job->likelihood->impossible_data(*last);
        return "no history had a finite likelihood" + (why.empty() ? std::string() : ": " + why);
    }
    // The first non-finite kept ln L after burn-in is reported, with its chain number 1-based.
    for (const ChainResult &c : r.chains)
        for (std::size_t s = 0; s < c.loglik.size(); ++s)
            if (!std::isfinite(c.loglik[s]))
                return "chain " + std::to_string(c.chain + 1) + " had no history of finite likelihood at iteration "
                       + std::to_string(c.iteration[s]) + ", after the burn-in: lengthen the burn-in (-b)";
    return "";
}

// Characters other than letters, digits, '-' and '_' become '_', and repeats get -2, -3 and so on.
// For example, "A B" and then "A.B" both make "A_B", so the second becomes "A_B-2".
std::string FileNames::unique(const std::string &name)
{
    std::string safe;
    for (char ch : name)
        safe += std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_' ? ch : '_';
    std::string out = safe;
    for (int n = 2; std::find(given_.begin(), given_.end(), out) != given_.end(); ++n)
        out = safe + "-" + std::to_string(n);
    given_.push_back(out);
    return out;
}

// One row per kept iteration. The path cell lists the start node, the free nodes, then the present
// at t = 0, each as "t T" (or "t T G" for a profile), separated by ';'. The grain parameters
// follow in structure order.
std::string chain_text(const ChainResult &chain, const Report &r)
{
    const bool profile = r.job->structure.profile;
    std::string out = "iteration,loglik,k,path";
    for (const ParameterPrior &p : r.job->structure.parameters) {
        out += ',';
        out += models::csv_quote(p.name);
    }
    out += '\n';
    char buf[96];
    for (std::size_t i = 0; i < chain.iteration.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%ld,%.10g,%d,", chain.iteration[i], chain.loglik[i], chain.k[i]);
        out += buf;
        const PathState &p = chain.path[i];
        auto node = [&](const Node &n, double t, bool last) {
            if (profile)
                std::snprintf(buf, sizeof buf, "%.10g %.10g %.10g%s", t, n.T, n.G, last ? "" : ";");
            else
                std::snprintf(buf, sizeof buf, "%.10g %.10g%s", t, n.T, last ? "" : ";");
            out += buf;
        };
        node(p.start, p.start.t, false);
        for (const Node &n : p.nodes)
            node(n, n.t, false);
        node(p.present, 0, true);
        for (double x : p.params) {
            out += ',';
            out += number(x);
        }
        out += '\n';
    }
    return out;
}

// Without a profile this is one block for the reference path. With a profile, one block per site
// follows the site's offset, with the site name as the first column.
std::string summary_text(const Report &r)
{
    const std::vector<const PathState *> paths = all_paths(r);
    // The start box's t_min is the oldest time any history can begin, so the summary grid starts
    // there.
    const double oldest = r.job->constraints.start.t_min;
    const Structure &st = r.job->structure;
    if (!st.profile) {
        const TemperatureSummary s = summarise(paths, oldest, kSummaryTimes);
        std::string out = "time_Ma,mean_C,median_C,lo95_C,hi95_C\n";
        for (std::size_t g = 0; g < s.time.size(); ++g)
            out += csv_row({number(s.time[g]), number(s.mean[g]), number(s.median[g]), number(s.lo95[g]),
                            number(s.hi95[g])});
        return out;
    }
    std::string out = "sample,time_Ma,mean_C,median_C,lo95_C,hi95_C\n";
    for (std::size_t site = 0; site < st.names.size(); ++site) {
        const TemperatureSummary s = summarise(paths, oldest, kSummaryTimes, st.offsets_m[site]);
        for (std::size_t g = 0; g < s.time.size(); ++g)
            out += csv_row({models::csv_quote(st.names[site]), number(s.time[g]), number(s.mean[g]),
                            number(s.median[g]), number(s.lo95[g]), number(s.hi95[g])});
    }
    return out;
}

namespace {

std::string gradient_text(const Report &r)
{
    const TemperatureSummary s = summarise_gradient(all_paths(r), r.job->constraints.start.t_min, kSummaryTimes);
    std::string out = "time_Ma,mean_C_per_km,median_C_per_km,lo95_C_per_km,hi95_C_per_km\n";
    for (std::size_t g = 0; g < s.time.size(); ++g)
        out += csv_row({number(s.time[g]), number(s.mean[g]), number(s.median[g]), number(s.lo95[g]),
                        number(s.hi95[g])});
    return out;
}

// The history at offset_m below the reference path, rendered in the models' history text format.
std::string history_of(const PathState &s, double offset_m)
{
    models::Path path;
    s.path(offset_m, &path);
    return models::history_text(path);
}

// Measured (unprojected) lengths of a datum, and their c-axis projections
// as the model compares them, when the tracks have angles.
double measured_mean_length(const models::Datum &d)
{
    std::vector<double> v;
    for (const models::TrackLength &t : d.lengths.tracks)
        v.push_back(t.length_um);
    return mean(v);
}

// One row per datum in sample order. Posterior intervals come from the kept prediction columns
// named after the datum's label, and the maxlik columns come from the best history; cells that do
// not apply to the datum's system are left empty.
std::string predictions_text(const Report &r)
{
    const Job &job = *r.job;
    const bool predicted = !job.options.settings.prior_only;
    std::vector<std::string> header = {"grain", "sample", "system", "observed_age_Ma", "observed_sd_Ma",
                                       "pred_age_Ma", "pred_age_lo95_Ma", "pred_age_hi95_Ma", "maxlik_age_Ma",
                                       "observed_mtl_um", "pred_mtl_um", "pred_mtl_lo95_um", "pred_mtl_hi95_um",
                                       "maxlik_mtl_um", "observed_projected_mtl_um", "pred_projected_mtl_um",
                                       "pred_projected_mtl_lo95_um", "pred_projected_mtl_hi95_um",
                                       "maxlik_projected_mtl_um", "observed_ro_pct", "observed_ro_sd_pct",
                                       "pred_ro_pct", "pred_ro_lo95_pct", "pred_ro_hi95_pct", "maxlik_ro_pct"};
    // Three parameter kinds times four prefixes add 12 columns, for example measured_radius_um and
    // post_lo95_radius_um.
    for (const char *p : {"radius_um", "eU_factor", "kinetic"})
        for (const char *what : {"measured_", "post_", "post_lo95_", "post_hi95_"})
            header.push_back(std::string(what) + p);
    // How well the best history fits each datum (HeFTy's statistics).
    for (const std::string f : {"age_z", "ks_d", "mtl_z", "counts_chi2", "ro_z", "ratio_chi2"}) {
        // The p column takes the statistic's name up to its first '_', so "ks_d" gives
        // "maxlik_ks_d" and "maxlik_ks_p". The values are matched below by the fit's own names, in
        // this same order.
        header.push_back("maxlik_" + f);
        header.push_back("maxlik_" + f.substr(0, f.find('_')) + "_p");
    }
    header.push_back("maxlik_verdict");
    std::string out = csv_row(header);

    // The predictions of the best history, and their fit.
    std::vector<models::Prediction> best;
    std::vector<std::vector<models::FitStatistic>> fit;
    // Best-history predictions are made only with a best history and without --prior-only. They
    // run on a copy, since the job is const here.
    if (const PathState *b = best_of(r); b && predicted) {
        SampleLikelihood data = *job.data;
        best = data.predictions(*b);
        fit = data.fit(*b);
    }
    for (std::size_t i = 0; i < job.sample.data.size(); ++i) {
        const models::Datum &d = job.sample.data[i];
        const std::string label = datum_label(job.sample, i);
        const bool vr = d.system == models::System::VR;
        const bool ft = d.system == models::System::AFT || d.system == models::System::ZFT;
        // Vitrinite has a %Ro interval instead of an age interval, and only fission-track data get
        // a mean-length interval.
        const Interval age = predicted && !vr ? interval_of(kept_column(r, "pred_age_Ma:" + label)) : Interval{};
        const Interval ro = predicted && vr ? interval_of(kept_column(r, "pred_ro_pct:" + label)) : Interval{};
        const Interval mtl = predicted && ft ? interval_of(kept_column(r, "pred_mtl_um:" + label)) : Interval{};
        const bool projected = ft && d.lengths.has_angles;
        const bool lengths = ft && !d.lengths.tracks.empty();
        const double best_mtl = best.empty() || !ft ? NAN : best[i].mtl_um;
        const Interval none;
        // When the tracks have angles, the predicted lengths are c-axis projected, so the interval
        // fills the projected columns and the measured ones stay empty; otherwise the other way
        // round.
        const Interval &measured_pred = projected ? none : mtl, &projected_pred = projected ? mtl : none;
        std::vector<std::string> cells = {
            models::csv_quote(d.grain), models::csv_quote(job.structure.names[d.site]), models::system_name(d.system),
            d.has_age ? number(d.age_Ma) : "", d.has_age ? number(d.age_sd_Ma) : "", number(age.mean),
            number(age.lo), number(age.hi), number(best.empty() || vr ? NAN : best[i].age_Ma),
            number(lengths ? measured_mean_length(d) : NAN), number(measured_pred.mean), number(measured_pred.lo),
            number(measured_pred.hi), number(projected ? NAN : best_mtl),
            number(projected ? mean(job.model.model(d.site).observed_lengths(job.model.local(i))) : NAN),
            number(projected_pred.mean), number(projected_pred.lo), number(projected_pred.hi),
            number(projected ? best_mtl : NAN), number(vr ? d.ro_pct : NAN), number(vr ? d.ro_sd_pct : NAN),
            number(ro.mean), number(ro.lo), number(ro.hi), number(best.empty() || !vr ? NAN : best[i].ro_pct)};
        // The grain's parameters: as measured, and their posterior.
        for (const models::ParameterKind kind : {models::ParameterKind::Radius, models::ParameterKind::EUFactor,
                                                 models::ParameterKind::Dpar}) {
            Interval post;
            double measured = NAN;
            const std::vector<models::GrainParameter> params = job.model.parameters();
            for (std::size_t j = 0; j < params.size(); ++j) {
                // The kinetic columns take either a Dpar or an rmr0 parameter of the datum. If
                // several parameters match, the last one found fills the cells.
                const bool kinetic = kind == models::ParameterKind::Dpar
                                     && (params[j].kind == models::ParameterKind::Dpar
                                         || params[j].kind == models::ParameterKind::Rmr0);
                if (params[j].datum == i && (params[j].kind == kind || kinetic)) {
                    measured = params[j].mean;
                    post = interval_of(parameter_values(r, j));
                }
            }
            for (double v : {measured, post.mean, post.lo, post.hi})
                cells.push_back(number(v));
        }
        for (const char *name : {"age_z", "lengths_ks", "mtl_z", "counts_chi2", "ro_z", "ratio_chi2"}) {
            double value = NAN, p = NAN;
            // A statistic the datum's fit lacks leaves both of its cells empty.
            for (const models::FitStatistic &f : fit.empty() ? std::vector<models::FitStatistic>{} : fit[i])
                if (std::string(f.name) == name) {
                    value = f.value;
                    p = f.p;
                }
            cells.push_back(number(value));
            cells.push_back(number(p));
        }
        // The verdict cell is empty when no best history was fitted.
        cells.push_back(fit.empty() ? "" : models::verdict_name(models::fit_verdict(fit[i])));
        out += csv_row(cells);
    }
    return out;
}

}  // namespace

// The order is the chain files, summary.csv, gradient.csv for a profile, maxlik.hst plus one per
// site when there is a best history, then predictions.csv.
std::vector<OutputFile> table_files(const Report &r)
{
    std::vector<OutputFile> files;
    for (const ChainResult &c : r.chains)
        files.push_back({"chain_" + std::to_string(c.chain + 1) + ".csv", chain_text(c, r)});
    files.push_back({"summary.csv", summary_text(r)});
    const Structure &st = r.job->structure;
    if (st.profile)
        files.push_back({"gradient.csv", gradient_text(r)});
    if (const PathState *b = best_of(r)) {
        files.push_back({"maxlik.hst", history_of(*b, 0)});
        if (st.profile) {
            // A fresh FileNames, so the site names are made unique within this one set of files
            // only.
            FileNames names;
            for (std::size_t site = 0; site < st.names.size(); ++site)
                files.push_back({"maxlik_" + names.unique(st.names[site]) + ".hst", history_of(*b, st.offsets_m[site])});
        }
    }
    files.push_back({"predictions.csv", predictions_text(r)});
    return files;
}

namespace {

struct Convergence {
    std::string name;
    double rhat, ess;
};

// The quantities whose convergence is checked: ln L (unless the prior
// alone is sampled), k, and the temperature of the reference sample at
// every tenth time of the summary where every chain's histories have
// started.
std::vector<Convergence> convergence(const Report &r)
{
    std::vector<Convergence> out;
    auto add = [&](const std::string &name, const std::vector<std::vector<double>> &v) {
        out.push_back({name, split_rhat(v), effective_sample_size(v)});
    };
    std::vector<std::vector<double>> ll, k;
    for (const ChainResult &c : r.chains) {
        ll.push_back(c.loglik);
        k.emplace_back(c.k.begin(), c.k.end());
    }
    if (!r.job->options.settings.prior_only)
        add("log-likelihood", ll);
    add("k (free nodes)", k);
    if (r.job->structure.profile) {
        std::vector<std::vector<double>> G;
        for (const ChainResult &c : r.chains) {
            G.emplace_back();
            for (const PathState &p : c.path)
                G.back().push_back(p.present.G);
        }
        add("gradient today", G);
    }
    const Constraints &con = r.job->constraints;
    // The loop visits summary-grid indices 0, 20, 40 and so on. Index 0 is the start box's t_min,
    // and the last grid index maps exactly to the present.
    for (int g = 0; g < kSummaryTimes; g += 20) {
        const double t = g == kSummaryTimes - 1 ? 0.0 : con.start.t_min * (1 - g / (kSummaryTimes - 1.0));
        // Times older than the start box's t_max are skipped, since some histories may not have
        // begun there yet.
        if (t < con.start.t_max)
            continue;
        std::vector<std::vector<double>> T;
        for (const ChainResult &c : r.chains) {
            T.emplace_back();
            for (const PathState &p : c.path)
                T.back().push_back(p.temperature_at(t));
        }
        char name[64];
        // The time is printed as a positive age in Ma.
        std::snprintf(name, sizeof name, "T at %g Ma", t == 0 ? 0.0 : -t);
        add(name, T);
    }
    return out;
}

}  // namespace

std::vector<std::string> convergence_warnings(const Report &r)
{
    std::string rhat, ess;
    char buf[96];
    for (const Convergence &c : convergence(r)) {
        // NaN fails both threshold tests, so a quantity that never varied raises no warning.
        if (c.rhat > 1.05) {
            std::snprintf(buf, sizeof buf, "%s%s (%.3f)", rhat.empty() ? "" : ", ", c.name.c_str(), c.rhat);
            rhat += buf;
        }
        if (c.ess < 100) {
            std::snprintf(buf, sizeof buf, "%s%s (%.0f)", ess.empty() ? "" : ", ", c.name.c_str(), c.ess);
            ess += buf;
        }
    }
    const std::string advice = "run more iterations (-n), a longer burn-in (-b) or more chains (--chains)";
    std::vector<std::string> out;
    if (!rhat.empty())
        out.push_back("split-R-hat above 1.05 for " + rhat + ": the chains have not settled on one distribution; "
                      + advice);
    if (!ess.empty())
        out.push_back("effective sample size below 100 for " + ess
                      + ": the means and bands rest on too few independent samples; " + advice);
    return out;
}

std::string diagnostics_text(const Report &r, const std::vector<std::string> &warnings)
{
    const Job &job = *r.job;
    const SamplerSettings &s = job.options.settings;
    std::string out;
    char buf[512];
    // Each formatted line is cut at 511 characters by snprintf.
    auto line = [&](const char *format, auto... args) {
        std::snprintf(buf, sizeof buf, format, args...);
        out += buf;
    };
    line("%s: sample %s, constraints %s\n", r.facts.version.c_str(), job.options.sample.c_str(),
         job.options.constraints.c_str());
    if (s.prior_only)
        out += "the PRIOR alone was sampled (--prior-only): no likelihood, no data fitted, no best history\n";
    line("%zu chains of %ld iterations after a burn-in of %ld; %s; seed %llu\n", r.chains.size(), s.iterations,
         s.burnin, s.thin == 1 ? "every iteration kept" : ("one iteration in " + std::to_string(s.thin) + " kept").c_str(),
         static_cast<unsigned long long>(s.seed));
    out += "\nacceptance after burn-in, by move (proposals made; a move that cannot apply is not made):\n";
    for (std::size_t m = 0; m < r.moves.size(); ++m) {
        long tried = 0, accepted = 0;
        for (const ChainResult &c : r.chains) {
            tried += c.tried[m];
            accepted += c.accepted[m];
        }
        // A move with no proposals shows a rate of 0.
        line("  %-12s %6.3f  (%ld of %ld)\n", r.moves[m].c_str(), tried ? static_cast<double>(accepted) / tried : 0.0,
             accepted, tried);
    }
    out += "\nconvergence over the chains:\n";
    line("  %-24s %11s %10s\n", "quantity", "split-R-hat", "ESS");
    for (const Convergence &c : convergence(r)) {
        char rh[32] = "-", e[32] = "-";
        if (std::isfinite(c.rhat))
            std::snprintf(rh, sizeof rh, "%.3f", c.rhat);
        if (std::isfinite(c.ess))
            std::snprintf(e, sizeof e, "%.0f", c.ess);
        line("  %-24s %11s %10s\n", c.name.c_str(), rh, e);
    }
    out += "\n"
           "  split-R-hat compares the spread of each quantity within the halves of the chains with its\n"
           "  spread between them: near 1 when every chain samples the same distribution, above 1.05\n"
           "  when they disagree (the chains have not converged). ESS, the effective sample size, is the\n"
           "  number of independent draws the correlated samples are worth; below 100, means, medians\n"
           "  and 95 % bands are themselves uncertain. \"-\" marks a quantity that never varied.\n"
           "  When either threshold is crossed: run more iterations (-n), a longer burn-in (-b), or more\n"
           "  chains (--chains); --strict makes such a run end with status 3.\n";
    if (!s.prior_only) {
        long good = 0, acceptable = 0, judged = 0;
        for (const ChainResult &c : r.chains)
            for (int v : c.verdict) {
                ++judged;
                good += v == static_cast<int>(models::Verdict::Good);
                // The acceptable count includes good verdicts, because it counts every verdict
                // value at or above Acceptable.
                acceptable += v >= static_cast<int>(models::Verdict::Acceptable);
            }
        std::string best_verdict = "none";
        if (const PathState *b = best_of(r)) {
            // A copy, since the job is const and fit may use the likelihood's work space.
            SampleLikelihood data = *job.data;
            std::vector<models::FitStatistic> all;
            for (const auto &d : data.fit(*b))
                all.insert(all.end(), d.begin(), d.end());
            best_verdict = models::verdict_name(models::fit_verdict(all));
        }
        out += "\nfit (HeFTy's statistics: a z-score for each age, mean length and %Ro, the Kolmogorov-Smirnov\n"
               "test for each set of lengths, a chi-square for grain counts and for 4He/3He steps; a history is\n"
               "good when every p >= 0.5, acceptable when every p >= 0.05):\n";
        line("  the maximum-likelihood history: %s\n", best_verdict.c_str());
        if (judged > 0)
            line("  of %ld posterior samples judged: %.1f %% good, %.1f %% acceptable (good included)\n", judged,
                 100.0 * good / judged, 100.0 * acceptable / judged);
    }
    if (job.structure.profile) {
        std::vector<double> G;
        for (const ChainResult &c : r.chains)
            for (const PathState &p : c.path)
                G.push_back(p.present.G);
        // interval_of is taken before the sort; quantile is taken after it.
        const Interval g = interval_of(G);
        std::sort(G.begin(), G.end());
        line("\ngeothermal gradient today: median %.1f C/km, 95 %% interval %.1f to %.1f C/km (mean %.1f)\n",
             quantile(G, 0.5), g.lo, g.hi, g.mean);
    }
    out += "\nwarnings:\n";
    if (warnings.empty())
        out += "  none\n";
    for (const std::string &w : warnings)
        out += "  " + w + "\n";
    long evaluations = 0;
    for (const ChainResult &c : r.chains)
        evaluations += c.evaluations;
    // Counts burn-in and kept iterations of every chain, as per-second rates of the whole
    // sampling.
    const double iterations = static_cast<double>(s.burnin + s.iterations) * r.chains.size();
    line("\nrun time %.1f s, of which %.1f s sampling, on %d thread%s in %d process%s; %ld likelihood evaluations\n",
         r.facts.seconds, r.facts.sampling_seconds, r.facts.threads, r.facts.threads > 1 ? "s" : "",
         r.facts.processes, r.facts.processes > 1 ? "es" : "", evaluations);
    line("iterations per second: %.0f in all, %.0f per CPU second\n",
         r.facts.sampling_seconds > 0 ? iterations / r.facts.sampling_seconds : 0.0,
         r.facts.cpu_seconds > 0 ? iterations / r.facts.cpu_seconds : 0.0);
    return out;
}

// Each file goes through AtomicOutFile and is committed before the next one. Writing stops at the
// first failure, and files already committed stay written.
bool write_files(const std::string &dir, const std::vector<OutputFile> &files, std::string *message)
{
    for (const OutputFile &f : files) {
        const std::string path = dir + "/" + f.name;
        AtomicOutFile out;
        if (!out.open(path)) {
            *message = path + ": cannot create the file (" + std::strerror(errno) + ")";
            return false;
        }
        std::fwrite(f.text.data(), 1, f.text.size(), out.get());
        if (!out.commit()) {
            *message = path + ": cannot write the file";
            return false;
        }
    }
    return true;
}

// An existing folder is accepted, and an existing non-folder is refused. Missing parents are made
// first by recursing on the part before the last '/'. EEXIST from mkdir is tolerated, and the 0777
// mode is narrowed by the process umask.
bool make_folder(const std::string &dir, std::string *message)
{
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true;
        *message = dir + ": exists and is not a folder";
        return false;
    }
    const std::size_t slash = dir.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !make_folder(dir.substr(0, slash), message))
        return false;
    if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        *message = dir + ": cannot make the folder (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

}  // namespace inversion
