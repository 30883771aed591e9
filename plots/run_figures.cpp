/*
 * Turns the result of an inversion run into figures and a PDF report. Helpers in the anonymous
 * namespaces read the run's chains, kept columns and job, and fill one plain figure structure per
 * plot; each is handed to its draw_* function. RunFigures::draw_all does the drawing and keeps
 * each figure's name, caption and drawing in figures_. drawings, write and write_report all call
 * it first, so the first of them does the work and the rest reuse it. run_figure_names lists the
 * same names in the same order without drawing anything, and prior-only runs stop after the path
 * and trace figures.
 */
#include "run_figures.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "inversion/curves.h"
#include "inversion/sample_likelihood.h"
#include "inversion/summary.h"
#include "plots/figures.h"
#include "plots/output.h"
#include "plots/report.h"
#include "models/step_heating.h"
#include "models/vitrinite.h"

namespace plots {

namespace {

using inversion::ChainResult;
using inversion::PathState;
using inversion::Report;

// Uses the caller's title if one is set, otherwise the sample path without its directories. For
// example, sample "data/x.csv" and what "chains" give "x.csv: chains".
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

using inversion::Interval;
using inversion::interval_of;
using inversion::mean;

// The caller owns the FileNames and passes it in. draw_all and run_figure_names each start a fresh
// one and ask it for the same grains in the same order (length figures first, then ratio figures),
// which keeps the names they produce in step.
std::string lengths_base(inversion::FileNames *names, const models::Datum &d)
{
    return "lengths_" + names->unique(d.grain);
}

// Keeps everything in base except the title and dpi. ages passes its figure's own default options
// as base so they survive.
FigureOptions options_of(const RunFigureOptions &o, std::string title, FigureOptions base = {})
{
    base.title = std::move(title);
    base.dpi = o.dpi;
    return base;
}

// The kept histories whose fit reached at least `verdict`, as a band of
// temperatures of the sample offset_m below the reference at each time.
Band envelope(const Report &r, int verdict, double offset_m, const std::vector<double> &times)
{
    // detail_rows[k] maps the k-th verdict to its row in c.path. The pointers point into r.chains
    // and are valid only while r lives.
    std::vector<const PathState *> paths;
    for (const ChainResult &c : r.chains)
        for (std::size_t k = 0; k < c.verdict.size(); ++k)
            if (c.verdict[k] >= verdict)
                paths.push_back(&c.path[static_cast<std::size_t>(c.detail_rows[k])]);
    Band b;
    // No history reached the verdict, so the band has no points at all.
    if (paths.empty())
        return b;
    for (double t : times) {
        // Non-finite temperatures are skipped. A time where no path gives a finite value gets NaN
        // at both edges, leaving a gap in the band rather than an infinite edge.
        double lo = INFINITY, hi = -INFINITY;
        for (const PathState *p : paths) {
            const double T = p->temperature_at(t, offset_m);
            if (std::isfinite(T)) {
                lo = std::min(lo, T);
                hi = std::max(hi, T);
            }
        }
        b.x.push_back(t);
        b.lo.push_back(std::isfinite(lo) ? lo : NAN);
        b.hi.push_back(std::isfinite(hi) ? hi : NAN);
    }
    return b;
}

PathDensityFigure path_density(const Report &r, const RunFigureOptions &o, std::size_t site, const std::string &title)
{
    const inversion::Constraints &con = r.job->constraints;
    const inversion::Structure &st = r.job->structure;
    const double offset_m = st.offsets_m[site];
    const bool prior = r.job->options.settings.prior_only;
    const std::vector<const PathState *> paths = inversion::all_paths(r);
    // In a profile the deeper samples are hotter, so the temperature axis is raised by the largest
    // gradient over the offset in km. For example, G_max 30 with offset 2000 m adds 60.
    const double shift = st.profile ? con.G_max * offset_m / 1000 : 0;
    PathDensityFigure fig;
    fig.options = options_of(o, title);
    fig.prior = prior;
    fig.t_min = con.start.t_min;
    fig.t_max = 0;
    // Zero is among the candidates, so the axis never starts above 0. Both ends are whole degrees
    // after floor and ceil.
    fig.T_min = std::floor(std::min({con.T_low, con.start.T_min, con.present_mean - 2 * con.present_sd, 0.0}));
    fig.T_max = std::ceil(std::max({con.T_high, con.start.T_max}) + shift);
    // Cells of 1 C (the colour bar says so), at least 50 rows.
    fig.n_time = 200;
    fig.n_temp = std::max(50, static_cast<int>(fig.T_max - fig.T_min));
    // The span is a whole number of degrees, so each cell is exactly 1 C. A span of 30 gives
    // n_temp 50 and a step of max(1, 0.6) = 1, which moves T_max up to T_min + 50. A span of 120
    // gives n_temp 120 and a step of 1, leaving T_max unchanged.
    fig.T_max = fig.T_min + fig.n_temp * std::max(1.0, (fig.T_max - fig.T_min) / fig.n_temp);
    fig.density = inversion::path_density(paths, fig.t_min, fig.n_time, fig.T_min, fig.T_max, fig.n_temp, offset_m);
    const inversion::TemperatureSummary s = inversion::summarise(paths, con.start.t_min, inversion::kSummaryTimes,
                                                                 offset_m);
    fig.time = s.time;
    fig.mean = s.mean;
    fig.median = s.median;
    fig.lo95 = s.lo95;
    fig.hi95 = s.hi95;
    // A box naming no sample belongs to the sample at offset 0. A named box belongs only to the
    // site of that name.
    for (const inversion::TtBox &b : con.boxes)
        if ((b.sample.empty() && offset_m == 0) || (!b.sample.empty() && b.sample == st.names[site]))
            fig.boxes.push_back({b.t_min, b.t_max, b.T_min, b.T_max});
    if (offset_m == 0) {
        // The start box and today's temperature constrain the reference
        // sample; the others' follow from the gradient.
        fig.start_box = {con.start.t_min, con.start.t_max, con.start.T_min, con.start.T_max};
        fig.present_mean = con.present_mean;
        fig.present_sd = con.present_sd;
        // The known true history is drawn only when one is given; its label is optional.
        if (o.truth.size() > 0) {
            fig.truth = {o.truth.time(), o.truth.temperature()};
            if (!o.truth_label.empty())
                fig.truth_label = o.truth_label;
        }
    }
    // The maximum-likelihood history is left out of prior-only runs, and also left out when its
    // path at this offset cannot be built.
    if (const PathState *b = inversion::best_of(r); b && !prior) {
        models::Path p;
        if (b->path(offset_m, &p) == models::PathFault::None)
            fig.best = {p.time(), p.temperature()};
    }
    if (o.envelopes && !prior) {
        // Both envelopes are sampled at the summary's times, so they line up with the median and
        // the 95 % band.
        fig.good = envelope(r, static_cast<int>(models::Verdict::Good), offset_m, s.time);
        fig.acceptable = envelope(r, static_cast<int>(models::Verdict::Acceptable), offset_m, s.time);
    }
    return fig;
}

TraceFigure traces(const Report &r, const RunFigureOptions &o)
{
    const bool prior = r.job->options.settings.prior_only;
    TraceFigure fig;
    fig.options = options_of(o, title_of(r, o, prior ? "chains of the prior" : "chains"));
    // Burn-in samples are appended before the kept ones, so each chain's series runs on in
    // iteration order. In prior-only runs ln L is NaN, which draws no likelihood line.
    fig.burn_in = static_cast<double>(r.job->options.settings.burnin);
    fig.k_max = r.job->constraints.k_max;
    for (const ChainResult &c : r.chains) {
        TraceFigure::Chain t;
        for (std::size_t i = 0; i < c.burnin_iteration.size(); ++i) {
            t.iteration.push_back(static_cast<double>(c.burnin_iteration[i]));
            t.loglik.push_back(prior ? NAN : c.burnin_loglik[i]);
            t.k.push_back(c.burnin_k[i]);
        }
        for (std::size_t i = 0; i < c.iteration.size(); ++i) {
            t.iteration.push_back(static_cast<double>(c.iteration[i]));
            t.loglik.push_back(prior ? NAN : c.loglik[i]);
            t.k.push_back(c.k[i]);
        }
        fig.chains.push_back(std::move(t));
    }
    return fig;
}

// Drops curves with no points and turns each system into its display name.
std::vector<AgeCurve> curves_of(const std::vector<inversion::AgeCurve> &in)
{
    std::vector<AgeCurve> out;
    for (const inversion::AgeCurve &c : in)
        if (!c.x.empty())
            out.push_back({models::system_name(c.system), c.x, c.mean, c.lo95, c.hi95});
    return out;
}

bool is_he(const models::Datum &d)
{
    return d.system == models::System::AHe || d.system == models::System::ZHe;
}

// How the kept columns name datum d of the run's sample.
std::string label_of(const Report &r, const models::Datum &d)
{
    const auto &data = r.job->sample.data;
    return inversion::datum_label(r.job->sample, static_cast<std::size_t>(&d - data.data()));
}

// Summarises the kept column "pred_age_Ma:<label>" into a mean and a 95 % interval.
Interval predicted_age(const Report &r, const models::Datum &d)
{
    return interval_of(inversion::kept_column(r, "pred_age_Ma:" + label_of(r, d)));
}

AgeFigure ages(const Report &r, const RunFigureOptions &o)
{
    const double model_error = r.job->constraints.model_error;
    AgeFigure fig;
    fig.options = options_of(o, title_of(r, o, "observed and predicted ages"), fig.options);
    for (const models::Datum &d : r.job->sample.data) {
        if (!d.has_age)
            continue;
        const Interval a = predicted_age(r, d);
        AgePoint p;
        p.label = d.grain;
        p.system = models::system_name(d.system);
        p.observed = d.age_Ma;
        p.observed_sd = d.age_sd_Ma;
        p.predicted = a.mean;
        p.lo95 = a.lo;
        p.hi95 = a.hi;
        // The residual is divided by the reported error and the model error combined. For example,
        // age 100, sd 6 and model_error 0.08 give hypot(6, 8) = 10, so a predicted 115 gives z =
        // 1.5.
        p.z = (a.mean - d.age_Ma) / std::hypot(d.age_sd_Ma, model_error * d.age_Ma);
        if (is_he(d)) {
            p.eU_ppm = inversion::effective_uranium(d);
            p.radius_um = d.radius_um;
        }
        fig.points.push_back(p);
    }
    fig.eU_curves = curves_of(inversion::eU_curves(r));
    fig.radius_curves = curves_of(inversion::radius_curves(r));
    return fig;
}

LengthFigure lengths(const Report &r, const RunFigureOptions &o, std::size_t w, std::size_t i,
                     const std::vector<std::vector<models::FitStatistic>> &fit)
{
    const inversion::Job &job = *r.job;
    const models::Datum &d = job.sample.data[i];
    // In each chain's density, every kept sample holds kLengthGrid values for each datum with
    // lengths, in order. width is the stride from one sample to the next, and w * kLengthGrid
    // picks datum w. For example, with 3 datums and a grid of 20, width is 60 and datum 1 reads
    // 20..39, 80..99, and so on.
    const std::size_t width = inversion::datums_with_lengths(job.sample).size() * inversion::kLengthGrid;
    LengthFigure fig;
    fig.options = options_of(o, title_of(r, o, "track lengths of " + d.grain));
    for (const models::TrackLength &t : d.lengths.tracks)
        fig.measured_um.push_back(t.length_um);
    fig.predicted_projected = d.lengths.has_angles;
    // Projected lengths are predicted only for datums whose tracks have c-axis angles.
    if (fig.predicted_projected)
        fig.projected_um = job.model.model(d.site).observed_lengths(job.model.local(i));
    std::vector<std::vector<double>> column(inversion::kLengthGrid);
    for (const ChainResult &c : r.chains)
        for (std::size_t at = w * inversion::kLengthGrid; at < c.density.size(); at += width)
            for (int g = 0; g < inversion::kLengthGrid; ++g)
                column[g].push_back(c.density[at + g]);
    for (int g = 0; g < inversion::kLengthGrid; ++g) {
        const Interval v = interval_of(column[g]);
        fig.grid_um.push_back(g * inversion::kLengthStep);
        fig.density.push_back(v.mean);
        fig.lo95.push_back(v.lo);
        fig.hi95.push_back(v.hi);
    }
    // fit is empty when the run has no best history. The K-S values then keep the figure's
    // defaults.
    if (!fit.empty())
        for (const models::FitStatistic &f : fit[i])
            if (std::string(f.name) == "lengths_ks") {
                fig.ks_d = f.value;
                fig.ks_p = f.p;
            }
    return fig;
}

AgeElevationFigure age_elevation(const Report &r, const RunFigureOptions &o)
{
    const inversion::Job &job = *r.job;
    AgeElevationFigure fig;
    fig.depth = job.sample.position == models::Position::Depth;
    fig.options = options_of(o, title_of(r, o, fig.depth ? "ages against depth" : "ages against elevation"));
    std::vector<std::pair<double, const models::Datum *>> by_position;
    for (const models::Datum &d : job.sample.data) {
        if (!d.has_age)
            continue;
        const models::Site &site = job.sample.sites[d.site];
        fig.ages.push_back({site.name, d.grain, models::system_name(d.system), site.position_m, d.age_Ma, d.age_sd_Ma});
        by_position.push_back({site.position_m, &d});
    }
    // Sorting by position makes each system's predicted line run from the lowest position to the
    // highest.
    std::sort(by_position.begin(), by_position.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    // Systems are taken in a fixed order, and a system with no dated datum gets no prediction
    // line.
    for (models::System s : {models::System::AHe, models::System::ZHe, models::System::AFT, models::System::ZFT}) {
        ProfilePrediction p;
        p.system = models::system_name(s);
        for (const auto &[position, d] : by_position)
            if (d->system == s) {
                const Interval a = predicted_age(r, *d);
                p.position_m.push_back(position);
                p.mean.push_back(a.mean);
                p.lo95.push_back(a.lo);
                p.hi95.push_back(a.hi);
            }
        if (!p.position_m.empty())
            fig.predicted.push_back(p);
    }
    return fig;
}

GradientFigure gradient(const Report &r, const RunFigureOptions &o)
{
    const inversion::TemperatureSummary s = inversion::summarise_gradient(
        inversion::all_paths(r), r.job->constraints.start.t_min, inversion::kSummaryTimes);
    GradientFigure fig;
    fig.options = options_of(o, title_of(r, o, "geothermal gradient"));
    fig.time = s.time;
    fig.median = s.median;
    fig.lo95 = s.lo95;
    fig.hi95 = s.hi95;
    return fig;
}

bool has_vitrinite(const inversion::Job &job)
{
    return std::any_of(job.sample.data.begin(), job.sample.data.end(),
                       [](const models::Datum &d) { return d.system == models::System::VR; });
}

// Observed %Ro against the posterior prediction, and %Ro along the
// maximum-likelihood history of the reference sample (the first vitrinite
// datum's kinetics).
VitriniteFigure vitrinite(const Report &r, const RunFigureOptions &o)
{
    VitriniteFigure fig;
    fig.options = options_of(o, title_of(r, o, "vitrinite reflectance"));
    // The first vitrinite datum's model supplies the kinetics for the history curve. The later
    // ones only add points.
    const models::Datum *first = nullptr;
    for (const models::Datum &d : r.job->sample.data) {
        if (d.system != models::System::VR)
            continue;
        first = first ? first : &d;
        const Interval p = interval_of(inversion::kept_column(r, "pred_ro_pct:" + label_of(r, d)));
        fig.points.push_back({d.grain, d.ro_pct, d.ro_sd_pct, p.mean, p.lo, p.hi});
    }
    const PathState *best = inversion::best_of(r);
    models::Path path;
    if (first && best && best->path(0, &path) == models::PathFault::None) {
        const models::VitriniteKinetics &kinetics = models::vitrinite_kinetics(first->vr_model);
        // Takes 101 evenly spaced times from the path's first time down to 0. The last one is then
        // set to exactly 0, so rounding cannot leave it off the present.
        for (int k = 0; k <= 100; ++k)
            fig.history.x.push_back(path.time().front() * (1 - k / 100.0));
        fig.history.x.back() = 0;
        fig.history.y = models::vitrinite_ro_history(kinetics, path, fig.history.x);
    }
    return fig;
}

// The observed ratio evolution of a step-heating grain against the
// posterior prediction at each step.
RatioEvolutionFigure ratio_evolution(const Report &r, const RunFigureOptions &o, const models::Datum &d)
{
    RatioEvolutionFigure fig;
    fig.options = options_of(o, title_of(r, o, "4He/3He of " + d.grain));
    // Steps the observation does not use get NaN, so they are not drawn. The predicted columns
    // number the steps from 1: "pred_ratio:<label>:<k+1>".
    const models::ObservedRatios observed = models::observed_ratios(d.steps);
    fig.f3_cum = observed.f3_cum;
    for (std::size_t k = 0; k < d.steps.size(); ++k) {
        fig.observed.push_back(observed.used[k] ? observed.ratio[k] : NAN);
        fig.observed_sd.push_back(observed.used[k] ? observed.sd[k] : NAN);
        const Interval p =
            interval_of(inversion::kept_column(r, "pred_ratio:" + label_of(r, d) + ":" + std::to_string(k + 1)));
        fig.predicted.push_back(p.mean);
        fig.lo95.push_back(p.lo);
        fig.hi95.push_back(p.hi);
    }
    return fig;
}

// Non-finite values become empty text, so a missing prediction leaves its table cell blank.
std::string number(double v, const char *format = "%.4g")
{
    if (!std::isfinite(v))
        return "";
    char buf[32];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

}  // namespace

std::vector<std::string> run_figure_names(const inversion::Job &job)
{
    // The names and their order follow draw_all, including the point where prior-only runs stop.
    std::vector<std::string> out = {"paths"};
    if (job.structure.profile)
        out.push_back("paths_deepest");
    out.push_back("traces");
    if (job.options.settings.prior_only)
        return out;
    out.push_back("ages");
    inversion::FileNames names;
    for (std::size_t i : inversion::datums_with_lengths(job.sample))
        out.push_back(lengths_base(&names, job.sample.data[i]));
    if (job.structure.profile) {
        out.push_back("age_elevation");
        out.push_back("gradient");
    }
    if (has_vitrinite(job))
        out.push_back("vitrinite");
    for (const models::Datum &d : job.sample.data)
        if (!d.steps.empty())
            out.push_back("ratios_" + names.unique(d.grain));
    return out;
}

RunFigures::RunFigures(const Report &report, const RunFigureOptions &options) : r_(report), o_(options) {}

// Once every figure has been drawn, drawn_ makes later calls return at once without drawing again.
bool RunFigures::draw_all(std::string *message)
{
    if (drawn_)
        return true;
    const inversion::Job &job = *r_.job;
    const inversion::Structure &st = job.structure;
    const bool prior = job.options.settings.prior_only;
    const std::string what = prior ? "prior thermal histories (no data)" : "posterior thermal histories";
    // Draws fig into a new Figure with the given draw function. On failure the figure's name is
    // put before the draw function's message.
    auto add = [&](const std::string &name, const std::string &caption, auto draw, const auto &fig) {
        Figure f{name, caption, {}};
        if (!draw(fig, &f.drawing, message)) {
            *message = name + ": " + *message;
            return false;
        }
        figures_.push_back(std::move(f));
        return true;
    };
    // The reference is the site with the smallest offset, which is the first such site if several
    // tie.
    const std::size_t reference =
        static_cast<std::size_t>(std::min_element(st.offsets_m.begin(), st.offsets_m.end()) - st.offsets_m.begin());
    const std::string density_caption =
        std::string(prior ? "The prior" : "The posterior") + " density of thermal histories"
        + (st.profile ? " of the reference sample " + st.names[reference] : "")
        + ": at each time, the fraction of paths in each 1 C cell, on a square-root colour scale, with the "
          "median, the 95 % band and the expected model" + (prior ? "" : " and the maximum-likelihood history")
        + "; the constraint boxes and today's temperature.";
    if (!add("paths", density_caption, draw_path_density,
             path_density(r_, o_, reference, title_of(r_, o_, what + (st.profile ? ", sample " + st.names[reference]
                                                                                   : "")))))
        return false;
    if (st.profile) {
        const std::size_t deep = st.deepest();
        if (!add("paths_deepest", "The same for the deepest sample, " + st.names[deep] + ".", draw_path_density,
                 path_density(r_, o_, deep, title_of(r_, o_, what + ", sample " + st.names[deep]))))
            return false;
    }
    if (!add("traces", "Traces of ln L and of the number of free nodes k of each chain, burn-in shaded.",
             draw_traces, traces(r_, o_)))
        return false;
    if (prior) {
        drawn_ = true;
        return true;
    }
    if (!add("ages", "Observed raw ages against the posterior predicted ages (mean and 95 % interval), the "
                     "residuals, and the ages against eU and against the radius with the predicted curves.",
             draw_ages, ages(r_, o_)))
        return false;
    // The fit statistics are computed once, on a local copy of the job's likelihood, and shared by
    // all the length figures.
    std::vector<std::vector<models::FitStatistic>> fit;
    if (const PathState *b = inversion::best_of(r_)) {
        inversion::SampleLikelihood data = *job.data;
        fit = data.fit(*b);
    }
    // w is the datum's position among those with lengths, which lengths needs to find its slice of
    // the density. with[w] is its index in the sample's data.
    const std::vector<std::size_t> with = inversion::datums_with_lengths(job.sample);
    inversion::FileNames names;
    for (std::size_t w = 0; w < with.size(); ++w) {
        const models::Datum &d = job.sample.data[with[w]];
        if (!add(lengths_base(&names, d),
                 "Track lengths of " + d.grain + ": measured" + (d.lengths.has_angles ? " and c-axis projected" : "")
                     + ", with the posterior predicted density and its 95 % band; the K-S test of the "
                       "maximum-likelihood history.",
                 draw_lengths, lengths(r_, o_, w, with[w], fit)))
            return false;
    }
    if (st.profile) {
        if (!add("age_elevation", "Observed ages against the samples' positions, with the posterior predicted ages.",
                 draw_age_elevation, age_elevation(r_, o_)))
            return false;
        if (!add("gradient", "The geothermal gradient through time: median and 95 % band.", draw_gradient,
                 gradient(r_, o_)))
            return false;
    }
    if (has_vitrinite(job)
        && !add("vitrinite", "Observed vitrinite reflectance against the posterior prediction (mean and 95 % "
                             "interval), and %Ro along the maximum-likelihood history.",
                draw_vitrinite, vitrinite(r_, o_)))
        return false;
    // Ratio names continue from the same FileNames as the length names, just as in
    // run_figure_names.
    for (const models::Datum &d : job.sample.data)
        if (!d.steps.empty()
            && !add("ratios_" + names.unique(d.grain),
                    "4He/3He ratio evolution of " + d.grain + ": each step's 4He/3He over the bulk ratio against "
                    "the cumulative 3He fraction, observed and predicted (mean and 95 % interval).",
                    draw_ratio_evolution, ratio_evolution(r_, o_, d)))
            return false;
    drawn_ = true;
    return true;
}

// The pointers point into figures_ and so belong to this RunFigures.
bool RunFigures::drawings(std::vector<std::pair<std::string, const Drawing *>> *out, std::string *message)
{
    if (!draw_all(message))
        return false;
    for (const Figure &f : figures_)
        out->push_back({f.name, &f.drawing});
    return true;
}

// write_drawing gets the path without an extension. For each figure, the three names with .png,
// .svg and .pdf are added to written.
bool RunFigures::write(const std::string &dir, std::vector<std::string> *written, std::string *message)
{
    if (!draw_all(message))
        return false;
    for (const Figure &f : figures_) {
        if (!write_drawing(f.drawing, dir + "/" + f.name, message))
            return false;
        for (const char *ext : {".png", ".svg", ".pdf"})
            written->push_back(f.name + ext);
    }
    return true;
}

namespace {

// One row per datum, using the cells as they were read under the file's own header.
ReportTable sample_table(const models::Sample &s)
{
    ReportTable t;
    t.caption = "The sample file " + s.path + ", as read.";
    t.header = s.header;
    for (const models::Datum &d : s.data)
        t.rows.push_back(d.cells);
    return t;
}

// Reads the whole file and trims trailing newlines, so the paragraph does not end in blank lines.
// A file that cannot be opened gives empty text.
std::string file_text(const std::string &path)
{
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

ReportTable fit_table(const Report &r)
{
    const inversion::Job &job = *r.job;
    ReportTable t;
    t.caption = "Observed and predicted values: the posterior mean and 95 % interval, the maximum-likelihood "
                "history's prediction and its fit (z of an age, K-S p of lengths).";
    t.header = {"grain", "system", "observed (Ma)", "predicted (Ma)", "95 % interval", "max. likelihood", "fit"};
    std::vector<models::Prediction> best;
    std::vector<std::vector<models::FitStatistic>> fit;
    // Without a best history, the maximum-likelihood and fit columns stay empty.
    if (const PathState *b = inversion::best_of(r)) {
        inversion::SampleLikelihood data = *job.data;
        best = data.predictions(*b);
        fit = data.fit(*b);
    }
    for (std::size_t i = 0; i < job.sample.data.size(); ++i) {
        const models::Datum &d = job.sample.data[i];
        const Interval a = predicted_age(r, d);
        std::string how;
        if (!fit.empty()) {
            // Each statistic is written as "name value, p p", joined by "; ". The verdict for the
            // datum's fit as a whole comes last.
            for (const models::FitStatistic &f : fit[i])
                how += (how.empty() ? "" : "; ") + std::string(f.name) + " " + number(f.value, "%.3g") + ", p "
                       + number(f.p, "%.2g");
            how += std::string(how.empty() ? "" : "; ") + models::verdict_name(models::fit_verdict(fit[i]));
        }
        // fit[i] and best[i] are indexed by the datum's position in the sample. The observed
        // column shows "age ± sd" only for dated datums.
        t.rows.push_back({d.grain, models::system_name(d.system),
                          d.has_age ? number(d.age_Ma) + " \u00b1 " + number(d.age_sd_Ma) : "", number(a.mean),
                          number(a.lo) + " to " + number(a.hi), best.empty() ? "" : number(best[i].age_Ma), how});
    }
    return t;
}

}  // namespace

// The report runs Inputs (the sample table and the constraints file), then the figures in the
// order they were drawn, then the fit table unless the run was prior-only, and finally the
// caller's diagnostics text.
bool RunFigures::write_report(const std::string &path, const std::string &command, const std::string &version,
                              const std::string &date, const std::string &diagnostics, std::string *message)
{
    if (!draw_all(message))
        return false;
    const inversion::Job &job = *r_.job;
    ReportDocument doc;
    doc.title = o_.title.empty() ? "Thermal histories of " + job.options.sample : o_.title;
    doc.command_line = command;
    doc.version = version;
    doc.date = date;
    doc.blocks.push_back(report_heading("Inputs"));
    doc.blocks.push_back(report_table(sample_table(job.sample)));
    doc.blocks.push_back(report_paragraph("Constraints (" + job.options.constraints + "):\n"
                                          + file_text(job.options.constraints)));
    doc.blocks.push_back(report_heading("Figures"));
    for (const Figure &f : figures_)
        doc.blocks.push_back(report_figure(f.drawing, f.caption));
    if (!job.options.settings.prior_only) {
        doc.blocks.push_back(report_heading("Fit"));
        doc.blocks.push_back(report_table(fit_table(r_)));
    }
    doc.blocks.push_back(report_heading("Diagnostics"));
    doc.blocks.push_back(report_paragraph(diagnostics));
    return plots::write_report(doc, path, message);
}

}  // namespace plots
