/*
 * Turns the per-grain counts of a run into the output values and writes them as key=value lines.
 * summarize weights each grain by its volume times its mean concentration ratio and averages each
 * stopping distance's retained fraction over the grains with those weights. It then mixes the
 * distances by their production weights, and the sphere formulas give each averaged fraction an
 * equivalent radius.
 */
#include "results.h"

#include <cmath>
#include <limits>

double sphere_ft(double S, double R)
{
    const double x = S / R;
    if (x >= 2.0)
        return 0.0;
    // Example: S = R gives x = 1 and 1 - 0.75 + 1/16 = 0.3125.
    return 1.0 - 0.75 * x + x * x * x / 16.0;
}

double sphere_radius_for_ft(double ft, double S)
{
    if (ft >= 1.0)
        return std::numeric_limits<double>::infinity();
    if (ft <= 0.0)
        return S / 2.0;
    // 1 - 3x/4 + x^3/16 falls from 1 to 0 as x = S/R goes from 0 to 2.
    double lo = 0.0, hi = 2.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        // Stops early once the midpoint equals an end, when doubles can split the interval no
        // further.
        if (mid == lo || mid == hi)
            break;
        if (1.0 - 0.75 * mid + mid * mid * mid / 16.0 > ft)
            lo = mid;
        else
            hi = mid;
    }
    // Here x = S/R, so R = S/x; ft = 0.3125 with S = 20 um gives x = 1 and R = 20 um.
    return S / (0.5 * (lo + hi));
}

RunSummary summarize(const std::vector<McGrain> &grains, const std::vector<GrainTally> &tallies,
                     const AlphaSet &alphas, double density)
{
    RunSummary s;
    s.density = density;
    s.ft_chain.assign(alphas.n, 0.0);
    double wsum = 0.0, vsum = 0.0, asum = 0.0;
    for (size_t g = 0; g < grains.size(); ++g) {
        const GrainTally &t = tallies[g];
        const double v = grains[g].body.volume();
        const double c = mean_ratio(grains[g], t);
        // A grain's share of the helium: its volume times its mean concentration.
        const double w = v * c;
        double ft = 0.0;
        for (int i = 0; i < alphas.n; ++i) {
            const double f = static_cast<double>(t.retained[i]) / static_cast<double>(t.events);
            // For each distance, the grain adds its fraction times its helium share w; the
            // division by wsum below makes this a weighted mean.
            s.ft_chain[i] += w * f;
            ft += alphas.weight[i] * f;
        }
        s.ft_grain.push_back(ft);
        s.volume.push_back(v);
        s.surface.push_back(grains[g].body.surface());
        s.mean_ratio.push_back(c);
        wsum += w;
        vsum += v;
        asum += grains[g].body.surface();
    }
    for (int i = 0; i < alphas.n; ++i) {
        s.ft_chain[i] /= wsum;
        s.ft += alphas.weight[i] * s.ft_chain[i];
        // This is the mean of the per-distance radii, not the radius that matches the mixed ft.
        s.r_sph += alphas.weight[i] * sphere_radius_for_ft(s.ft_chain[i], alphas.S[i]);
        s.he_range += alphas.weight[i] * alphas.S[i];
    }
    // um^3 x g/cm3 = 1e-12 g = 1e-6 ug.
    s.mass = vsum * density * 1e-6;
    // Summed volume over summed surface; a single sphere of radius R gives exactly R.
    s.r_sv = 3.0 * vsum / asum;
    return s;
}

void write_summary(std::FILE *fp, const RunSummary &s, const AlphaSet &alphas, long long events,
                   unsigned long long seed)
{
    std::fprintf(fp, "FT_He_tot=%.10g\n", s.ft);
    std::fprintf(fp, "R_sph_tot=%.10g\n", s.r_sph);
    std::fprintf(fp, "mass_tot=%.10g\n", s.mass);
    std::fprintf(fp, "density=%.10g\n", s.density);
    std::fprintf(fp, "<He_Range>=%.10g\n", s.he_range);
    // Plain ranges or energies (chain -1) get no FT_ line.
    for (int i = 0; i < alphas.n; ++i)
        if (alphas.chain[i] >= 0)
            std::fprintf(fp, "FT_%s=%.10g\n", kChains[alphas.chain[i]].name, s.ft_chain[i]);
    for (size_t g = 0; g < s.ft_grain.size(); ++g) {
        std::fprintf(fp, "FT_He[%zu]=%.10g\n", g + 1, s.ft_grain[g]);
        std::fprintf(fp, "V[%zu]=%.10g\n", g + 1, s.volume[g]);
        std::fprintf(fp, "A[%zu]=%.10g\n", g + 1, s.surface[g]);
    }
    std::fprintf(fp, "R_SV_tot=%.10g\n", s.r_sv);
    std::fprintf(fp, "NbEvents=%lld\n", events);
    std::fprintf(fp, "seed=%llu\n", seed);
}
