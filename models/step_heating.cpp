#include "step_heating.h"

#include <algorithm>
#include <cmath>

#include "models/likelihood.h"

namespace models {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Below this tau the short-time form of the uniform sphere's loss is exact
// to double precision.
constexpr double kShortTime = 0.01;
// Modes whose factor e^(-n^2 pi^2 tau) is below this hold nothing a lab
// step can measure.
constexpr double kNegligible = 1e-40;
// A mode whose k_n dt reaches this within a geological step ends it in the
// steady state of the step's production, to double precision (e^-42 is
// 6e-19).
constexpr double kRelaxed = 42;
// Products of factors are recomputed directly every this many modes, which
// bounds their rounding to about 1e-14.
constexpr int kAnchorEvery = 64;

// e^(-n^2 a) and e^(-n^2 a) - 1 for n = 1, 2, ...: each by products of
// factors that keep its own digits (the first where it is small, the second
// where it is near 0), with no exponential per mode.
class ModeFactors {
public:
    explicit ModeFactors(double a) : a_(a), q_(std::exp(-2 * a)), q1_(std::expm1(-2 * a)) { anchor(); }
    double E = 1, m = 0;    // at mode n
    void next()
    {
        ++n_;
        if ((n_ - 1) % kAnchorEvery == 0) {
            anchor();
            return;
        }
        // E_(n+1) = E_n g_n and g_(n+1) = g_n q, g_n = e^(-(2n+1) a); the
        // same for E - 1 and g - 1, whose terms never cancel.
        E *= g_;
        m = m * g_ + g1_;
        g_ *= q_;
        g1_ = g1_ * q_ + q1_;
    }

private:
    void anchor()
    {
        const double n = n_, n2a = n * n * a_, step = (2 * n + 1) * a_;
        E = std::exp(-n2a);
        m = std::expm1(-n2a);
        g_ = std::exp(-step);
        g1_ = std::expm1(-step);
    }
    double a_, q_, q1_;
    double g_ = 0, g1_ = 0;
    long n_ = 1;
};

// (-1)^(n+1)/(n pi): the content, over 4 pi a^3, of the mode sin(n pi x)/x.
double mode_content(int n)
{
    return (n % 2 ? 1 : -1) / (n * kPi);
}

// A sum that carries the rounding of each addition (Neumaier): the modes'
// contents alternate in sign over thousands of terms.
class Sum {
public:
    void add(double v)
    {
        const double t = sum_ + v;
        carry_ += std::fabs(sum_) >= std::fabs(v) ? (sum_ - t) + v : (v - t) + sum_;
        sum_ = t;
    }
    double value() const { return sum_ + carry_; }

private:
    double sum_ = 0, carry_ = 0;
};

// Content of the modes after tau.
double modes_content(const std::vector<double> &c, double tau)
{
    Sum sum;
    if (tau <= 0) {
        for (std::size_t k = 0; k < c.size(); ++k)
            sum.add(c[k] * mode_content(static_cast<int>(k) + 1));
        return sum.value();
    }
    ModeFactors f(kPi * kPi * tau);
    for (std::size_t k = 0; k < c.size() && f.E > kNegligible; ++k, f.next())
        sum.add(c[k] * mode_content(static_cast<int>(k) + 1) * f.E);
    return sum.value();
}

// What the modes release between tau_a and tau_b:
// sum of c_n (-1)^(n+1)/(n pi) e^(-n^2 pi^2 tau_a) (1 - e^(-n^2 pi^2 (tau_b - tau_a))),
// each term a product of accurate factors, not a difference of contents.
double modes_release(const std::vector<double> &c, double tau_a, double tau_b)
{
    Sum sum;
    ModeFactors before(kPi * kPi * tau_a), during(kPi * kPi * (tau_b - tau_a));
    for (std::size_t k = 0; k < c.size() && before.E > kNegligible; ++k, before.next(), during.next())
        sum.add(-c[k] * mode_content(static_cast<int>(k) + 1) * before.E * during.m);
    return sum.value();
}

// 2 times the integral over [x1, x2] of q(x) sin(w x), q = q0 + q1 x + q2 x^2,
// by parts: the antiderivative is -q cos/w + q' sin/w^2 + q'' cos/w^3.
struct Quadratic {
    double q0, q1, q2;
    double at(double x) const { return q0 + x * (q1 + x * q2); }
    double slope(double x) const { return q1 + 2 * q2 * x; }
};
double antiderivative(const Quadratic &q, double x, double w, double s, double c)
{
    return -q.at(x) * c / w + q.slope(x) * s / (w * w) + 2 * q.q2 * c / (w * w * w);
}

}  // namespace

