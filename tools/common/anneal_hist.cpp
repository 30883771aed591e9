#include "anneal_hist.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <stdexcept>

#include "cli.h"
#include "history.h"

namespace {

AnnealHist *current = nullptr;

AnnealHistStatus failure(int status, std::string message)
{
    return AnnealHistStatus{status, std::move(message)};
}

}  // namespace

real AnnealHist::kelvin(real time, real *slope)
{
    if (t.size() < 2) {
        *slope = 0;
        return static_cast<real>(tmp[0] + T_KELVIN);
    }
    get_interp(t.data(), size(), time, &istp);
    const int i = istp;
    *slope = drv[i];
    return static_cast<real>((time - t[i]) * drv[i] + tmp[i] + T_KELVIN);
}

real AnnealHist::hottest(real t1, real t2)
{
    real slope;
    real T = std::max(kelvin(t1, &slope), kelvin(t2, &slope));
    for (std::size_t k = 0; k < t.size(); k++)
        if (t[k] > t1 && t[k] < t2)
            T = std::max(T, static_cast<real>(tmp[k] + T_KELVIN));
    return T;
}

AnnealHistStatus anneal_alloc_failure(int nhist, std::size_t npoints)
{
    char buf[200];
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
    if (n > ANNEAL_TABLE_BYTES / sizeof(real))
        return false;
    try {
        v.assign(n, 0);
    } catch (const std::bad_alloc &) {
        return false;
    } catch (const std::length_error &) {
        return false;
    }
    return true;
}

AnnealHistStatus anneal_hist_read(const char *path, AnnealHist &h)
{
    h = AnnealHist{};
    InFile fp(std::fopen(path, "r"));
    if (!fp)
        return failure(1, std::string("Fichier inexistant : ") + path);

    constexpr std::size_t max_points = ANNEAL_TABLE_BYTES / (3 * sizeof(real));
    try {
        real time, temp;
        while (std::fscanf(fp.get(), "%g %g", &time, &temp) == 2) {
            if (h.t.size() >= max_points) {
                const int n = static_cast<int>(h.t.size());
                h = AnnealHist{};
                return anneal_alloc_failure(n, 0);
            }
            h.t.push_back(time);
            h.tmp.push_back(temp);
        }
    } catch (const std::bad_alloc &) {
        const int n = static_cast<int>(h.t.size());
        h = AnnealHist{};
        return anneal_alloc_failure(n, 0);
    }
    if (h.t.empty())
        return failure(4, "Aucun point dans l'historique");
    // Every point must be a finite time and a temperature above absolute
    // zero, the times strictly increasing (the laws take the logarithm or the
    // inverse of the temperature, and a repeated time has no slope).
    const std::string fault = hist_point_fault(h.t, h.tmp);
    AnnealHistStatus checked = fault.empty() ? AnnealHistStatus{} : failure(1, fault);
    if (checked.status == 0) {
        const std::size_t n = h.t.size();
        if (!anneal_alloc_reals(h.drv, n - 1))
            checked = anneal_alloc_failure(static_cast<int>(n), 0);
        for (std::size_t k = 0; checked.status == 0 && k + 1 < n; k++) {
            h.drv[k] = (h.tmp[k + 1] - h.tmp[k]) / (h.t[k + 1] - h.t[k]);
            if (!std::isfinite(h.drv[k]))
                checked = failure(1, hist_point_message("Pente de l'historique trop forte", k + 1));
        }
    }
    if (checked.status != 0)
        h = AnnealHist{};
    return checked;
}

void anneal_hist_use(AnnealHist *h)
{
    current = h;
}

real anneal_hist_ftemp(real t, real *drv)
{
    return current->kelvin(t, drv);
}
