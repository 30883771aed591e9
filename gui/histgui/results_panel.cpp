/*
 * Shows one output folder of histinv. showFolder is the entry point: it sets folder_, rescans the
 * PNG figures into the ordered list and sets the label and buttons. It then selects the first
 * figure, whose currentTextChanged signal reaches showFigure. After that it reloads the
 * diagnostics text and the fit table, both of which read folder_. FigureView keeps the image, plus
 * a scaled pixmap that setImage and resizing drop and paintEvent rebuilds.
 */
#include "results_panel.h"

#include "sample_sheet.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

FigureView::FigureView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FigureView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void FigureView::setImage(const QImage& image)
{
    image_ = image;
    scaled_ = QPixmap();
    update();
}

QRect FigureView::imageRect() const
{
    if (image_.isNull()) return {};
    // An 800x600 image in a 400x400 widget scales to 400x300 and is placed at (0, 50).
    const QSize size = image_.size().scaled(this->size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

// The next paint rescales to the new size.
void FigureView::resizeEvent(QResizeEvent*) { scaled_ = QPixmap(); }

void FigureView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The background is white even when there is no image, so an unreadable figure shows as a
    // blank area.
    p.fillRect(rect(), Qt::white);
    if (image_.isNull()) return;
    const QRect r = imageRect();
    // Scaled once per size, smoothly: the figures carry thin lines and text.
    if (scaled_.size() != r.size())
        scaled_ = QPixmap::fromImage(image_.scaled(r.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    p.drawPixmap(r.topLeft(), scaled_);
}

ResultsPanel::ResultsPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ResultsPanel"));
    where_ = new QLabel(this);
    where_->setObjectName(QStringLiteral("ResultsFolder"));
    where_->setWordWrap(true);
    openFolder_ = new QPushButton(tr("Open folder"), this);
    openFolder_->setObjectName(QStringLiteral("ResultsOpenFolder"));
    openReport_ = new QPushButton(tr("Open report.pdf"), this);
    openReport_->setObjectName(QStringLiteral("ResultsOpenReport"));
    auto* top = new QHBoxLayout;
    top->addWidget(where_, 1);
    top->addWidget(openFolder_);
    top->addWidget(openReport_);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ResultsFigures"));
    list_->setMaximumWidth(200);
    view_ = new FigureView(this);
    auto* figures = new QWidget(this);
    auto* figuresLayout = new QHBoxLayout(figures);
    figuresLayout->addWidget(list_);
    figuresLayout->addWidget(view_, 1);

    diagnostics_ = new QPlainTextEdit(this);
    diagnostics_->setObjectName(QStringLiteral("ResultsDiagnostics"));
    diagnostics_->setReadOnly(true);
    diagnostics_->setLineWrapMode(QPlainTextEdit::NoWrap);
    diagnostics_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    fit_ = new QTableWidget(this);
    fit_->setObjectName(QStringLiteral("ResultsFit"));
    fit_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("ResultsTabs"));
    tabs_->addTab(figures, tr("Figures"));
    tabs_->addTab(diagnostics_, tr("Diagnostics"));
    tabs_->addTab(fit_, tr("Fit of each datum"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tabs_, 1);

    // This connection is what loads a figure when showFolder selects row 0 or the user picks an
    // item.
    connect(list_, &QListWidget::currentTextChanged, this, &ResultsPanel::showFigure);
    connect(openFolder_, &QPushButton::clicked, this, &ResultsPanel::openFolder);
    connect(openReport_, &QPushButton::clicked, this, &ResultsPanel::openReport);
    // Starting with no folder sets the "No results yet" text and disables both buttons.
    showFolder(QString());
}

QStringList ResultsPanel::figureOrder(QStringList names)
{
    // Names starting with "lengths" share one rank and are sorted by name. For example, {zeta,
    // traces, lengths2, ages, paths, lengths1} becomes paths, ages, lengths1, lengths2, traces,
    // zeta.
    const auto rank = [](const QString& n) {
        if (n == QLatin1String("paths")) return 0;
        if (n == QLatin1String("ages")) return 1;
        if (n.startsWith(QLatin1String("lengths"))) return 2;
        if (n == QLatin1String("traces")) return 3;
        return 4;
    };
    std::stable_sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        return rank(a) != rank(b) ? rank(a) < rank(b) : a < b;
    });
    return names;
}

