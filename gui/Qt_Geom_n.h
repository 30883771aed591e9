// The geometry panel: a list of grains and, for the grain selected in it, its
// shape, its end faces, its angles and sizes, and a picture of the shape.
#pragma once

#include "panel_box.h"
#include "sim_files.h"

#include <QPixmap>
#include <QWidget>

#include <optional>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class Qt_ScalablePixmap;

class Qt_Geom_n : public QWidget {
    Q_OBJECT
public:
    explicit Qt_Geom_n(QWidget* parent = nullptr);
    ~Qt_Geom_n() override;

    QGroupBox* groupBox() const { return box_.box(); }

    int activeCount() const { return activeCount_; }
    // The n-th active grain (0-based, in list order) after the fields on
    // screen have been stored into the current grain; none out of range.
    std::optional<GrainRecord> grain(int n);
    // Resource path of the picture of a shape with its end faces.
    static QString pictureFor(int shape, int ends);

signals:
    void brokenFaceChanged(bool brokenFace);

public slots:
    void setShape(int dummy);
    void newGrain(bool);
    void deleteGrain(bool);
    void eraseList(bool);
    void selectionChanged();

private:
    void storeFields(int slot);
    void loadSlot(int slot);
    void selectRow(int row);
    int selectedRow() const;
    void enableListButtons();
    void checkBrokenFaces();
    void showFields(int shape);

    PanelBox box_;
    std::vector<GrainRecord> grains_;
    int slotCount_ = 0;
    int activeCount_ = 0;
    int current_ = 0;
    bool brokenFaceShown_ = false;

    QListWidget* list_ = nullptr;
    QPushButton* newButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    QComboBox* shape_ = nullptr;
    QComboBox* ends_ = nullptr;
    QLabel* alphaLabel_ = nullptr;
    QLabel* betaLabel_ = nullptr;
    QLabel* gammaLabel_ = nullptr;
    QLabel* wLabel_ = nullptr;
    QLabel* lLabel_ = nullptr;
    QLabel* hLabel_ = nullptr;
    QDoubleSpinBox* alpha_ = nullptr;
    QDoubleSpinBox* beta_ = nullptr;
    QDoubleSpinBox* gamma_ = nullptr;
    QDoubleSpinBox* w_ = nullptr;
    QDoubleSpinBox* l_ = nullptr;
    QDoubleSpinBox* h_ = nullptr;
    QPixmap picture_;
    Qt_ScalablePixmap* frame_ = nullptr;
};
