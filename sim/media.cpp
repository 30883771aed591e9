/*
 * Loads the media file and turns an AlphaRequest into the stopping distances and weights of the
 * alphas to follow. read_media splits the file into blocks, each opened by a line starting with
 * '#' and named by the first word of the next line, and read_property fills each block's Medium
 * from keyword lines. A malformed property is recorded in Medium::problem instead of failing the
 * read. resolve_alphas then finds the requested medium by name, whatever its case, and picks the
 * density. It then builds the AlphaSet for a given range, a fitted energy, a single decay chain,
 * or a Th/U mix weighted by thu_weights.
 */
#include "media.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "io/numbers.h"

// Each entry gives the chain's name, its alphas count and its lambda. read_property matches the
// keyword "S_" + name against the file, whatever its case, and stores the value in S at the
// entry's index.
const ChainData kChains[kChainCount] = {
    {"238U", 8, 1.55125e-10},
    {"235U", 7, 9.8485e-10},
    {"232Th", 6, 4.9475e-11},
    {"147Sm", 1, 6.54e-12},
};

namespace {

// Lowercases ASCII letters only; other bytes are left as they are.
std::string lower(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Reads the numbers after the keyword into v[0..n-1]; false if one is missing
// or is not a number.
bool numbers(std::istringstream &in, double *v, int n)
{
    // Reads exactly n tokens; anything after them on the line is not checked.
    for (int i = 0; i < n; ++i) {
        std::string tok;
        if (!(in >> tok) || !parse_double(tok.c_str(), &v[i]))
            return false;
    }
    return true;
}

void read_property(Medium &m, const std::string &line, int lineno, const std::string &path)
{
    std::istringstream in(line);
    std::string key;
    // Blank lines are skipped, and keywords are compared in lower case.
    if (!(in >> key))
        return;
    key = lower(key);
    double v[2];
    bool ok = true;
    if (key == "formula") {
        // formula takes the rest of the line after the keyword, leading whitespace removed.
        std::getline(in >> std::ws, m.formula);
    } else if (key == "density") {
        ok = numbers(in, v, 1) && v[0] > 0;
        if (ok)
            m.density = v[0];
    } else if (key == "s_fit") {
        // The two fit coefficients may have any sign; only density and S_ values must be positive.
        ok = numbers(in, v, 2);
        if (ok) {
            m.c1 = v[0];
            m.c2 = v[1];
            m.has_fit = true;
        }
    } else {
        // A keyword that matches nothing is ignored without a problem being recorded.
        for (int c = 0; c < kChainCount; ++c)
            if (key == lower(std::string("S_") + kChains[c].name)) {
                ok = numbers(in, v, 1) && v[0] > 0;
                if (ok)
                    m.S[c] = v[0];
            }
    }
    // Only the first problem of a medium is kept; reading goes on with the following lines.
    if (!ok && m.problem.empty())
        m.problem = "line " + std::to_string(lineno) + " of " + path + " is malformed: " + line;
}

}  // namespace

bool read_media(const std::string &path, std::vector<Medium> *out, std::string *err)
{
    out->clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *err = "cannot read the media file " + path;
        return false;
    }
    std::string line;
    int lineno = 0;
    bool in_block = false, want_name = false;
    while (std::getline(in, line)) {
        ++lineno;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Any line starting with '#' opens a new block whose next line holds the name.
        if (!line.empty() && line[0] == '#') {
            in_block = true;
            want_name = true;
            continue;
        }
        if (!in_block)
            continue;   // comments before the first block
        if (want_name) {
            want_name = false;
            std::istringstream words(line);
            Medium m;
            // A blank name line adds no medium.
            if (words >> m.name)
                out->push_back(m);
            continue;
        }
        // Property lines before the first named medium are dropped.
        if (!out->empty())
            read_property(out->back(), line, lineno, path);
    }
    // The result is true whenever the file opens; malformed lines surface later through
    // Medium::problem.
    return true;
}

const Medium *find_medium(const std::vector<Medium> &media, const std::string &name)
{
    // Compared in lower case; when two media share a name, the first one in the file wins.
    for (const Medium &m : media)
        if (lower(m.name) == lower(name))
            return &m;
    return nullptr;
}

double fitted_range(const Medium &m, double energy)
{
    // S = c1·E + c2·E². For example, E = 5 with c1 = 2 and c2 = 0.1 gives 10 + 2.5 = 12.5.
    return m.c1 * energy + m.c2 * energy * energy;
}

