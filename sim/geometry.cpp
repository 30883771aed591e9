/*
 * Builds convex grains from a GrainSpec and measures them. Spheres, ellipsoids and cylinders get
 * closed-form volumes, surfaces and depths. Prisms and triclinic grains become lists of
 * half-spaces, which polytope_measure turns into vertices, face areas and a volume by intersecting
 * triples of planes. Grain::build checks the spec and dispatches to build_prism or
 * build_triclinic; these fill planes_ with natural faces before broken end planes, then call
 * finish_polytope, which sets the volume, the ejecting surface from natural faces only, and the
 * start-point box. Ellipsoid surfaces use Carlson's R_G, and ellipsoid depths use Eberly's Newton
 * root for the nearest surface point.
 */
#include "geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// ---- convex polytopes ------------------------------------------------------

// The point where three planes meet; false when they do not meet in one point.
bool meet(const HalfSpace &a, const HalfSpace &b, const HalfSpace &c, Vec3 *p)
{
    // This is Cramer's rule. With det = a.n . (b.n x c.n), the weighted sum of the three pairwise
    // cross products divided by det satisfies all three plane equations. For unit normals, a det
    // under 1e-12 means the normals are nearly coplanar or two are parallel, so there is no single
    // point. Example: the planes x = 1, y = 2, z = 3 give det = 1 and p = (1, 2, 3).
    const Vec3 bc = cross(b.n, c.n);
    const double det = dot(a.n, bc);
    if (std::fabs(det) < 1e-12)
        return false;
    const Vec3 v = a.b * bc + b.b * cross(c.n, a.n) + c.b * cross(a.n, b.n);
    *p = (1.0 / det) * v;
    return true;
}

// Area of the convex polygon formed by points lying in the plane of normal n.
double polygon_area(std::vector<Vec3> pts, Vec3 n)
{
    // Fewer than three points means the plane touches the solid only along an edge or at a vertex,
    // so it is no face.
    if (pts.size() < 3)
        return 0.0;
    // The mean of the points lies inside the convex polygon, so sorting by angle around it orders
    // them along the boundary.
    Vec3 c;
    for (const Vec3 &p : pts)
        c = c + p;
    c = (1.0 / static_cast<double>(pts.size())) * c;
    // An orthonormal basis (u, w) of the plane.
    const Vec3 helper = std::fabs(n.x) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    // The helper axis is never nearly parallel to n, so this cross product has a usable length.
    Vec3 u = cross(n, helper);
    u = (1.0 / norm(u)) * u;
    const Vec3 w = cross(n, u);
    std::sort(pts.begin(), pts.end(), [&](Vec3 a, Vec3 b) {
        return std::atan2(dot(a - c, w), dot(a - c, u)) < std::atan2(dot(b - c, w), dot(b - c, u));
    });
    // The fan triangles from c, projected on n, sum to twice the signed area; fabs drops the
    // orientation the basis gave. Example: a unit square around c = (0.5, 0.5, 0) with n along z
    // gives four terms of 0.5, so twice = 2 and the area is 1.
    double twice = 0.0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const Vec3 a = pts[i] - c, b = pts[(i + 1) % pts.size()] - c;
        twice += dot(cross(a, b), n);
    }
    return 0.5 * std::fabs(twice);
}

// ---- Carlson's symmetric elliptic integrals (duplication method) -----------

double carlson_rf(double x, double y, double z)
{
    // Each duplication step maps every argument v to (v + lambda) / 4. This leaves R_F unchanged
    // while drawing the three arguments towards their mean. Once every relative deviation from the
    // mean is under 1e-4, a series in e2 and e3 finishes the value. Without convergence in 200
    // steps, as with a NaN argument, it returns NaN.
    for (int i = 0; i < 200; ++i) {
        const double sx = std::sqrt(x), sy = std::sqrt(y), sz = std::sqrt(z);
        const double lam = sx * (sy + sz) + sy * sz;
        x = 0.25 * (x + lam);
        y = 0.25 * (y + lam);
        z = 0.25 * (z + lam);
        const double a = (x + y + z) / 3.0;
        const double dx = 1.0 - x / a, dy = 1.0 - y / a, dz = 1.0 - z / a;
        if (std::max({std::fabs(dx), std::fabs(dy), std::fabs(dz)}) < 1e-4) {
            const double e2 = dx * dy - dz * dz, e3 = dx * dy * dz;
            return (1.0 - e2 / 10.0 + e3 / 14.0 + e2 * e2 / 24.0 - 3.0 * e2 * e3 / 44.0) / std::sqrt(a);
        }
    }
    return std::numeric_limits<double>::quiet_NaN();
}

