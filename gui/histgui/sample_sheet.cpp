#include "sample_sheet.h"

#include "models/csv.h"
#include "models/sample.h"
#include "text_lines.h"
#include "file_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>

#include <string>

int SampleSheet::columnOf(const QString& name) const
{
    for (int c = 0; c < header.size(); ++c)
        if (header[c].compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

void SampleSheet::insertRows(int at, int count)
{
    normalise();
    for (int i = 0; i < count; ++i) {
        QStringList empty;
        for (int c = 0; c < header.size(); ++c) empty << QString();
        rows.insert(at, empty);
        comments.insert(at, QStringList());
    }
}

void SampleSheet::removeRow(int row)
{
    normalise();
    // The comments written before the row stay where they were: before the
    // row that takes its place.
    comments[row + 1] = comments[row] + comments[row + 1];
    comments.remove(row);
    rows.remove(row);
}

void SampleSheet::insertColumn(int at, const QString& name)
{
    normalise();
    header.insert(at, name);
    for (QStringList& row : rows) row.insert(at, QString());
}

void SampleSheet::normalise()
{
    for (QStringList& row : rows) {
        while (row.size() < header.size()) row << QString();
    }
    comments.resize(rows.size() + 1);
}

SampleSheet new_sample_sheet()
{
    SampleSheet sheet;
    sheet.header = QStringList{"grain",  "system",  "radius_um",    "U_ppm",  "Th_ppm",
                               "Sm_ppm", "dpar_um", "lengths_file", "age_Ma", "age_sd_Ma"};
    sheet.normalise();
    return sheet;
}

namespace {

QString from_std(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

// The comment lines of text, by the line they stand on.
QVector<QPair<int, QString>> comment_lines(const QByteArray& text)
{
    QVector<QPair<int, QString>> found;
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r')) line.chop(1);
        if (line.trimmed().startsWith('#')) found.append({i + 1, QString::fromUtf8(line)});
    }
    return found;
}

// The last line of a record that starts on line `line`: each line break
// inside its cells moves the end one line down.
int last_line(const models::csv::Record& r)
{
    int end = r.line;
    for (const std::string& cell : r.cells) end += static_cast<int>(std::count(cell.begin(), cell.end(), '\n'));
    return end;
}

}  // namespace

bool parse_sample_csv(const QByteArray& text, const QString& name, SampleSheet* out, QString* message)
{
    // Cells and comments are shown and saved as text: bytes that are not
    // would come back changed.
    const QList<QByteArray> lines = text.split('\n');
    for (int n = 0; n < lines.size(); ++n) {
        QString line, fault;
        if (!decode_line(lines[n], &line, &fault)) {
            *message = QStringLiteral("%1:%2: %3").arg(name).arg(n + 1).arg(fault);
            return false;
        }
    }
    const std::string bytes = text.toStdString();
    models::csv::Reader reader(bytes);
    SampleSheet sheet;
    QVector<int> starts, ends;
    bool header = true;
    for (;;) {
        models::csv::Record record;
        models::csv::Fault fault;
        // Every cell is kept: the table shows what the file holds, even what
        // the reader would refuse (too many cells) so that it can be mended.
        const auto result = reader.next(std::size_t(1) << 16, &record, &fault);
        if (result == models::csv::Reader::Result::End) break;
        if (result == models::csv::Reader::Result::Fault) {
            *message = QStringLiteral("%1:%2:%3: %4").arg(name).arg(fault.line).arg(fault.cell).arg(from_std(fault.what));
            return false;
        }
        if (record.count > record.cells.size()) {
            *message = QStringLiteral("%1:%2: a row of %3 cells is more than this editor takes")
                           .arg(name).arg(record.line).arg(record.count);
            return false;
        }
        QStringList cells;
        for (const std::string& cell : record.cells) cells << from_std(cell);
        if (header) {
            sheet.header = cells;
            header = false;
        } else {
            sheet.rows.append(cells);
        }
        starts.append(record.line);
        ends.append(last_line(record));
    }
    if (header) {
        *message = name + QStringLiteral(": no header row (the first line that is not a comment names the columns)");
        return false;
    }
    sheet.comments.resize(sheet.rows.size() + 1);
    // Each comment line goes before the first record that starts after it
    // (a line inside a quoted cell is part of that cell, not a comment).
    int next = 0;
    for (const auto& [line, comment] : comment_lines(text)) {
        while (next < starts.size() && ends[next] < line) ++next;
        if (next < starts.size() && starts[next] <= line) continue;
        if (next == 0)
            sheet.headerComments << comment;
        else
            sheet.comments[next - 1] << comment;
    }
    // A row wider than the header keeps its extra cells (the check names
    // them); a shorter one is padded.
    int width = sheet.header.size();
    for (const QStringList& row : sheet.rows) width = std::max(width, static_cast<int>(row.size()));
    for (int c = sheet.header.size(); c < width; ++c) sheet.header << QString();
    sheet.normalise();
    *out = sheet;
    return true;
}

bool read_sample_sheet(const QString& path, SampleSheet* out, QString* message)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *message = path + QStringLiteral(": cannot open: ") + file.errorString();
        return false;
    }
    if (file.size() > qint64(models::csv::kMaxFileBytes)) {
        *message = path + QStringLiteral(": the file is larger than 64 MiB");
        return false;
    }
    return parse_sample_csv(file.readAll(), path, out, message);
}

