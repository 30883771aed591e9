/*
 * Reads and writes the .hproj text. read_project checks the size, decodes each line, skips blanks
 * and comments, splits on the first '=', and rejects repeated or unknown keys. It resolves file
 * values against the project file's folder. project_text turns the paths back into relative names,
 * quoting them through path_value, which path_of_value undoes on reading. write_project then hands
 * the text to save_file, which replaces the file whole.
 */
#include "project_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <limits>
#include <utility>

#include "text_lines.h"
#include "file_path.h"

namespace {

QString relative_to(const QString& folder, const QString& path)
{
    // An unchosen file stays empty, so it is saved as "sample = " and reads back as empty. With
    // folder /p, the path /p/rock.csv gives "rock.csv" and /p itself gives ".".
    if (path.isEmpty()) return {};
    // The folder itself is "." (an empty value would name no file).
    const QString relative = QDir(folder).relativeFilePath(path);
    return relative.isEmpty() ? QStringLiteral(".") : relative;
}

// A file name is written bare unless the reader would change it: spaces at
// either end (a value is trimmed) or a quote at the start (a value in quotes
// is taken literally) put it in double quotes.
QString path_value(const QString& path)
{
    // The reader trims each value and then strips one pair of quotes. So " rock.csv" is written as
    // "\" rock.csv\"" and comes back with its leading space.
    const bool bare = path.trimmed() == path && !path.startsWith(QLatin1Char('"'));
    return bare ? path : QLatin1Char('"') + path + QLatin1Char('"');
}

QString path_of_value(const QString& value)
{
    // At least two characters are needed, so a lone quote is kept as a name. A name written as
    // ""a"" loses only its outer pair and reads back as "a" with its own quotes.
    const bool quoted = value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'));
    return quoted ? value.mid(1, value.size() - 2) : value;
}

// A whole number in [low, high].
bool whole(const QString& text, long low, long high, long* out)
{
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    // The range is checked before the narrowing cast, and high is itself a long, so v always fits.
    if (!ok || v < low || v > high) return false;
    *out = static_cast<long>(v);
    return true;
}

}  // namespace

bool read_project(const QString& path, Project* out, QString* message)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *message = path + QStringLiteral(": cannot open the project: ") + file.errorString();
        return false;
    }
    // The limit is 2^20 = 1048576 bytes, checked before anything is read.
    if (file.size() > (qint64(1) << 20)) {
        *message = path + QStringLiteral(": not a project file (larger than 1 MiB)");
        return false;
    }
    const QDir folder = QFileInfo(path).absoluteDir();
    // Project p starts from its defaults, so a key left out keeps its default: a file with no
    // chains line gives 4 chains.
    Project p;
    QSet<QString> seen;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (int n = 0; n < lines.size(); ++n) {
        // Reports the 1-based line number. It returns false so that each check can simply "return
        // fail(...)".
        const auto fail = [&](const QString& what) {
            *message = QStringLiteral("%1:%2: %3").arg(path).arg(n + 1).arg(what);
            return false;
        };
        QString line, fault;
        if (!decode_line(lines[n], &line, &fault)) return fail(fault);
        // Only a '#' in first place after spaces starts a comment. A '#' after a value is part of
        // that value.
        if (line.trimmed().startsWith(QLatin1Char('#')) || line.trimmed().isEmpty()) continue;
        // The split is at the first '=', so "sample = a=b.csv" gives the value "a=b.csv".
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) return fail(QStringLiteral("expected \"key = value\""));
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (seen.contains(key)) return fail(QStringLiteral("%1 is given twice").arg(key));
        seen.insert(key);
        long v = 0;
        // The target is written only when the value lies in range. v is shared by every call.
        const auto number = [&](long low, long high, long* target) {
            if (!whole(value, low, high, &v))
                return fail(QStringLiteral("%1: \"%2\" is not a whole number from %3 to %4").arg(key, value).arg(low).arg(high));
            *target = v;
            return true;
        };
        // Every long setting is capped at the int maximum, 2147483647, whatever the width of long.
        const long kLong = std::numeric_limits<int>::max();
        if (key == QLatin1String("sample") || key == QLatin1String("constraints") || key == QLatin1String("output")) {
            const QString name = path_of_value(value);
            // An empty value, or "" in quotes, clears the path. Any other name is resolved against
            // the project file's folder.
            const QString absolute = name.isEmpty() ? QString() : absolute_path(folder.absolutePath(), name);
            (key == QLatin1String("sample") ? p.sample : key == QLatin1String("constraints") ? p.constraints : p.output) = absolute;
        } else if (key == QLatin1String("iterations")) {
            if (!number(1, kLong, &p.run.iterations)) return false;
        } else if (key == QLatin1String("burnin")) {
            if (!number(0, kLong, &p.run.burnin)) return false;
        } else if (key == QLatin1String("chains")) {
            long chains = 0;
            if (!number(1, 1000, &chains)) return false;
            p.run.chains = static_cast<int>(chains);
        } else if (key == QLatin1String("threads")) {
            long threads = 0;
            if (!number(0, 1024, &threads)) return false;
            p.run.threads = static_cast<int>(threads);
        } else if (key == QLatin1String("seed")) {
            if (!number(0, kLong, &p.run.seed)) return false;
        } else {
            return fail(QStringLiteral("unknown key \"%1\" (sample, constraints, output, iterations, burnin, "
                                       "chains, threads, seed)").arg(key));
        }
    }
    *out = p;
    // *out was assigned only after every line passed, so a failure on any line leaves the caller's
    // project unchanged.
    return true;
}

std::optional<QByteArray> project_text(const Project& p, const QString& path, QString* message)
{
    const QString folder = QFileInfo(path).absolutePath();
    QString text = QStringLiteral("# histgui project\n");
    const std::pair<const char*, const QString*> files[] = {
        {"sample", &p.sample}, {"constraints", &p.constraints}, {"output", &p.output}};
    // The keys are written in a fixed order, and they are the same keys read_project accepts, so a
    // saved project reads back equal.
    for (const auto& [key, file] : files) {
        // One line a key: a name with a line break cannot be kept.
        if (file->contains(QLatin1Char('\n'))) {
            *message = QStringLiteral("%1: cannot keep the %2 \"%3\": its name holds a line break")
                           .arg(path, QLatin1String(key), *file);
            return std::nullopt;
        }
        text += QStringLiteral("%1 = %2\n").arg(QLatin1String(key), path_value(relative_to(folder, *file)));
    }
    text += QStringLiteral("iterations = %1\n").arg(p.run.iterations);
    text += QStringLiteral("burnin = %1\n").arg(p.run.burnin);
    text += QStringLiteral("chains = %1\n").arg(p.run.chains);
    text += QStringLiteral("threads = %1\n").arg(p.run.threads);
    text += QStringLiteral("seed = %1\n").arg(p.run.seed);
    return text.toUtf8();
}

bool write_project(const Project& project, const QString& path, QString* message)
{
    const std::optional<QByteArray> text = project_text(project, path, message);
    // When the text cannot be built, save_file is never called and *message already holds the
    // reason.
    return text && save_file(path, *text, message);
}

bool save_file(const QString& path, const QByteArray& data, QString* message)
{
    QSaveFile file(path);
    // QSaveFile writes under another name and renames only on commit. A failed open or write, or a
    // short write, never reaches commit, so the old file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        *message = path + QStringLiteral(": cannot write: ") + file.errorString();
        return false;
    }
    return true;
}
