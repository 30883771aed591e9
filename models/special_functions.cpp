#include "special_functions.h"

#include <cmath>
#include <limits>

namespace models {

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();
// Stands in for a zero denominator of the modified Lentz method.
constexpr double kTiny = 1e-300;
constexpr double kEulerGamma = 0.57721566490153286061;
constexpr int kMaxTerms = 100000;

}  // namespace

double scaled_e2(double x)
{
    if (x < 1) {
        // E2(x) = 1 - x (1 - gamma - ln x) - sum over m >= 2 of (-x)^m / ((m - 1) m!)
        // (Abramowitz and Stegun 5.1.12 with n = 2).
        double sum = 1, term = 1;
        for (int m = 1; m < kMaxTerms; ++m) {
            term *= -x / m;
            const double add = m == 1 ? term * (-std::log(x) + 1 - kEulerGamma) : -term / (m - 1);
            sum += add;
            if (std::fabs(add) < std::fabs(sum) * kEps)
                break;
        }
        return sum * std::exp(x);
    }
    // e^x E2(x) = 1/(x + 2 - 1*2/(x + 4 - 2*3/(x + 6 - ...))) (A&S 5.1.22),
    // evaluated from the front by the modified Lentz method.
    double b = x + 2, c = 1 / kTiny, d = 1 / b, h = d;
    for (int i = 1; i < kMaxTerms; ++i) {
        const double a = -static_cast<double>(i) * (i + 1);
        b += 2;
        d = 1 / (a * d + b);
        c = b + a / c;
        const double step = c * d;
        h *= step;
        if (std::fabs(step - 1) < kEps)
            break;
    }
    return h;
}

double log_gamma(double x)
{
    int sign = 0;
    return lgamma_r(x, &sign);
}

double gamma_q(double a, double x)
{
    if (!(x > 0))
        return 1;
    // e^-x x^a / Gamma(a), the factor common to both expansions.
    const double front = std::exp(-x + a * std::log(x) - log_gamma(a));
    if (x < a + 1) {
        // P(a, x) = front * sum over k of x^k / (a (a + 1) ... (a + k)).
        double ap = a, term = 1 / a, sum = term;
        for (int k = 1; k < kMaxTerms; ++k) {
            ap += 1;
            term *= x / ap;
            sum += term;
            if (std::fabs(term) < std::fabs(sum) * kEps)
                break;
        }
        return 1 - front * sum;
    }
    // Q(a, x) = front / (x + 1 - a - 1 (1 - a)/(x + 3 - a - 2 (2 - a)/(x + 5 - a - ...))).
    double b = x + 1 - a, c = 1 / kTiny, d = 1 / b, h = d;
    for (int i = 1; i < kMaxTerms; ++i) {
        const double an = -i * (i - a);
        b += 2;
        d = an * d + b;
        if (std::fabs(d) < kTiny)
            d = kTiny;
        c = b + an / c;
        if (std::fabs(c) < kTiny)
            c = kTiny;
        d = 1 / d;
        const double step = d * c;
        h *= step;
        if (std::fabs(step - 1) < kEps)
            break;
    }
    return front * h;
}

double chi_square_upper_tail(double x, int dof)
{
    if (dof <= 0)
        return 1;
    return gamma_q(0.5 * dof, 0.5 * x);
}

}  // namespace models
