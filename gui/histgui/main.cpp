// histgui: a window over histinv, the inversion of a sample into thermal
// histories. It edits the sample and the constraints, runs histinv as a
// separate process, follows, stops and resumes it, and shows its results.
#include "file_path.h"
#include "main_window.h"
#include "options.h"
#include "constraints_panel.h"
#include "results_panel.h"
#include "run_panel.h"
#include "sample_panel.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>

#ifndef HISTGUI_BIN_RELATIVE
#error "HISTGUI_BIN_RELATIVE (the programs' folder, relative to histgui's) must be defined by the build"
#endif

namespace {

// histinv beside histgui (the build tree), in the programs' folder of the
// installation, or on the PATH.
QString find_histinv(const QString& programDir)
{
    for (const QString& dir : {programDir, QDir(programDir).filePath(QStringLiteral(HISTGUI_BIN_RELATIVE))}) {
        const QFileInfo candidate(QDir(dir).filePath(QStringLiteral("histinv")));
        if (candidate.isFile() && candidate.isExecutable()) return QDir::cleanPath(candidate.absoluteFilePath());
    }
    const QString found = QStandardPaths::findExecutable(QStringLiteral("histinv"));
    return found.isEmpty() ? QStringLiteral("histinv") : found;
}

// Opens what the command line names; false with *message on the first file
// that cannot be read.
bool open_inputs(MainWindow* window, const HistguiOptions& o, QString* message)
{
    const auto absolute = [](const QString& name) { return absolute_path(QDir::currentPath(), name); };
    if (!o.project.isEmpty() && !window->loadProject(absolute(o.project), message)) return false;
    if (!o.sample.isEmpty() && !window->samplePanel()->load(absolute(o.sample), message)) return false;
    if (!o.constraints.isEmpty() && !window->constraintsPanel()->load(absolute(o.constraints), message)) return false;
    if (!o.output.isEmpty()) {
        window->runPanel()->setOutput(absolute(o.output));
        window->resultsPanel()->showFolder(absolute(o.output));
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[])
{
    // The help needs no display: it is printed before the window system is
    // opened; the other options are read once Qt has taken its own.
    HistguiOptions options;
    std::string error;
    if (parse_histgui_options(argc, argv, &options, &error) && options.help) {
        std::fputs(histgui_help(), stdout);
        return 0;
    }
    QApplication app(argc, argv);
    if (!parse_histgui_options(argc, argv, &options, &error)) {
        std::fprintf(stderr, "histgui: %s\n%s", error.c_str(), histgui_usage());
        return 1;
    }
    QApplication::setApplicationName(QStringLiteral("histgui"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    // Numbers in the files are written with "." whatever the language.
    QLocale::setDefault(QLocale(QLocale::C, QLocale::AnyCountry));

    const QString programDir = QCoreApplication::applicationDirPath();
    MainWindow window(find_histinv(programDir), QDir(programDir).filePath(QStringLiteral("hlp")));
    QString message;
    if (!open_inputs(&window, options, &message)) {
        std::fprintf(stderr, "histgui: %s\n", message.toLocal8Bit().constData());
        return 1;
    }
    window.tabs()->setCurrentIndex(options.tab);

    // At 1280 x 800 where the screen allows it, never larger than the screen
    // (a picture is taken at that size whatever the screen).
    QSize size(1280, 800);
    if (const QScreen* screen = window.screen(); screen != nullptr && options.screenshot.isEmpty())
        size = size.boundedTo(screen->availableGeometry().size());
    window.resize(size);
    window.show();

    if (!options.screenshot.isEmpty()) {
        // A picture of the window as it first shows, then the program ends.
        QTimer::singleShot(500, &window, [&] {
            const bool saved = window.grab().save(options.screenshot, "PNG");
            if (!saved) std::fprintf(stderr, "histgui: cannot write %s\n", options.screenshot.toLocal8Bit().constData());
            window.setWindowModified(false);
            app.exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
