// The t-T canvas of the Constraints tab: time in Ma (the past to the left,
// the present at the right edge), temperature in degrees C (increasing
// downwards, as thermal histories are drawn), with axes that follow the
// start box. The start box and each box are drawn, moved (drag inside) and
// resized (drag an edge or a corner); dragging on an empty place draws a new
// box; the present-day temperature is a dot at 0 Ma (drag it) with its
// standard deviation as a bar (drag its end). Values snap to a grid of about
// a two-hundredth of each axis (1 Myr and 1 C for the usual ranges).
#pragma once

#include "constraints_file.h"

#include <QWidget>

class TtCanvas : public QWidget {
    Q_OBJECT
public:
    // What is selected: nothing, the start box, or box i (0-based).
    static constexpr int kNone = -2;
    static constexpr int kStart = -1;

    explicit TtCanvas(QWidget* parent = nullptr);

    void setConstraints(const TtConstraints& c);
    const TtConstraints& constraints() const { return c_; }
    int selected() const { return selected_; }
    void setSelected(int which);

    // The axes: time from tLeft() to 0 Ma, temperature from TTop() (the top
    // edge) to TBottom().
    double tLeft() const { return tLeft_; }
    double TTop() const { return TTop_; }
    double TBottom() const { return TBottom_; }
    QRectF plotRect() const;
    QPointF toScreen(double t, double T) const;
    double timeAt(double x) const;
    double temperatureAt(double y) const;
    // The grid the mouse snaps to.
    double timeStep() const { return tStep_; }
    double temperatureStep() const { return TStep_; }

    QSize sizeHint() const override { return {720, 520}; }
    QSize minimumSizeHint() const override { return {360, 260}; }

signals:
    // The constraints changed under the mouse or the keyboard (once a drag
    // ends, and at each step while it goes on).
    void edited();
    void selectionChanged(int which);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum Edge { Left = 1, Right = 2, Top = 4, Bottom = 8 };
    enum class Drag { None, Move, Resize, Create, PresentMean, PresentSd };

    void followStartBox();
    TtBox* boxAt(int which);
    QRectF boxRect(const TtBox& b) const;
    // The box and the edges under a point (edges 0: inside).
    bool hit(const QPointF& at, int* which, int* edges) const;
    double snapTime(double t) const;
    double snapTemperature(double T) const;
    void dragTo(const QPointF& at);
    void updateCursor(const QPointF& at);

    TtConstraints c_;
    int selected_ = kNone;
    double tLeft_ = -160, TTop_ = 0, TBottom_ = 200;
    double tStep_ = 1, TStep_ = 1;

    Drag drag_ = Drag::None;
    int dragWhich_ = kNone;
    int dragEdges_ = 0;
    QPointF pressAt_;
    TtBox before_;
};