double carlson_rd(double x, double y, double z)
{
    // This uses the same duplication as carlson_rf, but R_D is not invariant under it. sum
    // collects 1 / (sqrt z (z + lambda)) weighted by fac, which quarters each step. The final
    // series is scaled by fac and by a^(-3/2), and z counts three times in the mean.
    double sum = 0.0, fac = 1.0;
    for (int i = 0; i < 200; ++i) {
        const double sx = std::sqrt(x), sy = std::sqrt(y), sz = std::sqrt(z);
        const double lam = sx * (sy + sz) + sy * sz;
        sum += fac / (sz * (z + lam));
        fac *= 0.25;
        x = 0.25 * (x + lam);
        y = 0.25 * (y + lam);
        z = 0.25 * (z + lam);
        const double a = (x + y + 3.0 * z) / 5.0;
        const double dx = (a - x) / a, dy = (a - y) / a, dz = (a - z) / a;
        if (std::max({std::fabs(dx), std::fabs(dy), std::fabs(dz)}) < 1e-4) {
            const double ea = dx * dy, eb = dz * dz, ec = ea - eb, ed = ea - 6.0 * eb,
                         ee = ed + ec + ec;
            const double c1 = 3.0 / 14.0, c2 = 1.0 / 6.0, c3 = 9.0 / 22.0, c4 = 3.0 / 26.0,
                         c5 = 0.25 * c1, c6 = 1.5 * c4;
            return 3.0 * sum +
                   fac * (1.0 + ed * (-c1 + c5 * ed - c6 * dz * ee) +
                          dz * (c2 * ee + dz * (-c3 * ec + dz * c4 * ea))) /
                       (a * std::sqrt(a));
        }
    }
    return std::numeric_limits<double>::quiet_NaN();
}

// ---- distance to an ellipse or an ellipsoid --------------------------------
// Axes sorted e0 >= e1 (>= e2) > 0, point in the first quadrant (octant),
// after Eberly: the nearest surface point is x_i = r_i y_i / (s + r_i) (axes
// scaled by the smallest), where s is the root of
//   G(s) = sum (r_i z_i / (s + r_i))^2 - 1,   z_i = y_i / e_i.
// G is convex and decreasing for s > -1, and G(z_last - 1) >= 0, so Newton's
// method started there climbs monotonically to the root.

double monotone_root(int n, const double *r, const double *z)
{
    // The search starts where G >= 0; the last r is 1. Convexity keeps each Newton step short of
    // the root, so s only rises. The loop stops on reaching the root, on a stalled step, or on a
    // relative step of 1e-15.
    double s = z[n - 1] - 1.0;
    for (int it = 0; it < 500; ++it) {
        double g = -1.0, dg = 0.0;
        for (int i = 0; i < n; ++i) {
            const double q = r[i] * z[i] / (s + r[i]);
            g += q * q;
            dg -= 2.0 * q * q / (s + r[i]);
        }
        if (g <= 0.0)
            return s;   // reached (by rounding, passed) the root
        const double next = s - g / dg;
        // A zero dg or rounding can make the step zero or negative; stopping there keeps the climb
        // monotone.
        if (!(next > s))
            return s;
        if (next - s <= 1e-15 * (1.0 + std::fabs(s)))
            return next;
        s = next;
    }
    return s;
}

double ellipse_root(double r0, double z0, double z1)
{
    const double r[2] = {r0, 1.0}, z[2] = {z0, z1};
    return monotone_root(2, r, z);
}

double ellipsoid_root(double r0, double r1, double z0, double z1, double z2)
{
    const double r[3] = {r0, r1, 1.0}, z[3] = {z0, z1, z2};
    return monotone_root(3, r, z);
}

