/*
 * Builds fixed synthetic data for the figure and report tests. Random draws come from generators
 * seeded with constants, so every call returns the same values. scatter_paths spreads random paths
 * around true_path, and summarise turns any set of paths into a gridded density with mean, median
 * and 95 % band; path_density and two_branches both go through that pair. The other functions each
 * fill one figure type with invented values. report puts headings, paragraphs, tables and two
 * drawn figures into one document.
 */
#include "synthetic.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace synthetic {

namespace {

// Temperature of a piecewise-linear path at time t (NaN before its start).
double temperature_at(const plots::Curve &p, double t)
{
    // The path's times must ascend. An empty path, or any t before the first node or after the
    // last, gives NaN.
    if (p.x.empty() || t < p.x.front() || t > p.x.back())
        return std::nan("");
    // upper_bound finds the first node strictly later than t. Because t is at least x.front(), i
    // is at least 1, so x[i - 1] is always valid.
    const std::size_t i = std::upper_bound(p.x.begin(), p.x.end(), t) - p.x.begin();
    // Reached only when t equals the last node time, e.g. t = 0 on true_path gives 12.
    if (i >= p.x.size())
        return p.y.back();
    // Linear interpolation between the nodes on either side. On true_path at t = -60: i = 2, f =
    // 30 / 60 = 0.5, T = 140 + 0.5 * (105 - 140) = 122.5.
    const double f = (t - p.x[i - 1]) / (p.x[i] - p.x[i - 1]);
    return p.y[i - 1] + f * (p.y[i] - p.y[i - 1]);
}

// Posterior-like paths: the true one with its nodes moved at random, the start
// node anywhere in the start box.
std::vector<plots::Curve> scatter_paths(int n, std::mt19937_64 &rng)
{
    const plots::Curve truth = true_path();
    // Node times jitter by 2.5 Ma (sd) and temperatures by 9 C. The present temperature is drawn
    // afresh around 10 C.
    std::normal_distribution<double> dt(0, 2.5), dT(0, 9), surface(10, 3);
    std::uniform_real_distribution<double> start_t(-140, -110), start_T(170, 210);
    std::vector<plots::Curve> paths(n);
    for (plots::Curve &p : paths) {
        p = truth;
        // The start node is drawn uniformly over the same box that path_density marks as
        // start_box.
        p.x.front() = start_t(rng);
        p.y.front() = start_T(rng);
        // Only interior nodes move here. The first and last were set just above.
        for (std::size_t i = 1; i + 1 < p.x.size(); ++i) {
            // Each time is kept at least 0.1 Ma after the node before it, which has already moved,
            // and no later than -0.1. This keeps the times ascending for temperature_at.
            p.x[i] = std::min(std::max(p.x[i] + dt(rng), p.x[i - 1] + 0.1), -0.1);
            p.y[i] += dT(rng);
        }
        p.y.back() = surface(rng);
    }
    return paths;
}

}  // namespace

plots::Curve true_path()
{
    return {{-125, -90, -30, -22, -18, 0}, {190, 140, 105, 95, 40, 12}};
}

