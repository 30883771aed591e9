/*
 * Keeps one process-wide piecewise-linear temperature history and evaluates it. hist_load reads
 * (time, temperature) pairs, and install_points checks them, builds a table of times, temperatures
 * and segment slopes, and swaps it in only when every check passes. hist_flin finds the segment
 * with get_interp, starting from the one it used last, and returns kelvin. hist_time, hist_temp
 * and hist_flin index the table without checks, so a table must be loaded first; hist_free empties
 * it.
 */
#include "history.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "cli.h"
#include "datafile.h"

namespace {

// The table: times in slots 0..n-1, temperatures in n..2n-1, the slope of
// each segment in 2n..3n-2 (the last slot is unused).
std::vector<real> hist;
int nhist = 0;
// Reset whenever the table is replaced or freed; get_interp also clamps it into range.
int istp_tmp = 0;   // segment found by the previous interpolation

HistStatus failure(int status, std::string message)
{
    HistStatus st;
    st.status = status;
    st.message = std::move(message);
    return st;
}

// Checks that the pairs describe a history the solvers can follow from its
// first time up to the present.
HistStatus check_points(const std::vector<real> &t, const std::vector<real> &temp)
{
    std::string fault = hist_point_fault(t, temp);
    if (!fault.empty())
        return failure(1, fault);
    // Times are in Ma before the present, so a history has to start in the past.
    if (!(t[0] < 0))
        return failure(1, "Le premier temps de l'historique doit etre negatif (passe)");
    if (t[0] < -HIST_OLDEST)
        return failure(1, "Premier temps de l'historique trop ancien (limite -1e5 Ma)");
    return {};
}

}  // namespace

std::string hist_point_message(const char *what, std::size_t k)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s (point %zu de l'historique)", what, k + 1);
    return buf;
}

std::string hist_point_fault(const std::vector<real> &t, const std::vector<real> &temp)
{
    for (std::size_t k = 0; k < t.size(); k++) {
        if (!std::isfinite(t[k]) || !std::isfinite(temp[k]))
            return hist_point_message("Valeur non finie (nan ou inf) dans l'historique", k);
        if (at_or_below_absolute_zero(temp[k]))
            return hist_point_message("Temperature inferieure ou egale au zero absolu", k);
        // NaN is already refused above; equal times are refused too, since they would give a
        // zero-width segment.
        if (k > 0 && !(t[k] > t[k - 1]))
            return hist_point_message("Temps de l'historique non strictement croissants", k);
    }
    return {};
}

namespace {

// Makes the table of the points read and installs it; the previous table
// stays when the points are refused.
HistStatus install_points(const std::vector<real> &times, const std::vector<real> &temps)
{
    const std::size_t n = times.size();
    if (n < 2)
        return failure(7, "Nombre de points d'historique trop petit");
    HistStatus checked = check_points(times, temps);
    if (checked.status != 0)
        return checked;

    std::vector<real> table;
    try {
        // One slot per time, per temperature and per slope; a failed allocation leaves the old
        // table in place.
        table.resize(3 * n);
    } catch (const std::bad_alloc &) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "Impossible d'allouer 3*%zu points pour l'historique", n);
        return failure(1, buf);
    }
    for (std::size_t k = 0; k < n; k++) {
        table[k] = times[k];
        table[n + k] = temps[k];
    }
    for (std::size_t k = 0; k + 1 < n; k++) {
        // Points (-100, 120) and (0, 20) give -1 K/Ma; times too close for the temperature step
        // overflow to infinity and are refused.
        real slope = (table[n + k + 1] - table[n + k]) / (table[k + 1] - table[k]);
        if (!std::isfinite(slope))
            return failure(1, hist_point_message("Pente de l'historique trop forte", k + 1));
        table[2 * n + k] = slope;
    }
    // Reached only after every check, so a refused file never half-replaces the table.
    hist = std::move(table);
    nhist = static_cast<int>(n);
    istp_tmp = 0;
    return {};
}

}  // namespace

HistStatus hist_load(const char *path)
{
    InFile fp(std::fopen(path, "r"));
    if (!fp)
        return failure(1, "Fichier d'historique non existant");

    std::vector<real> times, temps;
    DataEnd end;
    try {
        // A lone time at the end of the data is ignored.
        end = read_number_groups(fp.get(), 2, [&](const real *pair, int) {
            times.push_back(pair[0]);
            temps.push_back(pair[1]);
            // Returning true keeps reading until the data ends.
            return true;
        });
    } catch (const std::bad_alloc &) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "Impossible d'allouer 3*%zu points pour l'historique", times.size());
        return failure(1, buf);
    }
    fp.reset();
    if (end.bad())
        return failure(1, data_bad_value_message(Lang::French, HIST_FILE_KIND, path, end));
    HistStatus st = install_points(times, temps);
    // Set even when install_points refused the points, so the caller reports both.
    st.warning = data_end_warning(Lang::French, HIST_FILE_KIND, path, end);
    return st;
}

void hist_free()
{
    hist.clear();
    // clear alone would keep the storage.
    hist.shrink_to_fit();
    nhist = 0;
    istp_tmp = 0;
}

int hist_count()
{
    return nhist;
}

real hist_time(int i)
{
    return hist[i];
}

real hist_temp(int i)
{
    return hist[nhist + i];
}

int get_interp(const real *tabx, int ntab, real x, int *indx)
{
    // At or before the first time, segment 0 is used, so hist_flin extrapolates the first slope.
    if (tabx[0] >= x) {
        *indx = 0;
        return -1;
    }
    if (x >= tabx[ntab - 1]) {
        *indx = ntab - 2;
        return -2;
    }
    int i = *indx;
    if (i < 0 || i > ntab - 2)
        i = 0;
    // Inside the table, tabx[0] < x < tabx[ntab-1], so both walks stay in range: for {-100, -50,
    // 0} and x = -20 from index 0, i moves to 1 and stops.
    while (x >= tabx[i + 1])
        i++;
    while (tabx[i] > x)
        i--;
    *indx = i;
    return 0;
}

real hist_flin(real t, real *drv)
{
    // The status is not needed: the index is set in every case, and outside the table the edge
    // segment extrapolates.
    get_interp(hist.data(), nhist, t, &istp_tmp);
    const int i = istp_tmp;
    const real slope = hist[2 * nhist + i];
    if (drv != nullptr)
        *drv = slope;
    // With the points (-100, 120) and (0, 20), t = -50 gives -1 * 50 + 120 = 70 C before T_KELVIN
    // is added.
    return static_cast<real>(slope * (t - hist[i]) + hist[nhist + i] + T_KELVIN);
}
