// Draws the pictures the front end compiles in: the two banners and one
// drawing per grain shape (with no, one or two pyramidal ends), each solid
// built as a convex polyhedron, turned to a three-quarter view, shaded by a
// light from the upper left and outlined like a crystal drawing (hidden edges
// dashed), with the dimensions the geometry panel asks for.
// Usage: make_pictures <output directory>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A plain 3-vector whose components start at zero, so a default Vec is the origin that centre(),
// orient() and face_normal() add their sums into.
struct Vec {
    double x = 0, y = 0, z = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// Leaves a zero-length vector as it is instead of dividing by zero, so a degenerate face gets a
// zero normal rather than NaNs.
Vec unit(Vec a)
{
    const double n = std::sqrt(dot(a, a));
    return n > 0 ? (1.0 / n) * a : a;
}

// A convex solid: vertices and outward faces. Smooth solids are finely
// faceted; their facet seams are neither shaded apart nor outlined.
struct Solid {
    // Vertex positions; faces index into this list, and several faces share a vertex, which is how
    // paint() finds the edges between faces.
    std::vector<Vec> v;
    // Each face lists vertex indices around its polygon; after orient() the order gives, by the
    // right-hand rule, a normal pointing out of the solid.
    std::vector<std::vector<int>> faces;
    // Read only for hidden edges: a smooth solid draws no dashed back edges, and its visible seams
    // stay uninked because neighbouring facet normals differ too little to pass the sharpness test
    // in paint().
    bool smooth = false;
};

// A labelled dimension: a segment in the solid's own coordinates. Outside
// ones are drawn as arrows beside the solid, inside ones on top of it.
struct Dimension {
    Vec a, b;
    QString label;
    bool outside = true;
    double labelAt = 0.5;  // where along the segment the label stands
};

// The view: the vertical axis stays vertical on the page; the solid is turned
// about it, then tipped towards the viewer so the top face shows.
struct View {
    // Angles in radians: 0.5 turns the solid about 29 degrees about the vertical, and 0.32 tips it
    // about 18 degrees.
    double yaw = 0.5, pitch = 0.32;
    // Turns about z by yaw first, then about x by pitch. The top point (0, 0, 1) at pitch 0.32
    // goes to y about -0.31 and z about 0.95, moving towards the viewer, so the top face shows.
    Vec rotate(Vec p) const
    {
        const double x1 = p.x * std::cos(yaw) - p.y * std::sin(yaw);
        const double y1 = p.x * std::sin(yaw) + p.y * std::cos(yaw);
        // Depth axis y points away from the viewer; z is up.
        const double y2 = y1 * std::cos(pitch) - p.z * std::sin(pitch);
        const double z2 = y1 * std::sin(pitch) + p.z * std::cos(pitch);
        return {x1, y2, z2};
    }
};

Vec centre(const Solid& s)
{
    Vec c;
    for (const Vec& p : s.v) c = c + p;
    return (1.0 / static_cast<double>(s.v.size())) * c;
}

// Orients every face outwards (the solid is convex, so outward means away
// from its centre).
void orient(Solid& s)
{
    // The average of the vertices lies inside a convex solid, so comparing a face's normal with
    // the direction from this centre to the face's centre tells outward from inward.
    const Vec c = centre(s);
    for (auto& f : s.faces) {
        const Vec n = cross(s.v[f[1]] - s.v[f[0]], s.v[f[2]] - s.v[f[0]]);
        Vec fc;
        for (int i : f) fc = fc + s.v[i];
        fc = (1.0 / static_cast<double>(f.size())) * fc;
        // Example: a prism's flat base listed counter-clockwise in the xy plane has normal +z,
        // pointing at the centre above it, so it is reversed to face -z.
        if (dot(n, fc - c) < 0) std::reverse(f.begin(), f.end());
    }
}

Vec face_normal(const Solid& s, const std::vector<int>& f)
{
    // Newell's method: robust for any planar polygon.
    Vec n;
    // Each edge adds its share of the polygon's area projected on the yz, zx and xy planes, so
    // every vertex counts, not just the first three as in orient().
    for (size_t i = 0; i < f.size(); ++i) {
        const Vec a = s.v[f[i]], b = s.v[f[(i + 1) % f.size()]];
        n = n + Vec{(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)};
    }
    return unit(n);
}

// A prism over the cross-section `base` (counter-clockwise in the xy plane),
// whose top is the base moved by `axis`; `pyramids` is 0, 1 (top) or 2, the
// apex standing `apex` above the end face's centre along the axis.
Solid prism(const std::vector<Vec>& base, Vec axis, int pyramids, double apex)
{
    // Vertex layout: 0..n-1 the base, n..2n-1 the top, then any tips. Side i joins base corners i
    // and i+1 and the top corners above them; with n = 4, side 3 is {3, 0, 4, 7}. The winding need
    // not be right here, because orient() runs at the end.
    Solid s;
    const int n = static_cast<int>(base.size());
    for (const Vec& p : base) s.v.push_back(p);
    for (const Vec& p : base) s.v.push_back(p + axis);
    for (int i = 0; i < n; ++i) s.faces.push_back({i, (i + 1) % n, n + (i + 1) % n, n + i});
    Vec c;
    for (const Vec& p : base) c = c + p;
    c = (1.0 / n) * c;
    // The axis rescaled to length `apex`: axis (0, 0, 1.9) with apex 0.45 gives (0, 0, 0.45), so a
    // tip stands 0.45 beyond its end face's centre.
    const Vec up = (apex / std::sqrt(dot(axis, axis))) * axis;
    // Closes one end starting at vertex `first`: either a flat n-gon, or a fan of n triangles from
    // each rim edge to a new tip appended to v.
    auto cap = [&](int first, Vec tip, bool pointed) {
        if (!pointed) {
            std::vector<int> f;
            for (int i = 0; i < n; ++i) f.push_back(first + i);
            s.faces.push_back(f);
            return;
        }
        const int t = static_cast<int>(s.v.size());
        s.v.push_back(tip);
        for (int i = 0; i < n; ++i) s.faces.push_back({first + i, first + (i + 1) % n, t});
    };
    // With pyramids 1 only the top end is pointed; only 2 points the base as well.
    cap(0, c - up, pyramids >= 2);
    cap(n, c + axis + up, pyramids >= 1);
    orient(s);
    return s;
}

Solid ellipsoid(double a, double b, double c)
{
    Solid s;
    s.smooth = true;
    // 39 latitude rings of 72 vertices lie between the two poles, 2 + 39 * 72 = 2810 vertices;
    // ring r sits at latitude -90 + 4.5 r degrees, so the outer rings are 4.5 degrees from the
    // poles.
    const int rings = 40, sectors = 72;
    s.v.push_back({0, 0, -c});
    for (int r = 1; r < rings; ++r) {
        const double t = -kPi / 2 + kPi * r / rings;
        for (int k = 0; k < sectors; ++k) {
            const double p = 2 * kPi * k / sectors;
            s.v.push_back({a * std::cos(t) * std::cos(p), b * std::cos(t) * std::sin(p), c * std::sin(t)});
        }
    }
    s.v.push_back({0, 0, c});
    const int top = static_cast<int>(s.v.size()) - 1;
    // Index of sector k on ring r (rings counted from 1), wrapping k so that sector 72 is sector 0
    // and the last facet of a ring closes the loop.
    auto at = [&](int r, int k) { return 1 + (r - 1) * sectors + (k % sectors); };
    // For each sector, a triangle to each pole plus 38 quads between neighbouring rings: 72 * 40 =
    // 2880 faces in all.
    for (int k = 0; k < sectors; ++k) {
        s.faces.push_back({0, at(1, k + 1), at(1, k)});
        s.faces.push_back({top, at(rings - 1, k), at(rings - 1, k + 1)});
        for (int r = 1; r < rings - 1; ++r) s.faces.push_back({at(r, k), at(r, k + 1), at(r + 1, k + 1), at(r + 1, k)});
    }
    orient(s);
    return s;
}

std::vector<Vec> polygon(const std::vector<std::pair<double, double>>& xy)
{
    std::vector<Vec> p;
    for (auto [x, y] : xy) p.push_back({x, y, 0});
    return p;
}

// n points counter-clockwise from (r, 0); with n = 6 this is a regular hexagon with two corners on
// the x axis.
std::vector<Vec> circle(double r, int n)
{
    std::vector<Vec> p;
    for (int k = 0; k < n; ++k) p.push_back({r * std::cos(2 * kPi * k / n), r * std::sin(2 * kPi * k / n), 0});
    return p;
}

// The picture: the solid fitted into `area` of the painter, with its
// dimensions. Returns the solid's outline on the page.
class Drawing {
public:
    Drawing(const Solid& s, const std::vector<Dimension>& dims, View view = View())
        : s_(s), dims_(dims), view_(view)
    {
    }

