// Small builders of samples and paths for the model tests.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "models/path.h"
#include "models/sample.h"

namespace fixtures {

// Builds a path through make_path and throws std::invalid_argument with path_fault_text on any
// fault, so a test given a bad history stops where the path is built instead of predicting on an
// empty Path.
inline models::Path path(std::vector<double> t, std::vector<double> T)
{
    models::Path p;
    const models::PathFault fault = models::make_path(std::move(t), std::move(T), &p);
    if (fault != models::PathFault::None)
        throw std::invalid_argument(models::path_fault_text(fault));
    return p;
}

inline models::Datum he(models::System system, models::HeLaw law, double radius_um, double U, double Th,
                        double Sm = 0)
{
    models::Datum d;
    char name[48];
    // The grain name is r<radius>_U<U> in %g form: radius 60 and U 28 give r60_U28. A repeated
    // radius and U give a repeated name, so tests that need distinct grains set grain themselves.
    std::snprintf(name, sizeof name, "r%g_U%g", radius_um, U);
    d.grain = name;
    d.system = system;
    d.he_law = law;
    d.radius_um = radius_um;
    d.U_ppm = U;
    d.Th_ppm = Th;
    d.Sm_ppm = Sm;
    return d;
}

inline models::Datum arrhenius(double radius_um, double U, double Th, double D0, double Ea)
{
    models::Datum d = he(models::System::AHe, models::HeLaw::Arrhenius, radius_um, U, Th);
    d.D0_cm2_s = D0;
    d.Ea_kJ_mol = Ea;
    return d;
}

inline models::Datum aft(double rmr0, models::FtLaw law = models::FtLaw::Ketcham2007)
{
    models::Datum d;
    d.grain = "aft";
    d.system = models::System::AFT;
    d.ft_law = law;
    d.has_rmr0 = true;
    d.rmr0 = rmr0;
    return d;
}

inline models::Sample sample(std::vector<models::Datum> data)
{
    models::Sample s;
    s.path = "test.csv";
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i].line = static_cast<int>(i) + 2;
    s.data = std::move(data);
    return s;
}

}  // namespace fixtures
