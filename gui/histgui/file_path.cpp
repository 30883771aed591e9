/*
 * Prefixes folder to any name not starting with '/', then cleans the result.
 */
#include "file_path.h"

#include <QDir>

QString absolute_path(const QString& folder, const QString& name)
{
    return QDir::cleanPath(name.startsWith(QLatin1Char('/')) ? name : folder + QLatin1Char('/') + name);
}
