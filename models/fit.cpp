#include "fit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace models {

double two_sided_p(double z)
{
    return 2 * normal_upper_tail(std::fabs(z));
}

ZFit age_fit(double predicted, double observed, double sd_obs, double sd_model)
{
    ZFit f;
    f.observed = observed;
    f.predicted = predicted;
    f.sigma = std::sqrt(sd_obs * sd_obs + sd_model * sd_model);
    f.z = (predicted - observed) / f.sigma;
    f.p = two_sided_p(f.z);
    return f;
}

ZFit mean_length_fit(const std::vector<double> &lengths_um, const LengthDistribution &f)
{
    ZFit out;
    double sum = 0;
    for (double l : lengths_um)
        sum += l;
    out.observed = sum / static_cast<double>(lengths_um.size());
    if (f.empty()) {
        out.predicted = out.sigma = out.z = std::numeric_limits<double>::quiet_NaN();
        out.p = 0;
        return out;
    }
    out.predicted = f.mean();
    out.sigma = f.sd() / std::sqrt(static_cast<double>(lengths_um.size()));
    out.z = (out.observed - out.predicted) / out.sigma;
    out.p = two_sided_p(out.z);
    return out;
}

double ks_distance(std::vector<double> lengths_um, const LengthDistribution &f)
{
    std::sort(lengths_um.begin(), lengths_um.end());
    const double n = static_cast<double>(lengths_um.size());
    double d = 0;
    for (std::size_t i = 0; i < lengths_um.size(); ++i) {
        // The empirical distribution steps from i/n to (i+1)/n at the i-th
        // length: the gap is largest on one side of a step.
        const double F = f.cdf(lengths_um[i]);
        d = std::max({d, (static_cast<double>(i) + 1) / n - F, F - static_cast<double>(i) / n});
    }
    return d;
}

namespace {

// Square matrices of doubles with a power-of-ten exponent kept apart, so
// that the n-th power of Marsaglia, Tsang and Wang's matrix neither
// overflows nor underflows.
using Matrix = std::vector<double>;

Matrix multiply(const Matrix &a, const Matrix &b, std::size_t m)
{
    Matrix c(m * m, 0.0);
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t k = 0; k < m; ++k) {
            const double aik = a[i * m + k];
            if (aik == 0)
                continue;
            for (std::size_t j = 0; j < m; ++j)
                c[i * m + j] += aik * b[k * m + j];
        }
    return c;
}

// Above this many lengths, Kolmogorov's limit stands for the exact
// distribution (whose matrix then grows as the square root of n).
constexpr std::size_t kExactKolmogorovMax = 10000;

constexpr double kRescale = 1e140;
constexpr int kRescaleExponent = 140;

// v = a^n, the value v * 10^(*ev).
void power(const Matrix &a, std::size_t m, std::size_t n, Matrix *v, int *ev)
{
    if (n == 1) {
        *v = a;
        *ev = 0;
        return;
    }
    power(a, m, n / 2, v, ev);
    Matrix b = multiply(*v, *v, m);
    int eb = 2 * *ev;
    if (n % 2 == 1) {
        *v = multiply(a, b, m);
        *ev = eb;
    } else {
        *v = std::move(b);
        *ev = eb;
    }
    if ((*v)[(m / 2) * m + m / 2] > kRescale) {
        for (double &x : *v)
            x /= kRescale;
        *ev += kRescaleExponent;
    }
}

