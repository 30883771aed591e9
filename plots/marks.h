// Marks shared by the figures of data: a marker per dating system, error
// bars, and grain labels placed where they overlap nothing.
#pragma once

#include <string>
#include <vector>

#include "axes.h"
#include "drawing.h"

namespace plots {

enum class MarkerShape { circle, square, triangle, diamond, inverted };

struct Marker {
    MarkerShape shape = MarkerShape::circle;
    Rgb colour;
};

inline constexpr double marker_radius = 3.2;    // pt

// A marker at (x, y), filled in its colour with a thin dark edge.
void draw_marker(Drawing &d, const Marker &m, double x, double y, double r = marker_radius);

// The marker of each dating system: AHe circles, ZHe squares, AFT
// triangles, ZFT inverted triangles, any other a diamond in a colour of its
// own; in the order the systems first appear.
class SystemMarkers {
public:
    const Marker &of(const std::string &system);
    struct Entry {
        std::string system;
        Marker marker;
        int count = 0;
    };
    const std::vector<Entry> &entries() const { return entries_; }
    // Legend entries "AHe, n = 3" (with the counts seen through of()).
    std::vector<LegendEntry> legend() const;

private:
    std::vector<Entry> entries_;
    std::size_t others_ = 0;
};

// What an age of a system is: "raw He age" for (U-Th)/He, "fission-track
// age" for AFT and ZFT, "age" otherwise; and the label an axis of several
// such ages takes ("raw He age", "fission-track age" or "age").
std::string age_kind(const std::string &system);
std::string age_axis_kind(const std::vector<std::string> &systems);

// An error bar from (x0, y0) to (x1, y1) with short caps across its ends,
// added to path (nothing when an end is not finite).
void add_error_bar(Path &path, double x0, double y0, double x1, double y1, double cap = 2);

// Places labels beside points, each clear of every label already in the
// drawing and of the marks it is told to avoid, inside bounds: first right
// beside its point (eight places around it), then further out with a thin
// leader line back to the point, then over marks but never over a label.
// A label with no free place is left out (place returns false) so that the
// figure can say so.
class LabelPlacer {
public:
    LabelPlacer(Drawing &d, const Rect &bounds) : d_(d), bounds_(bounds) {}
    void avoid(const Rect &mark) { marks_.push_back(mark); }
    bool place(const std::string &text, const Font &font, Rgb colour, double x, double y, double clearance);

private:
    bool free_of_labels(const Rect &box) const;
    double on_marks(const Rect &box) const;
    bool leader_clear(Point from, const Rect &box) const;

    Drawing &d_;
    Rect bounds_;
    std::vector<Rect> marks_;
};

}  // namespace plots
