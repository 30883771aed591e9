/*
 * Reads a track-length file into 20 counts of 1 um bins plus a summary line, and paints them as a
 * bar chart above that summary. showFile and clear set counts_, summary_ and fault_ and request a
 * repaint. paintEvent reads only these three fields: it always draws the text, and draws the bars
 * only when counts_ is not empty.
 */
#include "lengths_preview.h"

#include "models/sample.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// Confined tracks are at most about 18 um long (unannealed induced tracks
// are about 16 um): 20 bins cover every real length.
constexpr int kBins = 20;
}  // namespace

LengthsPreview::LengthsPreview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LengthsPreview"));
}

void LengthsPreview::clear(const QString& note)
{
    // An empty counts_ is what tells paintEvent to draw only the note.
    counts_.clear();
    summary_ = note;
    fault_ = false;
    update();
}

void LengthsPreview::showFile(const QString& path)
{
    if (path.isEmpty()) {
        clear();
        return;
    }
    models::TrackLengths lengths;
    std::string message;
    // Counts are emptied before reading, so a failed read shows only the message, with no bars
    // left from the previous file.
    counts_.clear();
    if (!models::read_track_lengths(path.toStdString(), &lengths, &message)) {
        summary_ = QString::fromStdString(message);
        fault_ = true;
        update();
        return;
    }
    fault_ = false;
    counts_.fill(0, kBins);
    double sum = 0, sum2 = 0;
    int beyond = 0;
    for (const models::TrackLength& t : lengths.tracks) {
        // floor picks the bin: 14.7 um goes to bin 14. A length below 0 or from 20 um up counts as
        // beyond but still enters the mean and SD.
        const int bin = static_cast<int>(std::floor(t.length_um));
        if (bin >= 0 && bin < kBins)
            ++counts_[bin];
        else
            ++beyond;
        sum += t.length_um;
        sum2 += t.length_um * t.length_um;
    }
    const double n = static_cast<double>(lengths.tracks.size());
    const double mean = sum / n;
    // Sample SD from the two sums, clamped at 0 against rounding. Example: lengths 12 and 14 give
    // mean 13 and (340 - 338) / 1 = 2, so SD 1.41. A single track gives 0.
    const double sd = n > 1 ? std::sqrt(std::max(0.0, (sum2 - n * mean * mean) / (n - 1))) : 0;
    // %4 is used twice, each time for the micro sign.
    summary_ = QStringLiteral("%1 tracks%2, mean %3 %4m, SD %5 %4m")
                   .arg(lengths.tracks.size())
                   .arg(lengths.has_angles ? QStringLiteral(" with c-axis angles") : QString())
                   .arg(mean, 0, 'f', 2)
                   .arg(QChar(0x03BC))
                   .arg(sd, 0, 'f', 2);
    if (beyond > 0) summary_ += QStringLiteral(" (%1 beyond 20 %2m, not drawn)").arg(beyond).arg(QChar(0x03BC));
    update();
}

void LengthsPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const QFontMetrics fm(font());
    const int line = fm.height();
    // The summary takes a two-line box at the bottom and wraps within it.
    const QRect text(4, height() - 2 * line - 4, width() - 8, 2 * line + 2);
    p.setPen(fault_ ? QColor(170, 0, 0) : palette().color(QPalette::Text));
    p.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, summary_);
    // After clear or a failed read, only the text is drawn.
    if (counts_.isEmpty()) return;

    // Below the bars: the tick labels, the axis title, then the summary.
    const QRect plot(28, 8, width() - 40, height() - 4 * line - 24);
    // A widget too small for the chart shows only the summary.
    if (plot.width() < 20 || plot.height() < 20) return;
    // The tallest bin sets the vertical scale. The floor of 1 avoids dividing by zero when every
    // track lies beyond 20 um.
    const int top = std::max(1, *std::max_element(counts_.begin(), counts_.end()));
    p.setPen(palette().color(QPalette::Text));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());
    const double w = plot.width() / static_cast<double>(kBins);
    p.setBrush(QColor(70, 120, 180));
    for (int b = 0; b < kBins; ++b) {
        // Example: a bin with half the top count is drawn at half the plot height.
        const double h = plot.height() * counts_[b] / static_cast<double>(top);
        p.drawRect(QRectF(plot.left() + b * w, plot.bottom() - h, w, h));
    }
    // Ticks every 5 um: at 0, 5, 10, 15 and 20.
    for (int um = 0; um <= kBins; um += 5) {
        const double x = plot.left() + um * w;
        p.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 3));
        p.drawText(QRectF(x - 20, plot.bottom() + 4, 40, line), Qt::AlignHCenter, QString::number(um));
    }
    p.drawText(QRectF(plot.left(), plot.bottom() + 4 + line, plot.width(), line), Qt::AlignHCenter,
               tr("track length (%1m)").arg(QChar(0x03BC)));
    // The top count, written left of the y axis, is its only label.
    p.drawText(QRectF(0, plot.top(), plot.left() - 4, line), Qt::AlignRight, QString::number(top));
}
