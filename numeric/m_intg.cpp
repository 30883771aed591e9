// Numerical integration: Romberg, Gauss-Legendre and Runge-Kutta.
#include "m_intg.h"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <vector>

namespace {

// Romberg tableau: one row, overwritten level by level. Column k holds the
// estimate after k Richardson extrapolations.
real trmbg[32];

// Brings a new trapezoid value into column 0 and extrapolates columns 1..l:
// column k takes new[k-1] + (new[k-1] - old[k-1]) / (4^k - 1).
void romberg_level(real trapezoid, int l)
{
    real old = trmbg[0];
    trmbg[0] = trapezoid;
    real four_k = 1;
    for (int k = 1; k <= l; k++) {
        four_k = four_k * 4;
        const real previous = trmbg[k];
        trmbg[k] = trmbg[k - 1] + (trmbg[k - 1] - old) / (four_k - 1);
        old = previous;
    }
}

// Positive nodes and weights of the Gauss-Legendre rules on [-1, 1], in
// order of decreasing node.
struct GaussRow {
    double z, w;
};

const GaussRow gau2[1] = {
    {0.577350269189626, 1.0},
};

const GaussRow gau4[2] = {
    {0.861136311594053, 0.347854845137454},
    {0.339981043584856, 0.652145154862546},
};

const GaussRow gau8[4] = {
    {0.960289856497536, 0.101228536290376},
    {0.796666477413627, 0.222381034453374},
    {0.525532409916329, 0.313706645877887},
    {0.183434642495650, 0.362683783378362},
};

const GaussRow gau16[8] = {
    {0.9894009349916499, 0.027152459411754096},
    {0.9445750230732326, 0.062253523938647894},
    {0.8656312023878318, 0.09515851168249279},
    {0.755404408355003, 0.12462897125553388},
    {0.6178762444026438, 0.14959598881657674},
    {0.45801677765722737, 0.16915651939500254},
    {0.2816035507792589, 0.18260341504492358},
    {0.09501250983763744, 0.1894506104550685},
};

// Safety factor of the adaptive step control.
const double safe = 0.9;

}  // namespace

real intg_rmbg(real xa, real xb, real eps, intg_fn fn, void *data)
{
    real hd = xb - xa;
    const real s1 = (fn(xa, data) + fn(xb, data)) / 2;
    real s = s1 * hd;
    trmbg[0] = s;
    real s2 = 0;   // sum of the interior samples so far
    long kl = 1;   // number of new points of the next level
    int l = 1;
    for (;;) {
        const real h = hd / 2;
        real s4 = 0;
        real x = xa + h;
        for (long i = 0; i < kl; i++) {
            s4 = s4 + fn(x, data);
            x = x + hd;
        }
        kl = kl * 2;
        s2 = s2 + s4;
        romberg_level((s1 + s2) * h, l);
        const real err = std::fabs((trmbg[l] - s) / trmbg[l]);
        l = l + 1;
        // A zero estimate makes err infinite or undefined; an undefined
        // comparison ends the refinement.
        if (!(err > eps) || l >= 32)
            return trmbg[l - 1];
        s = trmbg[l - 1];
        hd = h;
    }
}

real intg_rmbg_tab(real h, int n, const real *tab)
{
    if (n < 0)
        n = 0;
    if (n > 31)
        n = 31;
    long ks = 1L << n;  // stride of the current level in tab
    const real s1 = (tab[0] + tab[ks]) / 2;
    trmbg[0] = s1 * h;
    if (n <= 0)
        return trmbg[0];
    const long last = ks;
    real s2 = 0;
    for (int l = 1; l <= n; l++) {
        h = h / 2;
        for (long i = ks / 2; i < last; i += ks)
            s2 = s2 + tab[i];
        romberg_level((s1 + s2) * h, l);
        ks = ks / 2;
    }
    return trmbg[n];
}

real intg_gl(int mgauss, real xa, real xb, int n, intg_fn fn, void *data)
{
    const GaussRow *table;
    switch (mgauss) {
    case 1: table = gau2; break;
    case 2: table = gau4; break;
    case 4: table = gau8; break;
    default: mgauss = 8; table = gau16; break;
    }
    if (n < 1)
        n = 1;
    const real xdd = (xb - xa) / n;  // sub-interval width
    const real xd = xdd / 2;
    const real xc = xa + xd;         // centre of the first sub-interval
    double s = 0;
    for (int r = 0; r < mgauss; r++) {
        const real dd = static_cast<real>(table[r].z) * xd;
        double sp = 0;
        real x = xc;
        for (int i = 0; i < n; i++) {
            sp += fn(x - dd, data);
            sp += fn(x + dd, data);
            x = x + xdd;
        }
        s += sp * table[r].w;
    }
    return static_cast<real>(xd * s);
}

