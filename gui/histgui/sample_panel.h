// The Sample tab: the sample file as a table (open, save, paste from a
// spreadsheet, add and remove rows and columns), checked after each edit by
// the sample reader, whose message stands beside the cell it names; and the
// track-length file of the selected AFT row, chosen and previewed.
#pragma once

#include "file_panel.h"
#include "sample_model.h"

#include <QTimer>
#include <QWidget>

class LengthsPreview;
class QLabel;
class QPushButton;
class QTableView;

class SamplePanel : public FilePanel {
    Q_OBJECT
public:
    explicit SamplePanel(QWidget* parent = nullptr);

    bool load(const QString& path, QString* message) override;
    bool save(const QString& path, QString* message) override;
    void newSheet();
    // Shows a sheet read from path (nothing modified).
    void setSheet(const SampleSheet& sheet, const QString& path);
    SampleModel* model() const { return model_; }
    QTableView* table() const { return table_; }
    // The message beside the cell of the fault (hidden when there is none).
    QLabel* callout() const { return callout_; }
    // The reader's verdict on the table as it is now (checks at once).
    SampleCheck checkNow();
    // Where files named in the table are looked for: the sample file's folder.
    QString folder() const;

public slots:
    void addRow();
    void removeRows();
    void addColumn();
    void removeColumn();
    void pasteClipboard();
    void chooseLengthsFile();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCheck(const SampleCheck& check, bool scroll);
    void placeCallout();
    void updateLengths();
    int currentRow() const;
    bool currentRowIsAft() const;

    SampleModel* model_;
    QTableView* table_;
    QLabel* callout_;
    QLabel* verdict_;
    QLabel* lengthsFile_;
    QPushButton* chooseLengths_;
    LengthsPreview* preview_;
    QTimer checkTimer_;
};