double ellipse_distance(double e0, double e1, double y0, double y1)
{
    if (y1 > 0.0) {
        if (y0 > 0.0) {
            const double z0 = y0 / e0, z1 = y1 / e1, g = z0 * z0 + z1 * z1 - 1.0;
            // The point lies exactly on the ellipse.
            if (g == 0.0)
                return 0.0;
            // Scaling by the smaller axis gives r0 = (e0/e1)^2 and r1 = 1, the form monotone_root
            // expects.
            const double r0 = (e0 / e1) * (e0 / e1);
            const double s = ellipse_root(r0, z0, z1);
            const double x0 = r0 * y0 / (s + r0), x1 = y1 / (s + 1.0);
            return std::hypot(x0 - y0, x1 - y1);
        }
        // y0 = 0, so the nearest point is the pole (0, e1).
        return std::fabs(y1 - e1);
    }
    const double numer0 = e0 * y0, denom0 = e0 * e0 - e1 * e1;
    // When y1 = 0, the nearest point leaves the x-axis only if e0 y0 < e0^2 - e1^2. Example: e0 =
    // 2, e1 = 1, y0 = 0.3 give xde0 = 0.6 / 3 = 0.2 and the nearest point (0.4, 0.98), at a
    // distance of about 0.985 against 1.7 to the vertex. With e0 = e1 the denominator is 0 and the
    // test fails, so a circle takes |y0 - e0|.
    if (numer0 < denom0) {
        const double xde0 = numer0 / denom0;
        const double x0 = e0 * xde0, x1 = e1 * std::sqrt(1.0 - xde0 * xde0);
        return std::hypot(x0 - y0, x1);
    }
    return std::fabs(y0 - e0);
}

double ellipsoid_distance(double e0, double e1, double e2, double y0, double y1, double y2)
{
    // A point on a coordinate plane reduces to an ellipse in the other two axes, or to the pole.
    // Only a point strictly inside the octant needs the three-axis root.
    if (y2 > 0.0) {
        if (y1 > 0.0) {
            if (y0 > 0.0) {
                const double z0 = y0 / e0, z1 = y1 / e1, z2 = y2 / e2;
                const double g = z0 * z0 + z1 * z1 + z2 * z2 - 1.0;
                if (g == 0.0)
                    return 0.0;
                // Scaling is by the smallest axis e2, whose r is 1.
                const double r0 = (e0 / e2) * (e0 / e2), r1 = (e1 / e2) * (e1 / e2);
                const double s = ellipsoid_root(r0, r1, z0, z1, z2);
                const Vec3 d{r0 * y0 / (s + r0) - y0, r1 * y1 / (s + r1) - y1, y2 / (s + 1.0) - y2};
                return norm(d);
            }
            return ellipse_distance(e1, e2, y1, y2);
        }
        if (y0 > 0.0)
            return ellipse_distance(e0, e2, y0, y2);
        return std::fabs(y2 - e2);
    }
    // When y2 = 0, the nearest point lifts off the z = 0 plane only if both ratios stay below
    // their bounds and leave a positive discr. Otherwise it is the nearest point of the ellipse in
    // that plane.
    const double denom0 = e0 * e0 - e2 * e2, denom1 = e1 * e1 - e2 * e2;
    const double numer0 = e0 * y0, numer1 = e1 * y1;
    if (numer0 < denom0 && numer1 < denom1) {
        const double xde0 = numer0 / denom0, xde1 = numer1 / denom1;
        const double discr = 1.0 - xde0 * xde0 - xde1 * xde1;
        if (discr > 0.0) {
            const Vec3 d{e0 * xde0 - y0, e1 * xde1 - y1, e2 * std::sqrt(discr)};
            return norm(d);
        }
    }
    return ellipse_distance(e0, e1, y0, y1);
}

// ---- cross-sections of the prisms (counter-clockwise, centred) -------------

std::vector<Vec3> rectangle(double W, double L)
{
    return {{-W / 2, -L / 2, 0}, {W / 2, -L / 2, 0}, {W / 2, L / 2, 0}, {-W / 2, L / 2, 0}};
}

