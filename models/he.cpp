#include "he.h"

#include <algorithm>
#include <cmath>

namespace models {

HeSolver::HeSolver(Geometry geometry, double radius_um, int cells, double stretch)
    : geometry_(geometry), n_(std::max(cells, 2)), R_(radius_um), face_(n_ + 1), volume_(n_), in_(n_),
      out_(n_), C_(n_), rhs_(n_), source_(n_), upper_(n_), lower_(n_), inv_pivot_(n_)
{
    for (int j = 0; j <= n_; ++j) {
        const double x = static_cast<double>(j) / n_;
        face_[j] = stretch > 0 ? R_ * std::tanh(stretch * x) / std::tanh(stretch) : R_ * x;
    }
    face_[n_] = R_;
    const bool sphere = geometry == Geometry::Sphere;
    auto area = [&](double r) { return sphere ? r * r : 1.0; };
    std::vector<double> centre(n_), cell_volume(n_);
    for (int j = 0; j < n_; ++j) {
        const double a = face_[j], b = face_[j + 1];
        centre[j] = (a + b) / 2;
        cell_volume[j] = sphere ? (b * b * b - a * a * a) / 3 : b - a;
        volume_[j] = cell_volume[j] / (sphere ? R_ * R_ * R_ / 3 : R_);
    }
    // Nothing crosses the centre: the face there has no area (sphere) or
    // the profile is symmetric about it (slab).
    in_[0] = 0;
    for (int j = 1; j < n_; ++j) {
        const double conductance = area(face_[j]) / (centre[j] - centre[j - 1]);
        in_[j] = conductance / cell_volume[j];
        out_[j - 1] = conductance / cell_volume[j - 1];
    }
    // The surface: the gradient at R of the parabola through C(R) = 0 and
    // the last two cells, at distances a and b from the surface:
    // dC/dr(R) = C_(n-2) a/(b (b - a)) - C_(n-1) b/(a (b - a)).
    const double a = R_ - centre[n_ - 1], b = R_ - centre[n_ - 2];
    out_[n_ - 1] = 0;
    surface_own_ = area(R_) * b / (a * (b - a)) / cell_volume[n_ - 1];
    surface_inner_ = area(R_) * a / (b * (b - a)) / cell_volume[n_ - 1];
    for (auto &p : production_)
        p.assign(n_, 0.0);
}

void HeSolver::set_parents(const Parents &N, Mineral mineral, Stopping stopping)
{
    for (int i = 0; i < kIsotopes; ++i) {
        const ChainStops stops = chain_stops(mineral, stopping, static_cast<Isotope>(i));
        for (int j = 0; j < n_; ++j) {
            double retained = 0;
            for (std::size_t k = 0; k < stops.distance_um.size(); ++k)
                retained += stops.share[k]
                            * retained_in_cell(geometry_, face_[j], face_[j + 1], stops.distance_um[k], R_);
            production_[i][j] = kAlphas[i] * N[i] * retained;
        }
    }
}

void HeSolver::reset(double C)
{
    std::fill(C_.begin(), C_.end(), C);
}

void HeSolver::step(double D, double dt, const std::array<double, kIsotopes> &decay)
{
    for (int j = 0; j < n_; ++j)
        source_[j] = decay[U238] * production_[U238][j] + decay[U235] * production_[U235][j]
                     + decay[Th232] * production_[Th232][j] + decay[Sm147] * production_[Sm147][j];
    advance(D, dt);
}

void HeSolver::step(double D, double dt, const std::vector<double> &produced)
{
    std::copy(produced.begin(), produced.begin() + n_, source_.begin());
    advance(D, dt);
}

namespace {
// TR-BDF2 with gamma = 2 - sqrt(2): both stages solve with the same matrix,
// I - k D L, k = (1 - 1/sqrt(2)) dt, L the exchange between cells.
constexpr double kGamma = 2 - 1.41421356237309504880;
constexpr double kStage = 1 - 0.70710678118654752440;     // gamma/2 = (1 - gamma)/(2 - gamma)
constexpr double kA1 = 1 / (kGamma * (2 - kGamma));
constexpr double kA2 = (1 - kGamma) * (1 - kGamma) / (kGamma * (2 - kGamma));
}  // namespace

void HeSolver::advance(double D, double dt)
{
    // Stage 1, the trapezoidal rule over gamma dt with the He s made in the
    // step, written as (I - k D L)(C_g + C) = 2C + gamma s so that nothing
    // cancels when the grain is hot and k D is huge: C_g = v - C.
    // Stage 2, BDF2 through C and C_g to the end of the step:
    // (I - k D L) C' = a1 C_g - a2 C + (gamma/2) s
    //               = a1 v - (a1 + a2) C + (gamma/2) s.
    // The matrix is factored during the first forward sweep.
    const double k = kStage * D * dt;
    const int last = n_ - 1;
    double previous = 0, pivot_upper = 0;
    for (int j = 0; j < n_; ++j) {
        // Row j of I - k L: -k in_j, 1 + k (in_j + out_j), -k out_j; the
        // last row loses He through the surface.
        double lower = -k * in_[j], diag = 1 + k * (in_[j] + out_[j]);
        if (j == last) {
            lower -= k * surface_inner_;
            diag += k * surface_own_;
        }
        const double inv = 1 / (diag - lower * pivot_upper);
        pivot_upper = -k * out_[j] * inv;
        lower_[j] = lower;
        inv_pivot_[j] = inv;
        upper_[j] = pivot_upper;
        previous = (2 * C_[j] + kGamma * source_[j] - lower * previous) * inv;
        rhs_[j] = previous;
    }
    back_substitute();
    for (int j = 0; j < n_; ++j)
        rhs_[j] = kA1 * rhs_[j] - (kA1 + kA2) * C_[j] + kStage * source_[j];
    previous = 0;
    for (int j = 0; j < n_; ++j) {
        previous = (rhs_[j] - lower_[j] * previous) * inv_pivot_[j];
        rhs_[j] = previous;
    }
    back_substitute();
    C_.swap(rhs_);
}

void HeSolver::back_substitute()
{
    double next = rhs_[n_ - 1];
    for (int j = n_ - 2; j >= 0; --j) {
        next = rhs_[j] - upper_[j] * next;
        rhs_[j] = next;
    }
}

double HeSolver::bulk() const
{
    double sum = 0;
    for (int j = 0; j < n_; ++j)
        sum += volume_[j] * C_[j];
    return sum;
}

}  // namespace models
