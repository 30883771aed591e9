/*
 * Sample tab: a FilePanel that shows a SampleModel in a table, with buttons for file and table
 * edits, a verdict label below, a callout over the table on the first message that names a cell,
 * row or column, and a track-length preview of the current AFT row. Each edit marks the file
 * modified, restarts a 300 ms check timer and refreshes the preview. The timer's check is shown
 * without scrolling, while loading and checkNow scroll to the first message. Relative file names
 * in the sheet are resolved against folder().
 */
#include "sample_panel.h"

#include "file_path.h"
#include "lengths_preview.h"
#include "project_file.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The columns the sample reader knows, offered when a column is added (a
// name can also be typed).
const QStringList kKnownColumns{
    "grain",     "system",     "sample",       "elevation_m", "depth_m",     "model",      "geometry",
    "radius_um", "U_ppm",      "Th_ppm",       "Sm_ppm",      "D0_cm2_s",    "Ea_kJ_mol",  "stopping",
    "rmr0",      "dpar_um",    "l0_um",        "age_Ma",      "age_sd_Ma",   "lengths_file", "counts_file",
    "steps_file", "zeta",      "zeta_sd",      "rho_d",       "Nd",          "ro_pct",     "ro_sd_pct",
    "radius_sd_um", "eU_rsd",  "dpar_sd_um",   "rmr0_sd"};

QPushButton* button(QWidget* parent, const QString& text, const char* name, const QString& tip)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    return b;
}

}  // namespace

