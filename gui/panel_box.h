// Every input panel builds its group box inside the widget it is given, or in
// a top-level dialog of its own when it is given none (so each panel can be
// shown and tried alone).
#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QString>

#include <memory>

class QWidget;

class PanelBox {
public:
    // Builds the box titled `title` for `panel`; with no parent the panel gets
    // a dialog titled `dialogTitle`.
    PanelBox(QWidget* panel, QWidget* parent, const QString& title, const QString& dialogTitle);
    // Detaches the box's widgets from the panel before the panel's own dialog
    // (if any) goes, so no late signal reaches a half-destroyed panel.
    void release(QObject* panel);

    QGroupBox* box() const { return box_; }
    QDialog* ownDialog() const { return dialog_.get(); }

private:
    std::unique_ptr<QDialog> dialog_;
    QGroupBox* box_ = nullptr;
};
