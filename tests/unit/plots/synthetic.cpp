#include "synthetic.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace synthetic {

namespace {

// Temperature of a piecewise-linear path at time t (NaN before its start).
double temperature_at(const plots::Curve &p, double t)
{
    if (p.x.empty() || t < p.x.front() || t > p.x.back())
        return std::nan("");
    const std::size_t i = std::upper_bound(p.x.begin(), p.x.end(), t) - p.x.begin();
    if (i >= p.x.size())
        return p.y.back();
    const double f = (t - p.x[i - 1]) / (p.x[i] - p.x[i - 1]);
    return p.y[i - 1] + f * (p.y[i] - p.y[i - 1]);
}

// Posterior-like paths: the true one with its nodes moved at random, the start
// node anywhere in the start box.
std::vector<plots::Curve> scatter_paths(int n, std::mt19937_64 &rng)
{
    const plots::Curve truth = true_path();
    std::normal_distribution<double> dt(0, 2.5), dT(0, 9), surface(10, 3);
    std::uniform_real_distribution<double> start_t(-140, -110), start_T(170, 210);
    std::vector<plots::Curve> paths(n);
    for (plots::Curve &p : paths) {
        p = truth;
        p.x.front() = start_t(rng);
        p.y.front() = start_T(rng);
        for (std::size_t i = 1; i + 1 < p.x.size(); ++i) {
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

plots::PathDensityFigure path_density()
{
    std::mt19937_64 rng(7);
    const std::vector<plots::Curve> paths = scatter_paths(3000, rng);
    plots::PathDensityFigure f;
    f.title = "Sample KB-07: posterior thermal histories";
    f.t_min = -140, f.t_max = 0, f.T_min = 0, f.T_max = 220;
    f.n_time = 140, f.n_temp = 110;
    f.density.assign(static_cast<std::size_t>(f.n_time) * f.n_temp, 0.0);
    for (int i = 0; i < f.n_time; ++i) {
        const double t = f.t_min + (i + 0.5) * (f.t_max - f.t_min) / f.n_time;
        int passing = 0;
        for (const plots::Curve &p : paths) {
            const double T = temperature_at(p, t);
            if (std::isnan(T))
                continue;
            const int j = static_cast<int>((T - f.T_min) / (f.T_max - f.T_min) * f.n_temp);
            if (j >= 0 && j < f.n_temp) {
                f.density[static_cast<std::size_t>(i) * f.n_temp + j] += 1;
                ++passing;
            }
        }
        for (int j = 0; j < f.n_temp && passing > 0; ++j)
            f.density[static_cast<std::size_t>(i) * f.n_temp + j] /= passing;
    }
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
        f.lo95.push_back(T[static_cast<std::size_t>(0.025 * (T.size() - 1))]);
        f.hi95.push_back(T[static_cast<std::size_t>(0.975 * (T.size() - 1))]);
    }
    f.boxes = {{-95, -80, 120, 160}, {-24, -12, 20, 70}};
    f.start_box = {-140, -110, 170, 210};
    f.best = paths[11];
    f.truth = true_path();
    return f;
}

plots::AgeFigure ages()
{
    plots::AgeFigure f;
    f.title = "Sample KB-07: observed and predicted ages";
    //            label     system  obs   sd    pred  lo95  hi95
    f.points = {{"KB07-a1", "AHe", 21.4, 1.3, 20.2, 18.9, 21.6},
                {"KB07-a2", "AHe", 19.8, 1.2, 20.6, 19.3, 22.0},
                {"KB07-a3", "AHe", 24.9, 1.6, 22.1, 20.6, 23.7},
                {"KB07-z1", "ZHe", 61.0, 3.5, 58.3, 52.4, 63.9},
                {"KB07-AFT", "AFT", 33.5, 2.4, 35.2, 32.0, 38.1}};
    return f;
}

plots::LengthFigure lengths()
{
    plots::LengthFigure f;
    f.title = "Sample KB-07: confined track lengths";
    f.projected = true;
    std::mt19937_64 rng(11);
    std::normal_distribution<double> long_tracks(14.2, 1.1), short_tracks(10.5, 1.6);
    std::bernoulli_distribution is_long(0.7);
    for (int i = 0; i < 100; ++i)
        f.observed_um.push_back(is_long(rng) ? long_tracks(rng) : short_tracks(rng));
    // The density the tracks were drawn from, a little off, as a prediction.
    auto normal = [](double x, double mu, double sd) {
        return std::exp(-0.5 * (x - mu) * (x - mu) / (sd * sd)) / (sd * std::sqrt(2 * M_PI));
    };
    for (double x = 0; x <= 20.0001; x += 0.1) {
        const double d = 0.68 * normal(x, 14.0, 1.2) + 0.32 * normal(x, 10.8, 1.7);
        f.grid_um.push_back(x);
        f.density.push_back(d);
        f.lo95.push_back(0.8 * d);
        f.hi95.push_back(1.2 * d);
    }
    return f;
}

plots::TraceFigure traces(int chains, int samples)
{
    plots::TraceFigure f;
    f.title = "Sample KB-07: chains after burn-in";
    std::mt19937_64 rng(3);
    std::normal_distribution<double> step(0, 1);
    std::uniform_int_distribution<int> move(-1, 1);
    for (int c = 0; c < chains; ++c) {
        plots::TraceFigure::Chain ch;
        double ll = -240 - 3 * c, k = 4 + c % 3;
        for (int i = 0; i < samples; ++i) {
            // A mean-reverting log-likelihood and a bounded walk in k.
            ll += -0.05 * (ll + 245) + 1.5 * step(rng);
            k = std::clamp(k + (i % 7 == 0 ? move(rng) : 0), 1.0, 10.0);
            ch.iteration.push_back(50000 + 25.0 * i);
            ch.loglik.push_back(ll);
            ch.k.push_back(k);
        }
        f.chains.push_back(ch);
    }
    return f;
}

}  // namespace synthetic
