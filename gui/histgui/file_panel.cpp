/*
 * Gives each tab the same open and save flow. The slots ask for a path through a file dialog, pass
 * it to the subclass's load or save, and show any returned message in an error box titled after
 * the panel. setPath and setModified hold the state that the slots and dialogs read, and they
 * signal only when a value actually changes.
 */
#include "file_panel.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

FilePanel::FilePanel(const QString& title, const QString& filter, QWidget* parent)
    : QWidget(parent), title_(title), filter_(filter)
{
}

void FilePanel::setPath(const QString& path)
{
    // Returning on an equal path keeps pathChanged from firing on repeated sets, so listeners
    // update once per real change.
    if (path_ == path) return;
    path_ = path;
    emit pathChanged(path);
}

void FilePanel::setModified(bool modified)
{
    if (modified_ == modified) return;
    modified_ = modified;
    emit modifiedChanged(modified);
}

QString FilePanel::dialogFolder() const
{
    return path_.isEmpty() ? QDir::currentPath() : QFileInfo(path_).absolutePath();
}

void FilePanel::openFile()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Open: %1").arg(title_), dialogFolder(), filter_);
    if (path.isEmpty()) return;
    QString message;
    if (!load(path, &message)) QMessageBox::critical(this, title_, message);
}

bool FilePanel::saveFile()
{
    // A panel with no file yet goes through the save dialog, so the result also reports whether
    // the user picked a path.
    if (path_.isEmpty()) return saveFileAs();
    QString message;
    if (save(path_, &message)) return true;
    QMessageBox::critical(this, title_, message);
    return false;
}

bool FilePanel::saveFileAs()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Save: %1").arg(title_), dialogFolder(), filter_);
    if (path.isEmpty()) return false;
    QString message;
    if (save(path, &message)) return true;
    QMessageBox::critical(this, title_, message);
    return false;
}
