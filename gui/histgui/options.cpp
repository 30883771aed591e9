/*
 * Reads histgui's command line into HistguiOptions in two passes. The first pass looks for -h or
 * --help anywhere and, if found, sets only out->help and returns, leaving the rest of *out as it
 * was. The second pass fills a local copy and assigns *out only when every argument has been
 * accepted, so a failure leaves *out untouched.
 */
#include "options.h"

#include <cstring>

namespace {

const char* const kUsage =
    "Usage: histgui [PROJECT.hproj] [-s SAMPLE.csv] [-c CONSTRAINTS] [-o OUTDIR]\n"
    "               [--tab NAME] [--screenshot FILE.png]\n";

const char* const kHelp =
    "histgui: a window over histinv, the inversion of a sample into thermal histories\n"
    "\n"
    "Usage: histgui [PROJECT.hproj] [-s SAMPLE.csv] [-c CONSTRAINTS] [-o OUTDIR]\n"
    "               [--tab NAME] [--screenshot FILE.png]\n"
    "\n"
    "  PROJECT.hproj     a project: the sample, the constraints, the output folder\n"
    "                    and the settings of the run\n"
    "  -s SAMPLE.csv     open this sample file\n"
    "  -c CONSTRAINTS    open this constraints file\n"
    "  -o OUTDIR         the output folder of the run (its results are shown)\n"
    "  --tab NAME        the tab shown first: sample (default), constraints, run\n"
    "                    or results\n"
    "  --screenshot FILE.png\n"
    "                    save a picture of the window as it first shows, then end\n"
    "                    (with QT_QPA_PLATFORM=offscreen it needs no display)\n"
    "  -h, --help        print this help and exit\n"
    "\n"
    "histinv is looked for beside histgui, then in the programs' folder of the\n"
    "installation, then on the PATH. Exit status 0, or 1 with a message on\n"
    "standard error when a file named here cannot be read.\n";

}  // namespace

const char* histgui_help() { return kHelp; }
const char* histgui_usage() { return kUsage; }

bool parse_histgui_options(int argc, char** argv, HistguiOptions* out, std::string* message)
{
    HistguiOptions o;
    for (int i = 1; i < argc; ++i) {
        // Help wins over every other argument, even a malformed one: "histgui --tab x -h" succeeds
        // with help set.
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            out->help = true;
            return true;
        }
    }
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        static const char* const withValue[] = {"-s", "-c", "-o", "--tab", "--screenshot"};
        bool takesValue = false;
        // An option in this list takes the next argument as its value even when that argument
        // starts with '-', so "-s -c" makes "-c" the sample.
        for (const char* name : withValue) takesValue = takesValue || arg == name;
        if (takesValue) {
            if (i + 1 >= argc) {
                *message = "option " + arg + " needs a value";
                return false;
            }
            const QString value = QString::fromLocal8Bit(argv[++i]);
            if (arg == "-s") o.sample = value;
            else if (arg == "-c") o.constraints = value;
            else if (arg == "-o") o.output = value;
            else if (arg == "--screenshot") o.screenshot = value;
            else {
                static const char* const tabs[] = {"sample", "constraints", "run", "results"};
                int found = -1;
                // The index follows the order of MainWindow::Tab (sample 0 to results 3). The
                // match is case-sensitive, so "Results" is rejected.
                for (int t = 0; t < 4; ++t)
                    if (value == QLatin1String(tabs[t])) found = t;
                if (found < 0) {
                    *message = "--tab: \"" + value.toStdString() + "\" is none of sample, constraints, run, results";
                    return false;
                }
                o.tab = found;
            }
        } else if (!arg.empty() && arg[0] == '-') {
            *message = "unknown option " + arg;
            return false;
        } else if (o.project.isEmpty()) {
            // The first argument that is not an option becomes the project. An empty argument
            // leaves the project empty, so a later argument can still take its place.
            o.project = QString::fromLocal8Bit(argv[i]);
        } else {
            *message = "one project at a time (\"" + arg + "\" follows \"" + o.project.toStdString() + "\")";
            return false;
        }
    }
    *out = o;
    return true;
}
