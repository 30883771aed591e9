/*
 * Draws the shared marks of the data figures and decides where grain labels go. draw_marker builds
 * one closed path per shape and fills it. SystemMarkers gives each dating system a marker, keeping
 * the systems in first-seen order with a running count that legend() turns into legend rows.
 * age_kind and age_axis_kind take axis wording from the last two characters of the system names.
 * LabelPlacer keeps the boxes it was told to avoid plus each label it has placed, and tests
 * candidate boxes against those boxes and against every label already in the drawing.
 */
#include "marks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace plots {

void draw_marker(Drawing &d, const Marker &m, double x, double y, double r)
{
    Path p;
    switch (m.shape) {
    case MarkerShape::circle: p.circle(x, y, r); break;
    // The half side is 0.88 r, so with r = 3.2 the square spans about 5.6 pt, a little less than
    // the circle's 6.4 pt width.
    case MarkerShape::square: p.rect({x - 0.88 * r, y - 0.88 * r, 1.76 * r, 1.76 * r}); break;
    case MarkerShape::triangle:
    case MarkerShape::inverted: {
        // With s = 1 the apex lies at y − 1.2 r and the base at y + 0.8 r; s = −1 mirrors both
        // about y, which gives the inverted shape.
        const double s = m.shape == MarkerShape::triangle ? 1 : -1;
        p.move_to(x, y - s * 1.2 * r);
        p.line_to(x + 1.1 * r, y + s * 0.8 * r);
        p.line_to(x - 1.1 * r, y + s * 0.8 * r);
        p.close();
        break;
    }
    case MarkerShape::diamond:
        p.move_to(x, y - 1.25 * r);
        p.line_to(x + 1.25 * r, y);
        p.line_to(x, y + 1.25 * r);
        p.line_to(x - 1.25 * r, y);
        p.close();
        break;
    }
    // Every shape goes through this one call with opaque fill and the same edge pen, so markers
    // differ only in outline and fill colour.
    d.fill_and_stroke(std::move(p), m.colour, 1, {hex(0x222222), 0.4});
}

// Lookup is a linear scan by exact name. A new system is appended, so entries_ keeps first-seen
// order and a later call with the same name returns the same marker. Every call, for a new or a
// known system, adds one to that system's count.
const Marker &SystemMarkers::of(const std::string &system)
{
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry &e) { return e.system == system; });
    if (it == entries_.end()) {
        Marker m;
        // Any other name, the empty one included, gets a diamond in a cycling colour. others_
        // counts these systems from 0, so the third one gets colour 4 + 2 % (series_colour_count −
        // 4), and the colours repeat once series_colour_count − 4 of them have been seen.
        if (system == "AHe")
            m = {MarkerShape::circle, series_colour(0)};
        else if (system == "ZHe")
            m = {MarkerShape::square, series_colour(1)};
        else if (system == "AFT")
            m = {MarkerShape::triangle, series_colour(2)};
        else if (system == "ZFT")
            m = {MarkerShape::inverted, series_colour(3)};
        else
            m = {MarkerShape::diamond, series_colour(4 + others_++ % (series_colour_count - 4))};
        // The count starts at 0 and is raised just below, so a new entry leaves this call with 1.
        it = entries_.insert(entries_.end(), Entry{system, m, 0});
    }
    ++it->count;
    return it->marker;
}

std::vector<LegendEntry> SystemMarkers::legend() const
{
    std::vector<LegendEntry> out;
    // There is one row per system, in first-seen order. The lambda captures the marker by value,
    // so the row's drawing does not depend on entries_ afterwards. The marker is centred in the
    // swatch rectangle the row is given.
    for (const Entry &e : entries_)
        out.push_back({(e.system.empty() ? std::string("no system given") : e.system) + ", n = " + std::to_string(e.count),
                       [m = e.marker](Drawing &d, const Rect &s) { draw_marker(d, m, s.x + s.w / 2, s.y + s.h / 2); }});
    return out;
}

