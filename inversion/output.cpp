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
#include "plots/figures.h"

namespace inversion {

namespace {

std::string number(double v)
{
    if (std::isnan(v))
        return "";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

bool write_file(const std::string &path, const std::string &text, std::string *message)
{
    AtomicOutFile out;
    if (!out.open(path)) {
        *message = path + ": cannot create the file (" + std::strerror(errno) + ")";
        return false;
    }
    std::fputs(text.c_str(), out.get());
    if (!out.commit()) {
        *message = path + ": cannot write the file";
        return false;
    }
    return true;
}

std::vector<const PathState *> all_paths(const Report &r)
{
    std::vector<const PathState *> out;
    for (const ChainResult &c : r.chains)
        for (const PathState &p : c.path)
            out.push_back(&p);
    return out;
}

// The best history of all chains (the first chain's on a tie).
const PathState *best_of(const Report &r)
{
    const ChainResult *best = nullptr;
    for (const ChainResult &c : r.chains)
        if (!c.path.empty() && (best == nullptr || c.best_loglik > best->best_loglik))
            best = &c;
    return best ? &best->best : nullptr;
}

// Mean and 95 % interval of one datum's predictions over every kept sample.
struct Interval {
    double mean = NAN, lo = NAN, hi = NAN;
};

Interval interval(const Report &r, const std::vector<double> ChainResult::*field, std::size_t datum)
{
    const std::size_t n = r.sample->data.size();
    std::vector<double> v;
    for (const ChainResult &c : r.chains)
        for (std::size_t s = 0; s < c.iteration.size(); ++s)
            v.push_back((c.*field)[s * n + datum]);
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v)
        sum += x;
    return {sum / v.size(), quantile(v, 0.025), quantile(v, 0.975)};
}

double mean(const std::vector<double> &v)
{
    double s = 0;
    for (double x : v)
        s += x;
    return v.empty() ? NAN : s / v.size();
}

std::string predictions_text(const Report &r, models::SampleModel &model)
{
    std::string out =
        "grain,system,observed_age_Ma,observed_sd_Ma,pred_age_Ma,pred_age_lo95_Ma,pred_age_hi95_Ma,maxlik_age_Ma,"
        "observed_mtl_um,pred_mtl_um,pred_mtl_lo95_um,pred_mtl_hi95_um,maxlik_mtl_um\n";
    const bool predicted = !r.settings->prior_only;
    std::vector<models::Prediction> best;
    if (const PathState *b = best_of(r); b && predicted)
        model.predict(b->path(), &best);
    for (std::size_t i = 0; i < r.sample->data.size(); ++i) {
        const models::Datum &d = r.sample->data[i];
        const bool ft = d.system == models::System::AFT;
        const Interval age = predicted ? interval(r, &ChainResult::age, i) : Interval{};
        const Interval mtl = predicted && ft ? interval(r, &ChainResult::mtl, i) : Interval{};
        const double observed_mtl = ft ? mean(model.observed_lengths(i)) : NAN;
        const std::vector<std::string> cells = {
            models::csv_quote(d.grain), models::system_name(d.system), number(d.age_Ma), number(d.age_sd_Ma),
            number(age.mean), number(age.lo), number(age.hi), number(best.empty() ? NAN : best[i].age_Ma),
            number(observed_mtl), number(mtl.mean), number(mtl.lo), number(mtl.hi),
            number(best.empty() || !ft ? NAN : best[i].mtl_um)};
        for (std::size_t k = 0; k < cells.size(); ++k)
            out += (k ? "," : "") + cells[k];
        out += '\n';
    }
    return out;
}

std::string diagnostics_text(const Report &r)
{
    const SamplerSettings &s = *r.settings;
    std::string out;
    char buf[256];
    auto line = [&](const char *format, auto... args) {
        std::snprintf(buf, sizeof buf, format, args...);
        out += buf;
    };
    line("histinv: sample %s, constraints %s\n", r.sample_path.c_str(), r.constraints_path.c_str());
    line("%zu chains of %ld iterations after a burn-in of %ld; %s; seed %llu%s\n", r.chains.size(), s.iterations,
         s.burnin, s.thin == 1 ? "every iteration kept" : ("one iteration in " + std::to_string(s.thin) + " kept").c_str(),
         static_cast<unsigned long long>(s.seed), s.prior_only ? "; prior only (no likelihood)" : "");
    out += "\nacceptance after burn-in, by move:\n";
    for (int m = 0; m < kMoves; ++m) {
        long tried = 0, accepted = 0;
        for (const ChainResult &c : r.chains) {
            tried += c.tried[m];
            accepted += c.accepted[m];
        }
        line("  %-12s %6.3f  (%ld of %ld)\n", move_name(m), tried ? static_cast<double>(accepted) / tried : 0.0,
             accepted, tried);
    }
    out += "\nconvergence over the chains:\n";
    line("  %-24s %8s %10s\n", "quantity", "split-R", "ESS");
    auto report = [&](const std::string &name, const std::vector<std::vector<double>> &v) {
        const double rhat = split_rhat(v), ess = effective_sample_size(v);
        char r[32] = "-", e[32] = "-";
        if (!std::isnan(rhat))
            std::snprintf(r, sizeof r, "%.3f", rhat);
        if (!std::isnan(ess))
            std::snprintf(e, sizeof e, "%.0f", ess);
        line("  %-24s %8s %10s\n", name.c_str(), r, e);
    };
    std::vector<std::vector<double>> ll, k;
    for (const ChainResult &c : r.chains) {
        ll.push_back(c.loglik);
        k.emplace_back(c.k.begin(), c.k.end());
    }
    if (!s.prior_only)
        report("log-likelihood", ll);
    report("k (free nodes)", k);
    const double oldest = r.constraints->start.t_max;
    for (double f : {0.75, 0.5, 0.25}) {
        std::vector<std::vector<double>> T;
        for (const ChainResult &c : r.chains) {
            T.emplace_back();
            for (const PathState &p : c.path)
                T.back().push_back(temperature_at(p, oldest * f));
        }
        char name[64];
        std::snprintf(name, sizeof name, "T at %g Ma", oldest * f);
        report(name, T);
    }
    long evaluations = 0;
    for (const ChainResult &c : r.chains)
        evaluations += c.evaluations;
    const double iterations = static_cast<double>(s.burnin + s.iterations) * r.chains.size();
    const int cores = r.threads * r.processes;
    line("\nrun time %.1f s on %d thread%s in %d process%s; %ld likelihood evaluations\n", r.seconds, r.threads,
         r.threads > 1 ? "s" : "", r.processes, r.processes > 1 ? "es" : "", evaluations);
    line("iterations per second: %.0f in all, %.0f per core\n", iterations / r.seconds,
         iterations / r.seconds / std::min<double>(cores, static_cast<double>(r.chains.size())));
    return out;
}

std::string figure_title(const Report &r, const char *what)
{
    std::string base = r.sample_path;
    if (const std::size_t slash = base.rfind('/'); slash != std::string::npos)
        base.erase(0, slash + 1);
    return base + ": " + what;
}

bool write_figures(const std::string &dir, const Report &r, models::SampleModel &model, std::string *message)
{
    const Constraints &con = *r.constraints;
    const std::vector<const PathState *> paths = all_paths(r);
    plots::PathDensityFigure fig;
    fig.options.title = figure_title(r, "posterior thermal histories");
    fig.t_min = con.start.t_min;
    fig.t_max = 0;
    fig.T_min = std::min({con.T_low, con.start.T_min, con.present_mean - 2 * con.present_sd, 0.0});
    fig.T_max = std::max({con.T_high, con.start.T_max});
    fig.n_time = 200;
    fig.n_temp = 150;
    fig.density = path_density(paths, fig.t_min, fig.n_time, fig.T_min, fig.T_max, fig.n_temp);
    const TemperatureSummary s = summarise(paths, con.start.t_min, kSummaryTimes);
    fig.time = s.time;
    fig.mean = s.mean;
    fig.lo95 = s.lo95;
    fig.hi95 = s.hi95;
    for (const TtBox &b : con.boxes)
        fig.boxes.push_back({b.t_min, b.t_max, b.T_min, b.T_max});
    fig.start_box = {con.start.t_min, con.start.t_max, con.start.T_min, con.start.T_max};
    if (const PathState *b = best_of(r)) {
        const models::Path p = b->path();
        fig.best = {p.time(), p.temperature()};
    }
    if (!plots::write_path_density(fig, dir + "/paths", message))
        return false;

    plots::TraceFigure traces;
    traces.options.title = figure_title(r, "chains after burn-in");
    for (const ChainResult &c : r.chains)
        traces.chains.push_back({std::vector<double>(c.iteration.begin(), c.iteration.end()), c.loglik,
                                 std::vector<double>(c.k.begin(), c.k.end())});
    if (!plots::write_traces(traces, dir + "/traces", message))
        return false;
    if (r.settings->prior_only)
        return true;

    plots::AgeFigure ages;
    ages.options.title = figure_title(r, "observed and predicted ages");
    for (std::size_t i = 0; i < r.sample->data.size(); ++i) {
        const models::Datum &d = r.sample->data[i];
        const Interval a = interval(r, &ChainResult::age, i);
        ages.points.push_back({d.grain, models::system_name(d.system), d.age_Ma, d.age_sd_Ma, a.mean, a.lo, a.hi});
    }
    if (!plots::write_ages(ages, dir + "/ages", message))
        return false;

    const std::vector<std::size_t> with = datums_with_lengths(*r.sample);
    for (std::size_t w = 0; w < with.size(); ++w) {
        const std::size_t i = with[w];
        plots::LengthFigure lf;
        lf.options.title = figure_title(r, ("track lengths of " + r.sample->data[i].grain).c_str());
        lf.predicted_projected = model.projected_lengths(i);
        (lf.predicted_projected ? lf.projected_um : lf.measured_um) = model.observed_lengths(i);
        std::vector<std::vector<double>> column(kLengthGrid);
        for (const ChainResult &c : r.chains)
            for (std::size_t at = w * kLengthGrid; at < c.density.size(); at += with.size() * kLengthGrid)
                for (int g = 0; g < kLengthGrid; ++g)
                    column[g].push_back(c.density[at + g]);
        for (int g = 0; g < kLengthGrid; ++g) {
            std::sort(column[g].begin(), column[g].end());
            lf.grid_um.push_back(g * kLengthStep);
            lf.density.push_back(mean(column[g]));
            lf.lo95.push_back(quantile(column[g], 0.025));
            lf.hi95.push_back(quantile(column[g], 0.975));
        }
        std::string name;
        for (char ch : r.sample->data[i].grain)
            name += std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_' ? ch : '_';
        if (!plots::write_lengths(lf, dir + "/lengths_" + name, message))
            return false;
    }
    return true;
}

}  // namespace

std::string history_of(const PathState &s)
{
    return models::history_text(s.path());
}

std::string chain_text(const ChainResult &chain)
{
    std::string out = "iteration,loglik,k,path\n";
    char buf[64];
    for (std::size_t i = 0; i < chain.iteration.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%ld,%.10g,%d,", chain.iteration[i], chain.loglik[i], chain.k[i]);
        out += buf;
        const PathState &p = chain.path[i];
        auto node = [&](double t, double T, bool last) {
            std::snprintf(buf, sizeof buf, "%.10g %.10g%s", t, T, last ? "\n" : ";");
            out += buf;
        };
        node(p.start.t, p.start.T, false);
        for (const Node &n : p.nodes)
            node(n.t, n.T, false);
        node(0, p.present, true);
    }
    return out;
}

std::string summary_text(const Report &r)
{
    const TemperatureSummary s = summarise(all_paths(r), r.constraints->start.t_min, kSummaryTimes);
    std::string out = "time_Ma,mean_C,median_C,lo95_C,hi95_C\n";
    for (std::size_t g = 0; g < s.time.size(); ++g)
        out += number(s.time[g]) + ',' + number(s.mean[g]) + ',' + number(s.median[g]) + ',' + number(s.lo95[g])
               + ',' + number(s.hi95[g]) + '\n';
    return out;
}

bool write_report(const std::string &dir, const Report &r, models::SampleModel model, std::string *message)
{
    for (const ChainResult &c : r.chains)
        if (!write_file(dir + "/chain_" + std::to_string(c.chain + 1) + ".csv", chain_text(c), message))
            return false;
    if (!write_file(dir + "/summary.csv", summary_text(r), message))
        return false;
    if (const PathState *b = best_of(r); b && !write_file(dir + "/maxlik.hst", history_of(*b), message))
        return false;
    return write_file(dir + "/predictions.csv", predictions_text(r, model), message)
           && write_file(dir + "/diagnostics.txt", diagnostics_text(r), message)
           && write_figures(dir, r, model, message);
}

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
