#include "run_figures.h"

#include <algorithm>
#include <cmath>

#include "inversion/sample_likelihood.h"
#include "inversion/summary.h"
#include "plots/figures.h"

namespace plots {

namespace {

using inversion::ChainResult;
using inversion::PathState;
using inversion::Report;

std::string title_of(const Report &r, const RunFigureOptions &o, const std::string &what)
{
    std::string base = o.title;
    if (base.empty()) {
        base = r.job->options.sample;
        if (const std::size_t slash = base.rfind('/'); slash != std::string::npos)
            base.erase(0, slash + 1);
    }
    return base + ": " + what;
}

double mean(const std::vector<double> &v)
{
    double s = 0;
    for (double x : v)
        s += x;
    return v.empty() ? NAN : s / v.size();
}

struct Interval {
    double mean = NAN, lo = NAN, hi = NAN;
};

Interval interval_of(std::vector<double> v)
{
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    return {mean(v), inversion::quantile(v, 0.025), inversion::quantile(v, 0.975)};
}

void add(std::vector<std::string> *written, const std::string &base)
{
    written->push_back(base + ".png");
    written->push_back(base + ".svg");
}

bool path_density(const std::string &dir, const std::string &name, const Report &r, double offset_m,
                  const std::string &title, const models::Path *truth, std::vector<std::string> *written,
                  std::string *message)
{
    const inversion::Constraints &con = r.job->constraints;
    const bool prior = r.job->options.settings.prior_only;
    const std::vector<const PathState *> paths = inversion::all_paths(r);
    const double shift = r.job->structure.profile ? con.G_max * offset_m / 1000 : 0;
    PathDensityFigure fig;
    fig.title = title;
    fig.t_min = con.start.t_min;
    fig.t_max = 0;
    fig.T_min = std::min({con.T_low, con.start.T_min, con.present_mean - 2 * con.present_sd, 0.0});
    fig.T_max = std::max({con.T_high, con.start.T_max}) + shift;
    fig.n_time = 200;
    fig.n_temp = 150;
    fig.density = inversion::path_density(paths, fig.t_min, fig.n_time, fig.T_min, fig.T_max, fig.n_temp, offset_m);
    const inversion::TemperatureSummary s = inversion::summarise(paths, con.start.t_min, inversion::kSummaryTimes,
                                                                 offset_m);
    fig.time = s.time;
    fig.mean = s.mean;
    fig.lo95 = s.lo95;
    fig.hi95 = s.hi95;
    for (const inversion::TtBox &b : con.boxes)
        fig.boxes.push_back({b.t_min, b.t_max, b.T_min, b.T_max});
    fig.start_box = {con.start.t_min, con.start.t_max, con.start.T_min, con.start.T_max};
    if (const PathState *b = inversion::best_of(r); b && !prior) {
        models::Path p;
        if (b->path(offset_m, &p) == models::PathFault::None)
            fig.best = {p.time(), p.temperature()};
    }
    if (truth != nullptr && truth->size() > 0)
        fig.truth = {truth->time(), truth->temperature()};
    if (!write_path_density(fig, dir + "/" + name, message))
        return false;
    add(written, name);
    return true;
}

std::string lengths_base(inversion::FileNames *names, const models::Datum &d)
{
    return "lengths_" + names->unique(d.grain);
}

}  // namespace

std::vector<std::string> run_figure_names(const inversion::Job &job)
{
    std::vector<std::string> out = {"paths", "traces"};
    if (job.structure.profile)
        out.push_back("paths_deepest");
    if (job.options.settings.prior_only)
        return out;
    out.push_back("ages");
    inversion::FileNames names;
    for (std::size_t i : inversion::datums_with_lengths(job.sample))
        out.push_back(lengths_base(&names, job.sample.data[i]));
    return out;
}

bool write_run_figures(const std::string &dir, const Report &r, const RunFigureOptions &o,
                       std::vector<std::string> *written, std::string *message)
{
    const inversion::Job &job = *r.job;
    const bool prior = job.options.settings.prior_only;
    const inversion::Structure &st = job.structure;
    const std::string what = prior ? "prior thermal histories (no data)" : "posterior thermal histories";
    if (!path_density(dir, "paths", r, 0, title_of(r, o, what), &o.truth, written, message))
        return false;
    if (st.profile) {
        const std::size_t deep = st.deepest();
        if (!path_density(dir, "paths_deepest", r, st.offsets_m[deep],
                          title_of(r, o, what + ", sample " + st.names[deep]), nullptr, written, message))
            return false;
    }

    TraceFigure traces;
    traces.title = title_of(r, o, prior ? "chains of the prior after burn-in" : "chains after burn-in");
    for (const ChainResult &c : r.chains)
        traces.chains.push_back({std::vector<double>(c.iteration.begin(), c.iteration.end()), c.loglik,
                                 std::vector<double>(c.k.begin(), c.k.end())});
    if (!write_traces(traces, dir + "/traces", message))
        return false;
    add(written, "traces");
    if (prior)
        return true;

    AgeFigure ages;
    ages.title = title_of(r, o, "observed and predicted ages");
    for (const models::Datum &d : job.sample.data) {
        if (!d.has_age)
            continue;
        const Interval a = interval_of(inversion::kept_column(r, "pred_age_Ma:" + d.grain));
        ages.points.push_back({d.grain, models::system_name(d.system), d.age_Ma, d.age_sd_Ma, a.mean, a.lo, a.hi});
    }
    if (!write_ages(ages, dir + "/ages", message))
        return false;
    add(written, "ages");

    const std::vector<std::size_t> with = inversion::datums_with_lengths(job.sample);
    const std::size_t width = with.size() * inversion::kLengthGrid;
    inversion::FileNames names;
    for (std::size_t w = 0; w < with.size(); ++w) {
        const std::size_t i = with[w];
        const models::Datum &d = job.sample.data[i];
        const models::SampleModel &model = job.model.model(d.site);
        LengthFigure lf;
        lf.title = title_of(r, o, "track lengths of " + d.grain);
        lf.projected = model.projected_lengths(job.model.local(i));
        lf.observed_um = model.observed_lengths(job.model.local(i));
        std::vector<std::vector<double>> column(inversion::kLengthGrid);
        for (const ChainResult &c : r.chains)
            for (std::size_t at = w * inversion::kLengthGrid; at < c.density.size(); at += width)
                for (int g = 0; g < inversion::kLengthGrid; ++g)
                    column[g].push_back(c.density[at + g]);
        for (int g = 0; g < inversion::kLengthGrid; ++g) {
            std::sort(column[g].begin(), column[g].end());
            lf.grid_um.push_back(g * inversion::kLengthStep);
            lf.density.push_back(mean(column[g]));
            lf.lo95.push_back(inversion::quantile(column[g], 0.025));
            lf.hi95.push_back(inversion::quantile(column[g], 0.975));
        }
        const std::string base = lengths_base(&names, d);
        if (!write_lengths(lf, dir + "/" + base, message))
            return false;
        add(written, base);
    }
    return true;
}

}  // namespace plots
