/*
 * Draws the time-temperature constraints (the start box, further boxes, today's temperature with
 * its standard deviation and an optional temperature range) on axes with time running right to the
 * present at 0 and temperature growing downward, and lets the mouse edit them. A press chooses
 * what to drag and records it in drag_, dragWhich_, pressAt_ and before_; each move reshapes c_ on
 * a snapped grid through dragTo and emits edited; the release refits the axes with followStartBox.
 * The axes and grid steps stay fixed during a drag, so the mapping between pixels and values does
 * not shift under the cursor.
 */
#include "tt_canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The smallest of 1, 2 and 5 times a power of ten that is at least x.
double nice_step(double x)
{
    // Zero, negative and NaN input all give 1. For x = 37 the power is 10; 10 and 20 fall short,
    // so 50 is returned. The 1e-12 slack lets an x a hair above 20, from rounding, still give 20.
    if (!(x > 0)) return 1;
    const double power = std::pow(10.0, std::floor(std::log10(x)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= x * (1 - 1e-12)) return m * power;
    return 10 * power;
}

constexpr double kGrab = 5;         // pixels within which an edge is grabbed
constexpr double kMinDrag = 4;      // pixels a press must move to draw a box

const QColor kStartColour(40, 90, 200);
const QColor kBoxColour(215, 110, 20);
const QColor kPresentColour(170, 20, 60);

QString label_number(double v) { return number_text(std::abs(v) < 1e-9 ? 0 : v); }

}  // namespace

TtCanvas::TtCanvas(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TtCanvas"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The axes are fitted at once, so the coordinate maps already have a nonzero span before any
    // constraints arrive.
    followStartBox();
}

void TtCanvas::setConstraints(const TtConstraints& c)
{
    c_ = c;
    // A selection whose index is past the new number of boxes is cleared.
    if (selected_ >= static_cast<int>(c_.boxes.size())) setSelected(kNone);
    // A drag in progress keeps its axes; a change from elsewhere moves them.
    if (drag_ == Drag::None) followStartBox();
    update();
}

void TtCanvas::setSelected(int which)
{
    if (which == selected_) return;
    selected_ = which;
    update();
    emit selectionChanged(which);
}

void TtCanvas::followStartBox()
{
    // Time: from a tenth before the oldest start to the present.
    const double span = std::max(1.0, -c_.start.tMin);
    const double tick = nice_step(span / 8);
    tLeft_ = -std::ceil(span * 1.08 / tick) * tick;
    // Temperature: from 0 C (or below, for what lies below it) to a tenth
    // past the hottest start.
    double low = std::min({0.0, c_.start.TMin, c_.presentMean - c_.presentSd});
    double high = std::max({c_.start.TMax, c_.presentMean + c_.presentSd, 1.0});
    for (const TtBox& b : c_.boxes) {
        low = std::min(low, b.TMin);
        high = std::max(high, b.TMax);
    }
    const double Ttick = nice_step((high - low) / 8);
    TTop_ = std::floor(low / Ttick) * Ttick;
    TBottom_ = std::ceil((high + 0.08 * (high - low)) / Ttick) * Ttick;
    // Snapping steps are about a two-hundredth of each axis; in the example above both are 1.
    tStep_ = nice_step(-tLeft_ / 200);
    TStep_ = nice_step((TBottom_ - TTop_) / 200);
}

QRectF TtCanvas::plotRect() const
{
    const QFontMetrics fm(font());
    // The left margin fits a tick label as wide as "-1000" plus the rotated axis title, and the
    // size floor of 10 keeps the maps finite on a tiny widget.
    const double left = fm.horizontalAdvance(QStringLiteral("-1000")) + fm.height() + 14;
    const double top = fm.height() * 1.5 + 8;
    return QRectF(left, top, std::max(10.0, width() - left - 24), std::max(10.0, height() - top - 2.5 * fm.height() - 14));
}

QPointF TtCanvas::toScreen(double t, double T) const
{
    const QRectF p = plotRect();
    // tLeft_ maps to the left edge and 0 to the right; TTop_, the coolest value, maps to the top
    // edge.
    return {p.left() + (t - tLeft_) / (0 - tLeft_) * p.width(), p.top() + (T - TTop_) / (TBottom_ - TTop_) * p.height()};
}

double TtCanvas::timeAt(double x) const
{
    const QRectF p = plotRect();
    return tLeft_ + (x - p.left()) / p.width() * (0 - tLeft_);
}

double TtCanvas::temperatureAt(double y) const
{
    const QRectF p = plotRect();
    return TTop_ + (y - p.top()) / p.height() * (TBottom_ - TTop_);
}