    QPainterPath paint(QPainter& p, const QRectF& area, QColor colour) const
    {
        // Fits the view: the rotated x and z extents become the page width and height (y is depth
        // and drops out), with one scale for both to keep proportions. Extents of 1.5 by 2.5 in a
        // 240 by 600 area give min(160, 240) = 160 pixels per unit.
        std::vector<Vec> r;
        for (const Vec& x : s_.v) r.push_back(view_.rotate(x));
        double minx = 1e9, maxx = -1e9, minz = 1e9, maxz = -1e9;
        for (const Vec& x : r) {
            minx = std::min(minx, x.x), maxx = std::max(maxx, x.x);
            minz = std::min(minz, x.z), maxz = std::max(maxz, x.z);
        }
        const double scale = std::min(area.width() / (maxx - minx), area.height() / (maxz - minz));
        const QPointF mid = area.center();
        const double cx = (minx + maxx) / 2, cz = (minz + maxz) / 2;
        auto page = [&](Vec x) {
            const Vec q = view_.rotate(x);
            // Centres the solid in the area; z is subtracted because page y grows downwards.
            return QPointF(mid.x() + (q.x - cx) * scale, mid.y() - (q.z - cz) * scale);
        };
        // A direction in view coordinates, where negative y points at the viewer; diffuse shading
        // is each face normal's dot product with it.
        const Vec light = unit({-0.55, -0.75, 0.65});  // upper left, in front

        std::vector<Vec> normals;
        std::vector<bool> front;
        for (const auto& f : s_.faces) {
            const Vec n = view_.rotate(face_normal(s_, f));
            normals.push_back(n);
            // The view is orthographic along +y, so a face whose rotated normal has negative y
            // faces the viewer. Only these are filled; on a convex solid they never overlap on the
            // page, so no depth sorting is needed.
            front.push_back(n.y < 0);
        }

        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        outline.setFillRule(Qt::WindingFill);
        for (size_t i = 0; i < s_.faces.size(); ++i) {
            if (!front[i]) continue;
            QPolygonF poly;
            for (int k : s_.faces[i]) poly << page(s_.v[k]);
            const double diffuse = std::max(0.0, dot(normals[i], light));
            // The half-way vector between the light and the view direction (0, -1, 0); the power
            // 60 confines the highlight to faces turned almost exactly along it, where specular
            // reaches 0.5.
            const Vec half = unit(light + Vec{0, -1, 0});
            const double specular = 0.5 * std::pow(std::max(0.0, dot(normals[i], half)), 60.0);
            // Ambient 0.48 plus up to 0.55 diffuse: a face turned fully to the light gets 1.03
            // times the base colour plus up to 255 * 0.45 * 0.5, about 57, of white, and the
            // clamps hold each channel within 0 to 255.
            const double f = 0.48 + 0.55 * diffuse;
            QColor c(std::clamp(static_cast<int>(colour.red() * f + 255 * 0.45 * specular), 0, 255),
                     std::clamp(static_cast<int>(colour.green() * f + 255 * 0.45 * specular), 0, 255),
                     std::clamp(static_cast<int>(colour.blue() * f + 255 * 0.45 * specular), 0, 255));
            // Stroking each face in its own fill colour widens it by half a pixel, so neighbouring
            // faces overlap instead of leaving a pale antialiased seam.
            p.setPen(QPen(c, 1.0));
            p.setBrush(c);
            p.drawPolygon(poly);
            // The union of the front faces under winding fill is the solid's outline on the page;
            // alpha_tracks() tests points against it.
            outline.addPolygon(poly);
        }

        // Edges: shared by two faces; drawn when they are a fold of the solid.
        std::map<std::pair<int, int>, std::vector<size_t>> edges;
        for (size_t i = 0; i < s_.faces.size(); ++i) {
            const auto& f = s_.faces[i];
            for (size_t k = 0; k < f.size(); ++k) {
                int a = f[k], b = f[(k + 1) % f.size()];
                edges[{std::min(a, b), std::max(a, b)}].push_back(i);
            }
        }
        const QColor ink(40, 50, 60);
        for (const auto& [e, fs] : edges) {
            // In a closed solid each edge belongs to exactly two faces; any other count is
            // skipped.
            if (fs.size() != 2) continue;
            const bool f0 = front[fs[0]], f1 = front[fs[1]];
            // Normals more than about 26 degrees apart count as a fold. A 96-sided cylinder's
            // neighbouring sides differ by 3.75 degrees (dot about 0.998) and are not sharp; a
            // hexagonal prism's sides differ by 60 degrees (dot 0.5) and are.
            const bool sharp = dot(normals[fs[0]], normals[fs[1]]) < 0.9;
            QPen pen(ink, 2.6, Qt::SolidLine, Qt::RoundCap);
            // An edge between a front and a back face is on the silhouette and gets the thickest
            // pen whether sharp or not, which is how smooth solids get their outline; front folds
            // get a thinner pen, back folds of faceted solids a translucent dash, and the rest no
            // line. Edges come after all faces, so dashed ones show through.
            if (f0 != f1) {
                pen.setWidthF(3.2);  // the silhouette
            } else if (f0 && sharp) {
                pen.setWidthF(2.0);
            } else if (!f0 && sharp && !s_.smooth) {
                pen = QPen(QColor(40, 50, 60, 120), 1.4, Qt::DashLine);
            } else {
                continue;
            }
            p.setPen(pen);
            p.drawLine(page(s_.v[e.first]), page(s_.v[e.second]));
        }

        // The shape's centre on the page tells drawDimension() which side of each segment faces
        // outwards.
        const QPointF shapeCentre = page(centre(s_));
        for (const Dimension& d : dims_) drawDimension(p, page(d.a), page(d.b), d, shapeCentre);
        return outline;
    }

private:
    // A filled triangle 13 px long and 10 px wide with its point at `tip`, pointing away from
    // `from`, in the pen colour; that brush stays set on the painter.
    static void arrowHead(QPainter& p, QPointF tip, QPointF from)
    {
        const QPointF d = tip - from;
        const double len = std::hypot(d.x(), d.y());
        if (len <= 0) return;
        const QPointF u = d / len, n(-u.y(), u.x());
        QPolygonF head;
        head << tip << tip - 13 * u + 5 * n << tip - 13 * u - 5 * n;
        p.setBrush(p.pen().color());
        p.drawPolygon(head);
    }

