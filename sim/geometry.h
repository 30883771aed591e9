// Grain geometry: every grain is a convex body with an inside test, the depth
// of a point below its natural surface, its volume and its ejecting surface.
//
// Conventions (sizes in micrometres, z is the crystal's c-axis):
//   sphere             W = radius, centred on the origin
//   ellipsoid          W, L, H = full axis lengths along x, y, z, centred
//   cylinder           W = radius, H = length, from z = 0 to z = H
//   tetragonal prism   W x L cross-section, H total length (tip to tip)
//   hexagonal prism    W = width across corners (x), L = width across flats
//                      (y), all interior angles 120 degrees; L = 0 means a
//                      regular prism of circumradius W
//   monoclinic         parallelogram section, sides W and L with the angle
//                      gamma between them, extruded along z over H
//   triclinic          parallelepiped with edges a = W, b = L, c = H and the
//                      angles alpha = (b, c), beta = (a, c), gamma = (a, b)
// Terminations: a pyramid (roof) rises from every edge of the section at 45
// degrees to the c-axis, so its height is the inradius of the section; it
// sits at the +z end when there is one. A broken face is the -z end plane of
// a fragment: start points respect it, but the crystal it was broken from
// goes on beyond it, so an alpha crossing it stays in the crystal. A broken
// face is neither an ejecting surface nor a surface for the zonation depth.
#pragma once

#include <string>
#include <vector>

#include "vec3.h"

enum class GrainShape { Sphere, Ellipsoid, Cylinder, TetragonalPrism, HexagonalPrism, Monoclinic, Triclinic };
enum class GrainEnds { None, OnePyramid, TwoPyramids, TwoBroken, OneBroken, PyramidAndBroken };

struct GrainSpec {
    GrainShape shape = GrainShape::TetragonalPrism;
    GrainEnds ends = GrainEnds::None;
    double W = 0, L = 0, H = 0;                 // micrometres
    double alpha = 90, beta = 90, gamma = 90;   // degrees
};

// The half-space n.p <= b, n a unit vector.
struct HalfSpace {
    Vec3 n;
    double b = 0;
};

// Vertices, volume and face areas of the convex polytope given by half-spaces.
struct PolytopeMeasure {
    std::vector<Vec3> vertices;
    std::vector<double> face_area;   // one per half-space (0 when it is no face)
    double volume = 0;
    Vec3 lo, hi;                     // bounding box
};

// False when the half-spaces bound no solid (empty, flat or unbounded).
bool polytope_measure(const HalfSpace *h, int n, PolytopeMeasure *out);

// Carlson's symmetric elliptic integral R_G(x, y, z), x, y, z > 0.
double carlson_rg(double x, double y, double z);

// Distance from a point inside or on an ellipsoid of semi-axes e[0..2]
// (along x, y, z) to its surface.
double ellipsoid_depth(const double e[3], Vec3 p);

class Grain {
public:
    static constexpr int kMaxPlanes = 20;

    // Builds the grain; false, with a message in *err, for a geometry that
    // cannot exist (sizes not positive, roofs taller than the grain,
    // impossible angles, terminations on a shape that has none).
    static bool build(const GrainSpec &spec, Grain *out, std::string *err);

    // Inside the grain (a point on the surface counts as inside).
    bool contains(Vec3 p) const;
    // Inside the crystal: the grain, or the part of the crystal beyond a
    // broken face. This is where an alpha stays.
    bool retains(Vec3 p) const;
    // Distance below the natural surface (broken faces excluded).
    double depth(Vec3 p) const;

    double volume() const { return volume_; }
    // Area of the natural (ejecting) surface.
    double surface() const { return surface_; }

    // Candidate start point from three uniform deviates in [0, 1): uniform in
    // the grain when exact() is true, otherwise uniform in a box holding the
    // grain (then test it with contains()).
    Vec3 candidate(double u1, double u2, double u3) const
    {
        return origin_ + u1 * e1_ + u2 * e2_ + u3 * e3_;
    }
    bool exact() const { return exact_; }

private:
    enum class Kind { Sphere, Ellipsoid, Cylinder, Polytope };

    bool inside_planes(Vec3 p, int count) const
    {
        for (int i = 0; i < count; ++i)
            if (dot(planes_[i].n, p) > planes_[i].b)
                return false;
        return true;
    }
    static bool build_prism(const std::vector<Vec3> &section, double H, GrainEnds ends, Grain *g,
                            std::string *err);
    static bool build_triclinic(const GrainSpec &spec, Grain *g, std::string *err);
    bool finish_polytope(std::string *err);

    Kind kind_ = Kind::Sphere;
    double R_ = 0, H_ = 0;        // sphere and cylinder radius, cylinder length
    double semi_[3] = {0, 0, 0};  // ellipsoid semi-axes
    double inv2_[3] = {0, 0, 0};  // 1 / semi-axis^2
    int broken_ = 0;              // broken ends: 0, 1 (the -z end) or 2
    // Polytope: natural faces first, then the broken end planes.
    HalfSpace planes_[kMaxPlanes];
    int n_natural_ = 0, n_planes_ = 0;
    Vec3 mirror_;                 // centre of the broken face (one broken end)
    double volume_ = 0, surface_ = 0;
    // Start-point frame: origin + u1 e1 + u2 e2 + u3 e3.
    Vec3 origin_, e1_, e2_, e3_;
    bool exact_ = false;
};

inline bool Grain::contains(Vec3 p) const
{
    switch (kind_) {
    case Kind::Sphere:
        return dot(p, p) <= R_ * R_;
    case Kind::Ellipsoid:
        return p.x * p.x * inv2_[0] + p.y * p.y * inv2_[1] + p.z * p.z * inv2_[2] <= 1.0;
    case Kind::Cylinder:
        return p.x * p.x + p.y * p.y <= R_ * R_ && p.z >= 0.0 && p.z <= H_;
    case Kind::Polytope:
        break;
    }
    return inside_planes(p, n_planes_);
}

inline bool Grain::retains(Vec3 p) const
{
    switch (kind_) {
    case Kind::Sphere:
    case Kind::Ellipsoid:
        return contains(p);
    case Kind::Cylinder:
        if (p.x * p.x + p.y * p.y > R_ * R_)
            return false;
        if (broken_ == 2)
            return true;   // an endless cylinder
        // The crystal broken at z = 0 is the grain and its mirror image.
        if (broken_ == 1)
            p.z = std::fabs(p.z);
        return p.z >= 0.0 && p.z <= H_;
    case Kind::Polytope:
        break;
    }
    if (broken_ == 2)
        return inside_planes(p, n_natural_);   // an endless prism
    if (broken_ == 1) {
        // The whole crystal is the grain and its image through the centre of
        // the broken face (every section here is centrally symmetric).
        const HalfSpace &bf = planes_[n_natural_];
        if (dot(bf.n, p) > bf.b)
            p = 2.0 * mirror_ - p;
    }
    return inside_planes(p, n_planes_);
}