// Adding 0.0 turns a rounded -0.0 into +0.0, so a snapped value never reads as "-0".
double TtCanvas::snapTime(double t) const { return std::round(t / tStep_) * tStep_ + 0.0; }
double TtCanvas::snapTemperature(double T) const { return std::round(T / TStep_) * TStep_ + 0.0; }

QRectF TtCanvas::boxRect(const TtBox& b) const
{
    return QRectF(toScreen(b.tMin, b.TMin), toScreen(b.tMax, b.TMax)).normalized();
}

TtBox* TtCanvas::boxAt(int which)
{
    // Returns the start box for kStart, a box for a valid index, and null for anything else.
    if (which == kStart) return &c_.start;
    if (which >= 0 && which < c_.boxes.size()) return &c_.boxes[which];
    return nullptr;
}

bool TtCanvas::hit(const QPointF& at, int* which, int* edges) const
{
    // The selected box first, then the boxes from the top one down, then the
    // start box (drawn under them).
    QVector<int> order;
    if (selected_ != kNone) order << selected_;
    // The order matches painting in reverse, so the box seen on top wins, except that the selected
    // box is tried first.
    for (int i = static_cast<int>(c_.boxes.size()) - 1; i >= 0; --i) order << i;
    order << kStart;
    for (int w : order) {
        const TtBox& b = w == kStart ? c_.start : c_.boxes[w];
        const QRectF r = boxRect(b);
        if (!r.adjusted(-kGrab, -kGrab, kGrab, kGrab).contains(at)) continue;
        int e = 0;
        // Left is tested before Right, and Top before Bottom, so in a box narrower than two grab
        // widths the left or top edge is taken.
        if (std::abs(at.x() - r.left()) <= kGrab) e |= Left;
        else if (std::abs(at.x() - r.right()) <= kGrab) e |= Right;
        if (std::abs(at.y() - r.top()) <= kGrab) e |= Top;
        else if (std::abs(at.y() - r.bottom()) <= kGrab) e |= Bottom;
        if (e == 0 && !r.contains(at)) continue;
        *which = w;
        *edges = e;
        return true;
    }
    return false;
}

void TtCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    setFocus();
    const QPointF at = event->localPos();
    pressAt_ = at;
    const QPointF dot = toScreen(0, c_.presentMean);
    const QPointF barEnd = toScreen(0, c_.presentMean + c_.presentSd);
    int which = kNone, edges = 0;
    // The end of the deviation bar is tried before the mean dot, so when the deviation is small
    // and the two overlap, the bar end is grabbed.
    if (QLineF(at, barEnd).length() <= kGrab + 1) {
        drag_ = Drag::PresentSd;
    } else if (QLineF(at, dot).length() <= kGrab + 2) {
        drag_ = Drag::PresentMean;
    } else if (hit(at, &which, &edges)) {
        setSelected(which);
        drag_ = edges == 0 ? Drag::Move : Drag::Resize;
        dragWhich_ = which;
        dragEdges_ = edges;
        // Move offsets from this copy of the box at press time, so steps do not accumulate
        // rounding during the drag.
        before_ = *boxAt(which);
    } else if (plotRect().contains(at)) {
        setSelected(kNone);
        drag_ = Drag::Create;
        // A press outside the plot that hits nothing leaves drag_ at None, so moves only update
        // the cursor.
        dragWhich_ = kNone;
    }
}

void TtCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->localPos();
    if (drag_ == Drag::None) {
        updateCursor(at);
        return;
    }
    dragTo(at);
}

void TtCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || drag_ == Drag::None) return;
    dragTo(event->localPos());
    drag_ = Drag::None;
    // The axes refit only now; this is the point where a box dragged past the edges comes back
    // into view.
    followStartBox();
    update();
    emit edited();
}

