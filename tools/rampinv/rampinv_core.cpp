#include "rampinv_core.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

real rampinv_logd(ReleaseTable &t, real fc, real duration, real &prev, int modlog)
{
    // Cumulated exposure D*t/a^2 = (seta/pi)^2.
    real seta = fc2seta(t, fc);
    real y = static_cast<real>(seta / std::numbers::pi);
    real x = y * y;
    real increment = x - prev;
    real logd;
    if (!(duration > 0) || increment < 0 || std::isnan(increment))
        logd = std::numeric_limits<real>::quiet_NaN();
    else if (increment == 0)
        logd = -std::numeric_limits<real>::infinity();
    else
        logd = static_cast<real>(std::log(static_cast<double>(increment / duration)));
    if (modlog == 1)
        logd = static_cast<real>(logd / LN10);
    // The gas released up to here stays released: a step that reports less
    // than its predecessor does not lower the reference of the next one.
    if (x > prev)
        prev = x;
    return logd;
}

int steps_load(StepData &s, const char *path, std::string &msg, std::string *warning)
{
    s = StepData();
    std::vector<real> v;
    std::vector<int> lines;
    if (read_step_file(path, StepColumns{3, 1, 2}, v, lines, msg, warning) != 0)
        return 1;
    const size_t n = v.size() / 3;
    s.fc.resize(n);
    s.time.resize(n);
    s.temp.resize(n);
    for (size_t i = 0; i < n; ++i) {
        s.fc[i] = v[3 * i];
        s.time[i] = v[3 * i + 1];
        s.temp[i] = v[3 * i + 2];
    }
    msg.clear();
    return 0;
}
