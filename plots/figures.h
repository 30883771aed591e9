// Figures of a thermal-history inversion, drawn from plain data and written
// as PNG and SVG.
//
// Every writer takes a base path ("out/paths") and writes base + ".png" and
// base + ".svg", each whole or not at all (a temporary name, then a rename).
// It returns true, or false with *message set to one line naming the file
// that could not be written.
//
// Conventions shared by every figure: times in Ma on the history axis (past
// negative, present 0), drawn from the oldest on the left to the present on
// the right, labelled as ages ("Time (Ma)": 100 ... 0); temperatures in
// degrees C, increasing downwards (the surface at the top), as
// thermochronologists draw t-T paths.
#pragma once

#include <string>
#include <vector>

namespace plots {

// Size of every figure: the PNG in pixels, the SVG in px (the same geometry).
inline constexpr int figure_width = 900;
inline constexpr int figure_height = 650;

// A rectangle of t-T space (a constraint box).
struct TtBox {
    double t_min = 0, t_max = 0;     // Ma, t_min < t_max <= 0
    double T_min = 0, T_max = 0;     // degrees C, T_min < T_max
};

// A polyline (x and y of equal length; empty when absent).
struct Curve {
    std::vector<double> x, y;
};

// Posterior density of paths in t-T space.
struct PathDensityFigure {
    std::string title;
    double t_min = 0, t_max = 0;     // time axis range, Ma
    double T_min = 0, T_max = 0;     // temperature axis range, degrees C
    // Density on a regular grid of n_time columns by n_temp rows covering the
    // axis ranges: density[i_time * n_temp + i_temp], cell centres at
    // t_min + (i_time + 0.5) (t_max - t_min)/n_time and likewise in T. Each
    // column is the probability that a path lies in that cell at that time
    // (a column sums to 1, or to 0 where no path passes). Drawn with a
    // colour scale by the square root of the probability (paths converge on
    // today's surface temperature, and on a linear scale the spread of
    // earlier times would fade) and its labelled colour bar; cells that no
    // path crosses stay white.
    int n_time = 0, n_temp = 0;
    std::vector<double> density;
    // Posterior mean path and the 95 % band, at common times.
    std::vector<double> time, mean, lo95, hi95;
    std::vector<TtBox> boxes;        // constraint boxes, outlined
    TtBox start_box;                 // box of the oldest node, outlined (dashed)
    Curve best;                      // maximum-likelihood path (optional)
    Curve truth;                     // known path of a synthetic test (optional)
};

// Observed against predicted ages, one point per datum.
struct AgePoint {
    std::string label;               // grain label, written beside the point
    std::string system;              // "AHe", "ZHe" or "AFT" (marker shape and colour)
    double observed = 0, observed_sd = 0;        // Ma, 1 sigma (horizontal bar: +-2 sigma)
    double predicted = 0, lo95 = 0, hi95 = 0;    // Ma, posterior mean and 95 % interval (vertical bar)
};

struct AgeFigure {
    std::string title;
    std::vector<AgePoint> points;    // a 1:1 line is drawn across the common range
};

// Observed track lengths against the predicted length density of one AFT datum.
struct LengthFigure {
    std::string title;
    bool projected = false;          // axis label says "c-axis projected length" when true
    std::vector<double> observed_um; // histogram in 1 um bins, scaled as a density
    std::vector<double> grid_um;     // predicted density (posterior mean) and its 95 % band
    std::vector<double> density, lo95, hi95;
};

// Traces of the chains: log-likelihood and number of free nodes against
// iteration, one colour per chain, in two panels one above the other.
struct TraceFigure {
    std::string title;
    struct Chain {
        std::vector<double> iteration, loglik, k;
    };
    std::vector<Chain> chains;
};

bool write_path_density(const PathDensityFigure &fig, const std::string &base, std::string *message);
bool write_ages(const AgeFigure &fig, const std::string &base, std::string *message);
bool write_lengths(const LengthFigure &fig, const std::string &base, std::string *message);
bool write_traces(const TraceFigure &fig, const std::string &base, std::string *message);

}  // namespace plots