double uniform_sphere_loss(double tau)
{
    if (tau <= 0)
        return 0;
    if (tau < kShortTime)
        return 6 * std::sqrt(tau / kPi) - 3 * tau;
    double sum = 0;
    for (int n = 1;; ++n) {
        const double term = std::exp(-n * n * kPi * kPi * tau) / (n * n);
        sum += term;
        if (term < 1e-17 * sum)
            break;
    }
    return 1 - 6 / (kPi * kPi) * sum;
}

double SphereProfile::content(double tau) const
{
    return rim * (1 - uniform_sphere_loss(tau)) / 3 + modes_content(c, tau) + (tau > 0 ? 0 : tail);
}

int modes_for_first_step(double tau_1)
{
    const double n = std::sqrt(40 / (kPi * kPi * tau_1));
    return n < 64 ? 64 : n > 1e7 ? 10000000 : static_cast<int>(std::ceil(n));
}

SphereProfile ejection_profile(double s, int modes)
{
    SphereProfile out;
    out.c.assign(modes, 0.0);
    if (s >= 2)
        return out;          // every alpha leaves the grain
    if (s <= 0) {
        out.rim = 1;         // every alpha stays
        return out;
    }
    const double rim = 0.5 - s / 4, bend = std::fabs(1 - s);
    // x C on [0, bend] (x inside the core, 0 inside s - 1 when s > 1) and
    // on [bend, 1]; the remainder takes rim x off both.
    const Quadratic core{0, s < 1 ? 1.0 - rim : -rim, 0};
    const Quadratic shell{(1 - s * s) / (4 * s), 0.5 - rim, -1 / (4 * s)};
    for (int n = 1; n <= modes; ++n) {
        const double w = n * kPi, sb = std::sin(w * bend), cb = std::cos(w * bend), c1 = n % 2 ? -1.0 : 1.0;
        out.c[n - 1] = 2 * (antiderivative(core, bend, w, sb, cb) - antiderivative(core, 0, w, 0, 1)
                            + antiderivative(shell, 1, w, 0, c1) - antiderivative(shell, bend, w, sb, cb));
    }
    out.rim = rim;
    const double ft = 1 - 0.75 * s + s * s * s / 16;
    out.tail = ft / 3 - out.content();
    return out;
}

SphereProfile project_cells(const std::vector<double> &faces, const std::vector<double> &means, int modes)
{
    // Nodes of x C: the centre, each cell's volume centroid, the rim.
    const std::size_t cells = means.size();
    std::vector<double> x(cells + 2, 0.0), u(cells + 2, 0.0);
    for (std::size_t j = 0; j < cells; ++j) {
        const double a = faces[j], b = faces[j + 1];
        x[j + 1] = 0.75 * (b * b * b * b - a * a * a * a) / (b * b * b - a * a * a);
        u[j + 1] = x[j + 1] * means[j];
    }
    x[cells + 1] = 1;
    // The reconstruction's content, integral of x u, exactly; and the jump of
    // its slope at every centroid.
    double content = 0;
    std::vector<double> slope(cells + 1);
    for (std::size_t j = 0; j + 1 < x.size(); ++j) {
        const double a = x[j], b = x[j + 1], s = (u[j + 1] - u[j]) / (b - a);
        slope[j] = s;
        content += (u[j] - s * a) * (b * b - a * a) / 2 + s * (b * b * b - a * a * a) / 3;
    }
    std::vector<double> jump(cells), cos_step(cells), sin_step(cells), cos_n(cells), sin_n(cells);
    for (std::size_t j = 0; j < cells; ++j) {
        jump[j] = slope[j + 1] - slope[j];
        cos_step[j] = std::cos(kPi * x[j + 1]);
        sin_step[j] = std::sin(kPi * x[j + 1]);
    }
    SphereProfile out;
    out.c.resize(modes);
    for (int n = 1; n <= modes; ++n) {
        double sum = 0;
        if ((n - 1) % kAnchorEvery == 0) {
            for (std::size_t j = 0; j < cells; ++j) {
                cos_n[j] = std::cos(n * kPi * x[j + 1]);
                sin_n[j] = std::sin(n * kPi * x[j + 1]);
            }
        }
        for (std::size_t j = 0; j < cells; ++j) {
            sum += jump[j] * sin_n[j];
            // Rotate by pi x_j to the next mode.
            const double c = cos_n[j] * cos_step[j] - sin_n[j] * sin_step[j];
            sin_n[j] = sin_n[j] * cos_step[j] + cos_n[j] * sin_step[j];
            cos_n[j] = c;
        }
        const double w = n * kPi;
        out.c[n - 1] = -2 * sum / (w * w);
    }
    out.tail = content - out.content();
    return out;
}

