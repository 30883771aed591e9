// Axis ranges and "nice" tick values (steps of 1, 2 or 5 times a power of
// ten), and the text of a tick label.
#pragma once

#include <string>
#include <vector>

namespace plots {

// A closed interval of data values.
struct Range {
    double lo = 0, hi = 0;
    double width() const { return hi - lo; }
};

// The smallest and largest finite values of one or more series (lo > hi, an
// empty range, when there is none).
class RangeFinder {
public:
    void add(double v);
    void add(const std::vector<double> &values);
    bool empty() const { return lo_ > hi_; }
    // The range found, or fallback when no finite value was seen.
    Range get(Range fallback) const;

private:
    double lo_ = 1, hi_ = 0;
};

// A usable axis range from r: non-finite ends are replaced by those of
// fallback, ends in the wrong order are swapped, and a range of zero width
// (a single value) is widened around its value, by a tenth of the value or
// by min_half_width, whichever is larger.
Range widen(Range r, Range fallback, double min_half_width);

// r grown by fraction of its width on each side.
Range pad(Range r, double fraction);

struct Ticks {
    double step = 0;
    std::vector<double> values;    // multiples of step within the range, ascending
};

// The ticks of r with the smallest step among 1, 2 and 5 times a power of ten
// (and not below min_step, when it is positive) that puts at most max_count
// ticks in r. r must be finite with lo < hi; max_count >= 2.
Ticks nice_ticks(Range r, int max_count, double min_step = 0);

// r grown outwards to the nearest multiples of the step that nice_ticks
// would choose, so an axis starts and ends on a tick. A range about zero
// takes at least three ticks (below, at and above zero) whatever max_count.
Range snap_to_ticks(Range r, int max_count, double min_step = 0);

// The label of a tick: as many decimals as the step needs, a true minus
// sign, and no sign on zero. Values far from 1 use powers of ten.
std::string tick_label(double value, double step);

// Whether positive values over r span more than a decade, where a log axis
// shows them better than a linear one.
bool spans_decade(Range r);

// Ticks of a log axis: the values m 10^e within r (0 < r.lo < r.hi) with m
// one of the mantissas (each in 1..9) and e a multiple of decade_step,
// ascending.
std::vector<double> log_ticks(Range r, const std::vector<int> &mantissas, int decade_step = 1);

// r (positive) grown outwards to the nearest values 1, 2 or 5 x 10^e.
Range snap_log(Range r);

// r (positive) grown by fraction of its width in log scale on each side.
Range pad_log(Range r, double fraction);

// The label of a log-axis tick m 10^e: a plain number between 0.001 and
// 10^5 ("0.02", "500"), otherwise "10^{e}" or "m×10^{e}" (with the marks
// of text.h).
std::string log_tick_label(double value);

}  // namespace plots