namespace {

// The density, mean, median and 95 % band of a set of paths, on a grid of
// n_time x n_temp cells over -140..0 Ma and 0..220 C.
plots::PathDensityFigure summarise(const std::vector<plots::Curve> &paths)
{
    plots::PathDensityFigure f;
    f.t_min = -140, f.t_max = 0, f.T_min = 0, f.T_max = 220;
    // 140 by 110 cells make each cell 1 Ma wide and 2 C tall.
    f.n_time = 140, f.n_temp = 110;
    f.density.assign(static_cast<std::size_t>(f.n_time) * f.n_temp, 0.0);
    for (int i = 0; i < f.n_time; ++i) {
        // The column's centre time, e.g. i = 0 gives -139.5.
        const double t = f.t_min + (i + 0.5) * (f.t_max - f.t_min) / f.n_time;
        int passing = 0;
        for (const plots::Curve &p : paths) {
            const double T = temperature_at(p, t);
            if (std::isnan(T))
                continue;
            // The truncating cast puts T = 219.9 in row 109. T = 220 gives j = 110 and is dropped
            // by the check below. A T a little below 0, down to -2 C, truncates to row 0.
            const int j = static_cast<int>((T - f.T_min) / (f.T_max - f.T_min) * f.n_temp);
            if (j >= 0 && j < f.n_temp) {
                f.density[static_cast<std::size_t>(i) * f.n_temp + j] += 1;
                ++passing;
            }
        }
        // Each column becomes the fraction of the paths that cross it at each temperature, so
        // every column some path reaches sums to 1. Columns no path reaches stay zero and are
        // never divided.
        for (int j = 0; j < f.n_temp && passing > 0; ++j)
            f.density[static_cast<std::size_t>(i) * f.n_temp + j] /= passing;
    }
    // Summaries are taken at whole Ma from -140 to 0. Times no path covers are skipped, so f.time
    // can begin later than -140.
    for (double t = -140; t <= 0; t += 1) {
        std::vector<double> T;
        for (const plots::Curve &p : paths)
            if (double v = temperature_at(p, t); !std::isnan(v))
                T.push_back(v);
        if (T.empty())
            continue;
        std::sort(T.begin(), T.end());
        double sum = 0;
        for (double v : T)
            sum += v;
        f.time.push_back(t);
        f.mean.push_back(sum / T.size());
        // With an even count this takes the upper of the two middle values.
        f.median.push_back(T[T.size() / 2]);
        // Quantiles by truncated index: with 3000 values the band uses indices 74 and 2924 of the
        // sorted list.
        f.lo95.push_back(T[static_cast<std::size_t>(0.025 * (T.size() - 1))]);
        f.hi95.push_back(T[static_cast<std::size_t>(0.975 * (T.size() - 1))]);
    }
    return f;
}

}  // namespace

plots::PathDensityFigure path_density()
{
    std::mt19937_64 rng(7);
    const std::vector<plots::Curve> paths = scatter_paths(3000, rng);
    plots::PathDensityFigure f = summarise(paths);
    f.options.title = "Sample KB-07: posterior thermal histories";
    f.boxes = {{-95, -80, 120, 160}, {-24, -12, 20, 70}};
    f.start_box = {-140, -110, 170, 210};
    f.present_mean = 10, f.present_sd = 5;
    // The best path is one fixed member of the scatter, so it follows the cloud but not the truth
    // exactly.
    f.best = paths[11];
    f.truth = true_path();
    f.truth_label = "true path";
    // Envelopes: the band of the paths near the truth, narrower for good fits.
    for (std::size_t i = 0; i < f.time.size(); i += 5) {
        const double T = temperature_at(true_path(), f.time[i]);
        if (std::isnan(T))
            continue;
        f.acceptable.x.push_back(f.time[i]);
        f.acceptable.lo.push_back(T - 14);
        f.acceptable.hi.push_back(T + 14);
        f.good.x.push_back(f.time[i]);
        f.good.lo.push_back(T - 6);
        f.good.hi.push_back(T + 6);
    }
    return f;
}

plots::PathDensityFigure two_branches()
{
    std::mt19937_64 rng(5);
    std::normal_distribution<double> jitter(0, 3);
    std::vector<plots::Curve> paths;
    for (int i = 0; i < 2000; ++i) {
        // Even indices sit near 60 C and odd ones near 160 C. The mean therefore runs between the
        // branches, where no path goes.
        const double T = (i % 2 == 0 ? 60 : 160) + jitter(rng);
        paths.push_back({{-120, -100, -20, 0}, {T, T, T, 10 + jitter(rng)}});
    }
    plots::PathDensityFigure f = summarise(paths);
    f.options.title = "Two branches";
    return f;
}

