// Physical constants and units of the sample models.
//
// Units throughout models/: time in Myr (ages counted back from the present,
// or durations), temperature in kelvin inside the laws (degrees C at the
// interfaces), lengths in micrometres, diffusivities in um^2/Myr, parent and
// daughter contents in atoms per gram.
#pragma once

namespace models {

inline constexpr double kKelvin = 273.15;
// Seconds in one Myr (Julian year).
inline constexpr double kSecondsPerMyr = 3.15576e13;
// Gas constant, kJ/(mol K).
inline constexpr double kGasConstant = 8.314462618e-3;
inline constexpr double kAvogadro = 6.02214076e23;
// cm^2/s to um^2/Myr.
inline constexpr double kCm2PerSToUm2PerMyr = 1e8 * kSecondsPerMyr;

// The alpha emitters: the three decay chains ending at 206Pb, 207Pb and
// 208Pb, and the single alpha decay of 147Sm.
enum Isotope { U238 = 0, U235 = 1, Th232 = 2, Sm147 = 3 };
inline constexpr int kIsotopes = 4;

// Decay constants, 1/Myr: Jaffey et al. (1971) for U, Steiger and Jaeger
// (1977) for Th, Lugmair and Marti (1978) for Sm.
inline constexpr double kLambda[kIsotopes] = {1.55125e-4, 9.8485e-4, 4.9475e-5, 6.54e-6};
// Alphas emitted along each chain.
inline constexpr int kAlphas[kIsotopes] = {8, 7, 6, 1};
// Molar masses, g/mol.
inline constexpr double kMolarMass[kIsotopes] = {238.0507884, 235.0439299, 232.0380553, 146.9148979};
// Present 238U/235U atom ratio (Hiess et al. 2012).
inline constexpr double kU238PerU235 = 137.818;
// Standard atomic weight of samarium, and the atom fraction of 147Sm in it.
inline constexpr double kSmMolarMass = 150.36;
inline constexpr double kSm147Fraction = 0.1499;

// Spontaneous fission of 238U, 1/Myr (the value adopted by Flowers et al. 2009).
inline constexpr double kLambdaFission = 8.46e-11;

}  // namespace models