SamplePanel::SamplePanel(QWidget* parent)
    : FilePanel(tr("Sample"), tr("Sample files (*.csv);;All files (*)"), parent), model_(new SampleModel(this))
{
    setObjectName(QStringLiteral("SamplePanel"));
    auto* buttons = new QHBoxLayout;
    auto* open = button(this, tr("Open..."), "SampleOpen", tr("Read a sample file (CSV)"));
    auto* save = button(this, tr("Save"), "SampleSave", tr("Write the table to its sample file"));
    auto* saveAs = button(this, tr("Save as..."), "SampleSaveAs", tr("Write the table to a new sample file"));
    auto* addRow = button(this, tr("Add row"), "SampleAddRow", tr("A new row below the selected one"));
    auto* removeRows = button(this, tr("Remove rows"), "SampleRemoveRows", tr("Remove the selected rows"));
    auto* addColumn = button(this, tr("Add column..."), "SampleAddColumn", tr("A new column left of the selected one"));
    auto* removeColumn = button(this, tr("Remove column"), "SampleRemoveColumn", tr("Remove the selected column"));
    auto* paste = button(this, tr("Paste"), "SamplePaste",
                         tr("Paste cells copied from a spreadsheet at the selected cell (Ctrl+V)"));
    for (QPushButton* b : {open, save, saveAs, addRow, removeRows, addColumn, removeColumn, paste}) buttons->addWidget(b);
    buttons->addStretch(1);

    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("SampleTable"));
    table_->setModel(model_);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table_->horizontalHeader()->setDefaultSectionSize(90);
    // The filter takes the paste shortcut and keeps the callout placed when the table is resized.
    table_->installEventFilter(this);

    // A child of the viewport, so its position is in viewport coordinates, the same as visualRect.
    callout_ = new QLabel(table_->viewport());
    callout_->setObjectName(QStringLiteral("SampleCallout"));
    callout_->setWordWrap(true);
    // Plain text, so a message is never read as markup.
    callout_->setTextFormat(Qt::PlainText);
    callout_->setStyleSheet(QStringLiteral(
        "QLabel { background: rgb(255, 250, 225); color: rgb(140, 0, 0); border: 1px solid rgb(190, 60, 40); "
        "border-radius: 3px; padding: 3px; }"));
    callout_->hide();

    verdict_ = new QLabel(this);
    verdict_->setObjectName(QStringLiteral("SampleVerdict"));
    verdict_->setWordWrap(true);
    verdict_->setTextFormat(Qt::PlainText);
    verdict_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* lengthsBox = new QGroupBox(tr("Track lengths of the selected AFT row"), this);
    lengthsFile_ = new QLabel(lengthsBox);
    lengthsFile_->setObjectName(QStringLiteral("LengthsFile"));
    lengthsFile_->setWordWrap(true);
    chooseLengths_ = button(lengthsBox, tr("Choose file..."), "LengthsChoose",
                            tr("Choose the track-length file of the selected AFT row"));
    preview_ = new LengthsPreview(lengthsBox);
    auto* lengthsLayout = new QVBoxLayout(lengthsBox);
    lengthsLayout->addWidget(lengthsFile_);
    lengthsLayout->addWidget(chooseLengths_, 0, Qt::AlignLeft);
    lengthsLayout->addWidget(preview_, 1);
    lengthsBox->setMinimumWidth(300);
    lengthsBox->setMaximumWidth(380);

    auto* middle = new QHBoxLayout;
    middle->addWidget(table_, 1);
    middle->addWidget(lengthsBox);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(middle, 1);
    layout->addWidget(verdict_);

    // Each edit restarts the single-shot timer, so a burst of typing gives one check 300 ms after
    // the last key. Messages name the file, or "sample" while it has none.
    checkTimer_.setSingleShot(true);
    checkTimer_.setInterval(300);
    connect(&checkTimer_, &QTimer::timeout, this, [this] { showCheck(check_sample(model_->sheet(), folder(), path().isEmpty() ? tr("sample") : QFileInfo(path()).fileName()), false); });
    connect(model_, &SampleModel::edited, this, [this] {
        setModified(true);
        checkTimer_.start();
        updateLengths();
    });
    connect(open, &QPushButton::clicked, this, &SamplePanel::openFile);
    connect(save, &QPushButton::clicked, this, &SamplePanel::saveFile);
    connect(saveAs, &QPushButton::clicked, this, &SamplePanel::saveFileAs);
    connect(addRow, &QPushButton::clicked, this, &SamplePanel::addRow);
    connect(removeRows, &QPushButton::clicked, this, &SamplePanel::removeRows);
    connect(addColumn, &QPushButton::clicked, this, &SamplePanel::addColumn);
    connect(removeColumn, &QPushButton::clicked, this, &SamplePanel::removeColumn);
    connect(paste, &QPushButton::clicked, this, &SamplePanel::pasteClipboard);
    connect(chooseLengths_, &QPushButton::clicked, this, &SamplePanel::chooseLengthsFile);
    connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, this, &SamplePanel::updateLengths);
    // The combo box is editable. The column's current name is preselected when it is a known one;
    // otherwise indexOf gives -1 and the first entry is preselected.
    connect(table_->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int column) {
        bool ok = false;
        const QString name = QInputDialog::getItem(this, tr("Column name"), tr("Name of the column:"), kKnownColumns,
                                                   std::max(0, static_cast<int>(kKnownColumns.indexOf(model_->sheet().header.value(column)))),
                                                   true, &ok);
        if (ok) model_->renameColumn(column, name.trimmed());
    });
    // The callout follows its cell when the table scrolls or a column is resized.
    for (QScrollBar* bar : {table_->horizontalScrollBar(), table_->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, &SamplePanel::placeCallout);
    connect(table_->horizontalHeader(), &QHeaderView::sectionResized, this, &SamplePanel::placeCallout);
    // Called after all connections exist, so the first sheet goes through the same display path as
    // later ones.
    newSheet();
}

// The sample file's directory, or the working directory for a sheet that has never been saved.
QString SamplePanel::folder() const { return path().isEmpty() ? QDir::currentPath() : QFileInfo(path()).absolutePath(); }

void SamplePanel::newSheet()
{
    model_->setSheet(new_sample_sheet());
    setPath(QString());
    setModified(false);
    // An empty check clears the colours and the callout, and the verdict text then gives way to
    // the prompt.
    showCheck(SampleCheck{false, {}}, false);
    verdict_->setText(tr("A new sample: type or paste its rows."));
    updateLengths();
}

bool SamplePanel::load(const QString& path, QString* message)
{
    SampleSheet sheet;
    // On a read failure the panel is left as it was and message carries the reason.
    if (!read_sample_sheet(path, &sheet, message)) return false;
    setSheet(sheet, path);
    return true;
}

void SamplePanel::setSheet(const SampleSheet& sheet, const QString& path)
{
    model_->setSheet(sheet);
    // The path is set before the check, so folder() already gives the new file's directory for its
    // relative names.
    setPath(QFileInfo(path).absoluteFilePath());
    setModified(false);
    showCheck(check_sample(sheet, folder(), QFileInfo(path).fileName()), true);
    table_->resizeColumnsToContents();
    updateLengths();
}

