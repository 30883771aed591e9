// The constraints file of an inversion, as the front end reads, edits and
// writes it. One statement a line, '#' starts a comment:
//     start    t_min t_max  T_min T_max          box of the oldest node (Ma, negative; C)
//     present  T_mean T_sd                       today's surface temperature, Gaussian
//     box      t_min t_max  T_min T_max [sample NAME]
//     nodes    k_min k_max
//     trange   T_low T_high
//     model_error f
//     gradient G_min G_max                       C/km
//     present_gradient G_mean G_sd
//     maxrate  R                                 C/Myr
// The front end checks what it must to draw and edit the statements; the
// inversion program checks the rest when it reads the file.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

struct TtBox {
    double tMin = 0, tMax = 0;     // Ma, past negative
    double TMin = 0, TMax = 0;     // degrees C
    QString sample;                // the sample whose path passes through it ("" = the reference)

    bool operator==(const TtBox& o) const = default;
};

struct Range {
    double low = 0, high = 0;
    bool operator==(const Range& o) const = default;
};

struct TtConstraints {
    QStringList headerComments;    // comment lines before the first statement
    TtBox start{-140, -100, 100, 180, {}};
    double presentMean = 10, presentSd = 10;
    QVector<TtBox> boxes;
    int kMin = 0, kMax = 8;
    std::optional<Range> trange;            // default: 0 to the start box's T_max
    double modelError = 0;
    std::optional<Range> gradient;          // C/km
    std::optional<Range> presentGradient;   // mean and SD, C/km
    std::optional<double> maxrate;          // C/Myr

    bool operator==(const TtConstraints& o) const = default;
};

// Largest number of free nodes the inversion takes.
inline constexpr int kMaxFreeNodes = 100;

// Reads constraints from text; name is the file's name for the messages.
// False with *message ("<name>:<line>: <what>", or "<name>: <what>").
bool parse_constraints(const QByteArray& text, const QString& name, TtConstraints* out, QString* message);
bool read_constraints_file(const QString& path, TtConstraints* out, QString* message);

// The file's text: the header comments, then one statement a line in the
// order of the list above; optional statements only when set. Numbers are
// written in the shortest form that reads back as the same double.
QByteArray constraints_text(const TtConstraints& c);

// What is wrong with a box ("" when nothing): times in the past, each range
// from low to high.
QString box_fault(const TtBox& b);

// The shortest decimal text of v that reads back as v ("-140", "0.25").
QString number_text(double v);
