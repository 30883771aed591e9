/*
 * Reads a history file into an AnnealHist through read_number_groups, validates it and derives one
 * slope per segment, then serves temperatures in kelvin by linear interpolation. anneal_hist_read
 * resets h, gathers pairs up to a cap taken from ANNEAL_TABLE_BYTES, and hands the points to
 * check_and_slopes; any failure empties h again. anneal_hist_use stores a pointer in file-level
 * state that anneal_hist_ftemp reads, so it must be called with a live history before the
 * annealing library asks for temperatures.
 */
#include "anneal_hist.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <stdexcept>

#include "cli.h"
#include "datafile.h"
#include "history.h"

namespace {

// Set by anneal_hist_use; anneal_hist_ftemp dereferences it, so it must point to a live AnnealHist
// whenever that function runs.
AnnealHist *current = nullptr;

AnnealHistStatus failure(int status, std::string message)
{
    AnnealHistStatus st;
    st.status = status;
    st.message = std::move(message);
    return st;
}

}  // namespace

real AnnealHist::kelvin(real time, real *slope)
{
    // A single point has no segment and an empty drv, so the temperature is held constant with
    // slope 0.
    if (t.size() < 2) {
        *slope = 0;
        return static_cast<real>(tmp[0] + T_KELVIN);
    }
    // istp, the segment found last time, goes to get_interp and is read back as the segment i used
    // for time.
    get_interp(t.data(), size(), time, &istp);
    const int i = istp;
    *slope = drv[i];
    // Example: t[i] = 0, tmp[i] = 100, drv[i] = -2 and time = 10 give 80 degrees C plus T_KELVIN.
    return static_cast<real>((time - t[i]) * drv[i] + tmp[i] + T_KELVIN);
}

real AnnealHist::hottest(real t1, real t2)
{
    real slope;
    // A piecewise-linear curve peaks on [t1, t2] either at an end or at an interior point, so both
    // ends are interpolated and then the points strictly between are scanned; the slopes are
    // discarded.
    real T = std::max(kelvin(t1, &slope), kelvin(t2, &slope));
    for (std::size_t k = 0; k < t.size(); k++)
        if (t[k] > t1 && t[k] < t2)
            T = std::max(T, static_cast<real>(tmp[k] + T_KELVIN));
    return T;
}

AnnealHistStatus anneal_alloc_failure(int nhist, std::size_t npoints)
{
    char buf[200];
    // The n shown is 12 * nhist, the byte count the header gives for the history table.
    if (npoints > 0)
        std::snprintf(buf, sizeof buf,
                      "Echec allocation memoire : n=%d\n(%zu points de calcul demandes : trop de pas)",
                      12 * nhist, npoints);
    else
        std::snprintf(buf, sizeof buf,
                      "Echec allocation memoire : n=%d\n(historique trop long)", 12 * nhist);
    return failure(3, buf);
}

bool anneal_alloc_reals(std::vector<real> &v, std::size_t n)
{
    // The cap is counted in reals, so comparing n with it avoids computing n * sizeof(real), which
    // could overflow.
    if (n > ANNEAL_TABLE_BYTES / sizeof(real))
        return false;
    try {
        // assign zero-fills; both exceptions it may throw turn into a false result.
        v.assign(n, 0);
    } catch (const std::bad_alloc &) {
        return false;
    } catch (const std::length_error &) {
        return false;
    }
    return true;
}

namespace {

// Checks the points read into h and computes the slopes of its segments.
AnnealHistStatus check_and_slopes(AnnealHist &h)
{
    if (h.t.empty())
        return failure(4, "Aucun point dans l'historique");
    // Every point must be a finite time and a temperature above absolute
    // zero, the times strictly increasing (the laws take the logarithm or the
    // inverse of the temperature, and a repeated time has no slope).
    const std::string fault = hist_point_fault(h.t, h.tmp);
    if (!fault.empty())
        return failure(1, fault);
    const std::size_t n = h.t.size();
    // n is at least 1 here, so n - 1 cannot wrap; one point gives an empty drv.
    if (!anneal_alloc_reals(h.drv, n - 1))
        return anneal_alloc_failure(static_cast<int>(n), 0);
    for (std::size_t k = 0; k + 1 < n; k++) {
        // Finite times and temperatures can still give an overflowing slope on a very short
        // segment, hence the check.
        h.drv[k] = (h.tmp[k + 1] - h.tmp[k]) / (h.t[k + 1] - h.t[k]);
        if (!std::isfinite(h.drv[k]))
            return failure(1, hist_point_message("Pente de l'historique trop forte", k + 1));
    }
    return {};
}

}  // namespace

AnnealHistStatus anneal_hist_read(const char *path, AnnealHist &h)
{
    // Clearing first means a failed read never leaves points of an earlier history behind.
    h = AnnealHist{};
    InFile fp(std::fopen(path, "r"));
    if (!fp)
        return failure(1, std::string("Fichier inexistant : ") + path);

    // Three reals per point (t, tmp and drv) keep the whole table within ANNEAL_TABLE_BYTES.
    constexpr std::size_t max_points = ANNEAL_TABLE_BYTES / (3 * sizeof(real));
    bool too_long = false;
    DataEnd end;
    try {
        // A partial pair at the end of the data is ignored.
        end = read_number_groups(fp.get(), 2, [&](const real *pair, int) {
            // Returning false stops read_number_groups; the cap is then reported as an allocation
            // failure (status 3).
            if (h.t.size() >= max_points) {
                too_long = true;
                return false;
            }
            h.t.push_back(pair[0]);
            h.tmp.push_back(pair[1]);
            return true;
        });
    } catch (const std::bad_alloc &) {
        // A failed push_back is reported the same way as an over-long history.
        too_long = true;
    }
    fp.reset();
    AnnealHistStatus st;
    if (too_long)
        st = anneal_alloc_failure(static_cast<int>(h.t.size()), 0);
    else if (end.bad())
        st = failure(1, data_bad_value_message(Lang::French, HIST_FILE_KIND, path, end));
    else
        st = check_and_slopes(h);
    // The warning is computed after this, so it is returned on failure too.
    if (st.status != 0)
        h = AnnealHist{};
    st.warning = data_end_warning(Lang::French, HIST_FILE_KIND, path, end);
    return st;
}

void anneal_hist_use(AnnealHist *h)
{
    current = h;
}

real anneal_hist_ftemp(real t, real *drv)
{
    return current->kelvin(t, drv);
}