void ResultsPanel::showFolder(const QString& folder)
{
    folder_ = folder;
    const QDir dir(folder);
    QStringList names;
    if (!folder.isEmpty())
        for (const QString& file : dir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
            names << QFileInfo(file).completeBaseName();
    names = figureOrder(names);
    list_->clear();
    list_->addItems(names);
    // There are three states: no folder; a folder with neither figures nor diagnostics.txt; and a
    // folder with results.
    if (folder.isEmpty())
        where_->setText(tr("No results yet: a finished run shows its figures and tables here."));
    else if (names.isEmpty() && !dir.exists(QStringLiteral("diagnostics.txt")))
        where_->setText(tr("%1 holds no results yet.").arg(QDir::toNativeSeparators(folder)));
    else
        where_->setText(tr("Results in %1").arg(QDir::toNativeSeparators(folder)));
    // The buttons follow what exists now, so a deleted report.pdf disables its button on the next
    // showFolder.
    openFolder_->setEnabled(!folder.isEmpty() && dir.exists());
    openReport_->setEnabled(!folder.isEmpty() && dir.exists(QStringLiteral("report.pdf")));
    // showFigure ignores an empty name, so an empty list must clear the view here, or the previous
    // folder's figure would stay.
    if (!names.isEmpty())
        list_->setCurrentRow(0);
    else
        view_->setImage(QImage());
    showDiagnostics();
    showFit();
}

QStringList ResultsPanel::figures() const
{
    QStringList names;
    for (int i = 0; i < list_->count(); ++i) names << list_->item(i)->text();
    return names;
}

void ResultsPanel::showFigure(const QString& name)
{
    if (name.isEmpty()) return;
    // A missing or unreadable PNG yields a null image, which the view paints as white.
    QImageReader reader(QDir(folder_).filePath(name + QStringLiteral(".png")));
    QImage image = reader.read();
    view_->setImage(image);
    const QList<QListWidgetItem*> items = list_->findItems(name, Qt::MatchExactly);
    // When showFigure is called directly, the list selection follows it. When the list's own
    // signal calls it, the item is already current and nothing is set.
    if (!items.isEmpty() && list_->currentItem() != items.first()) list_->setCurrentItem(items.first());
}

void ResultsPanel::showDiagnostics()
{
    QFile file(QDir(folder_).filePath(QStringLiteral("diagnostics.txt")));
    // Without the empty check, QDir("") would name the working directory. Short-circuiting means
    // the file is not opened then.
    if (folder_.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        diagnostics_->setPlainText(QString());
        return;
    }
    // At most 4 MiB is shown; the rest of a longer file is left out.
    diagnostics_->setPlainText(QString::fromUtf8(file.read(qint64(4) << 20)));
}

void ResultsPanel::showFit()
{
    // The table is emptied first so that a folder without predictions.csv shows no stale rows.
    fit_->clear();
    fit_->setRowCount(0);
    fit_->setColumnCount(0);
    QFile file(QDir(folder_).filePath(QStringLiteral("predictions.csv")));
    if (folder_.isEmpty() || !file.open(QIODevice::ReadOnly)) return;
    SampleSheet table;
    QString message;
    // At most 16 MiB is parsed. A parse failure shows its message in a single cell instead of the
    // table.
    if (!parse_sample_csv(file.read(qint64(16) << 20), file.fileName(), &table, &message)) {
        fit_->setColumnCount(1);
        fit_->setRowCount(1);
        fit_->setItem(0, 0, new QTableWidgetItem(message));
        return;
    }
    fit_->setColumnCount(table.header.size());
    fit_->setHorizontalHeaderLabels(table.header);
    fit_->setRowCount(table.rows.size());
    for (int r = 0; r < table.rows.size(); ++r)
        for (int c = 0; c < table.header.size(); ++c) fit_->setItem(r, c, new QTableWidgetItem(table.rows[r].value(c)));
    fit_->resizeColumnsToContents();
}

void ResultsPanel::openFolder()
{
    // Both open actions do nothing without a folder. Otherwise the desktop's default viewer opens
    // the folder or report.pdf.
    if (!folder_.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(folder_));
}

void ResultsPanel::openReport()
{
    if (!folder_.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(QDir(folder_).filePath(QStringLiteral("report.pdf"))));
}
