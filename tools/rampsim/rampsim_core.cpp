/*
 * Forward run of a heating schedule: the Arrhenius table and the schedule are read from files,
 * each step's natural Log(D/a^2) comes from the table (arrh_logd) or the law (law_logd), and
 * sim_step adds the step's exposure to the running D*t/a^2 and turns it into a release fraction
 * through the release table. schedule_columns must give nvin before schedule_load reads with it.
 * The table's cursor is kept between arrh_logd calls, so one ArrhTable serves one sequence of
 * look-ups.
 */
#include "rampsim_core.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <numbers>

#include "numeric/strn.h"
#include "tools/common/cli.h"

int arrh_load(ArrhTable &a, const char *path, int modlog, std::string &msg, std::string *warning)
{
    // Reset first so that a failed load leaves an empty table with its cursor back at 0.
    a = ArrhTable();
    if (warning != nullptr)
        warning->clear();
    InFile fp(std::fopen(path, "r"));
    if (!fp) {
        msg = std::string("Arrhenius file not found: ") + path + "\n";
        return 1;
    }
    std::vector<real> v;
    std::vector<int> lines;
    DataEnd end;
    try {
        // Pairs are read as groups of 2; lines[i] is the line of pair i, used to name a bad value
        // after conversion.
        end = read_number_table(fp.get(), 2, v, lines);
    } catch (const std::bad_alloc &) {
        msg = "Memory allocation failure\n";
        return 1;
    }
    fp.reset();
    // The warning about ignored trailing lines is set even when the data then turn out bad.
    set_data_end_warning(warning, ARRH_FILE_KIND, path, end);
    if (end.bad()) {
        msg = data_bad_value_message(Lang::English, ARRH_FILE_KIND, path, end) + "\n";
        return 1;
    }
    const size_t n = v.size() / 2;
    // Decimal logarithms become natural ones.
    if (modlog == 1) {
        for (size_t i = 0; i < n; ++i)
            if (!decimal_to_natural(v[2 * i + 1], ARRH_FILE_KIND, path, lines[i], msg))
                return 1;
    }
    if (n == 0) {
        msg = "Arrhenius file is empty\n";
        return 1;
    }
    // A single point gives no slope: neither interpolation nor extrapolation.
    if (n == 1) {
        msg = std::string("Arrhenius file needs at least two points: ") + path + "\n";
        return 1;
    }
    // Only the first and last 10000/T are compared: with 20, 15, 10 the table is reversed, pair 0
    // going to slot 2, giving 10, 15, 20.
    bool reversed = v[0] > v[2 * (n - 1)];
    a.parrh_Tinv.resize(n);
    a.parrh_LnD.resize(n);
    for (size_t i = 0; i < n; ++i) {
        size_t k = reversed ? n - 1 - i : i;
        a.parrh_Tinv[k] = v[2 * i];
        a.parrh_LnD[k] = v[2 * i + 1];
    }
    msg.clear();
    return 0;
}

real arrh_logd(ArrhTable &a, real x)
{
    int n = static_cast<int>(a.parrh_Tinv.size());
    // The cursor stored in the table is handed to the bracket search with each call.
    int j = table_bracket(a.parrh_Tinv.data(), n, a.cursor, x);
    return table_line(a.parrh_Tinv.data(), a.parrh_LnD.data(), j, x);
}

real law_logd(real lnd0, real e, real temp)
{
    // The temperature is in degrees Celsius, so T_KELVIN is added before dividing E/R by it.
    return static_cast<real>(lnd0 - e / R_GAS / (temp + T_KELVIN));
}

real sim_step(ReleaseTable &t, real &x, real logd, real duration)
{
    // Exposure only accumulates: a step of zero or negative duration (a slip
    // in the schedule) adds none, even where D/a^2 is infinite, and cannot
    // take back gas already released.
    const double exposure = std::exp(static_cast<double>(logd)) * duration;
    // A NaN exposure also fails this test and adds nothing.
    if (exposure > 0)
        x = static_cast<real>(x + exposure);
    // Inverse of x = (seta/pi)^2: x = 0.01 gives seta = pi*0.1, about 0.314.
    real seta = static_cast<real>(std::sqrt(static_cast<double>(x)) * std::numbers::pi);
    return seta2fc(t, seta);
}

int schedule_columns(const char *path, int &nvin, std::string &msg)
{
    nvin = 0;
    InFile fp(std::fopen(path, "r"));
    if (!fp) {
        msg = std::string("Input file not found: ") + path + "\n";
        return 1;
    }
    std::string line;
    // Only the first 127 characters of the first line count the columns.
    read_line(fp.get(), line, 127);
    fp.reset();
    const int words = nwords(line.c_str());
    if (words != 2 && words != 3) {
        msg = "Invalid input file\n";
        return 1;
    }
    nvin = words;
    msg.clear();
    return 0;
}

int schedule_load(Schedule &s, const char *path, int nvin, int modlog, std::string &msg,
                  std::string *warning)
{
    s = Schedule();
    std::vector<real> v;
    std::vector<int> lines;
    if (read_step_file(path, StepColumns{nvin, 0, 1}, v, lines, msg, warning) != 0)
        return 1;
    const size_t n = v.size() / static_cast<size_t>(nvin);
    s.time.resize(n);
    s.temp.resize(n);
    // Without a third column every logd stays 0.
    s.logd.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        s.time[i] = v[nvin * i];
        s.temp[i] = v[nvin * i + 1];
        if (nvin == 3) {
            s.logd[i] = v[3 * i + 2];
            if (modlog == 1 && !decimal_to_natural(s.logd[i], "Input file", path, lines[i], msg)) {
                // The schedule is emptied again so that a failed conversion leaves no partial
                // steps.
                s = Schedule();
                return 1;
            }
        }
    }
    msg.clear();
    return 0;
}