plots::AgeFigure ages()
{
    plots::AgeFigure f;
    f.options.title = "Sample KB-07: observed and predicted ages";
    //            label     system  obs   sd    pred  lo95  hi95  z    eU    radius
    f.points = {{"KB07-a1", "AHe", 21.4, 1.3, 20.2, 18.9, 21.6, plots::not_given, 12, 48},
                {"KB07-a2", "AHe", 19.8, 1.2, 20.6, 19.3, 22.0, plots::not_given, 35, 62},
                {"KB07-a3", "AHe", 24.9, 1.6, 22.1, 20.6, 23.7, plots::not_given, 80, 55},
                {"KB07-a4", "AHe", 26.5, 1.7, 23.4, 21.8, 25.0, plots::not_given, 140, 71},
                {"KB07-z1", "ZHe", 61.0, 3.5, 58.3, 52.4, 63.9, plots::not_given, 900, 45},
                {"KB07-z2", "ZHe", 212.0, 12.0, 190.5, 170.2, 210.0, plots::not_given, 250, 60},
                {"KB07-AFT", "AFT", 33.5, 2.4, 35.2, 32.0, 38.1}};
    // One AHe prediction curve, linear in eU from 5 to 160 ppm in steps of 5 (32 points), with a
    // band that widens slightly with eU.
    plots::AgeCurve c{"AHe", {}, {}, {}, {}};
    for (double eU = 5; eU <= 160; eU += 5) {
        c.x.push_back(eU);
        c.mean.push_back(19.5 + 0.028 * eU);
        c.lo95.push_back(18.2 + 0.026 * eU);
        c.hi95.push_back(20.9 + 0.030 * eU);
    }
    f.eU_curves.push_back(c);
    return f;
}

plots::AgeFigure crowded_ages(int n)
{
    plots::AgeFigure f;
    f.options.title = "Crowded: many grains of close ages";
    std::mt19937_64 rng(13);
    std::uniform_real_distribution<double> age(17, 27), off(-1.5, 1.5);
    for (int i = 0; i < n; ++i) {
        // Predicted ages lie within 1.5 Ma of observed ones, so points crowd one small range. The
        // long labels are there to test layout.
        const double a = age(rng), p = a + off(rng);
        f.points.push_back({"grain-" + std::to_string(i) + "-long-label", "AHe", a, 0.8, p, p - 1.2, p + 1.3,
                            plots::not_given, 20.0 + i, 50.0 + i % 30});
    }
    return f;
}

plots::LengthFigure lengths()
{
    plots::LengthFigure f;
    f.options.title = "Sample KB-07: confined track lengths";
    f.predicted_projected = true;
    std::mt19937_64 rng(11);
    std::normal_distribution<double> long_tracks(14.2, 1.1), short_tracks(10.5, 1.6);
    std::bernoulli_distribution is_long(0.7);
    for (int i = 0; i < 100; ++i) {
        const double l = is_long(rng) ? long_tracks(rng) : short_tracks(rng);
        f.measured_um.push_back(l);
        // Projection lengthens short, oblique tracks most.
        f.projected_um.push_back(l + 0.12 * (16 - l));
    }
    // The density the tracks were drawn from, a little off, as a prediction.
    auto normal = [](double x, double mu, double sd) {
        return std::exp(-0.5 * (x - mu) * (x - mu) / (sd * sd)) / (sd * std::sqrt(2 * M_PI));
    };
    // The bound 20.0001 keeps x = 20 despite the rounding that builds up over repeated 0.1 steps,
    // giving 201 grid points.
    for (double x = 0; x <= 20.0001; x += 0.1) {
        // Weights and parameters differ slightly from the 0.7 / 0.3 mixture the lengths were drawn
        // from. The band is plus or minus 20 %.
        const double d = 0.68 * normal(x, 14.2, 1.0) + 0.32 * normal(x, 11.6, 1.4);
        f.grid_um.push_back(x);
        f.density.push_back(d);
        f.lo95.push_back(0.8 * d);
        f.hi95.push_back(1.2 * d);
    }
    f.ks_d = 0.071;
    f.ks_p = 0.68;
    return f;
}

plots::TraceFigure traces(int chains, int samples)
{
    plots::TraceFigure f;
    f.options.title = "Sample KB-07: chains";
    f.burn_in = 50000;
    f.k_max = 8;
    std::mt19937_64 rng(3);
    std::normal_distribution<double> step(0, 1);
    std::uniform_int_distribution<int> move(-1, 1);
    for (int c = 0; c < chains; ++c) {
        plots::TraceFigure::Chain ch;
        double ll = -400 - 30 * c, k = 2 + c % 3;
        for (int i = 0; i < samples; ++i) {
            // A climb through burn-in to a mean-reverting log-likelihood, and
            // k drifting up to its limit.
            ll += -0.02 * (ll + 245) + 1.5 * step(rng);
            // On every fifth sample, k steps by -0.6, 0.4 or 1.4. The mean step of +0.4 pushes k
            // up towards the clamp at 8, and it is rounded only when stored.
            k = std::clamp(k + (i % 5 == 0 ? move(rng) + 0.4 : 0), 1.0, 8.0);
            // Samples are 25 iterations apart, so the burn-in of 50000 ends at sample 2000.
            ch.iteration.push_back(25.0 * i);
            ch.loglik.push_back(ll);
            ch.k.push_back(std::round(k));
        }
        f.chains.push_back(ch);
    }
    return f;
}

