// The command line of histgui (after Qt has taken its own options, such as
// -platform and -style).
#pragma once

#include <QString>

#include <string>

struct HistguiOptions {
    QString project, sample, constraints, output, screenshot;
    int tab = 0;                   // sample, constraints, run, results
    bool help = false;
};

// The help text (printed by -h) and its usage lines.
const char* histgui_help();
const char* histgui_usage();

// Reads the arguments. False with *message (one line) on an unknown
// option, a missing value or a second project file.
bool parse_histgui_options(int argc, char** argv, HistguiOptions* out, std::string* message);
