#include "history.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "cli.h"

namespace {

// The table: times in slots 0..n-1, temperatures in n..2n-1, the slope of
// each segment in 2n..3n-2 (the last slot is unused).
std::vector<real> hist;
int nhist = 0;
int istp_tmp = 0;   // segment found by the previous interpolation

enum class Token { Number, NotNumber, NonFinite, End };

// Reads the next blank-separated token and converts it as "%f" would, but
// only when the whole token is a number. Tokens longer than any number are
// not numbers (and are not kept in memory).
Token next_number(FILE *fp, real *value)
{
    constexpr std::size_t longest = 64;
    int c;
    do {
        c = std::getc(fp);
    } while (c != EOF && std::isspace(c));
    if (c == EOF)
        return Token::End;
    std::string text;
    bool too_long = false;
    for (; c != EOF && !std::isspace(c); c = std::getc(fp)) {
        if (text.size() < longest)
            text.push_back(static_cast<char>(c));
        else
            too_long = true;
    }
    if (too_long)
        return Token::NotNumber;
    char *end = nullptr;
    float v = std::strtof(text.c_str(), &end);
    // A NUL byte inside the token stops strtof early: the token is then not
    // a number as a whole.
    if (end == text.c_str() || end != text.c_str() + text.size())
        return Token::NotNumber;
    if (!std::isfinite(v))
        return Token::NonFinite;
    *value = v;
    return Token::Number;
}

HistStatus failure(int status, std::string message)
{
    return HistStatus{status, std::move(message)};
}

// Checks that the pairs describe a history the solvers can follow from its
// first time up to the present.
HistStatus check_points(const std::vector<real> &t, const std::vector<real> &temp)
{
    std::string fault = hist_point_fault(t, temp);
    if (!fault.empty())
        return failure(1, fault);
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
        if (k > 0 && !(t[k] > t[k - 1]))
            return hist_point_message("Temps de l'historique non strictement croissants", k);
    }
    return {};
}

HistStatus hist_load(const char *path)
{
    InFile fp(std::fopen(path, "r"));
    if (!fp)
        return failure(1, "Fichier d'historique non existant");

    std::vector<real> times, temps;
    try {
        for (;;) {
            real t, temp;
            Token kt = next_number(fp.get(), &t);
            Token kT = kt == Token::Number ? next_number(fp.get(), &temp) : kt;
            if (kt == Token::NonFinite || kT == Token::NonFinite)
                return failure(1, "Valeur non finie (nan ou inf) dans le fichier d'historique");
            if (kT != Token::Number)
                break;          // end of the data; a lone time is ignored
            times.push_back(t);
            temps.push_back(temp);
        }
    } catch (const std::bad_alloc &) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "Impossible d'allouer 3*%zu points pour l'historique", times.size());
        return failure(1, buf);
    }
    const std::size_t n = times.size();
    if (n < 2)
        return failure(7, "Nombre de points d'historique trop petit");
    HistStatus checked = check_points(times, temps);
    if (checked.status != 0)
        return checked;

    std::vector<real> table;
    try {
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
        real slope = (table[n + k + 1] - table[n + k]) / (table[k + 1] - table[k]);
        if (!std::isfinite(slope))
            return failure(1, hist_point_message("Pente de l'historique trop forte", k + 1));
        table[2 * n + k] = slope;
    }
    hist = std::move(table);
    nhist = static_cast<int>(n);
    istp_tmp = 0;
    return {};
}

void hist_free()
{
    hist.clear();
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
    while (x >= tabx[i + 1])
        i++;
    while (tabx[i] > x)
        i--;
    *indx = i;
    return 0;
}

real hist_flin(real t, real *drv)
{
    get_interp(hist.data(), nhist, t, &istp_tmp);
    const int i = istp_tmp;
    const real slope = hist[2 * nhist + i];
    if (drv != nullptr)
        *drv = slope;
    return static_cast<real>(slope * (t - hist[i]) + hist[nhist + i] + T_KELVIN);
}
