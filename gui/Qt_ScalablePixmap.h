// A frame that shows a picture fitted to its own size, keeping the picture's
// proportions, so banners and grain drawings follow the window when it is
// resized.
#pragma once

#include <QEvent>
#include <QFrame>

class QLabel;
class QPixmap;

class Qt_ScalablePixmap : public QFrame {
    Q_OBJECT
public:
    // The picture is not owned and may be null (the frame then stays empty).
    Qt_ScalablePixmap(QWidget* parent, const QPixmap* picture);

    void setPicture(const QPixmap* picture);
    // Scales the picture to the frame's current size now.
    void fit();
    // The minimum size the frame keeps once shown; applied at once when the
    // frame is already visible. It lets a window open at the initial minimum
    // size and be shrunk afterwards.
    void setDeferredMinimumSize(int width, int height);

    QLabel* label() const { return label_; }
    QEvent::Type lastEvent() const { return lastEvent_; }
    // The frame asks the layout for the larger of its initial and deferred
    // minimum sizes, so a window opens with its pictures at full size.
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QObject* watched_ = nullptr;
    QEvent::Type lastEvent_ = QEvent::None;
    QLabel* label_ = nullptr;
    const QPixmap* picture_ = nullptr;
    int deferredMinWidth_ = 0;
    int deferredMinHeight_ = 0;
    QSize preferred_;
};
