// The sample file as the front end edits it: a header and rows of cells, as
// written, with the comment lines a hand-written file has; and its check by
// the reader that histpred and histinv use (models::read_sample), whose
// message is tied back to the cell it names.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

struct SampleSheet {
    QStringList header;
    QVector<QStringList> rows;         // each as long as the header
    // Comment lines (without their end of line) that stand before row i, or
    // (at index rows.size()) after the last row; the first entry also holds
    // the comments before the header.
    QVector<QStringList> comments;
    QStringList headerComments;

    int columnOf(const QString& name) const;   // -1 when absent (names compared without case)
    void insertRows(int at, int count);
    void removeRow(int row);
    void insertColumn(int at, const QString& name);
    // Makes every row as long as the header (a short row is padded with
    // empty cells, so it reads as the reader reads it).
    void normalise();
};

// The columns of a new sheet: an apatite (U-Th-Sm)/He grain or an AFT
// datum with its track-length file.
SampleSheet new_sample_sheet();

// Splits CSV text (RFC 4180, as the sample reader splits it). False with
// *message naming the line when the text is not CSV.
bool parse_sample_csv(const QByteArray& text, const QString& name, SampleSheet* out, QString* message);

// Reads a sample file into a sheet (a file above the sample reader's limit
// of 64 MiB is no sample). False with *message naming the file.
bool read_sample_sheet(const QString& path, SampleSheet* out, QString* message);

// The sheet as a file: comment lines, the header, then the rows, each cell
// quoted where RFC 4180 needs it. *rowLines (optional) receives the line
// where each row starts.
QByteArray sample_csv_text(const SampleSheet& sheet, QVector<int>* rowLines = nullptr);

// Where a message of the reader points: a cell (row >= 0, column >= 0), a
// whole row (column -1), the header (row -1, column >= 0) or the file
// (both -1).
struct SampleMessage {
    int row = -1;
    int column = -1;
    QString text;                      // the message, the file named as the user knows it
    bool warning = false;              // a value that is possible but unusual
};

struct SampleCheck {
    bool ok = false;
    QVector<SampleMessage> messages;   // the fault first (when !ok), then warnings
};

// Checks the sheet with the sample reader. Files named in the sheet
// (columns ending in "_file") are taken relative to folder, where the
// sample file is or will be; displayName names the file in the messages.
SampleCheck check_sample(const SampleSheet& sheet, const QString& folder, const QString& displayName);

// Where a reader's message "<file>:<line>[:<column>]: <what>" points, given
// the line where each row of the file starts (header on headerLine).
// Column numbers are 1-based in the message, 0-based here.
SampleMessage locate_message(const QString& message, const QString& file, int headerLine,
                             const QVector<int>& rowLines);
