// The sample table: the sheet's cells for a table view, with the reader's
// messages on the cells they name (a red cell for the fault, a yellow one
// for a warning; the message as the cell's tool tip).
#pragma once

#include "sample_sheet.h"

#include <QAbstractTableModel>

class SampleModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The role under which a cell gives the message that names it.
    static constexpr int MessageRole = Qt::UserRole + 1;

    explicit SampleModel(QObject* parent = nullptr);

    const SampleSheet& sheet() const { return sheet_; }
    void setSheet(const SampleSheet& sheet);
    void setMessages(const QVector<SampleMessage>& messages);
    const QVector<SampleMessage>& messages() const { return messages_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void insertSheetRows(int at, int count);
    void removeSheetRows(QList<int> rows);
    void insertSheetColumn(int at, const QString& name);
    void removeSheetColumn(int column);
    void renameColumn(int column, const QString& name);
    // Pastes a block of cells (tab-separated lines, as spreadsheets copy
    // them) with its top-left cell at (row, column); the table grows to
    // hold it: no pasted cell is dropped.
    void paste(int row, int column, const QString& text);

signals:
    void edited();

private:
    const SampleMessage* messageAt(int row, int column) const;

    SampleSheet sheet_;
    QVector<SampleMessage> messages_;
};

// Splits text copied from a spreadsheet: lines of tab-separated cells (a
// cell in double quotes may hold tabs, line breaks and doubled quotes).
QVector<QStringList> split_pasted(const QString& text);
