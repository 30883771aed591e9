/*
 * Release fraction of a grain made of many domains: either a domain list with normalised weights
 * or a gaussian or lognormal size distribution, integrated by Gauss-Legendre quadrature over a
 * window. Mixture must hold rel and be prepared by mix_read_domains or mix_set_distribution before
 * mix_fraction is called. mix_fraction stores seta*amean in xiamean, which the integrand fct reads
 * back through its void pointer, so that field is shared state during each quadrature.
 * mix_write_curve steps seta over the release table's grid and beyond it, calling mix_fraction at
 * each point.
 */
#include "sizemix_core.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "numeric/m_intg.h"
#include "numeric/strn.h"
#include "tools/common/cli.h"

namespace {

// a^3 times the unnormalised gaussian density at x (x a size, or ln(size)).
real mass_density(const Mixture &m, real x, real *a)
{
    // Beyond |z| = 10 (e >= 50) the density is taken as 0 rather than evaluating exp.
    real z = (x - m.mean) / m.sig;
    real e = z * z / 2;
    real p = e < 50 ? static_cast<real>(std::exp(-static_cast<double>(e))) : 0;
    *a = m.modmix == MIX_GAUSS ? x : static_cast<real>(std::exp(static_cast<double>(x)));
    return *a * *a * *a * p;
}

real fct_mass(real x, void *data)
{
    real a;
    return mass_density(*static_cast<Mixture *>(data), x, &a);
}

real fct(real x, void *data)
{
    Mixture &m = *static_cast<Mixture *>(data);
    real a;
    real w = mass_density(m, x, &a);
    // Each size gets its own seta: grain seta 0.5, amean 2 and a = 4 give 0.25.
    return seta2fc(*m.rel, m.xiamean / a) * w;
}

int fail(std::string &msg, const std::string &text)
{
    msg = text;
    return 1;
}

std::string fmt_g(real v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Largest size of the grain.
real largest_size(const Mixture &m)
{
    if (m.modmix == MIX_LIST)
        return *std::max_element(m.pdom_size.begin(), m.pdom_size.end());
    // For a distribution the largest size is the window's upper end xb.
    return m.modmix == MIX_GAUSS ? m.xb : static_cast<real>(std::exp(static_cast<double>(m.xb)));
}

// Seta of the grain beyond which every domain has released all its gas: the
// largest domain is then so far into the tail that ln(1 - f) <= -20, where
// the quadratic conversion returns exactly 1. Beyond it the fraction no
// longer changes.
double seta_all_released(const Mixture &m)
{
    const ReleaseTable &t = *m.rel;
    // Solves pext[0] + pext[1]*s^2 = -20 for s^2; a negative result is clamped to 0 and s is kept
    // at least setaext.
    double s2 = (-20.0 - t.pext[0]) / t.pext[1];
    double s = std::max(std::sqrt(std::max(s2, 0.0)), static_cast<double>(t.setaext));
    // A domain's seta is grain seta*amean/a, so the grain seta that brings the largest domain to s
    // is s*a/amean.
    return s * largest_size(m) / m.amean;
}

} // namespace

int mix_read_domains(Mixture &m, const char *path, std::string &msg, std::string *warning)
{
    m.pdom_size.clear();
    m.pdom_weight.clear();
    if (warning != nullptr)
        warning->clear();
    InFile fp(std::fopen(path, "r"));
    if (!fp)
        return fail(msg, std::string("Domain list file not found: ") + path + "\n");
    std::string line;
    read_line(fp.get(), line, 127);
    int ncol = nwords(line.c_str());
    if (ncol != 1 && ncol != 2)
        return fail(msg, std::string("Syntax error in ") + path + " : number of columns="
                             + std::to_string(ncol) + " instead of 1 or 2\n");
    // The first line was consumed only to count columns; the table is read again from the start.
    std::rewind(fp.get());
    std::vector<real> v;
    std::vector<int> lines;
    DataEnd end;
    try {
        end = read_number_table(fp.get(), ncol, v, lines);
    } catch (const std::bad_alloc &) {
        return fail(msg, "Memory allocation failure\n");
    }
    fp.reset();
    set_data_end_warning(warning, DOMAIN_FILE_KIND, path, end);
    if (end.bad())
        return fail(msg, data_bad_value_message(Lang::English, DOMAIN_FILE_KIND, path, end) + "\n");
    size_t n = v.size() / ncol;
    if (n == 0)
        return fail(msg, std::string("Domain list file is empty: ") + path + "\n");

    real sum = 0;
    for (size_t i = 0; i < n; ++i) {
        real a = v[ncol * i];
        // One column: the weight is the volume, a^3.
        real w = ncol == 1 ? a * a * a : v[2 * i + 1];
        // A size must be positive and a weight a share of the gas.
        if (!(a > 0) || !(w >= 0) || !std::isfinite(w))
            return fail(msg, std::string("Invalid domain in ") + path + " : size=" + fmt_g(a)
                                 + " weight=" + fmt_g(w) + "\n");
        m.pdom_size.push_back(a);
        m.pdom_weight.push_back(w);
        sum += w;
    }
    if (!(sum > 0) || !std::isfinite(sum))
        return fail(msg, std::string("Domain weights cannot be normalised in ") + path
                             + " (sum=" + fmt_g(sum) + ")\n");
    real inv = 0;
    for (size_t i = 0; i < n; ++i) {
        m.pdom_weight[i] /= sum;
        inv += m.pdom_weight[i] / m.pdom_size[i];
    }
    // Weighted harmonic mean: sizes 1 and 2 with weights 1 and 8 normalise to 1/9 and 8/9, inv =
    // 1/9 + 4/9 = 5/9, amean = 1.8.
    m.amean = 1 / inv;
    msg.clear();
    return 0;
}

int mix_set_distribution(Mixture &m, std::string &msg)
{
    if (m.modmix == MIX_GAUSS) {
        // Third moment mean^3 + 3*mean*sig^2 over second moment mean^2 + sig^2: mean 10 and sig 2
        // give 1120/104, about 10.77.
        real mnt3 = m.mean * (m.mean * m.mean + 3 * m.sig * m.sig);
        m.amean = mnt3 / (m.mean * m.mean + m.sig * m.sig);
    } else {
        // For a lognormal the ratio exp(3mean + 4.5sig^2)/exp(2mean + 2sig^2) reduces to exp(mean
        // + 2.5sig^2).
        m.amean = static_cast<real>(std::exp(m.mean + 2.5 * m.sig * m.sig));
    }
    m.xb = m.mean + xgmax * m.sig;
    m.xa = m.mean - xgmax * m.sig;
    if (m.modmix == MIX_GAUSS && m.xa < 0)
        m.xa = 0;
    // The fractions are normalised by the mass the quadrature actually covers
    // (the window holds only part of the distribution's a^3-weighted mass),
    // so that a fully degassed grain has a fraction of exactly 1.
    m.gmass = intg_gl(8, m.xa, m.xb, ngi, fct_mass, &m);
    // gmass is computed before this check, so a zero or NaN width shows up here as well.
    if (!std::isfinite(m.amean) || !(m.amean > 0) || !std::isfinite(m.gmass) || !(m.gmass > 0))
        return fail(msg, "You should define valid mean value and width (-g or -lg options)\n");
    msg.clear();
    return 0;
}

real mix_fraction(Mixture &m, real seta)
{
    // Must be set before the quadrature, whose integrand reads it.
    m.xiamean = seta * m.amean;
    if (m.modmix == MIX_LIST) {
        real f = 0;
        for (size_t i = 0; i < m.pdom_size.size(); ++i)
            f += m.pdom_weight[i] * seta2fc(*m.rel, m.xiamean / m.pdom_size[i]);
        return f;
    }
    return intg_gl(8, m.xa, m.xb, ngi, fct, &m) / m.gmass;
}

MixCurve mix_write_curve(Mixture &m, FILE *out)
{
    MixCurve c;
    const real *s = m.rel->prel_seta();
    const int nrel = m.rel->nrel;
    const double seta_max = seta_all_released(m);
    std::fprintf(out, "0.   0.\n");
    // The starting spacing is taken from the table's first two seta values.
    real dseta = s[1] - s[0];
    real last_seta = 0;
    real seta = 0;
    for (int l = 1;; ++l) {
        real before = seta;
        // Beyond the table seta grows by the spacing between the last two printed rows.
        seta = l < nrel ? s[l] : seta + dseta;
        real f = mix_fraction(m, seta);
        if (f - c.last_f > dfmin) {
            std::fprintf(out, " %9.6f  %9.6f\n", seta, f);
            // Printed at 1.0 then 1.2, the step beyond the table becomes 0.2.
            dseta = seta - last_seta;
            last_seta = seta;
            c.last_f = f;
            ++c.nrows;
            if (f > fcext)
                ++c.ntail;
        }
        if (f >= fcmax)
            break;
        // Stops when adding dseta no longer raises seta, once every domain is degassed, or after
        // max_extra_rows extra steps.
        if (l >= nrel && (!(seta > before) || seta > seta_max || l - nrel >= max_extra_rows))
            break;
    }
    return c;
}