// All interior angles 120 degrees: corners (+-W/2, 0) and (+-a, +-L/2) with
// a = W/2 - L/(2 sqrt 3); a = 0 is the 120-degree rhombus.
std::vector<Vec3> hexagon(double W, double L)
{
    // a is half the length of the top and bottom flats. max clamps it at 0 when L reaches sqrt(3)
    // W, or by rounding passes it. Example: the regular prism of circumradius R passes W = 2R and
    // L = sqrt(3) R, giving a = R - R/2 = R/2 and the corners (R, 0) and (R/2, sqrt(3) R / 2).
    const double a = std::max(0.0, W / 2 - L / (2 * std::sqrt(3.0)));
    std::vector<Vec3> v{{W / 2, 0, 0}, {a, L / 2, 0}, {-a, L / 2, 0},
                        {-W / 2, 0, 0}, {-a, -L / 2, 0}, {a, -L / 2, 0}};
    if (a == 0.0) {   // the two corners of each flat merge
        // Erasing index 5 first keeps index 2 pointing at the same corner. Four corners remain,
        // forming the rhombus.
        v.erase(v.begin() + 5);
        v.erase(v.begin() + 2);
    }
    return v;
}

std::vector<Vec3> parallelogram(double W, double L, double gamma)
{
    // b lies at angle gamma from a. Subtracting the centre c makes the section centrally symmetric
    // about the origin, which build_prism's inradius rule needs. With 0 < gamma < 180 the corners
    // run counter-clockwise.
    const Vec3 a{W, 0, 0}, b{L * std::cos(gamma), L * std::sin(gamma), 0};
    const Vec3 c = 0.5 * (a + b);
    return {Vec3{} - c, a - c, a + b - c, b - c};
}

double radians(double deg) { return deg * kPi / 180.0; }

}  // namespace

bool polytope_measure(const HalfSpace *h, int n, PolytopeMeasure *out)
{
    // The tolerance is relative to the largest offset, with a floor of 1: offsets up to 200 um
    // give a tolerance of 2e-7.
    double scale = 1.0;
    for (int i = 0; i < n; ++i)
        scale = std::max(scale, std::fabs(h[i].b));
    const double tol = 1e-9 * scale;

    out->vertices.clear();
    // A candidate vertex is the meeting point of three planes that also satisfies all n
    // half-spaces. With kMaxPlanes = 20 there are at most 1140 triples.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            for (int k = j + 1; k < n; ++k) {
                Vec3 p;
                if (!meet(h[i], h[j], h[k], &p))
                    continue;
                bool inside = true;
                for (int m = 0; m < n && inside; ++m)
                    inside = dot(h[m].n, p) <= h[m].b + tol;
                if (!inside)
                    continue;
                // A vertex where more than three planes meet, such as a roof apex, comes from
                // several triples, so points within tol of a stored vertex are dropped.
                bool seen = false;
                for (const Vec3 &v : out->vertices)
                    seen = seen || norm(v - p) <= tol;
                if (!seen)
                    out->vertices.push_back(p);
            }
    // Fewer than four distinct vertices cannot enclose a solid.
    if (out->vertices.size() < 4)
        return false;

    // The mean of the vertices lies inside a convex solid, so each pyramid height below is
    // non-negative.
    Vec3 c;
    out->lo = out->hi = out->vertices[0];
    for (const Vec3 &v : out->vertices) {
        c = c + v;
        out->lo = {std::min(out->lo.x, v.x), std::min(out->lo.y, v.y), std::min(out->lo.z, v.z)};
        out->hi = {std::max(out->hi.x, v.x), std::max(out->hi.y, v.y), std::max(out->hi.z, v.z)};
    }
    c = (1.0 / static_cast<double>(out->vertices.size())) * c;

    // The solid is a union of pyramids from an inner point to its faces.
    out->face_area.assign(n, 0.0);
    out->volume = 0.0;
    double area_sum = 0.0;
    for (int i = 0; i < n; ++i) {
        std::vector<Vec3> on_face;
        // The vertices within tol of plane i form its face. A plane that is no face collects fewer
        // than three points and adds 0.
        for (const Vec3 &v : out->vertices)
            if (std::fabs(dot(h[i].n, v) - h[i].b) <= tol)
                on_face.push_back(v);
        out->face_area[i] = polygon_area(on_face, h[i].n);
        area_sum += out->face_area[i];
        // Each pyramid has volume area x height / 3, where the height b - n.c is the distance from
        // the inner point to plane i.
        out->volume += out->face_area[i] * (h[i].b - dot(h[i].n, c)) / 3.0;
    }
    // A solid closed by the planes has every vertex on three faces at least;
    // an unbounded set has no enclosing faces and gets no volume.
    return out->volume > 0.0 && area_sum > 0.0 && std::isfinite(out->volume);
}

