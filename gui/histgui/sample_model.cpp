/*
 * Table model over a SampleSheet and the checker's SampleMessages. Cells show and edit the sheet's
 * strings, while background, tool tip and MessageRole come from a message that names the cell or
 * its whole row. Header sections use messages whose row or column is -1. Every change to rows or
 * columns clears the messages, whose positions would no longer match, and emits edited;
 * setMessages only asks the views to repaint.
 */
#include "sample_model.h"

#include <QBrush>
#include <QColor>

#include <algorithm>

SampleModel::SampleModel(QObject* parent) : QAbstractTableModel(parent) {}

void SampleModel::setSheet(const SampleSheet& sheet)
{
    // The sheet is copied and normalised inside the reset, and messages from the previous sheet
    // are dropped.
    beginResetModel();
    sheet_ = sheet;
    sheet_.normalise();
    messages_.clear();
    endResetModel();
}

void SampleModel::setMessages(const QVector<SampleMessage>& messages)
{
    messages_ = messages;
    // Messages change no structure, so every cell and both headers are marked changed to repaint
    // colours and tool tips. The guards skip empty tables, where index(rowCount() - 1, ...) would
    // be invalid.
    if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    if (rowCount() > 0) emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

int SampleModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : sheet_.rows.size(); }

int SampleModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : sheet_.header.size();
}

// Linear search; the first match wins. A column of -1 marks a message on a whole row, and a row of
// -1 a message on a column's header.
const SampleMessage* SampleModel::messageAt(int row, int column) const
{
    for (const SampleMessage& m : messages_)
        if (m.row == row && m.column == column) return &m;
    return nullptr;
}

namespace {

QColor fault_colour() { return QColor(255, 190, 185); }
QColor warning_colour() { return QColor(255, 236, 160); }

}  // namespace

QVariant SampleModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const int r = index.row(), c = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // value() gives an empty string when a row is shorter than the header.
        return sheet_.rows[r].value(c);
    case Qt::BackgroundRole:
    case Qt::ToolTipRole:
    case MessageRole: {
        // A message that names the whole row marks each of its cells.
        const SampleMessage* m = messageAt(r, c);
        if (m == nullptr) m = messageAt(r, -1);
        if (m == nullptr) return {};
        // Yellow for a warning, red otherwise. Tool tip and MessageRole both give the message's
        // text.
        if (role == Qt::BackgroundRole) return QBrush(m->warning ? warning_colour() : fault_colour());
        return m->text;
    }
    default:
        return {};
    }
}

QVariant SampleModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // Rows are numbered from 1 in the vertical header, and a row's message is its tool tip.
        if (role == Qt::DisplayRole) return section + 1;
        if (role == Qt::ToolTipRole || role == MessageRole)
            if (const SampleMessage* m = messageAt(section, -1)) return m->text;
        return {};
    }
    if (section < 0 || section >= sheet_.header.size()) return {};
    switch (role) {
    case Qt::DisplayRole:
        // An empty column name still gets a visible header.
        return sheet_.header[section].isEmpty() ? QStringLiteral("(no name)") : sheet_.header[section];
    case Qt::ToolTipRole:
    case MessageRole:
        if (const SampleMessage* m = messageAt(-1, section)) return m->text;
        return {};
    case Qt::ForegroundRole:
        // A column with a header message gets its name in red.
        if (messageAt(-1, section)) return QBrush(QColor(180, 0, 0));
        return {};
    default:
        return {};
    }
}

bool SampleModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only EditRole writes. Unchanged text returns false without edited, so opening and closing an
    // editor leaves the file unmodified. Messages are kept, so the cell keeps its colour until the
    // next check.
    if (!index.isValid() || role != Qt::EditRole) return false;
    QString& cell = sheet_.rows[index.row()][index.column()];
    const QString text = value.toString();
    if (cell == text) return false;
    cell = text;
    emit dataChanged(index, index);
    emit edited();
    return true;
}

Qt::ItemFlags SampleModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