    static void drawDimension(QPainter& p, QPointF a, QPointF b, const Dimension& d, QPointF shapeCentre)
    {
        const QColor blue(20, 70, 170);
        QPointF da = a, db = b;
        QPointF n(0, 0);
        const QPointF dir = b - a;
        const double len = std::hypot(dir.x(), dir.y());
        if (len <= 0) return;
        n = QPointF(-dir.y() / len, dir.x() / len);
        const QPointF mid = (a + b) / 2;
        // Flips the normal to the side away from the shape. A segment from (100, 500) to (200,
        // 500) gives n = (0, 1); with the centre at (150, 300) the dot product with (0, 200) is
        // positive, so n stays and the dimension goes below the solid.
        if (QPointF::dotProduct(n, mid - shapeCentre) < 0) n = -n;
        if (d.outside) {
            // Outside dimensions move 22 px off the solid, with extension lines from 4 px off the
            // solid to 5 px past the dimension line.
            const double gap = 22;
            da = a + gap * n;
            db = b + gap * n;
            p.setPen(QPen(QColor(20, 70, 170, 150), 1.2));
            p.drawLine(a + 4 * n, da + 5 * n);
            p.drawLine(b + 4 * n, db + 5 * n);
        }
        p.setPen(QPen(blue, 2.2));
        p.drawLine(da, db);
        arrowHead(p, db, da);
        // Outside dimensions get arrows at both ends, inside ones only at b, so a radius reads
        // from the centre outwards.
        if (d.outside) arrowHead(p, da, db);

        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPixelSize(30);
        font.setBold(true);
        font.setItalic(true);
        p.setFont(font);
        // The label's centre lies labelAt of the way along the drawn line and 22 px (outside) or
        // 20 px (inside) further out; the text is centred in a 120 by 40 box there.
        const QPointF at = da + d.labelAt * (db - da) + (d.outside ? 22.0 : 20.0) * n;
        const QRectF box(at.x() - 60, at.y() - 20, 120, 40);
        p.setPen(Qt::white);
        // Nine white copies, shifted up to 2 px each way, form a halo that keeps the blue label
        // legible over the shaded solid.
        for (int dx = -2; dx <= 2; dx += 2)
            for (int dy = -2; dy <= 2; dy += 2) p.drawText(box.translated(dx, dy), Qt::AlignCenter, d.label);
        p.setPen(blue);
        p.drawText(box, Qt::AlignCenter, d.label);
    }