double carlson_rg(double x, double y, double z)
{
    // Put the largest argument last: z must not be zero.
    if (x > z)
        std::swap(x, z);
    if (y > z)
        std::swap(y, z);
    // R_G is symmetric, so the swaps leave its value unchanged while keeping the largest argument
    // in z, the divisor here.
    return 0.5 * (z * carlson_rf(x, y, z) - (x - z) * (y - z) * carlson_rd(x, y, z) / 3.0 +
                  std::sqrt(x * y / z));
}

double ellipsoid_depth(const double e[3], Vec3 p)
{
    // Sort the axes, largest first, carrying the point's coordinates along.
    double ax[3] = {e[0], e[1], e[2]};
    // Absolute values fold the point into the first octant, since the ellipsoid is symmetric. The
    // sort puts the axes in the decreasing order that ellipsoid_distance requires.
    double y[3] = {std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)};
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j)
            if (ax[j] > ax[i]) {
                std::swap(ax[i], ax[j]);
                std::swap(y[i], y[j]);
            }
    return ellipsoid_distance(ax[0], ax[1], ax[2], y[0], y[1], y[2]);
}

bool Grain::build(const GrainSpec &s, Grain *g, std::string *err)
{
    *g = Grain();
    // *g was reset above, so nothing from an earlier build survives. The first switch rejects
    // terminations a shape cannot have; the second checks the sizes and builds.
    const bool has_roof = s.ends == GrainEnds::OnePyramid || s.ends == GrainEnds::TwoPyramids ||
                          s.ends == GrainEnds::PyramidAndBroken;
    switch (s.shape) {
    case GrainShape::Sphere:
    case GrainShape::Ellipsoid:
        if (s.ends != GrainEnds::None) {
            *err = "a sphere or an ellipsoid has no pyramids nor broken faces";
            return false;
        }
        break;
    case GrainShape::Cylinder:
    case GrainShape::Triclinic:
        if (has_roof) {
            *err = "a cylinder or a triclinic grain has no pyramids";
            return false;
        }
        break;
    default:
        break;
    }
    const bool w_ok = s.W > 0, l_ok = s.L > 0, h_ok = s.H > 0;
    switch (s.shape) {
    case GrainShape::Sphere:
        if (!w_ok) {
            *err = "the radius of a sphere must be positive";
            return false;
        }
        g->kind_ = Kind::Sphere;
        g->R_ = s.W;
        g->volume_ = 4.0 / 3.0 * kPi * s.W * s.W * s.W;
        g->surface_ = 4.0 * kPi * s.W * s.W;
        // A sphere is sampled from its bounding cube, and exact_ stays false, so candidates need
        // contains().
        g->origin_ = {-s.W, -s.W, -s.W};
        g->e1_ = {2 * s.W, 0, 0};
        g->e2_ = {0, 2 * s.W, 0};
        g->e3_ = {0, 0, 2 * s.W};
        return true;
    case GrainShape::Ellipsoid: {
        if (!w_ok || !l_ok || !h_ok) {
            *err = "the three axes of an ellipsoid must be positive";
            return false;
        }
        g->kind_ = Kind::Ellipsoid;
        const double a = s.W / 2, b = s.L / 2, c = s.H / 2;
        g->semi_[0] = a;
        g->semi_[1] = b;
        g->semi_[2] = c;
        for (int i = 0; i < 3; ++i)
            g->inv2_[i] = 1.0 / (g->semi_[i] * g->semi_[i]);
        g->volume_ = 4.0 / 3.0 * kPi * a * b * c;
        // The surface is 4 pi a b c R_G(1/a^2, 1/b^2, 1/c^2). A unit sphere gives R_G(1, 1, 1) = 1
        // and a surface of 4 pi.
        g->surface_ = 4.0 * kPi * a * b * c * carlson_rg(g->inv2_[0], g->inv2_[1], g->inv2_[2]);
        g->origin_ = {-a, -b, -c};
        g->e1_ = {2 * a, 0, 0};
        g->e2_ = {0, 2 * b, 0};
        g->e3_ = {0, 0, 2 * c};
        return true;
    }
    case GrainShape::Cylinder: {
        if (!w_ok || !h_ok) {
            *err = "the radius and the length of a cylinder must be positive";
            return false;
        }
        g->kind_ = Kind::Cylinder;
        g->R_ = s.W;
        g->H_ = s.H;
        // Broken ends count 0, 1 or 2, and only unbroken caps eject. Example: R = 10 and H = 50
        // with one broken end give 1000 pi + 100 pi.
        g->broken_ = s.ends == GrainEnds::TwoBroken ? 2 : s.ends == GrainEnds::OneBroken ? 1 : 0;
        g->volume_ = kPi * s.W * s.W * s.H;
        g->surface_ = 2.0 * kPi * s.W * s.H + (2 - g->broken_) * kPi * s.W * s.W;
        g->origin_ = {-s.W, -s.W, 0};
        g->e1_ = {2 * s.W, 0, 0};
        g->e2_ = {0, 2 * s.W, 0};
        g->e3_ = {0, 0, s.H};
        return true;
    }
    case GrainShape::TetragonalPrism:
        if (!w_ok || !l_ok || !h_ok) {
            *err = "the sizes W, L and H of a tetragonal prism must be positive";
            return false;
        }
        return build_prism(rectangle(s.W, s.L), s.H, s.ends, g, err);
    case GrainShape::HexagonalPrism:
        if (!w_ok || !h_ok || s.L < 0) {
            *err = "the sizes W and H of a hexagonal prism must be positive (and L not negative)";
            return false;
        }
        // This passes 2W across the corners and sqrt(3) W across the flats.
        if (s.L == 0)   // regular prism of circumradius W
            return build_prism(hexagon(2 * s.W, std::sqrt(3.0) * s.W), s.H, s.ends, g, err);
        // The relative 1e-12 lets an L that exceeds sqrt(3) W only by rounding through; hexagon
        // then clamps its flats to zero.
        if (s.L > std::sqrt(3.0) * s.W * (1 + 1e-12)) {
            *err = "a hexagonal prism needs L (across flats) <= sqrt(3) W (across corners)";
            return false;
        }
        return build_prism(hexagon(s.W, s.L), s.H, s.ends, g, err);
    case GrainShape::Monoclinic: {
        if (!w_ok || !l_ok || !h_ok) {
            *err = "the sizes W, L and H of a monoclinic grain must be positive";
            return false;
        }
        if (!(s.gamma > 0 && s.gamma < 180)) {
            *err = "the angle of a monoclinic grain must lie between 0 and 180 degrees";
            return false;
        }
        return build_prism(parallelogram(s.W, s.L, radians(s.gamma)), s.H, s.ends, g, err);
    }
    case GrainShape::Triclinic:
        if (!w_ok || !l_ok || !h_ok) {
            *err = "the edges a, b and c of a triclinic grain must be positive";
            return false;
        }
        return build_triclinic(s, g, err);
    }
    *err = "unknown shape";
    // This is reached only by a shape value outside the enumerators.
    return false;
}