void TtCanvas::dragTo(const QPointF& at)
{
    const double t = timeAt(at.x()), T = temperatureAt(at.y());
    switch (drag_) {
    case Drag::None:
        return;
    case Drag::PresentMean:
        c_.presentMean = snapTemperature(T);
        break;
    case Drag::PresentSd:
        // The deviation is the snapped distance from the mean, never below one temperature step,
        // so the bar cannot vanish.
        c_.presentSd = std::max(TStep_, snapTemperature(std::abs(T - c_.presentMean)));
        break;
    case Drag::Create: {
        if (dragWhich_ == kNone) {
            // A press that moves less than kMinDrag pixels creates no box, so a click on empty
            // space only clears the selection.
            if (QLineF(at, pressAt_).length() < kMinDrag) return;
            c_.boxes.append(TtBox{});
            dragWhich_ = static_cast<int>(c_.boxes.size()) - 1;
            setSelected(dragWhich_);
        }
        // Corners on the grid, the box within the past and at least one
        // grid step wide and tall.
        const double t0 = std::min(0.0, snapTime(timeAt(pressAt_.x())));
        const double T0 = snapTemperature(temperatureAt(pressAt_.y()));
        const double t1 = std::min(0.0, snapTime(t));
        const double T1 = snapTemperature(T);
        TtBox& b = c_.boxes[dragWhich_];
        b.tMin = std::min(t0, t1);
        b.tMax = std::max(t0, t1);
        if (b.tMax - b.tMin < tStep_) b.tMin = b.tMax - tStep_;
        b.TMin = std::min(T0, T1);
        b.TMax = std::max(T0, T1);
        if (b.TMax - b.TMin < TStep_) b.TMax = b.TMin + TStep_;
        break;
    }
    case Drag::Move: {
        TtBox& b = *boxAt(dragWhich_);
        double dt = snapTime(t - timeAt(pressAt_.x()));
        const double dT = snapTemperature(T - temperatureAt(pressAt_.y()));
        // The start box stays in the past; a box stays before the present.
        const double latest = dragWhich_ == kStart ? -tStep_ : 0.0;
        // The shift is capped so tMax ends no later than latest. For example, with before_.tMax =
        // -5, a box can move at most 5 Ma right, and the start box at most 5 - tStep_. Temperature
        // has no cap.
        dt = std::min(dt, latest - before_.tMax);
        b.tMin = before_.tMin + dt;
        b.tMax = before_.tMax + dt;
        b.TMin = before_.TMin + dT;
        b.TMax = before_.TMax + dT;
        break;
    }
    case Drag::Resize: {
        TtBox& b = *boxAt(dragWhich_);
        const double latest = dragWhich_ == kStart ? -tStep_ : 0.0;
        // Each dragged edge stays at least one step from the opposite edge, which is read from the
        // box as it is now, not from before_.
        if (dragEdges_ & Left) b.tMin = std::min(snapTime(t), b.tMax - tStep_);
        if (dragEdges_ & Right) b.tMax = std::clamp(snapTime(t), b.tMin + tStep_, latest);
        if (dragEdges_ & Top) b.TMin = std::min(snapTemperature(T), b.TMax - TStep_);
        if (dragEdges_ & Bottom) b.TMax = std::max(snapTemperature(T), b.TMin + TStep_);
        break;
    }
    }
    update();
    emit edited();
}

