// Helpers of histgui's tests: scratch files, and the message boxes a test
// answers.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <functional>

inline QByteArray read_bytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<cannot read " + path.toUtf8() + ">";
    return f.readAll();
}

inline bool write_bytes(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// The example sample KB-07, its track-length file and its box-free prior,
// copied into a scratch folder.
struct ExampleFiles {
    QTemporaryDir dir;
    QString sample = dir.filePath("rock_apatite.csv");
    QString lengths = dir.filePath("rock_lengths.csv");
    QString constraints = dir.filePath("free.con");
    ExampleFiles()
    {
        const QString examples = QStringLiteral(THERMO_SOURCE_DIR "/examples/sample/");
        for (const QString& path : {sample, lengths, constraints})
            write_bytes(path, read_bytes(examples + QFileInfo(path).fileName()));
    }
};

// Answers each message box as it shows: clicks the button whose object
// name or text is `answer` (or closes the box), and keeps what it said.
class BoxAnswerer : public QObject {
public:
    struct Seen {
        QString objectName, text;
    };
    explicit BoxAnswerer(QString answer = {}) : answer_(std::move(answer))
    {
        connect(&timer_, &QTimer::timeout, this, &BoxAnswerer::poll);
        timer_.start(10);
    }
    void setAnswer(const QString& answer) { answer_ = answer; }
    QList<Seen> seen;

private:
    void poll()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box == nullptr || !box->isVisible()) continue;
            seen.append({box->objectName(), box->text()});
            QAbstractButton* chosen = nullptr;
            for (QAbstractButton* b : box->buttons())
                if (b->objectName() == answer_ || b->text() == answer_) chosen = b;
            if (chosen != nullptr)
                chosen->click();
            else
                box->reject();
        }
    }
    QString answer_;
    QTimer timer_;
};

// Takes the place of the desktop's viewers (QDesktopServices::setUrlHandler):
// the addresses they would have opened.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};