plots::AgeElevationFigure profile()
{
    plots::AgeElevationFigure f;
    f.options.title = "Valley profile: ages against elevation";
    const struct {
        const char *sample;
        double z, ahe, zhe;
    } sites[] = {{"VP-1", 2400, 28, 95}, {"VP-2", 1900, 19, 71}, {"VP-3", 1300, 9.5, 48}, {"VP-4", 800, 4.1, 31}};
    int g = 0;
    for (const auto &s : sites) {
        // Each site gets two AHe grains, at 0.93 and 1.05 of the site age, with sd 8 % of it. The
        // ZHe label reuses the number of the site's last AHe grain.
        for (double f_ : {0.93, 1.05}) {
            f.ages.push_back({s.sample, "g" + std::to_string(++g), "AHe", s.z, s.ahe * f_, 0.08 * s.ahe});
        }
        f.ages.push_back({s.sample, "z" + std::to_string(g), "ZHe", s.z, s.zhe, 0.07 * s.zhe});
    }
    plots::ProfilePrediction ahe{"AHe", {}, {}, {}, {}}, zhe{"ZHe", {}, {}, {}, {}};
    for (double z = 700; z <= 2500; z += 100) {
        // Ages grow geometrically with elevation, through VP-4 and VP-1: at z = 800 the AHe value
        // is 4.1 and at 2400 it is 28. The range 700 to 2500 reaches past both ends of the sites.
        const double a = 4.1 * std::pow(28 / 4.1, (z - 800) / 1600), b = 31 * std::pow(95 / 31.0, (z - 800) / 1600);
        ahe.position_m.push_back(z), ahe.mean.push_back(a), ahe.lo95.push_back(0.85 * a), ahe.hi95.push_back(1.15 * a);
        zhe.position_m.push_back(z), zhe.mean.push_back(b), zhe.lo95.push_back(0.9 * b), zhe.hi95.push_back(1.1 * b);
    }
    f.predicted = {ahe, zhe};
    return f;
}

plots::GradientFigure gradient()
{
    plots::GradientFigure f;
    f.options.title = "Valley profile: geothermal gradient";
    for (double t = -120; t <= 0; t += 2) {
        // The median peaks at 35 at t = -20 and falls towards 25 either side, as exp(-|t + 20| /
        // 15).
        const double g = 25 + 10 * std::exp((t + 20) / 15.0 > 0 ? -(t + 20) / 15.0 : (t + 20) / 15.0);
        f.time.push_back(t);
        f.median.push_back(g);
        // The band widens with age: 6 at present, 9.6 at t = -120.
        f.lo95.push_back(g - 6 - 0.03 * -t);
        f.hi95.push_back(g + 6 + 0.03 * -t);
    }
    return f;
}

plots::RatioEvolutionFigure ratio()
{
    plots::RatioEvolutionFigure f;
    f.options.title = "Grain KB07-a1: 4He/3He step heating";
    // A grain that lost He from its rim: low ratios first, high at the end.
    const double x[] = {0.03, 0.08, 0.15, 0.24, 0.35, 0.47, 0.6, 0.72, 0.83, 0.91, 0.97, 1.0};
    for (std::size_t k = 0; k < std::size(x); ++k) {
        // Ratios are taken at the middle of each step's release interval. The first step uses x[0]
        // / 2.
        const double mid = (k == 0 ? x[0] : (x[k] + x[k - 1])) / 2;
        const double r = 0.35 + 1.1 * std::pow(mid, 0.7);
        f.f3_cum.push_back(x[k]);
        // Observed values alternate 4 % above and 3 % below the prediction.
        f.observed.push_back(r * (k % 2 == 0 ? 1.04 : 0.97));
        f.observed_sd.push_back(0.04 + 0.03 * r);
        f.predicted.push_back(r);
        f.lo95.push_back(r - 0.06);
        f.hi95.push_back(r + 0.06);
    }
    return f;
}