bool SamplePanel::save(const QString& path, QString* message)
{
    // A failed write leaves the path and the modified flag as they were.
    if (!save_file(path, sample_csv_text(model_->sheet()), message)) return false;
    const QString before = folder();
    setPath(QFileInfo(path).absoluteFilePath());
    setModified(false);
    // Relative file names now start from the new folder.
    if (folder() != before) checkTimer_.start();
    return true;
}

SampleCheck SamplePanel::checkNow()
{
    // A pending timed check is cancelled so it does not run again right after this one. The result
    // is shown with scrolling and returned to the caller.
    checkTimer_.stop();
    const SampleCheck check = check_sample(model_->sheet(), folder(), path().isEmpty() ? tr("sample") : QFileInfo(path()).fileName());
    showCheck(check, true);
    return check;
}

void SamplePanel::showCheck(const SampleCheck& check, bool scroll)
{
    model_->setMessages(check.messages);
    QStringList lines;
    for (const SampleMessage& m : check.messages) lines << (m.warning ? tr("Warning: ") : QString()) + m.text;
    // A passing sheet shows either the no-fault line or its warnings; a failing one shows its
    // lines in red.
    if (check.ok)
        verdict_->setText(lines.isEmpty() ? tr("The sample reads without a fault.")
                                          : tr("The sample reads, with warnings:\n") + lines.join('\n'));
    else
        verdict_->setText(lines.join('\n'));
    verdict_->setStyleSheet(check.ok ? QString() : QStringLiteral("QLabel { color: rgb(160, 0, 0); }"));
    if (scroll && !check.messages.isEmpty()) {
        const SampleMessage& m = check.messages.first();
        // Scrolls only to a message that names a row; a whole-row message scrolls to its first
        // column. Header messages do not scroll.
        if (m.row >= 0) table_->scrollTo(model_->index(m.row, std::max(0, m.column)));
    }
    placeCallout();
}

void SamplePanel::placeCallout()
{
    const QVector<SampleMessage>& messages = model_->messages();
    const SampleMessage* shown = nullptr;
    // The first message that names a row or a column is shown. Messages that name neither appear
    // only in the verdict.
    for (const SampleMessage& m : messages)
        if (m.row >= 0 || m.column >= 0) {
            shown = &m;
            break;
        }
    if (shown == nullptr) {
        callout_->hide();
        return;
    }
    QRect cell;
    if (shown->row >= 0 && shown->column >= 0) {
        cell = table_->visualRect(model_->index(shown->row, shown->column));
    } else if (shown->row >= 0) {
        // A message on the row as a whole: beside its last cell.
        cell = table_->visualRect(model_->index(shown->row, model_->columnCount() - 1));
    } else {
        // A fault of the header: under the column's name.
        const int x = table_->horizontalHeader()->sectionViewportPosition(shown->column);
        // A one-pixel strip just above the viewport's top stands for the header cell, so the
        // callout lands at the top edge of the viewport.
        cell = QRect(x, -1, table_->horizontalHeader()->sectionSize(shown->column), 1);
    }
    const QWidget* viewport = table_->viewport();
    callout_->setText(shown->text);
    // Half the viewport, kept between 200 and 420 pixels: a 600-pixel viewport gives 300 and a
    // 1000-pixel one gives 420.
    const int width = std::min(420, std::max(200, viewport->width() / 2));
    callout_->setFixedWidth(width);
    callout_->adjustSize();
    // Right of the cell when there is room, else under it.
    QPoint at(cell.right() + 6, cell.top());
    // Placed under the cell, its x is kept inside the viewport and never below 0.
    if (at.x() + width > viewport->width()) at = QPoint(std::max(0, std::min(cell.left(), viewport->width() - width)), cell.bottom() + 3);
    callout_->move(at);
    // Hidden when its cell is scrolled out of view. raise keeps it above the viewport's other
    // children, such as an open editor.
    callout_->setVisible(cell.isValid() && !cell.isEmpty() && viewport->rect().intersects(QRect(at, callout_->size())));
    callout_->raise();
}

bool SamplePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == table_) {
        // Consumed here, so the view's own paste handling does not also run.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
            pasteClipboard();
            return true;
        }
        // Placed again once the resize has been processed, when the viewport has its new size.
        if (event->type() == QEvent::Resize) QTimer::singleShot(0, this, &SamplePanel::placeCallout);
    }
    return FilePanel::eventFilter(watched, event);
}

