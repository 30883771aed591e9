// What the Sample and Constraints tabs share: the file a panel edits,
// whether it changed since it was read or written, and the dialogs that
// open and save it (a failure is said in a box naming the file).
#pragma once

#include <QWidget>

class FilePanel : public QWidget {
    Q_OBJECT
public:
    // title: the boxes' title ("Sample"); filter: the dialogs' file types.
    FilePanel(const QString& title, const QString& filter, QWidget* parent);

    QString path() const { return path_; }
    bool modified() const { return modified_; }
    virtual bool load(const QString& path, QString* message) = 0;
    virtual bool save(const QString& path, QString* message) = 0;

public slots:
    void openFile();
    bool saveFile();
    bool saveFileAs();

signals:
    void pathChanged(const QString& path);
    void modifiedChanged(bool modified);

protected:
    void setPath(const QString& path);
    void setModified(bool modified);

private:
    // Where the dialogs open: the file's folder, else the working folder.
    QString dialogFolder() const;

    QString title_, filter_;
    QString path_;
    bool modified_ = false;
};
