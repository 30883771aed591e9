/*
 * Computes the fraction of gas released by diffusion from a grain with a uniform initial
 * concentration, against seta, for a sphere, a parallelepiped, an infinite sheet or an infinite
 * rectangular bar. fc_parse_options fills fc_settings from argv, and fc_settings_valid checks
 * them. fc_shape_setup turns the shape and its length ratios into fc_shape_par: the series factor,
 * the number of factors and the scaled lengths. fc_fraction sums the series through sum_exp_rel;
 * for the box shapes it multiplies one series per axis. fc_tail_law gives k2 and c such that
 * c*exp(-k2*setamax^2) equals 1 - fN.
 */
#include "curve.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "m_series.h"
#include "tools/common/cli.h"

namespace {

constexpr double pi = std::numbers::pi;

bool positive_finite(real v)
{
    return v > 0 && std::isfinite(v);
}

}  // namespace

// Only the first three letters count, so "sph", "sphere" and "sphx" all select the sphere. Text
// that matches no shape keeps the current one instead of failing.
int fc_shape_from_text(const char *form, int current)
{
    if (std::strncmp(form, "sph", 3) == 0)
        return FC_SPHERE;
    if (std::strncmp(form, "par", 3) == 0 || std::strncmp(form, "rec", 3) == 0)
        return FC_PARA;
    if (std::strncmp(form, "she", 3) == 0)
        return FC_SHEET;
    if (std::strncmp(form, "bar", 3) == 0)
        return FC_BAR;
    return current;
}

fc_parse_result fc_parse_options(int argc, const char *const *argv, fc_settings *s)
{
    bool valid = true;
    // valid gathers the result of every numeric value. Because the parse is evaluated before &&
    // valid, a bad number does not stop the loop and later options are still stored.
    for (int i = 1; i < argc; ++i) {
        const char *opt = argv[i];
        if (std::strcmp(opt, "-h") == 0)
            return FC_HELP;
        const bool takes_value = std::strcmp(opt, "-m") == 0 || std::strcmp(opt, "-n") == 0
            || std::strcmp(opt, "-t") == 0 || std::strcmp(opt, "-rx") == 0
            || std::strcmp(opt, "-ry") == 0 || std::strcmp(opt, "-o") == 0;
        if (!takes_value)
            continue;                       // unknown arguments are skipped
        if (i + 1 >= argc)
            break;                          // a value option without its value
        const char *val = argv[++i];
        if (std::strcmp(opt, "-m") == 0)
            valid = parse_real(val, &s->setamax) && valid;
        else if (std::strcmp(opt, "-n") == 0)
            valid = parse_int(val, &s->nseta) && valid;
        else if (std::strcmp(opt, "-t") == 0)
            s->typ = fc_shape_from_text(val, s->typ);
        else if (std::strcmp(opt, "-rx") == 0)
            valid = parse_real(val, &s->rhox) && valid;
        else if (std::strcmp(opt, "-ry") == 0)
            valid = parse_real(val, &s->rhoy) && valid;
        else
            s->outfile = val;
    }
    // -h returns FC_HELP wherever it appears, unless it was taken as another option's value,
    // because the loop stops there.
    return valid ? FC_RUN : FC_INVALID;
}

bool fc_shape_setup(int typ, real rhox, real rhoy, fc_shape_par *p)
{
    *p = fc_shape_par{};
    p->typ = typ;
    switch (typ) {
    case FC_SPHERE:
        p->fact = real(6 / (pi * pi));
        p->nfac = 1;
        return true;
    case FC_PARA:
        // 2*(1/Lx + 1/Ly + 1/Lz) = 3/a with Lx = rhox*Lz, Ly = rhoy*Lz.
        p->fact = real(8 / (pi * pi));
        p->nfac = 3;
        // For a cube, rhox = rhoy = 1: alz = 1.5/(1+1+1) = 0.5, and alx = aly = 0.5.
        p->alz = real(1.5 * rhox * rhoy / (rhox * rhoy + rhox + rhoy));
        p->alx = p->alz / rhox;
        p->aly = p->alz / rhoy;
        // A ratio of 0 passes fc_settings_valid's own sign test but is refused here: rhox itself
        // is not positive, and the derived lengths become 0 or NaN.
        return positive_finite(rhox) && positive_finite(rhoy) && positive_finite(p->alx)
            && positive_finite(p->aly) && positive_finite(p->alz);
    case FC_SHEET:
        // 2/Lz = 3/a.
        p->fact = real(8 / (pi * pi));
        p->nfac = 1;
        p->alz = 1.5f;
        return true;
    case FC_BAR:
        // 2*(1/Lx + 1/Ly) = 3/a with Ly = rhoy*Lx.
        p->fact = real(8 / (pi * pi));
        p->nfac = 2;
        // Example, rhoy = 1: aly = 1.5/2 = 0.75 and alx = 0.75. rhox is not used by the bar, but
        // it must still be positive and finite.
        p->aly = real(1.5 / (rhoy + 1));
        p->alx = rhoy * p->aly;
        return positive_finite(rhox) && positive_finite(rhoy) && positive_finite(p->alx)
            && positive_finite(p->aly);
    default:
        // An unknown shape code makes fc_settings_valid refuse the settings.
        return false;
    }
}

