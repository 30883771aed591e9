#include "he.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace models {

HeSolver::HeSolver(int cells, double stretch) : n_(std::max(cells, 2)), stretch_(stretch)
{
}

HeSolver::HeSolver(Geometry geometry, double radius_um, int cells, double stretch) : HeSolver(cells, stretch)
{
    add_grain(geometry, radius_um);
}

void HeSolver::shape(Grain *grain) const
{
    Grain &g = *grain;
    const int n = n_;
    g.face.assign(n + 1, 0);
    g.volume.assign(n, 0);
    g.in.assign(n, 0);
    g.out.assign(n, 0);
    const double R = g.R;
    for (int j = 0; j <= n; ++j) {
        const double x = static_cast<double>(j) / n;
        g.face[j] = stretch_ > 0 ? R * std::tanh(stretch_ * x) / std::tanh(stretch_) : R * x;
    }
    g.face[n] = R;
    const bool sphere = g.geometry == Geometry::Sphere;
    auto area = [&](double r) { return sphere ? r * r : 1.0; };
    std::vector<double> centre(n), cell_volume(n);
    for (int j = 0; j < n; ++j) {
        const double a = g.face[j], b = g.face[j + 1];
        centre[j] = (a + b) / 2;
        cell_volume[j] = sphere ? (b * b * b - a * a * a) / 3 : b - a;
        g.volume[j] = cell_volume[j] / (sphere ? R * R * R / 3 : R);
    }
    // Nothing crosses the centre: the face there has no area (sphere) or
    // the profile is symmetric about it (slab).
    for (int j = 1; j < n; ++j) {
        const double conductance = area(g.face[j]) / (centre[j] - centre[j - 1]);
        g.in[j] = conductance / cell_volume[j];
        g.out[j - 1] = conductance / cell_volume[j - 1];
    }
    // The surface: the gradient at R of the parabola through C(R) = 0 and
    // the last two cells, at distances a and b from the surface:
    // dC/dr(R) = C_(n-2) a/(b (b - a)) - C_(n-1) b/(a (b - a)).
    const double a = R - centre[n - 1], b = R - centre[n - 2];
    g.surface_own = area(R) * b / (a * (b - a)) / cell_volume[n - 1];
    g.surface_inner = area(R) * a / (b * (b - a)) / cell_volume[n - 1];
}

void HeSolver::retain(Grain *grain) const
{
    Grain &g = *grain;
    for (int i = 0; i < kIsotopes; ++i) {
        g.retained[i].assign(n_, 0.0);
        g.production[i].assign(n_, 0.0);
        if (!g.has_parents)
            continue;
        const ChainStops stops = chain_stops(g.mineral, g.stopping, static_cast<Isotope>(i));
        for (int j = 0; j < n_; ++j) {
            double retained = 0;
            for (std::size_t k = 0; k < stops.distance_um.size(); ++k)
                retained += stops.share[k] * retained_in_cell(g.geometry, g.face[j], g.face[j + 1],
                                                              stops.distance_um[k], g.R);
            g.retained[i][j] = retained;
            g.production[i][j] = kAlphas[i] * g.N[i] * retained;
        }
    }
}

int HeSolver::add_grain(Geometry geometry, double radius_um)
{
    Grain g{};
    g.geometry = geometry;
    g.R = radius_um;
    shape(&g);
    retain(&g);
    grain_.push_back(std::move(g));
    ++G_;
    relayout_ = true;
    return G_ - 1;
}

void HeSolver::set_radius(int g, double radius_um)
{
    Grain &grain = grain_[g];
    grain.R = radius_um;
    shape(&grain);
    retain(&grain);
    changed_.push_back(g);
}

void HeSolver::lay_out_grain(int g)
{
    const Grain &grain = grain_[g];
    for (int j = 0; j < n_; ++j) {
        const std::size_t x = static_cast<std::size_t>(j) * stride_ + g;
        volume_[x] = grain.volume[j];
        in_[x] = grain.in[j];
        out_[x] = grain.out[j];
        for (int i = 0; i < kIsotopes; ++i)
            production_[i][x] = grain.production[i][j];
    }
    surface_own_[g] = grain.surface_own;
    surface_inner_[g] = grain.surface_inner;
}

