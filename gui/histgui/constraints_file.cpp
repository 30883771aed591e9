/*
 * Turns a constraints file's text into a TtConstraints and back. parse_constraints reads one
 * statement a line and checks each line's word count, number form and ranges. It fills a fresh
 * value that reaches the caller only when every line passes and a start line was seen.
 * read_constraints_file adds opening the file and a size limit. constraints_text writes the
 * statements in the form the parser reads, using number_text so numbers read back unchanged, and
 * box_fault is shared with the editor's own checks.
 */
#include "constraints_file.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTextStream>

#include <charconv>
#include <cmath>

#include "text_lines.h"

QString number_text(double v)
{
    // -0.0 compares equal to 0, so it is written as "0" rather than "-0".
    if (v == 0) return QStringLiteral("0");   // no "-0"
    // With no format given, to_chars writes the shortest text that reads back as the same double,
    // so 0.1 becomes "0.1"; 64 bytes hold any double.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
}

QString box_fault(const TtBox& b)
{
    // The checks run in this order and only the first failure is reported. Each is written as !(a
    // < b), so it also catches NaN, whose comparisons are all false. A box ending exactly at 0 Ma
    // passes.
    if (!(b.tMin < b.tMax)) return QStringLiteral("t_min must be below t_max");
    if (b.tMax > 0) return QStringLiteral("times are in the past: they cannot be after 0 Ma");
    if (!(b.TMin < b.TMax)) return QStringLiteral("T_min must be below T_max");
    if (b.TMin <= -273.15) return QStringLiteral("temperatures must lie above -273.15 C");
    return {};
}

namespace {

// The words of a statement after its keyword, as finite numbers.
bool numbers(const QStringList& words, int from, int count, QVector<double>* out, QString* fault)
{
    // The count must be exact: "present 10" gives "expected 2 numbers, found 1", and a sixth word
    // on a box line gives "expected 4 numbers, found 5".
    if (words.size() - from != count) {
        *fault = QStringLiteral("expected %1 number%2, found %3")
                     .arg(count)
                     .arg(count == 1 ? "" : "s")
                     .arg(words.size() - from);
        return false;
    }
    out->clear();
    for (int i = from; i < words.size(); ++i) {
        bool ok = false;
        const double v = words[i].toDouble(&ok);
        // The finiteness check also rejects any infinity or NaN the conversion returns.
        if (!ok || !std::isfinite(v)) {
            *fault = QStringLiteral("\"%1\" is not a finite number").arg(words[i]);
            return false;
        }
        out->append(v);
    }
    return true;
}

}  // namespace

bool parse_constraints(const QByteArray& text, const QString& name, TtConstraints* out, QString* message)
{
    TtConstraints c;
    // The default start box is replaced by zeros; a file without a start line is rejected at the
    // end, so the default never reaches the caller.
    c.start = TtBox{};
    bool hasStart = false, statementSeen = false;
    // Maps each keyword to the 1-based line where it first appeared, for the "given twice"
    // message.
    QHash<QString, int> firstLine;   // of each statement but box
    const QList<QByteArray> lines = text.split('\n');
    for (int n = 0; n < lines.size(); ++n) {
        QString line, fault;
        if (!decode_line(lines[n], &line, &fault)) {
            *message = QStringLiteral("%1:%2: %3").arg(name).arg(n + 1).arg(fault);
            return false;
        }
        // Drops the carriage return of files with CRLF line ends.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const int hash = line.indexOf(QLatin1Char('#'));
        // Comment lines before the first statement are kept whole, indentation included, for
        // constraints_text to write back. Blank lines there and every later comment are dropped.
        if (!statementSeen && line.trimmed().startsWith(QLatin1Char('#'))) {
            c.headerComments << line;
            continue;
        }
        // A '#' anywhere ends the statement: "nodes 2 6 # few" reads as "nodes 2 6".
        if (hash >= 0) line.truncate(hash);
        static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
        const QStringList words = line.split(blanks, Qt::SkipEmptyParts);
        if (words.isEmpty()) continue;
        statementSeen = true;
        const QString& keyword = words[0];
        QVector<double> v;
        const auto fail = [&](const QString& what) {
            *message = QStringLiteral("%1:%2: %3: %4").arg(name).arg(n + 1).arg(keyword, what);
            return false;
        };
        // A second statement would replace the first without a word.
        if (keyword != QLatin1String("box")) {
            if (firstLine.contains(keyword))
                return fail(QStringLiteral("given twice (first on line %1)").arg(firstLine.value(keyword)));
            firstLine.insert(keyword, n + 1);
        }
        if (keyword == QLatin1String("start") || keyword == QLatin1String("box")) {
            QStringList values = words;
            QString sample;
            // Only a box line of exactly seven words with "sample" as the sixth word carries a
            // sample. For "box -60 -40 50 80 sample A1", the first five words are kept and the
            // sample is A1. Any other length, or a start line with a sample, fails the number
            // count.
            if (keyword == QLatin1String("box") && values.size() == 7 && values[5] == QLatin1String("sample")) {
                sample = values[6];
                values = values.mid(0, 5);
            }
            if (!numbers(values, 1, 4, &v, &fault)) return fail(fault);
            const TtBox b{v[0], v[1], v[2], v[3], sample};
            if (const QString f = box_fault(b); !f.isEmpty()) return fail(f);
            if (keyword == QLatin1String("start")) {
                // Stricter than box_fault: the start box must end before 0 Ma, not at it.
                if (!(b.tMax < 0)) return fail(QStringLiteral("the oldest node must lie in the past (t_max < 0)"));
                c.start = b;
                hasStart = true;
            } else {
                c.boxes.append(b);
            }
        } else if (keyword == QLatin1String("present") || keyword == QLatin1String("present_gradient")) {
            if (!numbers(words, 1, 2, &v, &fault)) return fail(fault);
            // Both statements give a mean and a standard deviation, so both need the second number
            // above 0; present_gradient keeps the SD in Range::high.
            if (!(v[1] > 0)) return fail(QStringLiteral("the standard deviation must be above 0"));
            if (keyword == QLatin1String("present")) {
                c.presentMean = v[0];
                c.presentSd = v[1];
            } else {
                c.presentGradient = Range{v[0], v[1]};
            }
        } else if (keyword == QLatin1String("nodes")) {
            if (!numbers(words, 1, 2, &v, &fault)) return fail(fault);
            // Whole numbers from 0 to kMaxFreeNodes are required, so "nodes 2 1.5" fails here.
            // With k_min >= 0 and k_min <= k_max also checked, neither end can leave that range.
            if (v[0] != std::floor(v[0]) || v[1] != std::floor(v[1]) || v[0] < 0 || v[1] > kMaxFreeNodes)
                return fail(QStringLiteral("k_min and k_max must be whole numbers from 0 to %1").arg(kMaxFreeNodes));
            if (v[0] > v[1]) return fail(QStringLiteral("k_min must not exceed k_max"));
            c.kMin = static_cast<int>(v[0]);
            c.kMax = static_cast<int>(v[1]);
        } else if (keyword == QLatin1String("trange") || keyword == QLatin1String("gradient")) {
            if (!numbers(words, 1, 2, &v, &fault)) return fail(fault);
            if (!(v[0] < v[1])) return fail(QStringLiteral("the low end must be below the high end"));
            (keyword == QLatin1String("trange") ? c.trange : c.gradient) = Range{v[0], v[1]};
        } else if (keyword == QLatin1String("model_error")) {
            if (!numbers(words, 1, 1, &v, &fault)) return fail(fault);
            if (!(v[0] >= 0 && v[0] < 1)) return fail(QStringLiteral("a fraction of the age, from 0 to below 1"));
            c.modelError = v[0];
        } else if (keyword == QLatin1String("maxrate")) {
            if (!numbers(words, 1, 1, &v, &fault)) return fail(fault);
            if (!(v[0] > 0)) return fail(QStringLiteral("the rate must be above 0 C/Myr"));
            c.maxrate = v[0];
        } else {
            *message = QStringLiteral("%1:%2: unknown keyword \"%3\" (start, present, box, nodes, trange, "
                                      "model_error, gradient, present_gradient, maxrate)")
                           .arg(name).arg(n + 1).arg(keyword);
            return false;
        }
    }
    // A file needs its start line. Only after this check is *out overwritten, so on any failure
    // the caller's value is untouched.
    if (!hasStart) {
        *message = name + QStringLiteral(": no start box (a line \"start t_min t_max T_min T_max\")");
        return false;
    }
    *out = c;
    return true;
}

