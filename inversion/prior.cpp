/*
 * Defines the prior over thermal histories. A history is a start node, time-ordered free nodes and
 * a present node at time 0, and each node holds a time, a reference temperature and a gradient.
 * in_ranges checks the hard limits. Box gaps and the rate excess measure how far a history misses
 * the other constraints: breach adds them up, and log_density gives minus infinity unless all are
 * met. draw first samples blindly, then descends on breach from the closest attempt.
 * check_structure matches the constraints to the samples before any of this runs.
 */
#include "prior.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "models/constants.h"

namespace inversion {

namespace {

// The log density of a history outside the prior.
constexpr double kImpossible = -std::numeric_limits<double>::infinity();
// Returned by interpolate for a time before the start, or for a NaN time.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Formats numbers with %g for the messages, so 2.50 reads as 2.5.
std::string text(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Prefixes a message with the constraints file and line, as "path:12: ".
std::string at_line(const Constraints &c, int line)
{
    return c.path + ":" + std::to_string(line) + ": ";
}

// Node n of the whole path: the start, the free nodes, the present.
const Node &node_at(const PathState &s, std::size_t n)
{
    // Index 0 is the start and 1 to nodes.size() are the free nodes; any larger index gives the
    // present. With two free nodes, n = 3 is the present.
    if (n == 0)
        return s.start;
    return n <= s.nodes.size() ? s.nodes[n - 1] : s.present;
}

// G is in C/km and the offset in metres: T = 100, G = 25 and 400 m give 110.
double sample_T(const Node &n, double offset_m)
{
    return n.T + n.G * offset_m / 1000;
}

}  // namespace

// ln k!, from a table built on the first call; k must lie in [0, kMaxNodes + 1].
double log_factorial(int k)
{
    static const std::array<double, kMaxNodes + 2> table = [] {
        std::array<double, kMaxNodes + 2> t{};
        for (int i = 1; i < kMaxNodes + 2; ++i)
            t[i] = t[i - 1] + std::log(static_cast<double>(i));
        return t;
    }();
    return table[static_cast<std::size_t>(k)];
}

std::size_t Structure::deepest() const
{
    // max_element picks the first of equal offsets, so ties go to the lower index.
    return static_cast<std::size_t>(std::max_element(offsets_m.begin(), offsets_m.end()) - offsets_m.begin());
}

models::PathFault PathState::path(double offset_m, models::Path *out, std::size_t *where) const
{
    std::vector<double> t, T;
    const std::size_t n = nodes.size() + 2;
    t.reserve(n);
    T.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Node &node = node_at(*this, i);
        // The present's time is taken as 0 whatever present.t holds.
        t.push_back(i + 1 == n ? 0.0 : node.t);
        T.push_back(sample_T(node, offset_m));
    }
    return models::make_path(std::move(t), std::move(T), out, where);
}

namespace {

// The linear interpolation of a node quantity at time t.
template <class F>
double interpolate(const PathState &s, double t, F value)
{
    // The negated comparison also rejects a NaN time.
    if (!(t >= s.start.t))
        return kNaN;
    const std::size_t n = s.nodes.size() + 2;
    // Finds the first segment that ends at or after t. A zero-length segment yields its end value.
    // With a at (-10, 100 C) and b at (-5, 50 C), t = -8 gives 100 - 50 * 2/5 = 80.
    for (std::size_t i = 1; i < n; ++i) {
        const Node &a = node_at(s, i - 1), &b = node_at(s, i);
        const double tb = i + 1 == n ? 0.0 : b.t;
        if (t <= tb)
            return tb == a.t ? value(b) : value(a) + (value(b) - value(a)) * (t - a.t) / (tb - a.t);
    }
    // Times after the present take the present's value.
    return value(s.present);
}

}  // namespace

double PathState::temperature_at(double t, double offset_m) const
{
    return interpolate(*this, t, [offset_m](const Node &n) { return sample_T(n, offset_m); });
}

double PathState::gradient_at(double t) const
{
    return interpolate(*this, t, [](const Node &n) { return n.G; });
}

// Needs at least one offset, since it dereferences max_element. A box takes the index of the last
// sample whose name matches its own, or 0 when it names none or an unknown one; check_structure
// reports unknown names.
Prior::Prior(const Constraints &c, const Structure &structure) : c_(c), s_(structure)
{
    max_offset_ = *std::max_element(s_.offsets_m.begin(), s_.offsets_m.end());
    for (const TtBox &b : c_.boxes) {
        std::size_t site = 0;
        for (std::size_t i = 0; i < s_.names.size(); ++i)
            if (!b.sample.empty() && s_.names[i] == b.sample)
                site = i;
        box_site_.push_back(site);
    }
}

namespace {

// The temperature span of a path over [lo, hi] of one segment a -> b.
struct Span {
    double lo, hi;
};

Span segment_span(double ta, double Ta, double tb, double Tb, double lo, double hi)
{
    // The path is linear on the segment, so its extremes over [lo, hi] lie at the two ends.
    auto at = [&](double t) { return tb == ta ? Ta : Ta + (Tb - Ta) * (t - ta) / (tb - ta); };
    const double x = at(lo), y = at(hi);
    return {std::min(x, y), std::max(x, y)};
}

// How far (C) the path of a sample misses a box: 0 when it passes through,
// the temperature gap where it comes closest, and a time gap counted at
// 10 C/Myr (plus 1000 C) when the path starts after the box ends.
double box_gap(const PathState &s, const TtBox &box, double offset_m)
{
    // A box ending at -60 with the start at -50 gives 1000 + 10 * 10 = 1100.
    if (box.t_max < s.start.t)
        return 1000 + 10 * (s.start.t - box.t_max);
    double best = std::numeric_limits<double>::infinity();
    const std::size_t n = s.nodes.size() + 2;
    for (std::size_t i = 1; i < n; ++i) {
        const Node &a = node_at(s, i - 1), &b = node_at(s, i);
        const double tb = i + 1 == n ? 0.0 : b.t;
        // Only the part of each segment inside the box's times counts. When no segment reaches
        // them, best stays infinite.
        const double lo = std::max(a.t, box.t_min), hi = std::min(tb, box.t_max);
        if (lo > hi)
            continue;
        const Span span = segment_span(a.t, sample_T(a, offset_m), tb, sample_T(b, offset_m), lo, hi);
        // The span of 60 to 70 C against a box of 80 to 100 C misses by 10; an overlap gives 0.
        best = std::min(best, std::max({0.0, box.T_min - span.hi, span.lo - box.T_max}));
    }
    return best;
}

// The excess over the rate limit (C/Myr), summed over the segments and
// weighted by their durations: the degrees a path would have to lose to
// keep within it.
double rate_excess(const PathState &s, double limit, double offset_m)
{
    double excess = 0;
    const std::size_t n = s.nodes.size() + 2;
    for (std::size_t i = 1; i < n; ++i) {
        const Node &a = node_at(s, i - 1), &b = node_at(s, i);
        const double dt = (i + 1 == n ? 0.0 : b.t) - a.t;
        // The absolute change is used, so heating and cooling count alike. A zero-length segment
        // counts its whole step.
        const double dT = std::fabs(sample_T(b, offset_m) - sample_T(a, offset_m));
        // A limit of 10 C/Myr over 2 Myr with a 30 C change adds 10.
        if (dT > limit * dt)
            excess += dT - limit * dt;
    }
    return excess;
}

}  // namespace

bool Prior::passes(const PathState &s, const TtBox &box, double offset_m)
{
    return box_gap(s, box, offset_m) == 0;
}

namespace {

// Everything but the boxes and the rate limit: the numbers of nodes, the
// ranges of every value, the order of the times.
bool in_ranges(const Constraints &c, const Structure &st, double max_offset, const PathState &s)
{
    // The number of free nodes must lie within the constraints' limits, and the start must lie in
    // the start box.
    const int k = s.k();
    if (k < c.k_min || k > c.k_max)
        return false;
    const TtBox &b = c.start;
    if (!(s.start.t >= b.t_min && s.start.t <= b.t_max && s.start.T >= b.T_min && s.start.T <= b.T_max))
        return false;
    auto gradient_ok = [&](const Node &n) {
        // Outside a profile every gradient must be exactly 0.
        return st.profile ? n.G >= c.G_min && n.G <= c.G_max : n.G == 0;
    };
    if (!gradient_ok(s.start) || !gradient_ok(s.present))
        return false;
    double previous = s.start.t;
    for (const Node &n : s.nodes) {
        // Free times must rise strictly from the start, and free temperatures must lie within
        // trange.
        if (!(n.t > previous && n.T >= c.T_low && n.T <= c.T_high && gradient_ok(n)))
            return false;
        previous = n.t;
    }
    // The last node before the present must be strictly earlier than 0. The present must lie above
    // absolute zero and no higher than the models' ceiling.
    if (!(previous < 0) || !(s.present.T > -models::kKelvin && s.present.T <= models::kMaxPathCelsius))
        return false;
    // The deepest sample's path stays where the models work.
    for (std::size_t i = 0; i < s.nodes.size() + 2; ++i)
        if (!(sample_T(node_at(s, i), max_offset) <= models::kMaxPathCelsius))
            return false;
    if (s.params.size() != st.parameters.size())
        return false;
    // Parameters must lie strictly inside their bounds.
    for (std::size_t j = 0; j < s.params.size(); ++j)
        if (!(s.params[j] > st.parameters[j].lo && s.params[j] < st.parameters[j].hi))
            return false;
    return true;
}

}  // namespace

double Prior::breach(const PathState &s, std::string *worst) const
{
    // A history outside the ranges has an infinite breach, and no other term is computed.
    if (!in_ranges(c_, s_, max_offset_, s)) {
        if (worst)
            *worst = "the ranges of the constraints";
        return std::numeric_limits<double>::infinity();
    }
    double sum = 0, largest = 0;
    // Adds a gap and, when worst is wanted, names the largest one found so far.
    auto count = [&](double gap, const std::string &name) {
        sum += gap;
        if (gap > largest) {
            largest = gap;
            if (worst)
                *worst = name;
        }
    };
    for (std::size_t b = 0; b < c_.boxes.size(); ++b) {
        const TtBox &box = c_.boxes[b];
        const double gap = box_gap(s, box, s_.offsets_m[box_site_[b]]);
        if (gap > 0 && worst)
            count(gap, at_line(c_, box.line) + "box " + text(box.t_min) + " " + text(box.t_max) + " "
                           + text(box.T_min) + " " + text(box.T_max)
                           + (box.sample.empty() ? "" : " sample " + box.sample));
        else
            sum += gap;
    }
    if (c_.has_maxrate) {
        // In a profile the rate limit is checked both at the reference and at the deepest sample.
        const double excess = rate_excess(s, c_.maxrate, 0) + (s_.profile ? rate_excess(s, c_.maxrate, max_offset_) : 0);
        if (excess > 0 && worst)
            count(excess, at_line(c_, c_.maxrate_line) + "maxrate " + text(c_.maxrate));
        else
            sum += excess;
    }
    return sum;
}

double Prior::log_density(const PathState &s) const
{
    if (!in_ranges(c_, s_, max_offset_, s))
        return kImpossible;
    for (std::size_t b = 0; b < c_.boxes.size(); ++b)
        if (!passes(s, c_.boxes[b], s_.offsets_m[box_site_[b]]))
            return kImpossible;
    // The order of these checks is the same as in breach, so a finite density implies a zero
    // breach.
    if (c_.has_maxrate
        && (rate_excess(s, c_.maxrate, 0) > 0 || (s_.profile && rate_excess(s, c_.maxrate, max_offset_) > 0)))
        return kImpossible;
    const int k = s.k();
    const double L = -s.start.t, dT = c_.T_high - c_.T_low;
    // The density is uniform over k sorted times in (start, 0) and temperatures in trange, hence
    // the k! term. With k = 2, L = 50 and dT = 200 this gives ln 2 - 2 ln 50 - 2 ln 200 = about
    // -17.73.
    double lp = log_factorial(k) - k * std::log(L) - k * std::log(dT);
    if (s_.profile)
        lp -= k * std::log(c_.G_max - c_.G_min);
    // The Gaussian terms are left unnormalised, so they only shift lp by constants.
    const double z = (s.present.T - c_.present_mean) / c_.present_sd;
    lp -= 0.5 * z * z;
    if (s_.profile && c_.has_present_gradient) {
        const double zg = (s.present.G - c_.present_G_mean) / c_.present_G_sd;
        lp -= 0.5 * zg * zg;
    }
    for (std::size_t j = 0; j < s.params.size(); ++j) {
        const ParameterPrior &p = s_.parameters[j];
        const double zp = (s.params[j] - p.mean) / p.sd;
        lp -= 0.5 * zp * zp;
    }
    return lp;
}

namespace {

// A Gaussian variate truncated to (lo, hi), by rejection (the ranges of the
// run keep the acceptance high: a temperature, a gradient, a parameter
// about its measured value).
double truncated_normal(Rng &rng, double mean, double sd, double lo, double hi)
{
    // After 10000 misses it falls back to the mean clamped into the range.
    for (int i = 0; i < 10000; ++i) {
        const double x = mean + sd * rng.normal();
        if (x > lo && x < hi)
            return x;
    }
    return std::clamp(mean, lo, hi);
}

}  // namespace

bool Prior::draw(Rng &rng, PathState *out, std::string *why) const
{
    const Constraints &c = c_;
    auto gradient = [&] { return s_.profile ? rng.uniform(c.G_min, c.G_max) : 0.0; };
    // Every box ends after the start: the start is drawn before the
    // earliest end of a box.
    double t_cap = c.start.t_max;
    // Keeping the start no later than any box's end avoids the 1000 C penalty of box_gap for every
    // box.
    for (const TtBox &b : c.boxes)
        t_cap = std::min(t_cap, b.t_max);
    PathState closest;
    double closest_breach = std::numeric_limits<double>::infinity();
    // Up to 200 independent blind draws are made.
    for (int attempt = 0; attempt < 200; ++attempt) {
        PathState s;
        s.start = {rng.uniform(c.start.t_min, t_cap), rng.uniform(c.start.T_min, c.start.T_max), gradient()};
        s.present.T = truncated_normal(rng, c.present_mean, c.present_sd, -models::kKelvin, models::kMaxPathCelsius);
        s.present.G = s_.profile && c.has_present_gradient
                          ? truncated_normal(rng, c.present_G_mean, c.present_G_sd, c.G_min, c.G_max)
                          : gradient();
        for (std::size_t b = 0; b < c.boxes.size() && s.k() < c.k_max; ++b) {
            const TtBox &box = c.boxes[b];
            // The upper bound 1e-9 * start.t is just below 0, which keeps node times before the
            // present. A start at -100 gives -1e-7.
            const double lo = std::max(box.t_min, s.start.t), hi = std::min(box.t_max, -1e-9 * -s.start.t);
            if (!(lo < hi))
                continue;
            Node n{rng.uniform(lo, hi), 0, gradient()};
            // A node reaches the box's sample at T + shift, so the box's range is moved down by
            // the shift, then clipped to trange. G = 30 and 500 m give a shift of 15, so 80 to 100
            // C becomes 65 to 85 C.
            const double shift = n.G * s_.offsets_m[box_site_[b]] / 1000;
            const double T_lo = std::max(box.T_min - shift, c.T_low), T_hi = std::min(box.T_max - shift, c.T_high);
            if (!(T_lo <= T_hi))
                continue;
            n.T = rng.uniform(T_lo, T_hi);
            s.nodes.push_back(n);
        }
        // The node count aimed at is the number of boxes clipped to [k_min, k_max]. Boxes skipped
        // above are made up by random nodes.
        const int k = std::max(c.k_min, std::min(static_cast<int>(c.boxes.size()), c.k_max));
        while (s.k() < k)
            s.nodes.push_back({rng.uniform(s.start.t, 0.0), rng.uniform(c.T_low, c.T_high), gradient()});
        // Box nodes and random nodes arrive out of order, and in_ranges needs rising times.
        std::sort(s.nodes.begin(), s.nodes.end(), [](const Node &a, const Node &b) { return a.t < b.t; });
        for (const ParameterPrior &p : s_.parameters)
            s.params.push_back(truncated_normal(rng, p.mean, p.sd, p.lo, p.hi));
        const double gap = breach(s);
        if (gap == 0 && std::isfinite(log_density(s))) {
            *out = std::move(s);
            return true;
        }
        // An infinite breach never replaces the closest, so closest_breach stays infinite only
        // when no draw was in range.
        if (gap < closest_breach) {
            closest_breach = gap;
            closest = std::move(s);
        }
    }
    // Descend on the breach: random changes of the closest history that do
    // not make it larger.
    if (!std::isfinite(closest_breach)) {
        *why = c.path + ": no history could be drawn inside the ranges of the constraints";
        return false;
    }
    PathState s = closest;
    double gap = closest_breach;
    const double span_T = c.T_high - c.T_low, span_t = -c.start.t_min;
    for (int it = 0; it < 200000 && gap > 0; ++it) {
        PathState t = s;
        const int k = t.k();
        const double u = rng.uniform();
        // The move is chosen from u: 35% node temperature, 20% node time, 15% insert, 10% delete,
        // 10% start, and the rest present. A move whose condition fails falls to a later branch;
        // with k = 0, u = 0.2 inserts.
        if (u < 0.35 && k > 0) {
            Node &n = t.nodes[static_cast<std::size_t>(rng.below(k))];
            n.T += 0.05 * span_T * rng.normal();
            n.G = s_.profile ? n.G + 0.05 * (c.G_max - c.G_min) * rng.normal() : 0;
        } else if (u < 0.55 && k > 0) {
            // A moved time can break the order, which gives an infinite breach and the change is
            // refused.
            t.nodes[static_cast<std::size_t>(rng.below(k))].t += 0.02 * span_t * rng.normal();
        } else if (u < 0.70 && k < c.k_max) {
            const Node n{rng.uniform(t.start.t, 0.0), rng.uniform(c.T_low, c.T_high), gradient()};
            // upper_bound keeps the nodes sorted by time.
            t.nodes.insert(std::upper_bound(t.nodes.begin(), t.nodes.end(), n,
                                            [](const Node &a, const Node &b) { return a.t < b.t; }),
                           n);
        } else if (u < 0.80 && k > c.k_min) {
            t.nodes.erase(t.nodes.begin() + rng.below(k));
        } else if (u < 0.90) {
            t.start.t += 0.05 * (c.start.t_max - c.start.t_min) * rng.normal();
            t.start.T += 0.05 * (c.start.T_max - c.start.T_min) * rng.normal();
        } else {
            t.present.T += 0.1 * c.present_sd * rng.normal();
        }
        const double g = breach(t);
        // Equal breaches are accepted so that the search can drift across flat stretches. Infinite
        // ones never are, since gap is finite here.
        if (g <= gap) {
            s = std::move(t);
            gap = g;
        }
    }
    if (gap == 0 && std::isfinite(log_density(s))) {
        *out = std::move(s);
        return true;
    }
    std::string worst = "the constraints";
    // Names the largest remaining gap for the message.
    breach(s, &worst);
    *why = "no history was found that meets every constraint with at most " + std::to_string(c.k_max)
           + (c.k_max == 1 ? " free node" : " free nodes") + " (the hardest to meet: " + worst
           + "): allow more nodes, or widen the boxes";
    return false;
}

namespace {

// The temperatures (of the sample dz below the reference) that a path can
// take over the times of a box: those of the free nodes, those of the start
// box where the two overlap in time, and anything at the present.
bool box_reachable(const Constraints &c, const Structure &st, const TtBox &box, double offset_m)
{
    // A box reaching the present is always met, because the present temperature is free.
    if (box.t_max == 0)
        return true;
    const double g_lo = st.profile ? c.G_min : 0, g_hi = st.profile ? c.G_max : 0;
    // Trange as seen at the sample, widened by the extreme gradients: trange 0 to 200, G 20 to 40
    // and 500 m give 10 to 220 C.
    const double lo = c.T_low + g_lo * offset_m / 1000, hi = c.T_high + g_hi * offset_m / 1000;
    if (box.T_max >= lo && box.T_min <= hi)
        return true;
    const bool meets_start = box.t_min <= c.start.t_max;
    // Otherwise only the start box can reach the box, and only if the box begins before the latest
    // start.
    return meets_start && box.T_max >= c.start.T_min + g_lo * offset_m / 1000
           && box.T_min <= c.start.T_max + g_hi * offset_m / 1000;
}

}  // namespace

std::string check_structure(const Constraints &c, const Structure &st)
{
    const std::size_t samples = st.names.size();
    // A profile requires a gradient range, and a single position forbids one.
    if (st.profile && !c.has_gradient)
        return c.path + ": the sample file holds " + std::to_string(samples)
               + " samples at different positions (a profile): give the range of the geothermal gradient with a "
                 "line \"gradient G_min G_max\" (C/km)";
    if (!st.profile && c.has_gradient)
        return at_line(c, c.gradient_line)
               + "gradient: the sample file holds one sample (or samples at one position): a gradient needs a "
                 "profile of samples at several positions";
    for (const TtBox &box : c.boxes) {
        std::size_t site = 0;
        if (!box.sample.empty()) {
            // samples marks a name that was not found. A repeated name resolves to its last
            // sample, as in the Prior constructor.
            site = samples;
            for (std::size_t i = 0; i < samples; ++i)
                if (st.names[i] == box.sample)
                    site = i;
            if (site == samples) {
                std::string known;
                for (const std::string &n : st.names)
                    known += (known.empty() ? "" : ", ") + n;
                return at_line(c, box.line) + "box: no sample named \"" + box.sample
                       + "\" in the sample file (its samples: " + known + ")";
            }
        }
        if (!box_reachable(c, st, box, st.offsets_m[site])) {
            // The message cites the trange line when one was given (nonzero line), or the default
            // otherwise.
            const std::string range = c.trange_line
                                          ? "trange " + text(c.T_low) + " " + text(c.T_high) + ", line "
                                                + std::to_string(c.trange_line)
                                          : "trange " + text(c.T_low) + " to " + text(c.T_high)
                                                + ", the default: 0 to the start box's T_max";
            // A box whose range is not above T_high is reported as lying below.
            const bool above = box.T_min > c.T_high;
            return at_line(c, box.line) + "box: its temperatures (" + text(box.T_min) + " to " + text(box.T_max)
                   + " C) lie " + (above ? "above" : "below") + " every temperature a free node can take ("
                   + range + ") and the start box does not reach them: " + (above ? "raise T_high" : "lower T_low")
                   + " with trange, or move the box";
        }
    }
    // An empty string means the constraints fit the samples.
    return "";
}

}  // namespace inversion
