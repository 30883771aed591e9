// The Constraints tab: the t-T canvas, the statements as fields (the start
// box, today's temperature, the boxes as a table, the number of nodes and
// the optional statements), the file's text as it will be saved, and
// open/save of the constraints file.
#pragma once

#include "constraints_file.h"
#include "file_panel.h"

#include <QLineEdit>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QSpinBox;
class QTableWidget;
class TtCanvas;

// A field that shows a number exactly as it will be written (no rounding to
// a fixed number of decimals, so that a loaded file saves as it was).
class NumberField : public QLineEdit {
    Q_OBJECT
public:
    explicit NumberField(QWidget* parent, const char* name);
    void setValue(double v);
    double value() const { return value_; }
signals:
    void valueEdited(double v);
private:
    double value_ = 0;
};

class ConstraintsPanel : public FilePanel {
    Q_OBJECT
public:
    explicit ConstraintsPanel(QWidget* parent = nullptr);

    bool load(const QString& path, QString* message) override;
    bool save(const QString& path, QString* message) override;
    void newConstraints();
    void setConstraints(const TtConstraints& c);
    // Shows constraints read from path (nothing modified).
    void setFile(const TtConstraints& c, const QString& path);
    const TtConstraints& constraints() const { return c_; }
    TtCanvas* canvas() const { return canvas_; }
    // What is wrong with the constraints as they stand ("" when nothing
    // this window can see).
    QString fault() const;

public slots:
    void addBox();
    void deleteBox();

private:
    void buildForm(QWidget* form);
    void edited(const TtConstraints& c);
    void showValues();

    TtConstraints c_;
    bool showing_ = false;
    TtCanvas* canvas_;
    NumberField* start_[4];
    NumberField* presentMean_;
    NumberField* presentSd_;
    QSpinBox* kMin_;
    QSpinBox* kMax_;
    QCheckBox* trangeOn_;
    NumberField* trange_[2];
    NumberField* modelError_;
    QCheckBox* gradientOn_;
    NumberField* gradient_[2];
    QCheckBox* presentGradientOn_;
    NumberField* presentGradient_[2];
    QCheckBox* maxrateOn_;
    NumberField* maxrate_;
    QTableWidget* boxes_;
    QLabel* fault_;
    QPlainTextEdit* text_;
};