bool Grain::build_prism(const std::vector<Vec3> &section, double H, GrainEnds ends, Grain *g,
                        std::string *err)
{
    // Roofs go on the +z end for every pyramid option, and on the -z end only for TwoPyramids.
    // Broken faces go on the -z end for OneBroken, TwoBroken and PyramidAndBroken, and on the +z
    // end only for TwoBroken.
    const bool roof_top = ends == GrainEnds::OnePyramid || ends == GrainEnds::TwoPyramids ||
                          ends == GrainEnds::PyramidAndBroken;
    const bool roof_bottom = ends == GrainEnds::TwoPyramids;
    const bool broken_bottom = ends == GrainEnds::TwoBroken || ends == GrainEnds::OneBroken ||
                               ends == GrainEnds::PyramidAndBroken;
    const bool broken_top = ends == GrainEnds::TwoBroken;

    // Side faces m.p <= d of the section; the section is centrally symmetric
    // about the origin, so its inradius (the roof height) is the smallest d.
    const size_t n = section.size();
    std::vector<HalfSpace> sides;
    double r = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < n; ++i) {
        const Vec3 a = section[i], b = section[(i + 1) % n];
        // Rotating a counter-clockwise edge by -90 degrees gives its outward normal; m.a is then
        // the distance of the edge's line from the origin.
        Vec3 m{b.y - a.y, a.x - b.x, 0};
        m = (1.0 / norm(m)) * m;
        sides.push_back({m, dot(m, a)});
        r = std::min(r, dot(m, a));
    }
    const int roofs = (roof_top ? 1 : 0) + (roof_bottom ? 1 : 0);
    // Each roof is r tall. Example: a 40 x 60 rectangle has r = 20, so TwoPyramids needs H >= 40.
    if (H < roofs * r * (1 - 1e-12)) {
        *err = "the pyramids are taller than the grain: H must be at least " +
               std::to_string(roofs) + " x " + std::to_string(r) + " um";
        return false;
    }
    // The straight part runs from z_lo to z_hi and the roofs add r beyond it, so the grain spans 0
    // to H. max keeps z_hi >= z_lo when H falls short of roofs x r only by rounding.
    const double z_lo = roof_bottom ? r : 0.0;
    const double z_hi = std::max(z_lo, roof_top ? H - r : H);

    g->kind_ = Kind::Polytope;
    std::vector<HalfSpace> natural = sides, broken;
    // Scaling by s2 gives each roof plane a unit normal while keeping m.n.p + z <= m.b + z_hi. At
    // the centre the tightest side sets the apex at z_hi + r = H.
    const double s2 = std::sqrt(0.5);
    // A 45-degree roof: z <= z_hi + distance to the section's edge.
    if (roof_top)
        for (const HalfSpace &m : sides)
            natural.push_back({{s2 * m.n.x, s2 * m.n.y, s2}, s2 * (m.b + z_hi)});
    else
        (broken_top ? broken : natural).push_back({{0, 0, 1}, z_hi});
    if (roof_bottom)
        for (const HalfSpace &m : sides)
            natural.push_back({{s2 * m.n.x, s2 * m.n.y, -s2}, s2 * (m.b - z_lo)});
    else
        (broken_bottom ? broken : natural).push_back({{0, 0, -1}, -z_lo});

    // Natural planes come first, then broken ones, in the order contains, retains and depth count
    // them. A hexagon with two roofs uses 6 + 12 = 18 of kMaxPlanes.
    g->n_natural_ = static_cast<int>(natural.size());
    g->n_planes_ = g->n_natural_ + static_cast<int>(broken.size());
    for (size_t i = 0; i < natural.size(); ++i)
        g->planes_[i] = natural[i];
    for (size_t i = 0; i < broken.size(); ++i)
        g->planes_[g->n_natural_ + i] = broken[i];
    // With one broken end (always the -z end) the crystal goes on through the
    // centre of that face.
    g->broken_ = static_cast<int>(broken.size());
    // The section is centred, so the broken -z face at z = 0 has its centre at the origin.
    g->mirror_ = {0, 0, 0};
    return g->finish_polytope(err);
}

