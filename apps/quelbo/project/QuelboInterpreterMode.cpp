/*
 * Maps interpreter modes to their stored names and back. The reverse lookup compares against the
 * names from the switch, so each spelling is kept in one place.
 */
#include "apps/quelbo/project/QuelboInterpreterMode.h"

QString quelboInterpreterModeRaw(QuelboInterpreterMode mode)
{
    switch (mode) {
    case QuelboInterpreterMode::embedded:
        return QStringLiteral("embedded");
    case QuelboInterpreterMode::helperVirtualEnvironment:
        return QStringLiteral("helperVirtualEnvironment");
    case QuelboInterpreterMode::custom:
        return QStringLiteral("custom");
    }
    return {};
}

std::optional<QuelboInterpreterMode> quelboInterpreterModeFromRaw(const QString &raw)
{
    for (auto mode : quelboInterpreterModeAllCases())
        if (quelboInterpreterModeRaw(mode) == raw)
            return mode;
    return std::nullopt;
}

QList<QuelboInterpreterMode> quelboInterpreterModeAllCases()
{
    // A mode left out here could still be written but would not be recognised on reading.
    return {QuelboInterpreterMode::embedded, QuelboInterpreterMode::helperVirtualEnvironment, QuelboInterpreterMode::custom};
}
