// Helpers shared by the front end's tests.
#pragma once

#include "Qt_Ft.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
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

// Checks that a failed run showed one box, the "Problem..." box over the
// dialog (critical, Ok only), and stores it in *box for the text to be
// checked. Callers return when QTest::currentTestFailed().
inline void check_problem_box(const BoxCatcher& boxes, QWidget* dialog, BoxCatcher::Box* box)
{
    QCOMPARE(boxes.boxes.size(), 1);
    *box = boxes.boxes.first();
    QCOMPARE(box->title, QStringLiteral("Problem..."));
    QCOMPARE(box->parent, dialog);
    QCOMPARE(box->buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box->icon, QMessageBox::Critical);
}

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

// A program directory laid out as installed: <root>/bin holds the program
// (and maybe an assistant), <root>/MC the simulator (the stand-in unless a
// program and its media file are given); <root>/tmp serves as the temporary
// directory, so the test sees every file a run leaves.
struct Layout {
    // The previous test's temporary directory is gone: start from the system's.
    struct SystemTemp {
        SystemTemp() { qunsetenv("TMPDIR"); }
    } systemTemp;
    QTemporaryDir root;
    QString bin = root.filePath("bin");
    QString tmp = root.filePath("tmp");
    QString record = root.filePath("record.txt");

    explicit Layout(bool simulator = true)
        : Layout(simulator ? QStringLiteral(EJECTSIM_DOUBLE) : QString(), QString())
    {
    }
    // A given simulator program, with its media file when one is named.
    Layout(const QString& program, const QString& media)
    {
        QDir(root.path()).mkpath("bin");
        QDir(root.path()).mkpath("tmp");
        if (!program.isEmpty()) {
            QDir(root.path()).mkpath("MC");
            QFile::copy(program, root.filePath("MC/ejectsim"));
            if (!media.isEmpty()) QFile::copy(media, root.filePath("MC/medium_db.dat"));
        }
        qputenv("TMPDIR", tmp.toLocal8Bit());
        qputenv("EJECTSIM_DOUBLE_RECORD", record.toLocal8Bit());
        qunsetenv("EJECTSIM_DOUBLE_MODE");
    }
    QStringList leftovers() const { return QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
};

// The main window of a program in such a layout, shown, with its buttons.
struct Window {
    Qt_Ft ft;
    QDialog* dialog = ft.dialog();
    QPushButton* compute = dialog->findChild<QPushButton*>("ButtonCompute");
    QPushButton* abort = dialog->findChild<QPushButton*>("ButtonAbort");
    QPushButton* quit = dialog->findChild<QPushButton*>("ButtonQuit");
    QPushButton* help = dialog->findChild<QPushButton*>("ButtonHelp");
    QProgressBar* bar = dialog->findChild<QProgressBar*>("ProgressBar");

    explicit Window(const QString& programDir) : ft(nullptr, programDir) { ft.showDialog(); }

    bool idle() const
    {
        return compute->isVisible() && compute->isEnabled() && quit->isEnabled() && !abort->isVisible();
    }
    bool running() const
    {
        return !compute->isVisible() && !compute->isEnabled() && !quit->isEnabled() && abort->isVisible();
    }
    // The five result fields: He range, density, FT, mass, R_sph.
    QStringList results() const
    {
        QStringList texts;
        for (const char* name : {"ResultHeRange", "ResultDensity", "ResultFT", "ResultMass", "ResultRsph"})
            texts << dialog->findChild<QLineEdit*>(name)->text();
        return texts;
    }
    template <typename T>
    T* find(const char* name) const
    {
        return dialog->findChild<T*>(name);
    }
};