bool Grain::build_triclinic(const GrainSpec &s, Grain *g, std::string *err)
{
    const double ca = std::cos(radians(s.alpha)), cb = std::cos(radians(s.beta)),
                 cg = std::cos(radians(s.gamma));
    // gram is the squared volume of the parallelepiped with unit edges at these angles. It must be
    // positive for the three edges to span space.
    const double gram = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
    const bool in_range = s.alpha > 0 && s.alpha < 180 && s.beta > 0 && s.beta < 180 &&
                          s.gamma > 0 && s.gamma < 180;
    if (!in_range || !(gram > 1e-12)) {
        *err = "the angles alpha, beta, gamma of the triclinic grain do not form a parallelepiped";
        return false;
    }
    const double sg = std::sin(radians(s.gamma));
    const Vec3 a{s.W, 0, 0};
    const Vec3 b{s.L * cg, s.L * sg, 0};
    // c makes angle beta with a and angle alpha with b. Its y part follows from c.b = cos alpha
    // and its z part from unit length, with max guarding against rounding.
    const double cy = (ca - cb * cg) / sg;
    const Vec3 c{s.H * cb, s.H * cy, s.H * std::sqrt(std::max(0.0, 1 - cb * cb - cy * cy))};

    // Two faces for each pair of edges: n.p <= n.(third edge) and -n.p <= 0.
    auto pair = [](Vec3 u, Vec3 v, Vec3 w, HalfSpace out[2]) {
        // The first plane is that of u and v through the origin, with its normal turned towards w;
        // the second is its parallel through w. These are the two faces joined by the third edge.
        Vec3 n = cross(u, v);
        n = (1.0 / norm(n)) * n;
        if (dot(n, w) < 0)
            n = -1.0 * n;
        out[0] = {n, dot(n, w)};
        out[1] = {-1.0 * n, 0.0};
    };
    HalfSpace bc[2], ca_[2], ab[2];
    pair(b, c, a, bc);
    pair(c, a, b, ca_);
    pair(a, b, c, ab);
    const GrainEnds e = s.ends;
    const bool broken_bottom = e == GrainEnds::TwoBroken || e == GrainEnds::OneBroken;
    const bool broken_top = e == GrainEnds::TwoBroken;
    // ab[1] is the face through the origin, the -z end, and ab[0] is the +z end. There are six
    // planes whatever the ends.
    std::vector<HalfSpace> natural{bc[0], bc[1], ca_[0], ca_[1]}, broken;
    (broken_top ? broken : natural).push_back(ab[0]);
    (broken_bottom ? broken : natural).push_back(ab[1]);

    g->kind_ = Kind::Polytope;
    g->n_natural_ = static_cast<int>(natural.size());
    g->n_planes_ = 6;
    for (size_t i = 0; i < natural.size(); ++i)
        g->planes_[i] = natural[i];
    for (size_t i = 0; i < broken.size(); ++i)
        g->planes_[g->n_natural_ + i] = broken[i];
    g->broken_ = static_cast<int>(broken.size());
    g->mirror_ = 0.5 * (a + b);   // centre of the broken (a, b) face at the origin
    if (!g->finish_polytope(err))
        return false;
    // A parallelepiped is sampled exactly through its edges.
    g->origin_ = {};
    g->e1_ = a;
    g->e2_ = b;
    g->e3_ = c;
    g->exact_ = true;
    return true;
}

