#pragma once

#include "QuelboBookmark.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class QuelboSettingsStore;

// A project's bookmarks and breakpoints in the user defaults: one entry per
// project folder, keyed by the folder's standardized path, holding the
// compact JSON array of the whole list. Also the list operations that keep
// it sorted and free of duplicates.
class QuelboBookmarkStore {
public:
    explicit QuelboBookmarkStore(const QUrl &projectURL);
    QuelboBookmarkStore(const QUrl &projectURL, QuelboSettingsStore &defaults);

    // "Quelbo.Workspace.Bookmarks." and the Base64 of the UTF-8 bytes of the
    // standardized project path (no trailing "/").
    static QString bookmarksStorageKey(const QUrl &projectURL);
    QString bookmarksStorageKey() const { return key_; }

    // The stored list, sorted. Each element decodes on its own: one that is
    // not an object, lacks a required key or names another kind is dropped
    // and the others stay. Nothing stored, or no JSON array, gives none.
    QList<QuelboBookmark> restoreBookmarks() const;
    // Writes the whole list over the stored one; an empty list as "[]".
    void persistBookmarks(const QList<QuelboBookmark> &bookmarks) const;

    // Appends the bookmark unless an equal one exists, keeping the order.
    // False when nothing changed.
    static bool addBookmark(QList<QuelboBookmark> &bookmarks, const QuelboBookmark &bookmark);
    // Removes every entry with the bookmark's identity, whatever its
    // condition, and sorts the rest.
    static void removeBookmark(QList<QuelboBookmark> &bookmarks, const QuelboBookmark &bookmark);
    // The breakpoints, in list order.
    static QList<QuelboBookmark> breakpoints(const QList<QuelboBookmark> &bookmarks);
    // Sets or clears the condition of the first breakpoint with the given
    // one's place. False when the given record is no breakpoint or none is there.
    static bool applyBreakpointCondition(QList<QuelboBookmark> &bookmarks, const std::optional<QString> &condition,
                                         const QuelboBookmark &breakpoint);
    // Trimmed of white space and line breaks; none when nothing is left.
    static std::optional<QString> normalizedCondition(const std::optional<QString> &condition);

private:
    QString key_;
    QuelboSettingsStore &defaults_;
};
