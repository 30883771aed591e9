/*
 * Shows a pixmap, held only by pointer, in a centred child label scaled to the frame's size with
 * its aspect ratio kept. The frame filters its own events: each resize rescales the picture, and a
 * show applies the minimum size setDeferredMinimumSize stored. setPicture only swaps the pointer,
 * so after the pixmap changes the caller must call fit.
 */
#include "Qt_ScalablePixmap.h"

#include <QLabel>
#include <QPixmap>

Qt_ScalablePixmap::Qt_ScalablePixmap(QWidget* parent, const QPixmap* picture)
    : QFrame(parent), watched_(this), label_(new QLabel(this)), picture_(picture)
{
    setFrameStyle(0);
    label_->setAlignment(Qt::AlignCenter);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    setSizePolicy(policy);
    installEventFilter(this);
}

void Qt_ScalablePixmap::setPicture(const QPixmap* picture) { picture_ = picture; }

void Qt_ScalablePixmap::fit()
{
    if (picture_ == nullptr || picture_->isNull()) {
        label_->clear();
    } else {
        label_->setPixmap(picture_->scaled(width(), height(), Qt::KeepAspectRatio,
                                           Qt::SmoothTransformation));
    }
    // The label has no layout of its own: pinning its size to the frame's
    // keeps the picture centred in the whole frame.
    label_->setMinimumSize(width(), height());
    label_->setMaximumSize(width(), height());
}

void Qt_ScalablePixmap::setDeferredMinimumSize(int width, int height)
{
    deferredMinWidth_ = width;
    deferredMinHeight_ = height;
    // Until the frame is shown only sizeHint reflects the request: a current minimum of 0 × 0 and
    // a request of 150 × 300 give a hint of 150 × 300.
    preferred_ = minimumSize().expandedTo(QSize(width, height));
    if (isVisible()) setMinimumSize(width, height);
}

QSize Qt_ScalablePixmap::sizeHint() const
{
    return preferred_.isValid() && !preferred_.isEmpty() ? preferred_ : QFrame::sizeHint();
}

bool Qt_ScalablePixmap::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watched_) {
        if (event->type() == QEvent::Resize) {
            lastEvent_ = event->type();
            fit();
        } else if (event->type() == QEvent::Show) {
            lastEvent_ = event->type();
            setMinimumSize(deferredMinWidth_, deferredMinHeight_);
        }
    }
    return QFrame::eventFilter(watched, event);
}
