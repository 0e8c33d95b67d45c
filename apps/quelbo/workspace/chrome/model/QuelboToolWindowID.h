#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

// A tool window that menus, commands, the left column and links name.
enum class QuelboToolWindowID {
    project,
    commit,
    versionControl,
    learn,
    examples,
    bookmarks,
    search,
    assistant,
    run,
    pythonConsole,
    debug,
    problems,
    terminal,
    git,
    services,
    packages,
    database,
    preview,
    structure,
};

// Why a stored tool-window value could not be read back.
enum class QuelboToolWindowDecodeError { dataCorrupted };

namespace QuelboToolWindowIDs {
QList<QuelboToolWindowID> allCases();
QString rawValue(QuelboToolWindowID id);
// Exact, case-sensitive; nothing for any other text.
std::optional<QuelboToolWindowID> fromRaw(const QString &raw);
QString title(QuelboToolWindowID id);
QString systemImageName(QuelboToolWindowID id);
// Stored as its raw value, a single JSON string.
QJsonValue toJson(QuelboToolWindowID id);
std::expected<QuelboToolWindowID, QuelboToolWindowDecodeError> fromJson(const QJsonValue &value);
} // namespace QuelboToolWindowIDs

inline size_t qHash(QuelboToolWindowID id, size_t seed = 0) { return qHash(int(id), seed); }
