// Vitrinite reflectance (%Ro) from a thermal history: Easy%Ro (Sweeney and
// Burnham 1990, AAPG Bull. 74:1559) and Basin%Ro (Nielsen, Clausen and
// McGregor 2017, Basin Res. 29:515).
//
// Vitrinite matures by parallel first-order reactions i = 1..n, of one
// frequency factor A and activation energies E_i, each holding a share f_i
// of the reactive material. With k_i = A exp(-E_i/RT) and the extent
// I_i = integral of k_i dt, reaction i has converted 1 - exp(-I_i) of its
// share, so the reacted fraction is F = sum of f_i (1 - exp(-I_i)), and
// %Ro = Ro0 exp(3.7 F). The extents are the whole state of a sample: they
// only grow, so %Ro never decreases, cooling included.
//
// Along a segment where T runs linearly from T1 to T2 in a time dt,
//     I = A dt/(T2 - T1) [T E2(E/RT)] from T1 to T2,
// since T E2(E/RT) is the antiderivative of exp(-E/RT) in T. E2 is
// evaluated directly (scaled_e2). The difference cancels as T2 - T1 goes to
// 0: below 1 K the segment is integrated instead by 8-point Gauss-Legendre
// quadrature of k(T(t)) (exact to double precision over so short a span);
// an isothermal segment is k dt exactly.
#pragma once

#include <vector>

#include "models/data_check.h"
#include "models/path.h"
#include "models/sample.h"

namespace models {

// Gas constant in cal/(mol K): the value Sweeney and Burnham used, and the
// CODATA value (8.314462618 J/(mol K) over 4.184 J/cal). The kinetics were
// fitted with the first; the second raises %Ro by about 3e-4 relative.
inline constexpr double kSweeneyBurnhamR = 1.987;
inline constexpr double kCodataRCal = 8.314462618 / 4.184;

// How the temperature integral of a segment is taken: exactly (E2), or by
// Sweeney and Burnham's rational approximation of T E2(x),
//     T e^-x [1 - (x^2 + 2.334733 x + 0.250621)/(x^2 + 3.330657 x + 1.681534)],
// which is 0.2 to 0.33 % low for x = E/RT of 40 to 130 and lowers %Ro by
// about 2.4e-4 relative on a 1 C/Myr burial (it reproduces spreadsheets and
// codes that use it).
enum class TemperatureIntegral { Exact, SweeneyBurnham };

struct VitriniteKinetics {
    double A_per_s = 0;                  // frequency factor, 1/s
    std::vector<double> E_kcal_mol;      // activation energies
    std::vector<double> weight;          // share of each reaction
    double ro0 = 0;                      // %Ro of unreacted vitrinite (F = 0)
    double R_cal_mol_K = kSweeneyBurnhamR;
    TemperatureIntegral integral = TemperatureIntegral::Exact;

    // The lowest and highest %Ro the model can give: Ro0 at F = 0 and
    // Ro0 exp(3.7 sum f_i) when every reaction is complete. An observed
    // value outside them cannot be fitted.
    double floor() const { return ro0; }
    double ceiling() const;
    // %Ro from the extents of the reactions.
    double ro(const std::vector<double> &extents) const;
};

// Easy%Ro: A = 1e13 /s, E = 34, 36 .. 72 kcal/mol, shares summing to 0.85,
// Ro0 = exp(-1.6) (0.2019 to 4.688 %Ro).
extern const VitriniteKinetics kEasyRo;
// Basin%Ro: A = exp(60.9856) /Myr, the same energies, shares summing to
// 0.9215, converted as Easy%Ro is with Ro0 = 0.2104 (0.2104 to 6.365 %Ro).
// Some codes write %Ro = 0.2104 X^-3.7 instead, X the unreacted fraction
// of the shares normalised to 1; that form has no ceiling (it diverges as X
// goes to 0), and the Easy%Ro form used here is the one three independent
// codes share.
extern const VitriniteKinetics kBasinRo;

const VitriniteKinetics &vitrinite_kinetics(VrModel model);

// Adds to *extents (one per reaction, sized by the call when empty) the
// extents gained along the piecewise-linear path, oldest point first: the
// vitrinite of a sample formed when its path begins.
void add_extents(const VitriniteKinetics &kinetics, const Path &path, std::vector<double> *extents);

// Adds the extents gained along steps held each at its own temperature (a
// piecewise-constant history, as the solver steps of the other models).
// Cells at mid-segment temperature underestimate %Ro slightly where the
// path is linear (-9e-5 relative with 1 C steps on a 1 C/Myr burial).
void add_extents(const VitriniteKinetics &kinetics, const Steps &steps, std::vector<double> *extents);

// Extent gained by one reaction (frequency factor A_per_Myr, E/R in kelvin)
// over dt_Myr while T runs linearly from T1_K to T2_K.
double segment_extent(double A_per_Myr, double E_over_R, double T1_K, double T2_K, double dt_Myr,
                      TemperatureIntegral integral = TemperatureIntegral::Exact);

// %Ro at the present of vitrinite formed at the start of path.
double vitrinite_ro(const VitriniteKinetics &kinetics, const Path &path);

// %Ro at each of times (Ma on the history axis, past negative, ascending,
// within the path), for the figure of maturation against time.
std::vector<double> vitrinite_ro_history(const VitriniteKinetics &kinetics, const Path &path,
                                         const std::vector<double> &times);

// Whether an observed %Ro can be compared with the model: refused when not
// above 0 (or not a number), usable with a warning outside the model's
// floor and ceiling, where no history fits it.
DataCheck check_observed_ro(const VitriniteKinetics &kinetics, double ro_pct);

}  // namespace models