// -1 when no cell is current.
int SamplePanel::currentRow() const { return table_->currentIndex().isValid() ? table_->currentIndex().row() : -1; }

void SamplePanel::addRow()
{
    const int row = currentRow();
    // Below the current row, or at the end when there is none. The new row becomes current.
    const int at = row < 0 ? model_->rowCount() : row + 1;
    model_->insertSheetRows(at, 1);
    table_->setCurrentIndex(model_->index(at, 0));
}

void SamplePanel::removeRows()
{
    QList<int> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedIndexes()) rows << index.row();
    // With nothing selected, the current row is removed. Duplicate rows from a multi-cell
    // selection are left to the model.
    if (rows.isEmpty() && currentRow() >= 0) rows << currentRow();
    model_->removeSheetRows(rows);
}

void SamplePanel::addColumn()
{
    bool ok = false;
    // Cancelling or a blank name adds nothing.
    const QString name =
        QInputDialog::getItem(this, tr("Add a column"), tr("Name of the new column:"), kKnownColumns, 0, true, &ok);
    if (!ok || name.trimmed().isEmpty()) return;
    // Inserted left of the current column, or appended when no cell is current.
    const int column = table_->currentIndex().isValid() ? table_->currentIndex().column() : model_->columnCount();
    model_->insertSheetColumn(column, name.trimmed());
}

void SamplePanel::removeColumn()
{
    if (!table_->currentIndex().isValid()) return;
    model_->removeSheetColumn(table_->currentIndex().column());
}

void SamplePanel::pasteClipboard()
{
    const QModelIndex at = table_->currentIndex();
    // With no current cell the block goes below the last row, starting in the first column.
    model_->paste(at.isValid() ? at.row() : model_->rowCount(), at.isValid() ? at.column() : 0,
                  QApplication::clipboard()->text());
}

bool SamplePanel::currentRowIsAft() const
{
    const int row = currentRow();
    const int system = model_->sheet().columnOf(QStringLiteral("system"));
    // False without a current row or a system column. The value is trimmed and compared ignoring
    // case, so " aft " counts.
    return row >= 0 && system >= 0 && model_->sheet().rows[row].value(system).trimmed().compare(QLatin1String("AFT"), Qt::CaseInsensitive) == 0;
}

void SamplePanel::updateLengths()
{
    const int column = model_->sheet().columnOf(QStringLiteral("lengths_file"));
    // Three states: a row that is not AFT disables the chooser; an AFT row with no column or no
    // name clears the preview; otherwise the named file, resolved against folder(), is previewed.
    if (!currentRowIsAft()) {
        lengthsFile_->setText(tr("Select a row whose system is AFT."));
        chooseLengths_->setEnabled(false);
        preview_->clear();
        return;
    }
    chooseLengths_->setEnabled(true);
    const QString name = column < 0 ? QString() : model_->sheet().rows[currentRow()].value(column).trimmed();
    if (name.isEmpty()) {
        lengthsFile_->setText(tr("Row %1 names no track-length file.").arg(currentRow() + 1));
        preview_->clear();
        return;
    }
    lengthsFile_->setText(tr("Row %1: %2").arg(currentRow() + 1).arg(name));
    preview_->showFile(absolute_path(folder(), name));
}

void SamplePanel::chooseLengthsFile()
{
    if (!currentRowIsAft()) return;
    // The row is taken before the dialog opens, and the chosen file is written to that row.
    const int row = currentRow();
    const QString path = QFileDialog::getOpenFileName(this, tr("Track-length file"), folder(),
                                                      tr("Track-length files (*.csv *.txt);;All files (*)"));
    if (path.isEmpty()) return;
    int column = model_->sheet().columnOf(QStringLiteral("lengths_file"));
    // A missing lengths_file column is appended first. That clears the messages and emits edited.
    if (column < 0) {
        model_->insertSheetColumn(model_->columnCount(), QStringLiteral("lengths_file"));
        column = model_->columnCount() - 1;
    }
    // Named relative to the sample file, as the reader takes it.
    model_->setData(model_->index(row, column), QDir(folder()).relativeFilePath(path), Qt::EditRole);
    table_->setCurrentIndex(model_->index(row, column));
}
