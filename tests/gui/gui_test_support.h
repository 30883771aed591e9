// Helpers shared by the front end's tests.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

// Message boxes are modal: this closes each one as soon as it shows (with its
// OK button) and keeps what it said.
class BoxCatcher : public QObject {
public:
    struct Box {
        QString title;
        QString text;
        QWidget* parent;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon;
    };

    BoxCatcher()
    {
        connect(&timer_, &QTimer::timeout, this, &BoxCatcher::poll);
        timer_.start(10);
    }
    QList<Box> boxes;

private:
    void poll()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box == nullptr || !box->isVisible()) continue;
            boxes.append({box->windowTitle(), box->text(), box->parentWidget(), box->standardButtons(), box->icon()});
            box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
        }
    }
    QTimer timer_;
};

// What a user's hand does to a choice box: pick an entry, which emits activated.
inline void choose(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
}

inline QString read_text(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return QStringLiteral("<cannot read %1>").arg(path);
    return QString::fromUtf8(f.readAll());
}

inline bool write_text(const QString& path, const QString& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(text.toUtf8()) == text.toUtf8().size();
}