SphereHeSeries::SphereHeSeries(double radius_um, int modes) : radius_(radius_um), steady_from_(modes)
{
    he_.c.assign(modes, 0.0);
    inv_n2_.resize(modes);
    for (int n = 1; n <= modes; ++n)
        inv_n2_[n - 1] = 1.0 / (static_cast<double>(n) * n);
}

void SphereHeSeries::set_parents(const Parents &N, Mineral mineral, Stopping stopping)
{
    const std::size_t modes = he_.c.size();
    for (int i = 0; i < kIsotopes; ++i) {
        std::vector<double> &p = basis_[i];
        p.assign(modes, 0.0);
        const ChainStops stops = chain_stops(mineral, stopping, static_cast<Isotope>(i));
        for (std::size_t k = 0; k < stops.distance_um.size(); ++k) {
            const SphereProfile e = ejection_profile(stops.distance_um[k] / radius_, static_cast<int>(modes));
            const double w = kAlphas[i] * N[i] * stops.share[k];
            for (std::size_t n = 0; n < modes; ++n)
                p[n] += w * (e.c[n] + e.rim * 2 * mode_content(static_cast<int>(n) + 1));
        }
    }
}

void SphereHeSeries::reset()
{
    std::fill(he_.c.begin(), he_.c.end(), 0.0);
    steady_from_ = he_.c.size();
}

void SphereHeSeries::step(double D_um2_Myr, double dt_Myr, const std::array<double, kIsotopes> &decay)
{
    advance(D_um2_Myr, dt_Myr, {decay[0], decay[1], decay[2], decay[3], 0});
}

void SphereHeSeries::step(double D_um2_Myr, double dt_Myr, const SphereProfile &produced)
{
    // The modes still held as the steady state of an earlier given
    // production are written out before it is replaced.
    if (steady_weight_[kIsotopes] != 0)
        profile();
    std::vector<double> &p = basis_[kIsotopes];
    p.resize(he_.c.size());
    for (std::size_t n = 0; n < p.size(); ++n)
        p[n] = (n < produced.c.size() ? produced.c[n] : 0.0) + produced.rim * 2 * mode_content(static_cast<int>(n) + 1);
    advance(D_um2_Myr, dt_Myr, {0, 0, 0, 0, 1});
}

const SphereProfile &SphereHeSeries::profile()
{
    settle(steady_from_, he_.c.size());
    steady_from_ = he_.c.size();
    return he_;
}

void SphereHeSeries::settle(std::size_t from, std::size_t to)
{
    if (from >= to)
        return;
    std::fill(he_.c.begin() + from, he_.c.begin() + to, 0.0);
    for (int j = 0; j < kBases; ++j)
        if (steady_weight_[j] != 0 && !basis_[j].empty())
            for (std::size_t n = from; n < to; ++n)
                he_.c[n] += steady_weight_[j] * basis_[j][n];
    for (std::size_t n = from; n < to; ++n)
        he_.c[n] *= inv_n2_[n] / steady_a_;
}

void SphereHeSeries::advance(double D_um2_Myr, double dt_Myr, const std::array<double, kBases> &weight)
{
    std::vector<double> &c = he_.c;
    const std::size_t modes = c.size();
    // x_n = k_n dt = n^2 a; the production adds p_n (1 - e^-x)/x. Modes with
    // x_n >= kRelaxed end the step in its steady state p_n/x_n.
    const double a = kPi * kPi * D_um2_Myr * dt_Myr / (radius_ * radius_);
    const double busy = a > 0 ? std::ceil(std::sqrt(kRelaxed / a)) : static_cast<double>(modes);
    const std::size_t active = busy < static_cast<double>(modes) ? static_cast<std::size_t>(busy) : modes;
    settle(steady_from_, active);
    produced_.assign(active, 0.0);
    for (int j = 0; j < kBases; ++j)
        if (weight[j] != 0 && !basis_[j].empty())
            for (std::size_t n = 0; n < active; ++n)
                produced_[n] += weight[j] * basis_[j][n];
    if (a > 0) {
        const double inv_a = 1 / a;
        ModeFactors f(a);
        for (std::size_t n = 0; n < active; ++n, f.next())
            c[n] = c[n] * f.E - produced_[n] * f.m * inv_n2_[n] * inv_a;
    } else {
        for (std::size_t n = 0; n < active; ++n)
            c[n] += produced_[n];
    }
    steady_from_ = active;
    steady_weight_ = weight;
    steady_a_ = a;
}

std::vector<double> lab_tau(const std::vector<HeatingStep> &steps, double radius_um,
                            const std::function<double(double T_K)> &D_of_T)
{
    std::vector<double> tau;
    double sum = 0;
    for (const HeatingStep &s : steps) {
        if (s.fusion)
            continue;
        const double dt_Myr = s.duration_min * 60 / kSecondsPerMyr;
        sum += D_of_T(s.T_C + kKelvin) * dt_Myr / (radius_um * radius_um);
        tau.push_back(sum);
    }
    return tau;
}