namespace {

QByteArray csv_line(const QStringList& cells)
{
    QByteArray line;
    for (int c = 0; c < cells.size(); ++c) {
        if (c > 0) line += ',';
        line += QByteArray::fromStdString(models::csv_quote(cells[c].toStdString()));
    }
    return line + '\n';
}

}  // namespace

QByteArray sample_csv_text(const SampleSheet& sheet, QVector<int>* rowLines)
{
    QByteArray text;
    int line = 1;
    const auto add = [&](const QByteArray& piece) {
        text += piece;
        line += static_cast<int>(piece.count('\n'));
    };
    for (const QString& c : sheet.headerComments) add(c.toUtf8() + '\n');
    add(csv_line(sheet.header));
    if (rowLines) rowLines->clear();
    for (int r = 0; r < sheet.rows.size(); ++r) {
        if (r < sheet.comments.size())
            for (const QString& c : sheet.comments[r]) add(c.toUtf8() + '\n');
        if (rowLines) rowLines->append(line);
        QStringList cells = sheet.rows[r];
        while (cells.size() < sheet.header.size()) cells << QString();
        add(csv_line(cells));
    }
    if (sheet.comments.size() > sheet.rows.size())
        for (const QString& c : sheet.comments[sheet.rows.size()]) add(c.toUtf8() + '\n');
    return text;
}

SampleMessage locate_message(const QString& message, const QString& file, int headerLine,
                             const QVector<int>& rowLines)
{
    SampleMessage located;
    located.text = message;
    if (!message.startsWith(file + QLatin1Char(':'))) return located;
    static const QRegularExpression where(QStringLiteral("^:(\\d+)(?::(\\d+))?: "));
    const QRegularExpressionMatch m = where.match(message.mid(file.size()));
    if (!m.hasMatch()) return located;
    const int line = m.captured(1).toInt();
    const int column = m.captured(2).isEmpty() ? -1 : m.captured(2).toInt() - 1;
    if (line == headerLine) {
        located.column = column;
        return located;
    }
    // The row whose record holds the line (a quoted cell may span lines).
    for (int r = rowLines.size() - 1; r >= 0; --r) {
        if (rowLines[r] <= line) {
            located.row = r;
            located.column = column;
            break;
        }
    }
    return located;
}

namespace {

// The file columns of a sheet (the sample reader takes their names relative
// to the sample file).
QVector<int> file_columns(const SampleSheet& sheet)
{
    QVector<int> columns;
    for (int c = 0; c < sheet.header.size(); ++c)
        if (sheet.header[c].endsWith(QLatin1String("_file"), Qt::CaseInsensitive)) columns << c;
    return columns;
}

}  // namespace

SampleCheck check_sample(const SampleSheet& sheet, const QString& folder, const QString& displayName)
{
    SampleCheck check;
    // The copy that is checked lives in a folder of its own; the files it
    // names are written there as absolute paths, so they are the ones the
    // saved sample file names.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        check.messages.append({-1, -1, QStringLiteral("cannot make a temporary folder to check the sample"), false});
        return check;
    }
    const QDir base(folder.isEmpty() ? QDir::currentPath() : folder);
    SampleSheet copy = sheet;
    copy.normalise();
    QVector<QPair<int, int>> fileCells;   // (row, column) of each file named
    QStringList filePaths;
    for (int c : file_columns(copy)) {
        for (int r = 0; r < copy.rows.size(); ++r) {
            QString& cell = copy.rows[r][c];
            const QString trimmed = cell.trimmed();
            if (trimmed.isEmpty()) continue;
            cell = absolute_path(base.absolutePath(), trimmed);
            fileCells.append({r, c});
            filePaths << QDir::cleanPath(cell.trimmed());
        }
    }
    QVector<int> rowLines;
    const QByteArray text = sample_csv_text(copy, &rowLines);
    const int headerLine = 1 + static_cast<int>(copy.headerComments.size());
    const QString path = scratch.filePath(QStringLiteral("sample.csv"));
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        check.messages.append({-1, -1, QStringLiteral("cannot write the copy of the sample to check it"), false});
        return check;
    }

    models::Sample sample;
    std::string message;
    check.ok = models::read_sample(path.toStdString(), &sample, &message);
    const auto shown = [&](QString m) {
        if (m.startsWith(path)) m.replace(0, path.size(), displayName);
        return m;
    };
    if (!check.ok) {
        const QString m = from_std(message);
        SampleMessage located = locate_message(m, path, headerLine, rowLines);
        // A fault inside a named file: beside the cell that names it.
        for (int i = 0; located.row < 0 && located.column < 0 && i < filePaths.size(); ++i) {
            if (m.startsWith(filePaths[i] + QLatin1Char(':'))) {
                located.row = fileCells[i].first;
                located.column = fileCells[i].second;
            }
        }
        located.text = shown(m);
        check.messages.append(located);
        return check;
    }
    for (const std::string& w : sample.warnings) {
        SampleMessage located = locate_message(from_std(w), path, headerLine, rowLines);
        located.text = shown(located.text);
        located.warning = true;
        check.messages.append(located);
    }
    return check;
}
