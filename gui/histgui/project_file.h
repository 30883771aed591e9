// The project file (.hproj): plain text, one "key = value" a line, '#'
// starts a comment. It remembers the sample file, the constraints file, the
// output folder (paths relative to the project file's folder) and the
// settings of the run:
//     # histgui project
//     sample = rock.csv
//     constraints = free.con
//     output = kb07
//     iterations = 100000
//     burnin = 50000
//     chains = 4
//     threads = 0          (0: every core)
//     seed = 1
// A file name with spaces at either end, or a quote at the start, is written
// in double quotes: sample = " rock.csv".
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct RunSettings {
    long iterations = 100000;      // per chain, after burn-in
    long burnin = 50000;           // per chain
    int chains = 4;
    int threads = 0;               // 0: every core
    long seed = 1;

    bool operator==(const RunSettings& o) const = default;
};

struct Project {
    QString sample;                // absolute paths ("" when not chosen)
    QString constraints;
    QString output;
    RunSettings run;

    bool operator==(const Project& o) const = default;
};

// Reads a project file. False with *message ("<file>:<line>: <what>" or
// "<file>: <what>") on an unknown key, a repeated key or a value out of
// range.
bool read_project(const QString& path, Project* out, QString* message);

// The text of the project as it is saved at path (paths relative to its
// folder). None, with *message, when a file name holds a line break.
std::optional<QByteArray> project_text(const Project& project, const QString& path, QString* message);

// Writes the project file whole or not at all. False with *message.
bool write_project(const Project& project, const QString& path, QString* message);

// Writes data to path whole or not at all (a temporary name, then a
// rename). False with *message naming the file.
bool save_file(const QString& path, const QByteArray& data, QString* message);