namespace {

bool ends_with(const std::string &s, const std::string &end)
{
    // The size test comes first, so compare never gets a start past the end; "AHe" matches "He" by
    // its last two characters.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string age_kind(const std::string &system)
{
    if (ends_with(system, "He"))
        return "raw He age";
    if (ends_with(system, "FT"))
        return "fission-track age";
    return "age";
}

// Returns the common kind when all systems agree and "age" as soon as two differ. For example,
// {"AHe", "ZHe"} gives "raw He age" but {"AHe", "AFT"} gives "age". An empty list also gives
// "age".
std::string age_axis_kind(const std::vector<std::string> &systems)
{
    std::string kind;
    for (const std::string &s : systems) {
        const std::string k = age_kind(s);
        if (kind.empty())
            kind = k;
        else if (kind != k)
            return "age";
    }
    return kind.empty() ? "age" : kind;
}

void add_error_bar(Path &path, double x0, double y0, double x1, double y1, double cap)
{
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;
    // Only an exactly horizontal bar gets vertical caps; vertical and slanted bars get horizontal
    // ones. Each cap reaches cap to both sides of its end, so the default of 2 draws ticks 4 long.
    const bool horizontal = y0 == y1;
    path.move_to(x0, y0);
    path.line_to(x1, y1);
    for (const auto &[x, y] : {std::pair{x0, y0}, std::pair{x1, y1}}) {
        path.move_to(horizontal ? x : x - cap, horizontal ? y - cap : y);
        path.line_to(horizontal ? x : x + cap, horizontal ? y + cap : y);
    }
}

// Only Label items count. A box that merely touches a label, with zero overlap area, is still
// free.
bool LabelPlacer::free_of_labels(const Rect &box) const
{
    for (const Item &item : d_.items())
        if (const auto *l = std::get_if<Label>(&item); l != nullptr && overlap_area(box, l->box) > 0)
            return false;
    return true;
}

// Overlaps are summed, so a box over two marks scores higher than one over a single mark; place()
// minimises this score in its fallback pass.
double LabelPlacer::on_marks(const Rect &box) const
{
    double area = 0;
    for (const Rect &m : marks_)
        area += overlap_area(box, m);
    return area;
}

// Samples 19 small 0.6 × 0.6 dots at twentieths of the straight line from the point to the nearest
// point of the box, skipping both ends. Any dot that touches a label rejects the spot. Marks are
// not tested here.
bool LabelPlacer::leader_clear(Point from, const Rect &box) const
{
    const Point to{std::clamp(from.x, box.x, box.right()), std::clamp(from.y, box.y, box.bottom())};
    for (int i = 1; i < 20; ++i) {
        const double f = i / 20.0;
        const Rect dot{from.x + f * (to.x - from.x) - 0.3, from.y + f * (to.y - from.y) - 0.3, 0.6, 0.6};
        if (!free_of_labels(dot))
            return false;
    }
    return true;
}

bool LabelPlacer::place(const std::string &text, const Font &font, Rgb colour, double x, double y, double clearance)
{
    // A non-finite position places nothing, and the label counts as left out.
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    struct Spot {
        Point anchor;
        HAlign h;
        VAlign v;
        int ring;
    };
    // Ring 0: the eight places beside the point (the diagonals first, as
    // error bars take the four sides); then rings further out, sixteen
    // directions each.
    std::vector<Spot> spots = {
        {{x + clearance, y - clearance}, HAlign::left, VAlign::bottom, 0},
        {{x + clearance, y + clearance}, HAlign::left, VAlign::top, 0},
        {{x - clearance, y - clearance}, HAlign::right, VAlign::bottom, 0},
        {{x - clearance, y + clearance}, HAlign::right, VAlign::top, 0},
        {{x + clearance, y}, HAlign::left, VAlign::middle, 0},
        {{x - clearance, y}, HAlign::right, VAlign::middle, 0},
        {{x, y - clearance}, HAlign::centre, VAlign::bottom, 0},
        {{x, y + clearance}, HAlign::centre, VAlign::top, 0},
    };
    // Five outer rings, each 1.3 font sizes further out; with clearance 4.7 and a 7 pt font, ring
    // 1 lies at 13.8 and ring 5 at 50.2. Directions start at −π/4 and step by π/8. The alignment
    // makes each label extend away from the point, and centre or middle is used where the cosine
    // or sine is within ±0.3.
    for (int ring = 1; ring <= 5; ++ring) {
        const double r = clearance + ring * 1.3 * font.size;
        for (int k = 0; k < 16; ++k) {
            const double a = 2 * std::numbers::pi * k / 16 - std::numbers::pi / 4;
            const double c = std::cos(a), s = std::sin(a);
            spots.push_back({{x + r * c, y + r * s},
                             c > 0.3 ? HAlign::left : c < -0.3 ? HAlign::right : HAlign::centre,
                             s > 0.3 ? VAlign::top : s < -0.3 ? VAlign::bottom : VAlign::middle, ring});
        }
    }
    // A box must lie wholly within bounds_; touching an edge is allowed.
    auto inside = [&](const Rect &b) {
        return b.x >= bounds_.x && b.y >= bounds_.y && b.right() <= bounds_.right() && b.bottom() <= bounds_.bottom();
    };
    const TextMetrics metrics = measure_text(text, font);
    const Spot *chosen = nullptr;
    // Clear of labels and marks first; failing that, clear of labels and
    // on the fewest marks, as close as can be.
    for (const Spot &s : spots) {
        // The first pass takes the first spot in list order that passes every test, so a spot
        // beside the point always beats one further out.
        const Rect b = Drawing::box_of(metrics, s.anchor.x, s.anchor.y, s.h, s.v);
        if (inside(b) && on_marks(b) == 0 && free_of_labels(b) && (s.ring == 0 || leader_clear({x, y}, b))) {
            chosen = &s;
            break;
        }
    }
    // The fallback keeps only rings 0 and 1 and allows overlap with marks. It takes the spot with
    // the least total mark overlap; the strict < keeps the earlier spot on a tie.
    if (chosen == nullptr) {
        double least = std::numeric_limits<double>::infinity();
        for (const Spot &s : spots) {
            const Rect b = Drawing::box_of(metrics, s.anchor.x, s.anchor.y, s.h, s.v);
            if (s.ring > 1 || !inside(b) || !free_of_labels(b) || (s.ring > 0 && !leader_clear({x, y}, b)))
                continue;
            if (const double m = on_marks(b); m < least) {
                least = m;
                chosen = &s;
            }
        }
    }
    if (chosen == nullptr)
        return false;
    const Rect box = d_.text(text, font, colour, chosen->anchor.x, chosen->anchor.y, chosen->h, chosen->v);
    // Ring 0 labels sit right at the point and get no leader.
    if (chosen->ring > 0) {
        // From the edge of the marker to the nearest point of the label.
        const Point to{std::clamp(x, box.x, box.right()), std::clamp(y, box.y, box.bottom())};
        const double dx = to.x - x, dy = to.y - y, len = std::hypot(dx, dy);
        // The leader starts one unit inside the clearance circle. It is drawn only when the
        // label's nearest point lies further away than clearance.
        if (len > clearance) {
            Path leader;
            leader.move_to(x + dx / len * (clearance - 1), y + dy / len * (clearance - 1));
            leader.line_to(to.x, to.y);
            d_.stroke(std::move(leader), {grey, 0.4});
        }
    }
    // The new box joins marks_, so later labels avoid it through on_marks as well as through its
    // Label item in the drawing.
    marks_.push_back(box);
    return true;
}

}  // namespace plots