    Solid s_;
    std::vector<Dimension> dims_;
    View view_;
};

const QColor kCrystal(135, 200, 190);

// Reports a failure on stderr and returns false instead of stopping, so the callers go on with the
// other pictures.
bool save(const QImage& image, const QString& dir, const QString& name)
{
    const QString path = QDir(dir).filePath(name);
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "make_pictures: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool grain_picture(const QString& dir, const QString& name, const Drawing& drawing)
{
    // A transparent 360 by 720 image; the solid is fitted into the inner 240 by 600, leaving a 60
    // px border for outside dimensions and their labels.
    QImage image(360, 720, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    drawing.paint(p, QRectF(60, 60, 240, 600), kCrystal);
    p.end();
    return save(image, dir, name);
}

// Sizes of the drawings, in the solid's own units (height about 2).
constexpr double kW = 1.0, kL = 0.8, kH = 1.9, kApex = 0.45;

// A counter-clockwise w by l rectangle with a corner at the origin, the order prism() expects for
// its base.
std::vector<Vec> rectangle(double w, double l) { return polygon({{0, 0}, {w, 0}, {w, l}, {0, l}}); }

// A general hexagonal section: W across two corners, L across two flats.
std::vector<Vec> hexagon(double w, double l)
{
    // Corners on the x axis at plus or minus W/2 make W the corner-to-corner width, and flats at
    // plus or minus L/2 make L the width across flats. hexagon(1.25, 0.75) has corners at x =
    // ±0.625 and flats at y = ±0.375 running between x = ±0.278.
    const double a = w / 2, b = w / 4.5, c = l / 2;
    return polygon({{a, 0}, {b, c}, {-b, c}, {-a, 0}, {-b, -c}, {b, -c}});
}

Solid monoclinic(int pyramids, double angle)
{
    // The c axis leans in the a-c plane by the monoclinic angle.
    const double lean = kH * std::tan((angle - 90.0) * kPi / 180.0);
    // At 110 degrees the lean is 1.9 * tan 20 degrees, about 0.69: the top face is shifted that
    // far along x from the base.
    return prism(rectangle(kW, kL), {lean, 0, kH}, pyramids, kApex);
}

Vec triclinic_c(double c, double alpha, double beta, double gamma)
{
    // With a on x and b in the xy plane at gamma, the x component cos(beta) fixes c's angle to a,
    // the y component makes its angle to b equal alpha, and z completes unit length before scaling
    // by c; the angles must leave 1 - cx² - cy² non-negative. For 100, 108 and 97 degrees with c =
    // 1.9 this gives about (-0.59, -0.40, 1.76).
    const double ca = std::cos(alpha), cb = std::cos(beta), cg = std::cos(gamma), sg = std::sin(gamma);
    const double cx = cb, cy = (ca - cb * cg) / sg;
    return c * Vec{cx, cy, std::sqrt(1 - cx * cx - cy * cy)};
}

bool grain_pictures(const QString& dir)
{
    bool ok = true;
    const View view;
    // Sphere and ellipsoid.
    ok &= grain_picture(dir, "Sphere.png",
                        Drawing(ellipsoid(0.8, 0.8, 0.8), {{{0, 0, 0}, {0.8, 0, 0}, "R", false}}, View{0.5, 0.3}));
    // Each Dimension lists a, b, label, outside and labelAt; the ellipsoid's three axes are drawn
    // inside and cross at the centre, so their labels are pushed towards different ends (0.12,
    // 0.9, 0.85) to keep them apart.
    ok &= grain_picture(dir, "Ellipsoid.png",
                        Drawing(ellipsoid(0.5, 0.38, 1.0),
                                {{{-0.5, 0, 0}, {0.5, 0, 0}, "W", false, 0.12},
                                 {{0, -0.38, 0}, {0, 0.38, 0}, "L", false, 0.9},
                                 {{0, 0, -1.0}, {0, 0, 1.0}, "H", false, 0.85}},
                                view));
    // Cylinder.
    {
        // The cylinder is a 96-sided prism marked smooth, so its back seams get no dashes and only
        // the rims and the silhouette are inked.
        Solid s = prism(circle(0.5, 96), {0, 0, kH}, 0, 0);
        s.smooth = true;
        ok &= grain_picture(dir, "Cylinder.png",
                            Drawing(s, {{{0, 0, kH}, {0.5, 0, kH}, "R", false}, {{0.5, 0, 0}, {0.5, 0, kH}, "H"}}, view));
    }
    // Prisms with no, one and two pyramids.
    const char* suffix[] = {"", "1", "2"};
    // py 0, 1 and 2 with suffixes "", "1" and "2": each of the four shapes below yields three
    // files, e.g. Tetragon.png, Tetragon1.png (top pyramid) and Tetragon2.png (both ends), which
    // with Sphere, Ellipsoid, Cylinder and Triclinic makes 16 grain pictures.
    for (int py = 0; py < 3; ++py) {
        const QString sfx = QString::fromLatin1(suffix[py]);
        ok &= grain_picture(dir, "Tetragon" + sfx + ".png",
                            Drawing(prism(rectangle(kW, kL), {0, 0, kH}, py, kApex),
                                    {{{0, 0, 0}, {kW, 0, 0}, "W"}, {{0, kL, 0}, {0, 0, 0}, "L"},
                                     {{kW, 0, 0}, {kW, 0, kH}, "H"}},
                                    view));
        const std::vector<Vec> hex = hexagon(1.25, 0.75);
        // W spans the two corners and L the two flats of the top face; H runs up the vertical edge
        // at hex[5], the corner (0.278, -0.375).
        ok &= grain_picture(dir, "Hexagon" + sfx + ".png",
                            Drawing(prism(hex, {0, 0, kH}, py, kApex),
                                    {{{-0.625, 0, kH}, {0.625, 0, kH}, "W", false, 0.85},
                                     {{0, -0.375, kH}, {0, 0.375, kH}, "L", false, 0.15},
                                     {hex[5], hex[5] + Vec{0, 0, kH}, "H"}},
                                    View{0.45, 0.34}));
        const double r = 0.55;
        const std::vector<Vec> reg = circle(r, 6);
        // The regular hexagon's R runs from the top face's centre to the corner reg[5], so it
        // marks the corner radius 0.55, not the distance to a flat.
        ok &= grain_picture(dir, "HexagonReg" + sfx + ".png",
                            Drawing(prism(reg, {0, 0, kH}, py, kApex),
                                    {{{0, 0, kH}, reg[5] + Vec{0, 0, kH}, "R", false}, {reg[5], reg[5] + Vec{0, 0, kH}, "H"}},
                                    View{0.45, 0.34}));
        // The H arrow ends at the leaned top corner only while this 20 degrees equals the 110
        // passed to monoclinic() minus 90.
        const double lean = kH * std::tan(20.0 * kPi / 180.0);
        ok &= grain_picture(dir, "Monoclinic" + sfx + ".png",
                            Drawing(monoclinic(py, 110.0),
                                    {{{0, 0, 0}, {kW, 0, 0}, "W"}, {{0, kL, 0}, {0, 0, 0}, "L"},
                                     {{kW, 0, 0}, {kW + lean, 0, kH}, "H"}},
                                    view));
    }
    // Triclinic: the three cell angles all differ from 90 degrees.
    {
        const double al = 100 * kPi / 180, be = 108 * kPi / 180, ga = 97 * kPi / 180;
        // b lies in the xy plane at gamma from a; the parallelogram 0, a, a + b, b is swept along
        // c with flat ends.
        const Vec a{kW, 0, 0}, b{kL * std::cos(ga), kL * std::sin(ga), 0};
        const Vec c = triclinic_c(kH, al, be, ga);
        const std::vector<Vec> base = {{0, 0, 0}, a, a + b, b};
        ok &= grain_picture(dir, "Triclinic.png",
                            Drawing(prism(base, c, 0, 0),
                                    {{{0, 0, 0}, a, "a"}, {b, {0, 0, 0}, "b"}, {a, a + c, "c"}}, view));
    }
    return ok;
}

// Alpha tracks: straight paths of one stopping distance from random points in
// the grain; those that leave it (their helium is lost) are red, those that
// stay are green.
void alpha_tracks(QPainter& p, const QPainterPath& grain, double length, std::mt19937& rng)
{
    // Rejection sampling: start points are drawn uniformly in the outline's bounding box and kept
    // only inside it, up to 16 tracks, giving up after 1000 tries. The outline of a convex solid
    // is convex, so a track whose end lies inside never left it.
    const QRectF box = grain.boundingRect();
    std::uniform_real_distribution<double> ux(box.left(), box.right()), uy(box.top(), box.bottom()),
        angle(0, 2 * kPi);
    int drawn = 0;
    for (int tries = 0; drawn < 16 && tries < 1000; ++tries) {
        const QPointF from(ux(rng), uy(rng));
        if (!grain.contains(from)) continue;
        // The direction is uniform over the full circle; `length` is in page pixels, since the
        // outline is in page coordinates.
        const double t = angle(rng);
        const QPointF to = from + QPointF(std::cos(t), std::sin(t)) * length;
        const bool lost = !grain.contains(to);
        const QColor c = lost ? QColor(200, 40, 30) : QColor(20, 130, 50);
        p.setPen(QPen(c, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(from, to);
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        // A larger dot at the start and a smaller one at the end show which way each track runs.
        p.drawEllipse(from, 3.5, 3.5);
        p.drawEllipse(to, 2.5, 2.5);
        ++drawn;
    }
}

bool banners(const QString& dir)
{
    bool ok = true;
    {
        QImage image(1200, 320, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // A diagonal gradient from deep yellow at the top left to near white at the bottom right.
        QLinearGradient sky(0, 0, 1200, 320);
        sky.setColorAt(0, QColor(250, 220, 100));
        sky.setColorAt(0.45, QColor(255, 237, 175));
        sky.setColorAt(1, QColor(255, 252, 240));
        p.fillRect(image.rect(), sky);

        // A grain of apatite with its alpha tracks.
        QRadialGradient glow(170, 160, 150);
        glow.setColorAt(0, QColor(255, 255, 255, 200));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        // The glow's alpha falls to zero at radius 150, so the square it fills shows no corners.
        p.fillRect(QRectF(20, 10, 300, 300), glow);
        // A hexagonal prism pointed at both ends; its returned outline bounds the alpha tracks,
        // and the fixed seed 1957 draws the same tracks on every run.
        const QPainterPath grain = Drawing(prism(circle(0.55, 6), {0, 0, 1.5}, 2, 0.4), {}, View{0.45, 0.4})
                                        .paint(p, QRectF(95, 18, 150, 284), kCrystal);
        std::mt19937 rng(1957);
        // Tracks of 48 px against a grain fitted into an area 150 px wide.
        alpha_tracks(p, grain, 48, rng);

        QFont title(QStringLiteral("DejaVu Sans"));
        title.setPixelSize(72);
        title.setBold(true);
        p.setFont(title);
        // The title is drawn twice, first in translucent white 3 px right and down, which gives it
        // a light shadow.
        p.setPen(QColor(255, 255, 255, 170));
        p.drawText(QRectF(363, 58, 820, 100), Qt::AlignLeft | Qt::AlignVCenter, "Alpha F\u209C ejection");
        p.setPen(QColor(110, 60, 10));
        p.drawText(QRectF(360, 55, 820, 100), Qt::AlignLeft | Qt::AlignVCenter, "Alpha F\u209C ejection");
        QFont sub(QStringLiteral("DejaVu Sans"));
        sub.setPixelSize(30);
        p.setFont(sub);
        p.setPen(QColor(90, 60, 30));
        p.drawText(QRectF(362, 160, 820, 50), Qt::AlignLeft | Qt::AlignVCenter,
                   "Monte Carlo correction factor for (U-Th)/He ages");
        QFont legend(QStringLiteral("DejaVu Sans"));
        legend.setPixelSize(22);
        p.setFont(legend);
        p.setPen(QColor(200, 40, 30));
        p.drawText(QRectF(362, 225, 400, 40), Qt::AlignLeft | Qt::AlignVCenter, "\u25CF alpha ejected");
        p.setPen(QColor(20, 130, 50));
        p.drawText(QRectF(600, 225, 400, 40), Qt::AlignLeft | Qt::AlignVCenter, "\u25CF alpha retained");
        p.end();
        ok &= save(image, dir, "Banner_top_Ft.png");
    }
    {
        // The bottom banner runs the top one's colours left to right, pale at the left and deep at
        // the right, under a 3 px rule along its top edge.
        QImage image(1200, 80, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient band(0, 0, 1200, 0);
        band.setColorAt(0, QColor(255, 252, 240));
        band.setColorAt(0.5, QColor(255, 237, 175));
        band.setColorAt(1, QColor(250, 220, 100));
        p.fillRect(image.rect(), band);
        p.setPen(QPen(QColor(200, 150, 60), 3));
        p.drawLine(0, 2, 1200, 2);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(30);
        font.setItalic(true);
        p.setFont(font);
        p.setPen(QColor(110, 60, 10));
        p.drawText(QRectF(30, 4, 1140, 76), Qt::AlignRight | Qt::AlignVCenter,
                   "thermochron \u2014 low-temperature thermochronology");
        p.end();
        ok &= save(image, dir, "Banner_bot_Ft.png");
    }
    return ok;
}

}  // namespace

int main(int argc, char* argv[])
{
    // QFont and QPainter text drawing need a QGuiApplication, so it is made before any picture.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictures <output directory>\n");
        return 1;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    // mkpath also succeeds when the directory already exists; the exit status is 1 for wrong
    // arguments or a directory that cannot be made.
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "make_pictures: cannot create %s\n", argv[1]);
        return 1;
    }
    // A plain & evaluates both sides, so the grain pictures are drawn even when a banner fails,
    // just as each `ok &=` above still runs after a failure; the status is 1 if any file could not
    // be written.
    const bool ok = banners(dir) & grain_pictures(dir);
    return ok ? 0 : 1;
}