void HeSolver::lay_out()
{
    if (relayout_) {
        stride_ = (G_ + 1) / 2 * 2;
        const std::size_t size = static_cast<std::size_t>(n_) * stride_;
        for (auto *v : {&volume_, &in_, &out_, &C_, &rhs_, &source_, &upper_, &lower_, &inv_pivot_})
            v->assign(size, 0);
        for (auto &p : production_)
            p.assign(size, 0);
        for (auto *v : {&surface_own_, &surface_inner_, &k_})
            v->assign(stride_, 0);
        for (int g = 0; g < G_; ++g)
            lay_out_grain(g);
    } else {
        for (int g : changed_)
            lay_out_grain(g);
    }
    relayout_ = false;
    changed_.clear();
}

void HeSolver::set_parents(int g, const Parents &N, Mineral mineral, Stopping stopping)
{
    Grain &grain = grain_[g];
    const bool same_alphas = grain.has_parents && grain.mineral == mineral && grain.stopping == stopping;
    grain.N = N;
    grain.mineral = mineral;
    grain.stopping = stopping;
    grain.has_parents = true;
    if (!same_alphas) {
        retain(&grain);
    } else {
        for (int i = 0; i < kIsotopes; ++i)
            for (int j = 0; j < n_; ++j)
                grain.production[i][j] = kAlphas[i] * N[i] * grain.retained[i][j];
    }
    changed_.push_back(g);
}

void HeSolver::reset(double C)
{
    lay_out();
    std::fill(C_.begin(), C_.end(), C);
}

void HeSolver::step(const double *D, double dt, const std::array<double, kIsotopes> &decay)
{
    for (int group = 0; group < groups(); ++group)
        step_group(group, D, dt, decay);
}

void HeSolver::step_group(int group, const double *D, double dt, const std::array<double, kIsotopes> &decay)
{
    lay_out();
    // The He made in the step, in the group's lanes (padding grains
    // produce nothing).
    const double *p0 = production_[U238].data(), *p1 = production_[U235].data(), *p2 = production_[Th232].data(),
                 *p3 = production_[Sm147].data();
    const int g0 = group * kGroup, end = std::min(stride_, g0 + kGroup);
    for (int j = 0; j < n_; ++j)
        for (int g = g0; g < end; ++g) {
            const std::size_t x = static_cast<std::size_t>(j) * stride_ + g;
            source_[x] = decay[U238] * p0[x] + decay[U235] * p1[x] + decay[Th232] * p2[x] + decay[Sm147] * p3[x];
        }
    advance_group(group, D, dt);
}

void HeSolver::step(double D, double dt, const std::vector<double> &produced)
{
    for (int j = 0; j < n_; ++j)
        source_[static_cast<std::size_t>(j) * stride_] = produced[j];
    advance(&D, dt);
}

namespace {
// TR-BDF2 with gamma = 2 - sqrt(2): both stages solve with the same matrix,
// I - k D L, k = (1 - 1/sqrt(2)) dt, L the exchange between cells.
constexpr double kGamma = 2 - 1.41421356237309504880;
constexpr double kStage = 1 - 0.70710678118654752440;     // gamma/2 = (1 - gamma)/(2 - gamma)
constexpr double kA1 = 1 / (kGamma * (2 - kGamma));
constexpr double kA2 = (1 - kGamma) * (1 - kGamma) / (kGamma * (2 - kGamma));
}  // namespace

// Two doubles worked on at once (GCC's vector extension: SSE2 on x86-64),
// each lane by the same operations in the same order as one double would be.
typedef double Pair __attribute__((vector_size(16)));

