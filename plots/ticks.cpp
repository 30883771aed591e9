#include "ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace plots {

void RangeFinder::add(double v)
{
    if (!std::isfinite(v))
        return;
    if (empty()) {
        lo_ = hi_ = v;
    } else {
        lo_ = std::min(lo_, v);
        hi_ = std::max(hi_, v);
    }
}

void RangeFinder::add(const std::vector<double> &values)
{
    for (double v : values)
        add(v);
}

Range RangeFinder::get(Range fallback) const
{
    return empty() ? fallback : Range{lo_, hi_};
}

Range widen(Range r, Range fallback, double min_half_width)
{
    if (!std::isfinite(r.lo) || !std::isfinite(r.hi))
        r = fallback;
    if (r.lo > r.hi)
        std::swap(r.lo, r.hi);
    // A width that is zero, or lost in the rounding of the values themselves,
    // cannot be divided into ticks.
    const double scale = std::max(std::fabs(r.lo), std::fabs(r.hi));
    if (r.width() <= 1e-9 * scale || r.width() == 0) {
        const double mid = r.lo + r.width() / 2;
        const double half = std::max(0.1 * std::fabs(mid), min_half_width);
        r = {mid - half, mid + half};
    }
    return r;
}

Range pad(Range r, double fraction)
{
    const double d = fraction * r.width();
    return {r.lo - d, r.hi + d};
}

namespace {

// A tick step m 10^e with m in {1, 2, 5}. Multiples are formed as i m / 10^-e
// for negative e, so that 3 steps of 0.2 are 0.6 and not 0.6000000000000001.
struct Step {
    int m = 1, e = 0;
    double value() const { return e >= 0 ? m * std::pow(10.0, e) : m / std::pow(10.0, -e); }
    double multiple(std::int64_t i) const
    {
        return e >= 0 ? static_cast<double>(i) * m * std::pow(10.0, e)
                      : static_cast<double>(i) * m / std::pow(10.0, -e);
    }
    Step next() const { return m == 1 ? Step{2, e} : m == 2 ? Step{5, e} : Step{1, e + 1}; }
};

// Index of the first and last multiples of step inside r, allowing for the
// rounding of r's ends.
std::int64_t first_index(Range r, double step) { return static_cast<std::int64_t>(std::ceil(r.lo / step - 1e-9)); }
std::int64_t last_index(Range r, double step) { return static_cast<std::int64_t>(std::floor(r.hi / step + 1e-9)); }

// The smallest step (not below min_step) that puts at most max_count ticks in
// r, or in r grown to multiples of the step when snapped.
Step choose_step(Range r, int max_count, double min_step, bool snapped)
{
    // A range about zero grown to whole steps has a tick below, at and above
    // zero: no step gives fewer than three.
    max_count = std::max(max_count, snapped && r.lo < 0 && r.hi > 0 ? 3 : 2);
    // One decade below width / max_count: every smaller step gives more
    // than max_count ticks.
    Step s{1, static_cast<int>(std::floor(std::log10(r.width() / max_count))) - 1};
    for (;; s = s.next()) {
        const double step = s.value();
        if (step < min_step * (1 - 1e-12))
            continue;
        std::int64_t first, last;
        if (snapped) {
            first = static_cast<std::int64_t>(std::floor(r.lo / step + 1e-9));
            last = static_cast<std::int64_t>(std::ceil(r.hi / step - 1e-9));
        } else {
            first = first_index(r, step);
            last = last_index(r, step);
        }
        if (last - first + 1 <= max_count)
            return s;
    }
}

bool usable(Range r)
{
    return std::isfinite(r.lo) && std::isfinite(r.hi) && r.lo < r.hi &&
           std::isfinite(r.width()) && std::isnormal(r.width());
}

}  // namespace

Ticks nice_ticks(Range r, int max_count, double min_step)
{
    if (!usable(r))
        return {};
    const Step s = choose_step(r, max_count, min_step, false);
    Ticks t;
    t.step = s.value();
    for (std::int64_t i = first_index(r, t.step); i <= last_index(r, t.step); ++i)
        t.values.push_back(s.multiple(i));
    return t;
}