void ratio_evolution(const SphereProfile &he4, const std::vector<HeatingStep> &steps,
                     const std::vector<double> &tau4, double d3_over_d4, RatioEvolution *out)
{
    const SphereProfile he3{1, {}, 0};
    const bool fusion = !steps.empty() && steps.back().fusion;
    auto releases = [&](const SphereProfile &p, double scale, std::vector<double> *f) {
        f->clear();
        double before = 0, total = 0;
        for (double t : tau4) {
            const double after = scale * t;
            const double uniform = p.rim * (uniform_sphere_loss(after) - uniform_sphere_loss(before)) / 3;
            f->push_back(uniform + modes_release(p.c, before, after) + (before > 0 ? 0 : p.tail));
            total += f->back();
            before = after;
        }
        if (fusion) {
            f->push_back(p.content(before));
            total += f->back();
        }
        for (double &v : *f)
            v /= total;
    };
    releases(he3, d3_over_d4, &out->f3);
    releases(he4, 1, &out->f4);
    const std::size_t n = out->f3.size();
    out->f3_cum.resize(n);
    out->ratio.resize(n);
    double cum = 0;
    for (std::size_t k = 0; k < n; ++k) {
        cum += out->f3[k];
        out->f3_cum[k] = cum;
        out->ratio[k] = out->f4[k] / out->f3[k];
    }
}

ObservedRatios observed_ratios(const std::vector<HeatingStep> &steps)
{
    double he3 = 0, he4 = 0;
    for (const HeatingStep &s : steps) {
        he3 += s.he3;
        he4 += s.he4;
    }
    const double bulk = he4 / he3;
    ObservedRatios out;
    double cum = 0;
    for (const HeatingStep &s : steps) {
        cum += s.he3;
        out.f3_cum.push_back(cum / he3);
        const bool used = s.he3 > 0;
        out.used.push_back(used);
        out.ratio.push_back(used ? s.he4 / s.he3 / bulk : 0);
        out.sd.push_back(used ? std::hypot(s.he4_sd / s.he3, s.he4 * s.he3_sd / (s.he3 * s.he3)) / bulk : 0);
    }
    return out;
}

double ratio_loglik(const RatioEvolution &predicted, const ObservedRatios &observed)
{
    double sum = 0;
    for (std::size_t k = 0; k < observed.ratio.size(); ++k)
        if (observed.used[k])
            sum += age_loglik(predicted.ratio[k], observed.ratio[k], observed.sd[k], 0);
    return sum;
}

DataCheck check_heating_steps(const std::vector<HeatingStep> &steps)
{
    DataCheck out;
    if (steps.empty())
        return out.refuse("no heating step");
    double he3 = 0, he4 = 0, last_T = -kKelvin;
    bool rising = true;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const HeatingStep &s = steps[k];
        if (s.fusion && k + 1 != steps.size())
            return out.refuse("line %d: the fusion step must be the last", s.line);
        for (double v : {s.he3, s.he3_sd, s.he4, s.he4_sd})
            if (!(v >= 0) || !std::isfinite(v))
                return out.refuse("line %d: amounts and their sd must be 0 or more, found %g", s.line, v);
        if (!s.fusion) {
            if (!(s.duration_min > 0) || !std::isfinite(s.duration_min))
                return out.refuse("line %d: the duration must be above 0 min, found %g", s.line, s.duration_min);
            if (!(s.T_C > -kKelvin) || !std::isfinite(s.T_C))
                return out.refuse("line %d: the temperature must be above -273.15 C, found %g", s.line, s.T_C);
            rising = rising && s.T_C > last_T;
            last_T = s.T_C;
        }
        he3 += s.he3;
        he4 += s.he4;
    }
    if (!(he3 > 0))
        return out.refuse("no 3He in any step");
    if (!(he4 > 0))
        return out.refuse("no 4He in any step");
    for (const HeatingStep &s : steps) {
        if (s.he3 == 0) {
            out.warn("line %d: no 3He, no ratio: the step is left out of the fit", s.line);
            continue;
        }
        if (s.he3_sd == 0 && s.he4_sd == 0)
            return out.refuse("line %d: the ratio needs an error (both sd are 0)", s.line);
        if (s.he3 < 1e-4 * he3)
            out.warn("line %d: %.2g of the 3He: a noisy ratio, weighed by its counting error", s.line, s.he3 / he3);
    }
    if (!rising)
        out.warn("the lab temperatures do not increase from step to step");
    return out;
}

}  // namespace models