void SampleModel::insertSheetRows(int at, int count)
{
    if (count <= 0) return;
    // An out-of-range position is clamped: at 99 in a 5-row table inserts at 5, at the end.
    at = std::clamp(at, 0, rowCount());
    beginInsertRows({}, at, at + count - 1);
    sheet_.insertRows(at, count);
    messages_.clear();
    endInsertRows();
    emit edited();
}

void SampleModel::removeSheetRows(QList<int> rows)
{
    // A selection gives one index per cell, so the same row comes many times. Sorting and
    // deduplicating leave each row once: for example {3, 1, 3} becomes {1, 3}.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.isEmpty()) return;
    messages_.clear();
    // Removing from the highest row down keeps the lower row numbers valid. Rows out of range are
    // skipped, but edited is still emitted.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (*it < 0 || *it >= rowCount()) continue;
        beginRemoveRows({}, *it, *it);
        sheet_.removeRow(*it);
        endRemoveRows();
    }
    emit edited();
}

void SampleModel::insertSheetColumn(int at, const QString& name)
{
    at = std::clamp(at, 0, columnCount());
    beginInsertColumns({}, at, at);
    sheet_.insertColumn(at, name);
    messages_.clear();
    endInsertColumns();
    emit edited();
}

void SampleModel::removeSheetColumn(int column)
{
    if (column < 0 || column >= columnCount()) return;
    beginRemoveColumns({}, column, column);
    sheet_.header.removeAt(column);
    for (QStringList& row : sheet_.rows) row.removeAt(column);
    messages_.clear();
    endRemoveColumns();
    emit edited();
}

void SampleModel::renameColumn(int column, const QString& name)
{
    // The same name is a no-op. A rename keeps the messages and repaints only that header section.
    if (column < 0 || column >= columnCount() || sheet_.header[column] == name) return;
    sheet_.header[column] = name;
    emit headerDataChanged(Qt::Horizontal, column, column);
    emit edited();
}

// Reads the text with a small state machine. A quote opens quoting only at the start of a cell.
// Inside quotes, a doubled quote is a literal quote and a single one closes the quoting; later
// characters are simply added, so "a"b gives ab. A tab ends a cell, and LF, CR or CRLF ends a
// line. For example, a<TAB>"b<TAB>c"<CR><LF>d gives [[a, b<TAB>c], [d]]. An unclosed quote takes
// the rest of the text into its cell.
QVector<QStringList> split_pasted(const QString& text)
{
    QVector<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false, cellStarted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    cell += ch;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += ch;
            }
            continue;
        }
        if (ch == QLatin1Char('"') && !cellStarted) {
            quoted = cellStarted = true;
        } else if (ch == QLatin1Char('\t')) {
            row << cell;
            cell.clear();
            cellStarted = false;
        } else if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
            cellStarted = false;
        } else {
            cell += ch;
            cellStarted = true;
        }
    }
    // The last line need not end with a line break.
    if (cellStarted || !row.isEmpty() || !cell.isEmpty()) {
        row << cell;
        rows << row;
    }
    return rows;
}

void SampleModel::paste(int row, int column, const QString& text)
{
    const QVector<QStringList> block = split_pasted(text);
    if (block.isEmpty()) return;
    row = std::max(row, 0);
    column = std::max(column, 0);
    beginResetModel();
    int width = 0;
    // The block is as wide as its longest line; shorter lines leave the cells to their right
    // untouched.
    for (const QStringList& cells : block) width = std::max(width, static_cast<int>(cells.size()));
    // Columns past the header come unnamed: the check then asks for a name.
    while (sheet_.header.size() < column + width) sheet_.insertColumn(sheet_.header.size(), QString());
    // The sheet grows to hold the block: a 2 by 3 block at (4, 1) in a sheet of 5 rows and 3
    // columns makes it 6 rows and 4 columns.
    if (sheet_.rows.size() < row + block.size()) sheet_.insertRows(sheet_.rows.size(), row + block.size() - sheet_.rows.size());
    for (int r = 0; r < block.size(); ++r)
        for (int c = 0; c < block[r].size(); ++c) sheet_.rows[row + r][column + c] = block[r][c];
    messages_.clear();
    endResetModel();
    emit edited();
}