bool read_constraints_file(const QString& path, TtConstraints* out, QString* message)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *message = path + QStringLiteral(": cannot open the constraints file: ") + file.errorString();
        return false;
    }
    // A constraints file is a few lines; anything much larger is not one.
    constexpr qint64 kMaxBytes = qint64(1) << 20;
    // 1 << 20 is 1,048,576 bytes; the size is checked before readAll, so a larger file is never
    // loaded.
    if (file.size() > kMaxBytes) {
        *message = path + QStringLiteral(": not a constraints file (larger than 1 MiB)");
        return false;
    }
    return parse_constraints(file.readAll(), path, out, message);
}

QByteArray constraints_text(const TtConstraints& c)
{
    QString text;
    QTextStream out(&text);
    const auto statement = [&](const char* keyword, std::initializer_list<double> values) {
        // Keywords are padded to 8 columns and never cut: the default start gives "start    -140
        // -100 100 180", while "present_gradient" stays whole.
        out << QString::fromLatin1(keyword).leftJustified(8);
        for (double v : values) out << ' ' << number_text(v);
    };
    // Header comments go first, so parse_constraints reads them back as header comments.
    for (const QString& comment : c.headerComments) out << comment << '\n';
    statement("start", {c.start.tMin, c.start.tMax, c.start.TMin, c.start.TMax});
    out << '\n';
    statement("present", {c.presentMean, c.presentSd});
    out << '\n';
    for (const TtBox& b : c.boxes) {
        statement("box", {b.tMin, b.tMax, b.TMin, b.TMax});
        // The sample goes after the numbers as " sample NAME", the seven-word form the parser
        // accepts.
        if (!b.sample.isEmpty()) out << " sample " << b.sample;
        out << '\n';
    }
    statement("nodes", {double(c.kMin), double(c.kMax)});
    out << '\n';
    if (c.trange) {
        statement("trange", {c.trange->low, c.trange->high});
        out << '\n';
    }
    // 0 is what a missing model_error reads as, so it is left out.
    if (c.modelError != 0) {
        statement("model_error", {c.modelError});
        out << '\n';
    }
    if (c.gradient) {
        statement("gradient", {c.gradient->low, c.gradient->high});
        out << '\n';
    }
    if (c.presentGradient) {
        statement("present_gradient", {c.presentGradient->low, c.presentGradient->high});
        out << '\n';
    }
    if (c.maxrate) {
        statement("maxrate", {*c.maxrate});
        out << '\n';
    }
    // Flushes the stream into text before it is encoded as UTF-8.
    out.flush();
    return text.toUtf8();
}
