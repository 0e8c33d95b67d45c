#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

// A bookmark or a breakpoint, placed by project-relative path, 1-based line
// and column. Stored as a JSON array of these in the user defaults.
struct QuelboBookmark {
    enum class Kind { bookmark, breakpoint };

    QString relativePath;
    qint64 line = 1;
    qint64 column = 1;
    Kind kind = Kind::bookmark;
    // Breakpoints only: a Python expression; absent or empty stops always.
    std::optional<QString> condition;

    static QString rawValue(Kind kind);
    static std::optional<Kind> kindFromRaw(const QString &raw);

    // kind:path:line:column; the condition is not part of it.
    QString id() const;

    // "kind" may be missing (a bookmark); an unknown kind fails.
    static std::expected<QuelboBookmark, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    // One bad element fails the whole list.
    static std::expected<QList<QuelboBookmark>, QString> listFromJson(const QJsonArray &array);
    static QJsonArray listToJson(const QList<QuelboBookmark> &bookmarks);

    bool operator==(const QuelboBookmark &) const = default;
};

size_t qHash(const QuelboBookmark &bookmark, size_t seed = 0);

// The bookmark order: path in plain order (Unicode scalars after canonical
// composition), then line, then column, then the kind's raw value.
bool bookmarkSortsBefore(const QuelboBookmark &a, const QuelboBookmark &b);