bool fc_settings_valid(const fc_settings &s)
{
    // !(setamax > 0) also refuses a NaN setamax.
    if (s.nseta < 1 || !(s.setamax > 0) || s.rhox < 0 || s.rhoy < 0)
        return false;
    fc_shape_par p;
    return fc_shape_setup(s.typ, s.rhox, s.rhoy, &p);
}

real fc_fraction(const fc_shape_par &p, real x)
{
    const real x2 = x * x;
    // The series are cut at a tolerance tied to the short-time size of f
    // (f ~ e0 for small seta), so that small seta keeps its relative
    // accuracy; every factor of one point shares it.
    real e0;
    // e0 is the short-time size of f and is proportional to seta. For the sphere it is
    // (6/pi^2)*sqrt(pi)*x, about 1.078x, so 0.108 at x = 0.1.
    switch (p.typ) {
    case FC_SPHERE: e0 = real(p.fact * std::sqrt(pi * x2)); break;
    case FC_SHEET:  e0 = real(0.5 * p.fact * p.alz * std::sqrt(pi * x2)); break;
    case FC_BAR:    e0 = real(0.5 * p.fact * (p.alx + p.aly) * std::sqrt(pi * x2)); break;
    default:        e0 = real(0.5 * p.fact * (p.alx + p.aly + p.alz) * std::sqrt(pi * x2)); break;
    }
    // The tolerance is 0.001 of e0, capped at 0.001 once e0 passes 1, then divided by fact*nfac to
    // share it among the factors. Example, sphere at x = 0.1: 0.000108/0.608 gives about 1.8e-4.
    const real epsi = real(std::min(0.001 * e0, 0.001) / (p.fact * p.nfac));

    switch (p.typ) {
    case FC_SPHERE:
        // The sphere sums one series in seta^2 with flag 0. The other shapes sum each axis in
        // (al*seta)^2 with flag 1 and raise fact to the number of factors.
        return 1 - p.fact * sum_exp_rel(epsi, 0, x2);
    case FC_SHEET:
        return 1 - p.fact * sum_exp_rel(epsi, 1, p.alz * p.alz * x2);
    case FC_BAR:
        return 1 - p.fact * p.fact * sum_exp_rel(epsi, 1, p.alx * p.alx * x2)
                 * sum_exp_rel(epsi, 1, p.aly * p.aly * x2);
    default:
        return 1 - p.fact * p.fact * p.fact * sum_exp_rel(epsi, 1, p.alx * p.alx * x2)
                 * sum_exp_rel(epsi, 1, p.aly * p.aly * x2)
                 * sum_exp_rel(epsi, 1, p.alz * p.alz * x2);
    }
}

fc_tail fc_tail_law(const fc_shape_par &p, real setamax, real fN)
{
    fc_tail t;
    switch (p.typ) {
    // k2 is the sum of the squared scaled lengths, which makes exp(-k2*seta^2) the product of each
    // factor's first term. Example: a cube gives 3*0.25 = 0.75.
    case FC_SPHERE: t.k2 = 1; break;
    case FC_SHEET:  t.k2 = p.alz * p.alz; break;
    case FC_BAR:    t.k2 = p.alx * p.alx + p.aly * p.aly; break;
    default:        t.k2 = p.alx * p.alx + p.aly * p.aly + p.alz * p.alz; break;
    }
    // Once f has reached 1 in single precision nothing is left to fit; the
    // product would be 0*inf for a large setamax.
    const real rest = 1 - fN;
    // Example, sphere with fN = 0.99 and setamax = 2: c = 0.01*exp(4), about 0.546.
    t.c = rest == 0 ? 0 : real(rest * std::exp(setamax * setamax * t.k2));
    return t;
}

void fc_print_help(FILE *out)
{
    static const char *const lines[] = {
        "Analytical calculation of fraction released by diffusion",
        "    for sphere, parallelepiped, infinite sheet or infinite rectangular bar",
        "    as a function of seta=pi*sqrt(Dt/a^2)",
        "    where a is the radius of the sphere-equivalent (same S/V)",
        "    The initial concentration is uniform (no ejection and no pre-diffusion)",
        " fraccurve [-h] [-m setamax] [-n N] [-t form] [-rx rx] [-ry ry]",
        "       [-o OutputFile]",
        " Options :",
        "  -h  : print this help and stops",
        "  -m  : setamax is the maximal value of seta (default=2.0)",
        "  -n  : N is the number of points between 0 and setamax (default=100)",
        "  -t  : form is the shape: sph[ere] (default), par[allelepiped] or rec[tangle]",
        "        or she[et] or bar",
        "  -rx : rx is the ratio of lengths ax/az for parallelepiped (default=1.)",
        "  -ry : ry is the ratio of lengths ay/az for parallelepiped",
        "        or ay/ax for the infinite rectangular bar  (default=1.)",
        "  -o  : the results will be printed out in OutputFile",
    };
    cli_print_lines(out, lines);
}