plots::VitriniteFigure vitrinite()
{
    plots::VitriniteFigure f;
    f.options.title = "Well W-2: vitrinite reflectance";
    const double obs[] = {0.42, 0.55, 0.71, 0.93, 1.32, 1.85, 2.6};
    for (std::size_t i = 0; i < std::size(obs); ++i) {
        const double p = obs[i] * (i % 2 == 0 ? 1.06 : 0.95);
        // Labels run from 1000 m down in steps of 400 m. Predictions alternate 6 % above and 5 %
        // below the observations, with a band of plus or minus 10 %.
        f.points.push_back({"W2-" + std::to_string(1000 + 400 * i) + " m", obs[i], 0.05 * obs[i] + 0.02, p, 0.9 * p,
                            1.1 * p});
    }
    for (double t = -140; t <= 0; t += 2)
        f.history.x.push_back(t), f.history.y.push_back(0.25 + 2.4 * (1 - std::exp((t + 140) / -60.0)));
    return f;
}

plots::ReportDocument report(int sample_rows)
{
    plots::ReportDocument doc;
    doc.title = "histinv report: sample KB-07";
    doc.command_line = "histinv -s KB-07.csv -c KB-07.con -o out --seed 7 --iterations 200000";
    doc.version = "thermochron 1.0";
    doc.date = "2024-05-17 10:31";
    doc.blocks.push_back(plots::report_heading("Inputs"));
    doc.blocks.push_back(plots::report_paragraph(
        "The sample holds apatite and zircon (U-Th)/He ages and an apatite fission-track age with its "
        "confined track lengths. Ages are raw (uncorrected for alpha ejection); the models include it."));
    plots::ReportTable samples{"Grains of the sample.", {"grain", "system", "age (Ma)", "sd (Ma)", "eU (ppm)", "radius (um)", "note"}, {}};
    // Every third row is ZHe and every tenth carries a long note that must wrap. The other fields
    // cycle with periods 17, 11 and 30.
    for (int i = 0; i < sample_rows; ++i)
        samples.rows.push_back({"KB07-g" + std::to_string(i), i % 3 == 0 ? "ZHe" : "AHe", std::to_string(20 + i % 17),
                                "1.5", std::to_string(10 + 7 * (i % 11)), std::to_string(40 + i % 30),
                                i % 10 == 0 ? "broken tip, corrected with a long note that must wrap inside its column" : ""});
    doc.blocks.push_back(plots::report_table(samples));
    doc.blocks.push_back(plots::report_heading("Constraints"));
    doc.blocks.push_back(plots::report_table(
        {"Constraint boxes.", {"t min (Ma)", "t max (Ma)", "T min (C)", "T max (C)"}, {{"-95", "-80", "120", "160"}, {"-24", "-12", "20", "70"}}}));
    plots::ReportTable wide{"Fit of the maximum-likelihood path, datum by datum.", {}, {}};
    // Sixteen columns are too wide for one page, so the table has to be split into column groups.
    for (int c = 0; c < 16; ++c)
        wide.header.push_back("column-heading-" + std::to_string(c));
    for (int r = 0; r < 4; ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < 16; ++c)
            row.push_back(std::to_string(r * 100 + c) + ".25");
        wide.rows.push_back(row);
    }
    doc.blocks.push_back(plots::report_heading("Fit"));
    doc.blocks.push_back(plots::report_table(wide));
    doc.blocks.push_back(plots::report_heading("Figures"));
    plots::Drawing paths;
    std::string message;
    // The figures are drawn into Drawings that are then moved into their report blocks.
    plots::draw_path_density(path_density(), &paths, &message);
    doc.blocks.push_back(plots::report_figure(std::move(paths), "Posterior thermal histories."));
    plots::Drawing ages_drawing;
    plots::draw_ages(ages(), &ages_drawing, &message);
    doc.blocks.push_back(plots::report_figure(std::move(ages_drawing), "Observed and predicted ages."));
    doc.blocks.push_back(plots::report_heading("Diagnostics"));
    doc.blocks.push_back(plots::report_paragraph(
        "Split R-hat of ln L is 1.003 and its effective sample size 1840: the chains agree.\n"
        "k sits at its limit of 8 nodes in most samples: raise the limit."));
    return doc;
}

}  // namespace synthetic
