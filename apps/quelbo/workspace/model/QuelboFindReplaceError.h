#pragma once

#include <QString>

// Why the project-wide replace refused to write.
struct QuelboFindReplaceError {
    enum class Kind { unreadableFile, changedOnDisk, invalidQuery, invalidTarget };

    Kind kind = Kind::invalidQuery;
    QString fileName; // unreadableFile and changedOnDisk: the file's last path component

    static QuelboFindReplaceError unreadableFile(const QString &name) { return {Kind::unreadableFile, name}; }
    static QuelboFindReplaceError changedOnDisk(const QString &name) { return {Kind::changedOnDisk, name}; }
    static QuelboFindReplaceError invalidQuery() { return {Kind::invalidQuery, {}}; }
    static QuelboFindReplaceError invalidTarget() { return {Kind::invalidTarget, {}}; }

    QString errorDescription() const;
    bool operator==(const QuelboFindReplaceError &) const = default;
};
