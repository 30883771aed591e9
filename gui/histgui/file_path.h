// File names as users give them, made absolute.
#pragma once

#include <QString>

// name made absolute against folder (itself absolute) and cleaned. Qt takes
// a name that starts with ':' for one of its resources, inside the program;
// here it is a file on disk like any other.
QString absolute_path(const QString& folder, const QString& name);
