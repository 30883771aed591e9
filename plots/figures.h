// Figures of a thermal-history inversion, drawn from plain data.
//
// Each figure has a draw_* function that lays it out as a Drawing (which
// keeps the box of every label and the maps of its panels) and a write_*
// function that writes base.png, base.svg and base.pdf from it, all three or
// none (temporary names, then renames). Both return true, or false with
// *message set to one line naming the fault (data that contradict
// themselves) or the file that could not be written.
//
// Sizes are physical: the figure is width_pt x height_pt points (1/72 in);
// the PNG has dpi / 72 pixels a point (the default 432 x 312 pt at 150 dpi
// is 900 x 650 px); the PDF keeps its text as text in embedded fonts; the
// SVG holds its labels as <text> elements. The same data give the same bytes.
//
// Conventions shared by every figure: times in Ma on the history axis (past
// negative, present 0), drawn from the oldest on the left to the present on
// the right, labelled as ages ("time (Ma)": 100 ... 0); temperatures in
// degrees C, increasing downwards (the surface at the top), as
// thermochronologists draw t-T paths. Values that are not numbers are left
// out of what is drawn. Axes of positive values that span more than a
// decade are logarithmic.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "drawing.h"

namespace plots {

inline constexpr double not_given = std::numeric_limits<double>::quiet_NaN();

// What every figure carries besides its data.
struct FigureOptions {
    std::string title;          // drawn at the top; empty for none
    double width_pt = 432;      // 6 in
    double height_pt = 312;     // 4.33 in
    double dpi = 150;           // of the PNG
};

// A rectangle of t-T space (a constraint box).
struct TtBox {
    double t_min = 0, t_max = 0;     // Ma, t_min < t_max <= 0
    double T_min = 0, T_max = 0;     // degrees C, T_min < T_max
};

// A polyline (x and y of equal length; empty when absent).
struct Curve {
    std::vector<double> x, y;
};

// A band between lo and hi at each x (all of equal length; empty when absent).
struct Band {
    std::vector<double> x, lo, hi;
};

// Posterior (or prior) density of paths in t-T space.
struct PathDensityFigure {
    FigureOptions options;
    // The prior sampled without data: labelled so, and no maximum-likelihood path.
    bool prior = false;
    double t_min = 0, t_max = 0;     // time axis range, Ma
    double T_min = 0, T_max = 0;     // temperature axis range, degrees C
    // Density on a regular grid of n_time columns by n_temp rows covering the
    // axis ranges: density[i_time * n_temp + i_temp], cell centres at
    // t_min + (i_time + 0.5) (t_max - t_min)/n_time and likewise in T. Each
    // column is the fraction of paths in that cell at that time (a column
    // sums to 1, or to 0 where no path passes). Drawn with a colour scale by
    // the square root of the fraction (paths converge on today's surface
    // temperature, and on a linear scale the spread of earlier times would
    // fade), with a colour bar that says so and gives the cell size; cells
    // that no path crosses stay white.
    int n_time = 0, n_temp = 0;
    std::vector<double> density;
    // At common times: the expected model (the mean path, as QTQt calls it),
    // the median and the 95 % band. The expected model is drawn dotted and
    // pale where few paths pass near it (between the branches of a
    // posterior with two), as the legend says.
    std::vector<double> time, mean, median, lo95, hi95;
    std::vector<TtBox> boxes;        // constraint boxes, outlined
    TtBox start_box;                 // box of the oldest node, outlined (dashed)
    // The present-day temperature constraint, drawn at 0 Ma as mean +- 2 sd.
    double present_mean = not_given, present_sd = not_given;
    Curve best;                      // maximum-likelihood path (optional)
    Curve truth;                     // a known or reference path to compare with (optional)
    std::string truth_label = "reference path";
    // Envelopes of the paths whose fit is good (every datum p >= 0.5) and
    // acceptable (every p >= 0.05), drawn when given.
    Band good, acceptable;
};

// Observed against predicted ages, one point per datum.
struct AgePoint {
    std::string label;               // grain label, written beside the point
    std::string system;              // "AHe", "ZHe", "AFT", "ZFT", ... (marker and axis wording)
    double observed = 0, observed_sd = 0;        // Ma, 1 sigma (bars: +- 2 sigma)
    double predicted = 0, lo95 = 0, hi95 = 0;    // Ma, posterior mean and 95 % interval
    // The residual (predicted - observed) / sigma, sigma^2 = sigma_obs^2 +
    // sigma_model^2; when not given, (predicted - observed) / observed_sd.
    double z = not_given;
    double eU_ppm = not_given, radius_um = not_given;    // of a grain, for the age-eU and age-radius panels
};

// A predicted age against eU or radius, with its 95 % band (optional).
struct AgeCurve {
    std::string system;
    std::vector<double> x, mean, lo95, hi95;
};

// Four panels: observed against predicted ages (with grain labels, placed
// where they overlap nothing, with a leader line when they must stand off;
// a note counts the labels that found no place), residuals z against
// observed age over the bands of good (|z| <= 0.67, p >= 0.5) and acceptable
// (|z| <= 1.96, p >= 0.05) fits, and age against eU and against radius
// (each drawn when some grain has that value). Axes say "raw He age" for
// (U-Th)/He data and "fission-track age" for AFT and ZFT. Default size
// 432 x 468 pt.
struct AgeFigure {
    FigureOptions options{{}, 432, 468, 150};
    std::vector<AgePoint> points;
    std::vector<AgeCurve> eU_curves, radius_curves;
};

// Track lengths of one fission-track datum: the lengths as measured and
// their c-axis projections (each in its own panel, when given), the density
// predicted for one of the two kinds with its 95 % band, the observed and
// predicted mean and standard deviation, and the Kolmogorov-Smirnov test.
struct LengthFigure {
    FigureOptions options;
    std::vector<double> measured_um;     // as measured
    std::vector<double> projected_um;    // projected onto the c axis
    bool predicted_projected = false;    // the prediction is of projected lengths
    std::vector<double> grid_um, density, lo95, hi95;    // predicted density (posterior mean), per um
    double ks_d = not_given, ks_p = not_given;           // K-S distance and p-value
};

// Traces of the chains: log-likelihood and number of nodes k against
// iteration, one colour per chain, in two panels; the burn-in shaded. When k
// sits at k_max in most samples after burn-in, a remark says the limit
// binds.
struct TraceFigure {
    FigureOptions options;
    struct Chain {
        std::vector<double> iteration, loglik, k;
    };
    std::vector<Chain> chains;
    double burn_in = 0;    // iterations below this are burn-in
    int k_max = 0;         // the largest k allowed, 0 when unknown
};

// A profile: ages of several samples against their position.
struct ProfileAge {
    std::string sample, label, system;
    double position_m = 0;                       // elevation (up) or depth (down)
    double observed = 0, observed_sd = 0;        // Ma, 1 sigma (bar: +- 2 sigma)
};
// The posterior predicted age against position, per system.
struct ProfilePrediction {
    std::string system;
    std::vector<double> position_m, mean, lo95, hi95;
};
struct AgeElevationFigure {
    FigureOptions options;
    bool depth = false;    // positions are depths (drawn increasing downwards)
    std::vector<ProfileAge> ages;
    std::vector<ProfilePrediction> predicted;
};

// The geothermal gradient of a profile through time: median and 95 % band.
struct GradientFigure {
    FigureOptions options;
    std::vector<double> time, median, lo95, hi95;    // Ma (past negative), degrees C/km
};

// Step heating of one grain: R_step / R_bulk (the 4He/3He ratio of each
// step over that of the whole grain) against the cumulative 3He fraction.
// Step k spans f3_cum[k-1]..f3_cum[k] (from 0 for the first).
struct RatioEvolutionFigure {
    FigureOptions options;
    std::vector<double> f3_cum;
    std::vector<double> observed, observed_sd;    // R_step / R_bulk and its 1 sigma
    std::vector<double> predicted, lo95, hi95;    // posterior mean and 95 % interval (optional)
};

// Vitrinite reflectance: observed %Ro against the prediction; optionally
// %Ro against time along the best path in a second panel.
struct VitriniteFigure {
    FigureOptions options;
    struct Point {
        std::string label;
        double observed = 0, observed_sd = 0;        // %Ro, 1 sigma (bar: +- 2 sigma)
        double predicted = 0, lo95 = 0, hi95 = 0;
    };
    std::vector<Point> points;
    Curve history;    // x: time (Ma, past negative), y: %Ro
};

bool draw_path_density(const PathDensityFigure &fig, Drawing *out, std::string *message);
bool draw_ages(const AgeFigure &fig, Drawing *out, std::string *message);
bool draw_lengths(const LengthFigure &fig, Drawing *out, std::string *message);
bool draw_traces(const TraceFigure &fig, Drawing *out, std::string *message);
bool draw_age_elevation(const AgeElevationFigure &fig, Drawing *out, std::string *message);
bool draw_gradient(const GradientFigure &fig, Drawing *out, std::string *message);
bool draw_ratio_evolution(const RatioEvolutionFigure &fig, Drawing *out, std::string *message);
bool draw_vitrinite(const VitriniteFigure &fig, Drawing *out, std::string *message);

bool write_path_density(const PathDensityFigure &fig, const std::string &base, std::string *message);
bool write_ages(const AgeFigure &fig, const std::string &base, std::string *message);
bool write_lengths(const LengthFigure &fig, const std::string &base, std::string *message);
bool write_traces(const TraceFigure &fig, const std::string &base, std::string *message);
bool write_age_elevation(const AgeElevationFigure &fig, const std::string &base, std::string *message);
bool write_gradient(const GradientFigure &fig, const std::string &base, std::string *message);
bool write_ratio_evolution(const RatioEvolutionFigure &fig, const std::string &base, std::string *message);
bool write_vitrinite(const VitriniteFigure &fig, const std::string &base, std::string *message);

}  // namespace plots