void TtCanvas::updateCursor(const QPointF& at)
{
    int which = kNone, edges = 0;
    if (QLineF(at, toScreen(0, c_.presentMean + c_.presentSd)).length() <= kGrab + 1 ||
        QLineF(at, toScreen(0, c_.presentMean)).length() <= kGrab + 2) {
        setCursor(Qt::SizeVerCursor);
    } else if (hit(at, &which, &edges)) {
        const bool horizontal = edges & (Left | Right), vertical = edges & (Top | Bottom);
        // Top-left and bottom-right corners take the falling diagonal cursor, and the other two
        // corners take the rising one.
        if (horizontal && vertical)
            setCursor(((edges & Left) != 0) == ((edges & Top) != 0) ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
        else if (horizontal)
            setCursor(Qt::SizeHorCursor);
        else if (vertical)
            setCursor(Qt::SizeVerCursor);
        else
            setCursor(Qt::SizeAllCursor);
    } else {
        setCursor(plotRect().contains(at) ? Qt::CrossCursor : Qt::ArrowCursor);
    }
}

void TtCanvas::keyPressEvent(QKeyEvent* event)
{
    // Acts only when selected_ is a box index (0 or more). The boxes after it shift down by one,
    // so the selection is cleared rather than left on a neighbour.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && selected_ >= 0) {
        c_.boxes.remove(selected_);
        setSelected(kNone);
        emit edited();
        update();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TtCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().window());
    const QRectF plot = plotRect();
    p.fillRect(plot, Qt::white);
    const QFontMetrics fm(font());
    const QColor text = palette().color(QPalette::WindowText);

    // Grid and ticks.
    const double tTick = nice_step(-tLeft_ / 8), TTick = nice_step((TBottom_ - TTop_) / 8);
    p.setPen(QPen(QColor(225, 225, 225), 1));
    // Vertical grid lines step left from 0, so the present always has one. The 1e-9 slack keeps
    // the last line despite rounding in the repeated subtraction.
    for (double t = 0; t >= tLeft_ - 1e-9; t -= tTick) p.drawLine(toScreen(t, TTop_), toScreen(t, TBottom_));
    for (double T = std::ceil(TTop_ / TTick) * TTick; T <= TBottom_ + 1e-9; T += TTick)
        p.drawLine(toScreen(tLeft_, T), toScreen(0, T));
    p.setPen(text);
    for (double t = 0; t >= tLeft_ - 1e-9; t -= tTick) {
        const QPointF x = toScreen(t, TBottom_);
        p.drawLine(x, x + QPointF(0, 4));
        p.drawText(QRectF(x.x() - 40, x.y() + 5, 80, fm.height()), Qt::AlignHCenter, label_number(t));
    }
    for (double T = std::ceil(TTop_ / TTick) * TTick; T <= TBottom_ + 1e-9; T += TTick) {
        const QPointF y = toScreen(tLeft_, T);
        p.drawLine(y, y - QPointF(4, 0));
        p.drawText(QRectF(y.x() - 60, y.y() - fm.height() / 2.0, 54, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   label_number(T));
    }
    p.drawRect(plot);
    p.drawText(QRectF(plot.left(), plot.bottom() + fm.height() + 8, plot.width(), fm.height()), Qt::AlignHCenter,
               tr("time (Ma)"));
    p.save();
    p.translate(fm.height() * 0.2, plot.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-plot.height() / 2, 0, plot.height(), fm.height() + 2), Qt::AlignHCenter,
               tr("temperature (%1C)").arg(QChar(0x00B0)));
    p.restore();

    // Boxes and the range lines are clipped to the plot so a box dragged off the axes does not
    // paint over labels; today's marker is drawn after clipping ends, on the right border at time
    // 0.
    p.setClipRect(plot);
    // The free nodes' temperature range, when it is set.
    if (c_.trange) {
        p.setPen(QPen(QColor(120, 120, 120), 1, Qt::DotLine));
        for (double T : {c_.trange->low, c_.trange->high}) p.drawLine(toScreen(tLeft_, T), toScreen(0, T));
    }
    const auto drawBox = [&](const TtBox& b, const QColor& colour, const QString& name, bool selected, bool dashed) {
        const QRectF r = boxRect(b);
        QColor fill = colour;
        fill.setAlpha(selected ? 70 : 40);
        p.setBrush(fill);
        p.setPen(QPen(colour, selected ? 2.5 : 1.5, dashed ? Qt::DashLine : Qt::SolidLine));
        p.drawRect(r);
        p.setPen(colour.darker(130));
        p.drawText(r.adjusted(4, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop, name);
        if (selected) {
            p.setBrush(Qt::white);
            p.setPen(QPen(colour, 1.5));
            for (const QPointF& corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
                p.drawRect(QRectF(corner - QPointF(3.5, 3.5), QSizeF(7, 7)));
        }
    };
    // The start box is drawn first and dashed, so the other boxes lie over it, matching the order
    // hit tests in reverse.
    drawBox(c_.start, kStartColour, tr("start"), selected_ == kStart, true);
    for (int i = 0; i < c_.boxes.size(); ++i) {
        const TtBox& b = c_.boxes[i];
        // Box numbers in labels are 1-based, so index 0 reads "box 1".
        drawBox(b, kBoxColour, b.sample.isEmpty() ? tr("box %1").arg(i + 1) : tr("box %1 (%2)").arg(i + 1).arg(b.sample),
                selected_ == i, false);
    }
    p.setClipping(false);

    // Today's temperature: the mean and one standard deviation either side.
    const QPointF dot = toScreen(0, c_.presentMean);
    const QPointF up = toScreen(0, c_.presentMean - c_.presentSd), down = toScreen(0, c_.presentMean + c_.presentSd);
    p.setPen(QPen(kPresentColour, 2));
    p.drawLine(up, down);
    p.drawLine(up - QPointF(5, 0), up + QPointF(5, 0));
    p.drawLine(down - QPointF(5, 0), down + QPointF(5, 0));
    p.setBrush(kPresentColour);
    p.drawEllipse(dot, 4.5, 4.5);
    p.setPen(kPresentColour);
    const QString present = tr("today %1 %2 %3%4C").arg(label_number(c_.presentMean)).arg(QChar(0x00B1)).arg(label_number(c_.presentSd)).arg(QChar(0x00B0));
    const double w = fm.horizontalAdvance(present);
    p.drawText(QRectF(plot.right() - w - 8, plot.top() - fm.height() - 4, w + 8, fm.height()), Qt::AlignRight, present);
}
