/*
 * Gives each panel a styled group box to fill, either inside the given parent with the panel
 * object hidden, or inside a dialog this object owns.
 */
#include "panel_box.h"

#include "gui_style.h"

#include <QVBoxLayout>
#include <QWidget>

PanelBox::PanelBox(QWidget* panel, QWidget* parent, const QString& title,
                   const QString& dialogTitle)
{
    if (parent != nullptr) {
        // The panel object itself only holds the logic; the box is what shows.
        panel->hide();
        box_ = new QGroupBox(title, parent);
    } else {
        dialog_ = std::make_unique<QDialog>();
        dialog_->setWindowTitle(dialogTitle);
        box_ = new QGroupBox(title, dialog_.get());
        auto* layout = new QVBoxLayout(dialog_.get());
        layout->addWidget(box_);
    }
    box_->setStyleSheet(gui_style::panel());
}

void PanelBox::release(QObject* panel)
{
    if (!dialog_) return;
    // Cuts every connection from the dialog's widgets to the panel, since the dialog's teardown
    // could otherwise still signal into it.
    for (QObject* child : dialog_->findChildren<QObject*>()) child->disconnect(panel);
    dialog_.reset();
}
