// The Results tab: the figures histinv wrote (PNG, scaled to the window),
// the diagnostics, the fit of each datum (predictions.csv), and buttons that
// open the output folder and report.pdf with the desktop's viewers.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

// A picture scaled to the widget, its proportions kept.
class FigureView : public QWidget {
    Q_OBJECT
public:
    explicit FigureView(QWidget* parent = nullptr);
    void setImage(const QImage& image);
    const QImage& image() const { return image_; }
    // Where the picture is drawn in the widget.
    QRect imageRect() const;
    QSize sizeHint() const override { return {640, 480}; }
    QSize minimumSizeHint() const override { return {200, 150}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage image_;
    QPixmap scaled_;
};

class ResultsPanel : public QWidget {
    Q_OBJECT
public:
    explicit ResultsPanel(QWidget* parent = nullptr);

    // Shows what the folder holds (nothing when it holds no results).
    void showFolder(const QString& folder);
    QString folder() const { return folder_; }
    // The figures offered, by name without ".png", in the order shown.
    QStringList figures() const;
    void showFigure(const QString& name);
    FigureView* figureView() const { return view_; }
    QTabWidget* tabs() const { return tabs_; }

    // The figures in the order a reader takes them: the paths, the ages, the
    // lengths, the traces, then any other figure.
    static QStringList figureOrder(QStringList names);

public slots:
    void openFolder();
    void openReport();

private:
    void showDiagnostics();
    void showFit();

    QString folder_;
    QLabel* where_;
    QListWidget* list_;
    FigureView* view_;
    QPlainTextEdit* diagnostics_;
    QTableWidget* fit_;
    QTabWidget* tabs_;
    QPushButton* openFolder_;
    QPushButton* openReport_;
};
