// Figures of a synthetic inversion, as histinv would hand them over: paths
// scattered about a known cooling history with a rapid cooling event, the ages
// of five grains, a hundred track lengths and the traces of four chains.
#pragma once

#include "plots/figures.h"

namespace synthetic {

// The known history: slow cooling from 190 C, a rapid cooling of 55 C between
// 22 and 18 Ma, then to the surface.
plots::Curve true_path();
plots::PathDensityFigure path_density();
plots::AgeFigure ages();
plots::LengthFigure lengths();
plots::TraceFigure traces(int chains, int samples);

}  // namespace synthetic