void thu_weights(double th_over_u, double w[3])
{
    // Atoms per unit mass of uranium and of thorium.
    const double n238 = 1.0 / (kMassU238 + kMassU235 / kU238PerU235);
    const double n235 = n238 / kU238PerU235;
    const double n232 = th_over_u / kMassTh232;
    // The alpha output of each chain is its alphas per decay times lambda times its atoms. The
    // weights are these outputs divided by their sum, so they add up to 1, and the thorium weight
    // is 0 when th_over_u is 0.
    const double p[3] = {kChains[kU238].alphas * kChains[kU238].lambda * n238,
                         kChains[kU235].alphas * kChains[kU235].lambda * n235,
                         kChains[kTh232].alphas * kChains[kTh232].lambda * n232};
    const double total = p[0] + p[1] + p[2];
    for (int i = 0; i < 3; ++i)
        w[i] = p[i] / total;
}

bool resolve_alphas(const AlphaRequest &req, const std::vector<Medium> &media,
                    const std::string &media_path, AlphaSet *set, double *density,
                    std::string *err, std::string *warning)
{
    warning->clear();
    *set = AlphaSet();
    const Medium *m = find_medium(media, req.medium);
    // A medium with a recorded problem fails every mode, Range included.
    if (m != nullptr && !m->problem.empty()) {
        *err = "medium " + m->name + ": " + m->problem;
        return false;
    }
    // A density= line takes precedence over the file's density; with neither one, no mode can run.
    if (req.user_density > 0) {
        *density = req.user_density;
    } else if (m != nullptr && m->density > 0) {
        *density = m->density;
    } else {
        *err = m == nullptr ? "unknown medium \"" + req.medium + "\" (not in " + media_path +
                                  "): its density is unknown, give a density= line"
                            : "medium " + m->name + " has no density in " + media_path;
        return false;
    }

    // In Range mode the value is the stopping distance itself, so no medium data beyond the
    // density is needed.
    if (req.mode == AlphaMode::Range) {
        if (!(req.value > 0)) {
            *err = "the range must be positive";
            return false;
        }
        set->n = 1;
        set->S[0] = req.value;
        set->weight[0] = 1;
        return true;
    }

    if (m == nullptr) {
        *err = "unknown medium \"" + req.medium + "\" (not in " + media_path +
               "): only AlphaChain=Range can run without its stopping distances";
        return false;
    }
    // Stopping goes with mass thickness: a denser medium stops alphas sooner.
    const double scale = m->density > 0 ? m->density / *density : 1.0;
    if (m->density <= 0 && req.user_density > 0) {
        *err = "medium " + m->name + " has no default density to scale its stopping distances";
        return false;
    }

    if (req.mode == AlphaMode::Energy) {
        if (!m->has_fit) {
            *err = "medium " + m->name + " has no S_fit line in " + media_path;
            return false;
        }
        if (!(req.value > 0)) {
            *err = "the alpha energy must be positive";
            return false;
        }
        // An energy outside the fit's range only sets a warning; the run goes on with the
        // extrapolated fit.
        if (req.value < kFitMinEnergy || req.value > kFitMaxEnergy) {
            char buf[160];
            std::snprintf(buf, sizeof buf,
                          "warning: an energy of %g MeV is outside the range of the stopping-distance "
                          "fit (%.1f to %.1f MeV)",
                          req.value, kFitMinEnergy, kFitMaxEnergy);
            *warning = buf;
        }
        const double S = fitted_range(*m, req.value) * scale;
        // Also catches a NaN result and a fit that turns negative at this energy.
        if (!(S > 0)) {
            *err = "the fitted stopping distance is not positive at this energy";
            return false;
        }
        set->n = 1;
        set->S[0] = S;
        set->weight[0] = 1;
        return true;
    }

    int chains[3];
    double w[3];
    if (req.mode == AlphaMode::ThU) {
        if (!(req.value >= 0)) {
            *err = "the Th/U ratio must not be negative";
            return false;
        }
        thu_weights(req.value, w);
        chains[0] = kU238;
        chains[1] = kU235;
        chains[2] = kTh232;
        // With n = 2 the 232Th entry is never copied into the set, and the loop below does not
        // require its stopping distance.
        set->n = req.value > 0 ? 3 : 2;   // no thorium: no thorium chain to follow
    } else {
        chains[0] = req.mode == AlphaMode::U238 ? kU238 : req.mode == AlphaMode::U235 ? kU235 : kTh232;
        w[0] = 1;
        set->n = 1;
    }
    for (int i = 0; i < set->n; ++i) {
        const int c = chains[i];
        // Every chain that is followed needs a positive stopping distance from the file, or the
        // run fails.
        if (!(m->S[c] > 0)) {
            *err = "medium " + m->name + " has no stopping distance for " + kChains[c].name +
                   " in " + media_path;
            return false;
        }
        set->S[i] = m->S[c] * scale;
        set->weight[i] = w[i];
        set->chain[i] = c;
    }
    return true;
}
