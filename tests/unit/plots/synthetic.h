// Figures of a synthetic inversion, as histinv would hand them over: paths
// scattered about a known cooling history with a rapid cooling event, the
// ages of a few grains with their eU and radius, track lengths, the traces
// of four chains with their burn-in, a profile of three samples, a step
// heating experiment and vitrinite reflectances. Also hard cases: a
// posterior with two branches, and many grains of close ages with long
// labels.
#pragma once

#include "plots/figures.h"
#include "plots/report.h"

namespace synthetic {

// The known history: slow cooling from 190 C, a rapid cooling of 55 C between
// 22 and 18 Ma, then to the surface.
plots::Curve true_path();
plots::PathDensityFigure path_density();
// Half the paths at 60 C and half at 160 C from 100 to 20 Ma, then all to
// the surface: the mean runs at 110 C between them, where no path is.
plots::PathDensityFigure two_branches();
plots::AgeFigure ages();
// n grains of ages 17 to 27 Ma with labels of about 20 characters.
plots::AgeFigure crowded_ages(int n);
plots::LengthFigure lengths();
plots::TraceFigure traces(int chains, int samples);
plots::AgeElevationFigure profile();
plots::GradientFigure gradient();
plots::RatioEvolutionFigure ratio();
plots::VitriniteFigure vitrinite();
// A report with every kind of block, its sample table long enough for
// several pages.
plots::ReportDocument report(int sample_rows);

}  // namespace synthetic
