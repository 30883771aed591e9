#include "rampsim_core.h"

#include <cmath>
#include <cstdio>
#include <numbers>

int arrh_load(ArrhTable &a, const char *path, int modlog, std::string &msg)
{
    a = ArrhTable();
    FILE *fp = std::fopen(path, "r");
    if (fp == nullptr) {
        msg = std::string("Arrhenius file not found: ") + path + "\n";
        return 1;
    }
    std::vector<real> v;
    bool ok = read_groups(fp, 2, v);
    std::fclose(fp);
    if (!ok) {
        msg = "Memory allocation failure\n";
        return 1;
    }
    size_t n = v.size() / 2;
    if (n == 0) {
        msg = "Arrhenius file is empty\n";
        return 1;
    }
    // A single point gives no slope: neither interpolation nor extrapolation.
    if (n == 1) {
        msg = std::string("Arrhenius file needs at least two points: ") + path + "\n";
        return 1;
    }
    bool reversed = v[0] > v[2 * (n - 1)];
    a.parrh_Tinv.resize(n);
    a.parrh_LnD.resize(n);
    for (size_t i = 0; i < n; ++i) {
        size_t k = reversed ? n - 1 - i : i;
        a.parrh_Tinv[k] = v[2 * i];
        a.parrh_LnD[k] = modlog == 1 ? static_cast<real>(v[2 * i + 1] * LN10) : v[2 * i + 1];
    }
    msg.clear();
    return 0;
}

real arrh_logd(ArrhTable &a, real x)
{
    int n = static_cast<int>(a.parrh_Tinv.size());
    int j = table_bracket(a.parrh_Tinv.data(), n, a.cursor, x);
    return table_lerp(a.parrh_Tinv.data(), a.parrh_LnD.data(), j, x);
}

real law_logd(real lnd0, real e, real temp)
{
    return static_cast<real>(lnd0 - e / R_GAS / (temp + T_KELVIN));
}

real sim_step(ReleaseTable &t, real &x, real logd, real duration)
{
    x = static_cast<real>(x + std::exp(static_cast<double>(logd)) * duration);
    real seta = static_cast<real>(std::sqrt(static_cast<double>(x)) * std::numbers::pi);
    return seta2fc(t, seta);
}
