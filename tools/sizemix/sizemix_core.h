// Release function of a grain made of diffusion domains of several sizes that
// share one single-domain release function. A domain of size a at the grain's
// seta (relative to the reference size amean) has seta*amean/a, since seta
// scales as 1/a; the grain's fraction is the weighted mean of its domains'
// fractions, a domain weighing as its volume a^3 unless a weight is given.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/release.h"

enum MixMode { MIX_LIST = 0, MIX_GAUSS = 1, MIX_LOGNORM = 2 };

// Smallest increase of the grain's fraction that makes an output row.
inline constexpr real dfmin = 0.0001f;
// Most seta steps computed beyond the release table. A mixture whose
// reference size is tiny against its largest domain (sizes in wildly
// different units, a gaussian whose mean is nearly 0) would otherwise need
// astronomically many steps before its largest domain degasses.
inline constexpr int max_extra_rows = 100000;
// Half-width of the integration window of a distribution, in sigmas.
inline constexpr real xgmax = 3.0f;
// Sub-intervals of the 16-point Gauss-Legendre quadrature.
inline constexpr int ngi = 4;

struct Mixture {
    int modmix = MIX_LIST;
    real mean = 0;                  // mean size, or mean of ln(size)
    real sig = 0;                   // its standard deviation
    std::vector<real> pdom_size;    // domain list: sizes a_i
    std::vector<real> pdom_weight;  // and weights w_i, summing to 1
    real amean = 0;                 // reference size of the grain
    real xa = 0, xb = 0;            // integration window (size, or ln(size))
    real gmass = 0;                 // integral of a^3 p over the window
    real xiamean = 0;               // seta*amean of the point being computed
    ReleaseTable *rel = nullptr;    // single-domain release function (quadratic)
};

// How sizemix names its domain list in messages.
inline constexpr const char *DOMAIN_FILE_KIND = "Domain list file";

// Reads a domain list: one column of sizes (weight a^3) or two columns of
// size and weight, the number of columns being the number of words of the
// first line, up to the first token that is not a number. Normalises the
// weights and sets amean = 1/sum(w_i/a_i). Returns 0, or 1 with the message in
// msg (a value that is NaN, infinite or beyond the float range is named with
// its line). When warning is given it receives the warning that lines of
// numbers after the end of the data were ignored (or is emptied).
int mix_read_domains(Mixture &m, const char *path, std::string &msg, std::string *warning = nullptr);

// Gaussian (modmix 1) or lognormal (modmix 2) distribution of mean and sig:
// sets amean (the ratio of the third to the second moment of the sizes), the
// window mean +/- 3 sig (cut at size 0 for the gaussian) and the a^3-weighted
// mass inside it, by which the fractions are normalised. Returns 0, or 1 with
// the message in msg when the distribution has no usable mass.
int mix_set_distribution(Mixture &m, std::string &msg);

// Cumulated fraction of the grain at seta (relative to amean).
real mix_fraction(Mixture &m, real seta);

// What the curve writer ended with.
struct MixCurve {
    int nrows = 0;      // rows written after the first (0, 0) row
    int ntail = 0;      // rows written whose fraction exceeds fcext
    real last_f = 0;    // fraction of the last row written
};

// Writes the grain's release function in the release-file format: "0.   0."
// then " %9.6f  %9.6f" rows on the release table's own seta grid, continued
// beyond it with the last printed spacing, skipping rows that add dfmin or
// less, up to the first fraction that reaches fcmax. Beyond the table the run
// also ends when seta stops growing, once every domain has released all its
// gas, or after max_extra_rows steps, so that it always ends soon.
MixCurve mix_write_curve(Mixture &m, FILE *out);
