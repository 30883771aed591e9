// The track lengths of an AFT datum at a glance: a histogram of the
// confined lengths of its file (1 um bins), their number, mean and SD, or
// the reader's message when the file cannot be used.
#pragma once

#include <QVector>
#include <QWidget>

class LengthsPreview : public QWidget {
    Q_OBJECT
public:
    explicit LengthsPreview(QWidget* parent = nullptr);

    // Reads the file (a track-length file, through the sample models'
    // reader); an empty path shows nothing.
    void showFile(const QString& path);
    void clear(const QString& note = {});

    // What the preview shows, for the tests: counts per 1 um bin from 0 um,
    // and the summary line or the reader's message.
    const QVector<int>& counts() const { return counts_; }
    QString summary() const { return summary_; }

    QSize sizeHint() const override { return {300, 200}; }
    QSize minimumSizeHint() const override { return {200, 140}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVector<int> counts_;
    QString summary_;
    bool fault_ = false;
};