namespace {
Pair load(const double *p)
{
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
void store(double *p, Pair v)
{
    std::memcpy(p, &v, sizeof v);
}
}  // namespace

namespace {

// One step for P pairs of grains (lanes 2p, 2p + 1 of each row from lane
// g0), their recurrences interleaved and carried in registers.
struct Rows {
    int n, stride;
    const double *k, *in, *out, *own, *inner, *s;
    double *C, *lower, *inv, *upper, *rhs;
};

template <int P>
void step_pairs(const Rows &m, int g0)
{
    const Pair one = {1, 1}, two = {2, 2}, gamma = {kGamma, kGamma};
    const Pair a1 = {kA1, kA1}, a12 = {kA1 + kA2, kA1 + kA2}, half = {kStage, kStage};
    const int S = m.stride, n = m.n;
    Pair k[P], pu[P], carry[P];
    for (int p = 0; p < P; ++p) {
        k[p] = load(m.k + g0 + 2 * p);
        pu[p] = carry[p] = Pair{0, 0};
    }
    // Factor I - k D L and solve stage 1 going down the rows.
    for (int j = 0; j < n; ++j) {
        const bool last = j == n - 1;
        for (int p = 0; p < P; ++p) {
            const int g = g0 + 2 * p, x = j * S + g;
            const Pair own = last ? load(m.own + g) : Pair{0, 0};
            const Pair inner = last ? load(m.inner + g) : Pair{0, 0};
            const Pair in = load(m.in + x), out = load(m.out + x);
            const Pair lo = -k[p] * (in + inner);
            const Pair piv = one / (one + k[p] * (in + out + own) - lo * pu[p]);
            pu[p] = -k[p] * out * piv;
            carry[p] = (two * load(m.C + x) + gamma * load(m.s + x) - lo * carry[p]) * piv;
            store(m.lower + x, lo);
            store(m.inv + x, piv);
            store(m.upper + x, pu[p]);
            store(m.rhs + x, carry[p]);
        }
    }
    // Back up the rows, into `to`.
    auto back = [&](double *to) {
        for (int p = 0; p < P; ++p) {
            const int x = (n - 1) * S + g0 + 2 * p;
            carry[p] = load(m.rhs + x);
            store(to + x, carry[p]);
        }
        for (int j = n - 2; j >= 0; --j)
            for (int p = 0; p < P; ++p) {
                const int x = j * S + g0 + 2 * p;
                carry[p] = load(m.rhs + x) - load(m.upper + x) * carry[p];
                store(to + x, carry[p]);
            }
    };
    back(m.rhs);
    // Stage 2: the right side a1 v - (a1 + a2) C + (gamma/2) s, solved going
    // down and back up again.
    for (int p = 0; p < P; ++p)
        carry[p] = Pair{0, 0};
    for (int j = 0; j < n; ++j)
        for (int p = 0; p < P; ++p) {
            const int x = j * S + g0 + 2 * p;
            const Pair right = a1 * load(m.rhs + x) - a12 * load(m.C + x) + half * load(m.s + x);
            carry[p] = (right - load(m.lower + x) * carry[p]) * load(m.inv + x);
            store(m.rhs + x, carry[p]);
        }
    // The old C has been read: the new one replaces it.
    back(m.C);
}

}  // namespace

void HeSolver::advance(const double *D, double dt)
{
    for (int group = 0; group < groups(); ++group)
        advance_group(group, D, dt);
}

void HeSolver::advance_group(int group, const double *D, double dt)
{
    lay_out();
    // Stage 1, the trapezoidal rule over gamma dt with the He s made in the
    // step, written as (I - k D L)(C_g + C) = 2C + gamma s so that nothing
    // cancels when the grain is hot and k D is huge: C_g = v - C.
    // Stage 2, BDF2 through C and C_g to the end of the step:
    // (I - k D L) C' = a1 C_g - a2 C + (gamma/2) s
    //               = a1 v - (a1 + a2) C + (gamma/2) s.
    // Row j of I - k D L: -k D in_j, 1 + k D (in_j + out_j), -k D out_j; the
    // last row loses He through the surface. The matrix is factored (Thomas
    // algorithm) during the first sweep down. The grains' recurrences are
    // independent: they run two at a time (a pair of lanes), up to four
    // pairs interleaved, eight grains a group.
    const int g0 = group * kGroup, end = std::min(stride_, g0 + kGroup);
    for (int g = g0; g < end; ++g)
        k_[g] = g < G_ ? kStage * D[g] * dt : 0;
    const Rows m{n_, stride_, k_.data(), in_.data(), out_.data(), surface_own_.data(), surface_inner_.data(),
                 source_.data(), C_.data(), lower_.data(), inv_pivot_.data(), upper_.data(), rhs_.data()};
    switch ((end - g0) / 2) {
    case 1:
        step_pairs<1>(m, g0);
        break;
    case 2:
        step_pairs<2>(m, g0);
        break;
    case 3:
        step_pairs<3>(m, g0);
        break;
    default:
        step_pairs<4>(m, g0);
        break;
    }
}

double HeSolver::bulk(int g) const
{
    double sum = 0;
    for (int j = 0; j < n_; ++j)
        sum += volume_[j * stride_ + g] * C_[j * stride_ + g];
    return sum;
}

}  // namespace models