bool Grain::finish_polytope(std::string *err)
{
    PolytopeMeasure m;
    if (!polytope_measure(planes_, n_planes_, &m)) {
        *err = "the grain has no volume";
        return false;
    }
    volume_ = m.volume;
    surface_ = 0.0;
    // Only the first n_natural_ faces eject; broken faces add no surface.
    for (int i = 0; i < n_natural_; ++i)
        surface_ += m.face_area[i];
    // This frame is the bounding box, so its candidates need a contains() test.
    origin_ = m.lo;
    e1_ = {m.hi.x - m.lo.x, 0, 0};
    e2_ = {0, m.hi.y - m.lo.y, 0};
    e3_ = {0, 0, m.hi.z - m.lo.z};
    exact_ = false;
    return true;
}

double Grain::depth(Vec3 p) const
{
    switch (kind_) {
    case Kind::Sphere:
        return R_ - norm(p);
    case Kind::Ellipsoid:
        return ellipsoid_depth(semi_, p);
    case Kind::Cylinder: {
        // The cylinder's depth is the lateral distance, the z = 0 cap counting only with no broken
        // end and the z = H cap unless both ends are broken.
        double d = R_ - std::hypot(p.x, p.y);
        if (broken_ == 0)
            d = std::min(d, p.z);
        if (broken_ < 2)
            d = std::min(d, H_ - p.z);
        return d;
    }
    case Kind::Polytope:
        break;
    }
    // Normals are unit vectors, so b - n.p is the distance to each natural plane. Inside a convex
    // body the least of these is the distance to its surface; outside it is negative.
    double d = std::numeric_limits<double>::infinity();
    for (int i = 0; i < n_natural_; ++i)
        d = std::min(d, planes_[i].b - dot(planes_[i].n, p));
    return d;
}