Range snap_to_ticks(Range r, int max_count, double min_step)
{
    if (!usable(r))
        return r;
    const Step s = choose_step(r, max_count, min_step, true);
    const double step = s.value();
    return {s.multiple(static_cast<std::int64_t>(std::floor(r.lo / step + 1e-9))),
            s.multiple(static_cast<std::int64_t>(std::ceil(r.hi / step - 1e-9)))};
}

std::string tick_label(double value, double step)
{
    // A multiple of the step that is zero up to rounding is written 0.
    if (std::fabs(value) < 1e-9 * std::fabs(step))
        value = 0;
    char buf[64];
    const double mag = std::fabs(value);
    if (step > 0 && step >= 1e-6 && mag < 1e9) {
        const int decimals = std::max(0, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
        std::snprintf(buf, sizeof buf, "%.*f", decimals, mag);
    } else {
        std::snprintf(buf, sizeof buf, "%g", mag);
    }
    // U+2212 MINUS SIGN: a hyphen is too short to read as a minus beside digits.
    return (value < 0 ? std::string("\u2212") : std::string()) + buf;
}

}  // namespace plots

namespace plots {

bool spans_decade(Range r)
{
    return r.lo > 0 && std::isfinite(r.hi) && r.hi / r.lo > 10;
}

namespace {

// The decade of v, robust to the rounding of exact powers of ten.
int decade(double v)
{
    return static_cast<int>(std::floor(std::log10(v) + 1e-9));
}

double power_of_ten(int e)
{
    return e >= 0 ? std::pow(10.0, e) : 1 / std::pow(10.0, -e);
}

}  // namespace

std::vector<double> log_ticks(Range r, const std::vector<int> &mantissas, int decade_step)
{
    std::vector<double> out;
    if (!(r.lo > 0) || !(r.hi > r.lo) || !std::isfinite(r.hi) || decade_step < 1)
        return out;
    const int first = decade(r.lo), last = decade(r.hi);
    for (int e = first; e <= last; ++e) {
        // Decades that are multiples of the step, counted from 10^0.
        if (((e % decade_step) + decade_step) % decade_step != 0)
            continue;
        for (int m : mantissas) {
            const double v = m * power_of_ten(e);
            if (v >= r.lo * (1 - 1e-9) && v <= r.hi * (1 + 1e-9))
                out.push_back(v);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

Range snap_log(Range r)
{
    if (!(r.lo > 0) || !(r.hi > r.lo) || !std::isfinite(r.hi))
        return r;
    static const double steps[] = {1, 2, 5, 10};
    const double lo_base = power_of_ten(decade(r.lo));
    double lo = lo_base;
    for (double m : steps)
        if (m * lo_base <= r.lo * (1 + 1e-9))
            lo = m * lo_base;
    const double hi_base = power_of_ten(decade(r.hi));
    double hi = 10 * hi_base;
    for (auto it = std::rbegin(steps); it != std::rend(steps); ++it)
        if (*it * hi_base >= r.hi * (1 - 1e-9))
            hi = *it * hi_base;
    return {lo, hi};
}

Range pad_log(Range r, double fraction)
{
    if (!(r.lo > 0) || !(r.hi > r.lo))
        return r;
    const double f = std::pow(r.hi / r.lo, fraction);
    return {r.lo / f, r.hi * f};
}

std::string log_tick_label(double value)
{
    if (!(value > 0))
        return tick_label(value, 1);
    const int e = decade(value);
    const int m = static_cast<int>(std::lround(value / power_of_ten(e)));
    if (e >= -3 && e < 5)
        return tick_label(value, power_of_ten(e));
    const std::string power = "10^{" + std::string(e < 0 ? "\u2212" : "") + std::to_string(std::abs(e)) + "}";
    return m == 1 ? power : std::to_string(m) + "\u00d7" + power;
}

}  // namespace plots