int intg_rk4_s(intg_sd sd, int n, real t, real dt, const real *q, real *qw)
{
    const int m = std::abs(n);
    real *k1 = qw;
    real *k2 = qw + m;
    real *k3 = qw + 2 * m;
    real *k4 = qw + 3 * m;
    real *tmp = qw + 4 * m;
    int rc;
    if (n > 0 && (rc = sd(m, t, q, k1)) != 0)
        return rc;
    const real half = dt / 2;
    for (int i = 0; i < m; i++)
        tmp[i] = q[i] + half * k1[i];
    if ((rc = sd(m, t + half, tmp, k2)) != 0)
        return rc;
    for (int i = 0; i < m; i++)
        tmp[i] = q[i] + half * k2[i];
    if ((rc = sd(m, t + half, tmp, k3)) != 0)
        return rc;
    for (int i = 0; i < m; i++)
        tmp[i] = q[i] + dt * k3[i];
    if ((rc = sd(m, t + dt, tmp, k4)) != 0)
        return rc;
    // dt/6 (k1 + 2 k2 + 2 k3 + k4), stored over k2.
    const real third = dt / 3;
    for (int i = 0; i < m; i++)
        k2[i] = third * ((k1[i] + k4[i]) / 2 + k2[i] + k3[i]);
    return 0;
}

int intg_rk4_auto(intg_sd sd, int n, real t, real tf, real dtmax, real *q,
                  real eps1, real eps2, intg_fpr fpr)
{
    if (n < 0)
        return -1;
    if (n == 0)
        return 0;
    if (!std::isfinite(t) || !std::isfinite(tf))
        return -2;
    // Workspace, in blocks of n reals:
    //   0..4  region of the big step and of the first half step: derivatives
    //         at the step start (block 0, kept for retries and the trace),
    //         increment (block 1), scratch (blocks 2..4)
    //   2     state at the midpoint, once the first half step is done
    //   3..7  region of the second half step: derivatives at the midpoint
    //         (block 3), increment (block 4), scratch
    //   8     increment of the big step
    std::vector<real> work;
    try {
        work.resize(9 * static_cast<size_t>(n));
    } catch (const std::exception &) {
        return -1;
    }
    real *const start = work.data();
    real *const inc = start + n;
    real *const qmid = start + 2 * n;
    real *const second = start + 3 * n;
    real *const dmid = second;
    real *const inc2 = second + n;
    real *const big = start + 8 * n;

    const real dttot = tf - t;
    dtmax = std::fabs(dtmax);
    if (dttot < 0)
        dtmax = -dtmax;
    real h = dtmax;  // half-step
    bool have_start = false;
    for (;;) {
        bool last = false;
        if (dttot < 0 ? t + 2 * h <= tf : t + 2 * h >= tf) {
            h = (tf - t) / 2;
            last = true;
        } else if (!std::isfinite(t + h) || t + h == t) {
            return -2;  // the step no longer moves t: tolerance unreachable
        }
        for (;;) {
            // Big step, then two half steps, all from the same start
            // derivatives.
            int rc = intg_rk4_s(sd, have_start ? -n : n, t, 2 * h, q, start);
            if (rc != 0)
                return rc;
            have_start = true;
            for (int i = 0; i < n; i++)
                big[i] = inc[i];
            if ((rc = intg_rk4_s(sd, -n, t, h, q, start)) != 0)
                return rc;
            for (int i = 0; i < n; i++)
                qmid[i] = q[i] + inc[i];
            if ((rc = intg_rk4_s(sd, n, t + h, h, qmid, second)) != 0)
                return rc;

            // Step doubling: the difference of the two estimates is 15 times
            // the error of the two half steps for a fourth-order method.
            real errm = 0;
            for (int i = 0; i < n; i++) {
                const real sum = inc[i] + inc2[i];
                const real delta = (big[i] - sum) / 15;
                const real corrected = sum - delta;
                if (!std::isfinite(corrected))
                    return -2;  // the state overflowed: no step length mends that
                const real abs_part = eps2 < 0 ? std::fabs(eps2 * q[i])
                                               : eps2 * 2 * h / dttot;
                const real tol = eps1 * std::fabs(corrected) + abs_part;
                const real e = std::fabs(delta) / tol;
                if (e > errm)
                    errm = e;
                inc2[i] = corrected;  // kept until acceptance
            }
            if (errm > 1) {
                h = static_cast<real>(h * (safe / std::pow(errm, 0.25)));
                if (!std::isfinite(t + h) || t + h == t)
                    return -2;
                // Retry from the same start; the shrunken step ends short of tf.
                last = false;
                continue;
            }
            if (fpr) {
                fpr(n, t, h, q, start);
                fpr(n, t + h, h, qmid, dmid);
            }
            t = (t + h) + h;
            for (int i = 0; i < n; i++)
                q[i] = q[i] + inc2[i];
            have_start = false;
            if (last)
                return 0;
            const double x = safe / std::pow(errm, 0.2);
            h = x > 2 ? 2 * h : static_cast<real>(h * x);
            if (h / dtmax > 1)
                h = dtmax;
            break;
        }
    }
}
