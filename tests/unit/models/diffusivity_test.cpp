// RDAAM and ZRDAAM diffusivities against the worked numbers of the physics
// sheet, and the behaviour with damage that the models are built on.
#include <gtest/gtest.h>

#include <cmath>

#include "model_fixtures.h"
#include "models/alpha.h"
#include "models/damage.h"
#include "models/diffusivity.h"

using namespace models;

namespace {
// D/a^2 in 1/s for a grain of radius 60 um, from D in um^2/Myr.
double per_a2(double D) { return D / (60.0 * 60.0) / 3.15576e13; }
constexpr double kT60 = 333.15, kT180 = 453.15;
}  // namespace

TEST(Rdaam, DiffusivityAndTrapping)
{
    EXPECT_NEAR(per_a2(rdaam_D(kFlowers2009, kT60, 0)), 1.1269281454e-15, 1e-24);
    // rho_v = 1e6 /cm^2: trap term 21.43854211.
    const RdaamStep s = rdaam_step(kFlowers2009, kT60);
    EXPECT_NEAR((1e-13 * 1e6 + 1e-22 * 1e18) * s.trap, 21.43854211, 1e-7);
    EXPECT_NEAR(per_a2(rdaam_D(kFlowers2009, kT60, 1e6)), 5.0222877231e-17, 1e-26);
    // U = 28 ppm, 100 Myr unannealed: dose 9.1656786389e15, rho_v with the
    // dose counted in 238U decays (/8), or every alpha.
    const Parents N = parents_from_ppm(28, 0, 0);
    double dose = 0;
    for (int i = 0; i < kIsotopes; ++i)
        dose += kAlphas[i] * N[i] * std::expm1(kLambda[i] * 100);
    EXPECT_NEAR(dose, 9.1656786389e15, 1e6);
    EXPECT_NEAR(rdaam_rho_v(kFlowers2009, dose), 1.4782670334e6, 1e-3);
    RdaamParams every = kFlowers2009;
    every.dose_per_u238 = false;
    EXPECT_NEAR(rdaam_rho_v(every, dose), 1.1826136267e7, 1e-2);
    EXPECT_NEAR(per_a2(rdaam_D(kFlowers2009, kT60, 1.4782670334e6)), 1.604901e-17, 1e-23);
}

// On an isothermal path damage only accumulates, and D falls with it.
TEST(Rdaam, DiffusivityFallsAsDamageGrows)
{
    Steps steps;
    for (int i = 0; i < 50; ++i) {
        steps.age_start.push_back(100 - 2 * i);
        steps.age_end.push_back(98 - 2 * i);
        steps.dt.push_back(2);
        steps.T_K.push_back(273.15 + 60);
    }
    DecayIncrements decay;
    decay_increments(steps, &decay);
    const DamageConversion apatite{DamageConversion::Kind::ApatiteRdaam, 0.83, 0.21, 0};
    CohortAnnealing c;
    const DamageDensity density(kKetcham2007, apatite);
    c.run(steps, decay, kKetcham2007, apatite.lowest_r(), &density);
    const Parents N = parents_from_ppm(50, 20, 0);
    double previous = INFINITY;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        double dose = 0;
        for (int i = 0; i < kIsotopes; ++i)
            dose += kAlphas[i] * N[i] * c.dose()[k][i];
        const double D = rdaam_D(kFlowers2009, steps.T_K[k], rdaam_rho_v(kFlowers2009, dose));
        EXPECT_LT(D, previous) << k;
        previous = D;
    }
    // Annealing at 60 C keeps less than every alpha made.
    double made = 0, kept = 0;
    for (int i = 0; i < kIsotopes; ++i) {
        made += kAlphas[i] * N[i] * std::expm1(kLambda[i] * 100);
        kept += kAlphas[i] * N[i] * c.dose().back()[i];
    }
    EXPECT_LT(kept, made);
    EXPECT_GT(kept, 0.5 * made);
}

TEST(Zrdaam, DiffusivityAgainstTheWorkedNumbers)
{
    struct Case {
        double dose, D_a2;
    } cases[] = {{1e16, 5.365069e-14}, {1e17, 7.963646e-16}, {1e18, 4.052770e-16},
                 {5e18, 4.511874e-10}, {8e18, 1.140719e-06}};
    for (const Case &c : cases)
        EXPECT_NEAR(per_a2(zrdaam_D(kGuenthner2013Zircon, kT180, c.dose)), c.D_a2, 5e-7 * c.D_a2) << c.dose;
    // Below 1e14 alphas/g the tortuosity is held at 1.
    EXPECT_NEAR(per_a2(zrdaam_D(kGuenthner2013Zircon, kT180, 0)), 5.134340e-10, 5e-16);
    EXPECT_NEAR(per_a2(zrdaam_D(kGuenthner2013Zircon, kT180, 1e13)), 5.134593e-10, 5e-16);
    ZrdaamParams old = kGuenthner2013Zircon;
    old.D0N17_cm2_s = 0.0034;
    EXPECT_NEAR(per_a2(zrdaam_D(old, kT180, 8e18)), 6.133549e-07, 5e-13);
}

// Damage first slows He (longer, more tortuous paths through the crystal),
// then speeds it once the amorphous domains connect: D falls from the
// crystalline value to a minimum near 1e18 alphas/g and rises past it.
TEST(Zrdaam, NonMonotonicInDamage)
{
    const double crystal = zrdaam_D(kGuenthner2013Zircon, kT180, 0);
    double lowest = crystal, at = 0, previous = crystal;
    bool fell = false, rose = false;
    for (double dose = 1e15; dose <= 1e19; dose *= 1.2) {
        const double D = zrdaam_D(kGuenthner2013Zircon, kT180, dose);
        fell = fell || D < previous;
        if (D < lowest) {
            lowest = D;
            at = dose;
        }
        rose = rose || (D > previous && lowest < crystal);
        previous = D;
    }
    EXPECT_TRUE(fell && rose);
    EXPECT_LT(lowest, 1e-5 * crystal);
    EXPECT_GT(at, 1e17);
    EXPECT_LT(at, 5e18);
    // The high-damage limit is the amorphous path alone.
    const ZrdaamStep s = zrdaam_step(kGuenthner2013Zircon, kT180);
    EXPECT_NEAR(zrdaam_D(kGuenthner2013Zircon, kT180, 1e22), s.DN17, 1e-9 * s.DN17);
}
