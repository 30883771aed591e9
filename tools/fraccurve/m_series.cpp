#include "m_series.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Largest k summed and largest exponent k^2*eta kept: exp(-80) is far below
// the single-precision resolution of any sum these series feed.
constexpr int kmax = 999999;
constexpr real argmax = 80;

// Remainder of a series whose terms shrink by u/u_prev each step, estimated
// as if the ratio stayed constant (a geometric tail).
real remainder_estimate(real u, real u_prev)
{
    return u / (1 - u / u_prev);
}

}  // namespace

real sum_exp_rel(real epsi, int typ, real eta)
{
    const int step = typ == 0 ? 1 : 2;
    real sum = 0;
    real u_prev = 1.2f;
    int n = 1;
    for (int k = 1; k <= kmax; k += step, ++n) {
        const real k2 = real(k) * real(k);
        const real arg = k2 * eta;
        if (arg > argmax)
            break;
        const real u = real(std::exp(-double(arg)) / double(k2));
        sum += u;
        if (epsi > remainder_estimate(u, u_prev) && n > 7)
            break;
        u_prev = u;
    }
    return sum;
}

int sum_exp_conc(real epsi, int typ, real eta, int npos, real *conc)
{
    if (npos < 1 || conc == nullptr)
        return 1;
    const int surface = npos > 1 ? npos - 1 : -1;   // index of u = 1, if any
    auto position = [npos](int i) { return npos == 1 ? 0.0 : double(i) / (npos - 1); };

    if (!(eta > 0)) {
        for (int i = 0; i < npos; ++i)
            conc[i] = i == surface ? 0 : 1;
        return 0;
    }

    constexpr double pi = std::numbers::pi;
    const int step = typ == 0 ? 1 : 2;
    std::vector<double> acc(npos, 0.0);
    real e_prev = 1.2f;
    int n = 1;
    for (int k = 1; k <= kmax; k += step, ++n) {
        const real k2 = real(k) * real(k);
        const real arg = k2 * eta;
        if (arg > argmax)
            break;
        const double decay = std::exp(-double(arg));
        for (int i = 0; i < npos; ++i) {
            const double u = position(i);
            double term;
            if (typ == 0) {
                // Sphere: (2/(pi*u)) * (-1)^(k+1)/k * sin(k*pi*u), whose
                // limit at the centre is 2*(-1)^(k+1).
                const double w = k * pi * u;
                const double shape = u == 0 ? 1.0 : std::sin(w) / w;
                term = (k % 2 == 1 ? 2.0 : -2.0) * shape * decay;
            } else {
                // Sheet: cosine modes that vanish at u = 1 (odd k only).
                const double sign = ((k - 1) / 2) % 2 == 0 ? 1.0 : -1.0;
                term = 4.0 / pi * sign * std::cos(k * pi * u / 2) / k * decay;
            }
            acc[i] += term;
        }
        const real envelope = typ == 0 ? real(decay) : real(decay / k);
        if (epsi > remainder_estimate(envelope, e_prev) && n > 7)
            break;
        e_prev = envelope;
    }
    for (int i = 0; i < npos; ++i)
        conc[i] = real(acc[i]);
    // Every mode vanishes at the surface; only rounding of sin(k*pi) and
    // cos(k*pi/2) would be left there.
    if (surface >= 0)
        conc[surface] = 0;
    return 0;
}