// P(D_n < d), exact: the (k, k) element of H^n times n!/n^n, where H is the
// m x m matrix (m = 2k - 1, k = floor(n d) + 1, h = k - n d) of Marsaglia,
// Tsang and Wang (2003), after Durbin (1973).
double kolmogorov_cdf_exact(std::size_t n, double d)
{
    const std::size_t k = static_cast<std::size_t>(static_cast<double>(n) * d) + 1;
    const std::size_t m = 2 * k - 1;
    const double h = static_cast<double>(k) - static_cast<double>(n) * d;
    Matrix H(m * m);
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t j = 0; j < m; ++j)
            H[i * m + j] = i + 1 >= j ? 1 : 0;
    for (std::size_t i = 0; i < m; ++i) {
        H[i * m] -= std::pow(h, static_cast<double>(i + 1));
        H[(m - 1) * m + i] -= std::pow(h, static_cast<double>(m - i));
    }
    if (2 * h - 1 > 0)
        H[(m - 1) * m] += std::pow(2 * h - 1, static_cast<double>(m));
    for (std::size_t i = 0; i < m; ++i)
        for (std::size_t j = 0; j < m; ++j)
            for (std::size_t g = 1; i + 1 >= j && g <= i + 1 - j; ++g)
                H[i * m + j] /= static_cast<double>(g);
    Matrix Q;
    int eQ = 0;
    power(H, m, n, &Q, &eQ);
    double s = Q[(k - 1) * m + (k - 1)];
    for (std::size_t i = 1; i <= n; ++i) {
        s = s * static_cast<double>(i) / static_cast<double>(n);
        if (s < 1 / kRescale) {
            s *= kRescale;
            eQ -= kRescaleExponent;
        }
    }
    return s * std::pow(10.0, eQ);
}

// Kolmogorov's limiting upper tail, 2 sum (-1)^(j-1) exp(-2 j^2 x^2).
double kolmogorov_limit_p(double x)
{
    if (x < 0.2)
        return 1;       // 1 - Q(0.2) is below 1e-15
    double sum = 0;
    for (int j = 1; j <= 100; ++j) {
        const double term = std::exp(-2.0 * j * j * x * x);
        sum += j % 2 == 1 ? term : -term;
        if (term < 1e-17)
            break;
    }
    return std::clamp(2 * sum, 0.0, 1.0);
}

}  // namespace

double kolmogorov_p(double d, std::size_t n)
{
    const double nd = static_cast<double>(n) * d;
    if (n == 0 || !(nd > 0.5))
        return 1;       // D_n is never below 1/(2n)
    if (d >= 1)
        return 0;
    const double rn = std::sqrt(static_cast<double>(n));
    if (n > kExactKolmogorovMax)
        return kolmogorov_limit_p((rn + 0.12 + 0.11 / rn) * d);
    // Far in the tail of many lengths, Marsaglia, Tsang and Wang's closed
    // form, where the exact matrix would be large.
    const double s = nd * d;
    if (n >= 100 && s > 3.76)
        return 2 * std::exp(-(2.000071 + 0.331 / rn + 1.409 / static_cast<double>(n)) * s);
    return std::clamp(1 - kolmogorov_cdf_exact(n, d), 0.0, 1.0);
}

Verdict verdict_of(const std::vector<double> &p)
{
    if (p.empty())
        return Verdict::None;
    const double least = *std::min_element(p.begin(), p.end());
    return least >= kGoodFitP ? Verdict::Good : least >= kAcceptableFitP ? Verdict::Acceptable : Verdict::Poor;
}

const char *verdict_name(Verdict v)
{
    switch (v) {
    case Verdict::Good: return "good";
    case Verdict::Acceptable: return "acceptable";
    case Verdict::Poor: return "poor";
    case Verdict::None: break;
    }
    return "";
}

std::vector<FitStatistic> datum_fit(const Datum &d, const Prediction &p, const DatumModel &model, double model_error)
{
    std::vector<FitStatistic> out;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (d.has_age) {
        const ZFit f = age_fit(p.age_Ma, d.age_Ma, d.age_sd_Ma, model_error * d.age_Ma);
        out.push_back({"age_z", 1, f.observed, f.predicted, f.sigma, f.z, f.p});
    }
    const std::vector<double> *lengths = model.observed_lengths();
    if (lengths != nullptr && !lengths->empty()) {
        const LengthDistribution &f = *model.lengths();
        const double D = ks_distance(*lengths, f);
        out.push_back({"lengths_ks", lengths->size(), nan, nan, nan, D, kolmogorov_p(D, lengths->size())});
        const ZFit m = mean_length_fit(*lengths, f);
        out.push_back({"mtl_z", lengths->size(), m.observed, m.predicted, m.sigma, m.z, m.p});
    }
    return out;
}

Verdict fit_verdict(const std::vector<FitStatistic> &statistics)
{
    std::vector<double> p;
    for (const FitStatistic &s : statistics)
        p.push_back(s.p);
    return verdict_of(p);
}

}  // namespace models
