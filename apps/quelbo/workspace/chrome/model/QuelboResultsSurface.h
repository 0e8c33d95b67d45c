#pragma once

#include <QList>
#include <QString>

#include <optional>

// A surface of the results dock.
enum class QuelboResultsSurface {
    run,
    debug,
    tests,
    coverage,
    profiler,
    terminal,
    console,
    problems,
    packages,
    services,
    ollama,
    gitLog,
};

namespace QuelboResultsSurfaces {
QList<QuelboResultsSurface> allCases();
QString rawValue(QuelboResultsSurface surface);
std::optional<QuelboResultsSurface> fromRaw(const QString &raw);
QString title(QuelboResultsSurface surface);
QString systemImageName(QuelboResultsSurface surface);
// Run, debug and the console share the execution panel.
bool isExecutionSurface(QuelboResultsSurface surface);
} // namespace QuelboResultsSurfaces

inline size_t qHash(QuelboResultsSurface surface, size_t seed = 0) { return qHash(int(surface), seed); }
