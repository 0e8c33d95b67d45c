#pragma once

#include <QList>
#include <QString>

#include <optional>

// Which Python runs a project's code.
enum class QuelboInterpreterMode { embedded, helperVirtualEnvironment, custom };

QString quelboInterpreterModeRaw(QuelboInterpreterMode mode);
// Exact, case-sensitive match of the three names; nothing for any other text.
std::optional<QuelboInterpreterMode> quelboInterpreterModeFromRaw(const QString &raw);
QList<QuelboInterpreterMode> quelboInterpreterModeAllCases();
