#pragma once

#include "QuelboProjectFileError.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <expected>
#include <functional>
#include <optional>

// The project tree's file operations: create, rename, duplicate, cut or copy
// and paste, move to the Trash, copy a path and reload from disk. Each works
// on the file system at once, keeps the window's per-file state in line with
// what moved or went away, refreshes the tree, and reports a failure through
// the window's error message. Items outside the project, and the project
// folder itself where it cannot be the subject, are left alone silently.
class QuelboProjectFileOperations {
public:
    // What the operations read and change of the window's model.
    class Host {
    public:
        virtual ~Host() = default;
        virtual QUrl projectURL() const = 0;
        virtual std::optional<QUrl> selectedFileURL() const = 0;
        virtual bool isDirty() const = 0;
        virtual QList<QUrl> openFiles() const = 0;

        virtual void setErrorMessage(const QString &message) = 0;
        virtual void setCanPasteProjectItem(bool canPaste) = 0;
        virtual void refreshProjectTree() = 0;
        virtual void openFile(const QUrl &url) = 0;

        virtual void setOpenFiles(const QList<QUrl> &files) = 0;
        virtual void setSelectedFileURL(const std::optional<QUrl> &url) = 0;
        virtual void setIsDirty(bool dirty) = 0;
        // The editor follows its document to a new place.
        virtual void documentDidMove(const QUrl &from, const QUrl &to) = 0;
        // Re-keys the per-file editor states (native view states, folds, view
        // modes): each key becomes `map`'s answer, or is dropped for none.
        virtual void remapPerFileStates(const std::function<std::optional<QUrl>(const QUrl &)> &map) = 0;
        // Bookmarks and breakpoints on files at or under `from` move to `to`.
        virtual void moveBookmarks(const QUrl &from, const QUrl &to) = 0;
        // Rewrites the MCP state file with the project and the current selection.
        virtual void writeMCPState() = 0;

        virtual std::optional<QUrl> reloadDiscardConfirmationURL() const = 0;
        virtual void setReloadDiscardConfirmationURL(const std::optional<QUrl> &url) = 0;
        // The file's text as now on disk becomes its saved text, and its
        // modification stamp is read again.
        virtual void recordReloadedText(const QUrl &url, const QString &text) = 0;
        virtual void incrementEditorRevision() = 0;
        virtual void reloadDocumentFromDisk() = 0;
    };

    explicit QuelboProjectFileOperations(Host &host);

    // A file or folder name: trimmed, not empty, not "." or "..", without "/"
    // or NUL. None (and the error message set) when refused.
    std::optional<QString> validatedItemName(const QString &name);
    static std::optional<QString> validItemName(const QString &name);
    // The URL when nothing is there, else the first free "name_N.ext" beside it.
    static QUrl uniqueItemURL(const QUrl &url);
    // True when the selected file has unsaved changes and lies at or under the item.
    bool selectedDocumentBlocksMove(const QUrl &item) const;

    std::optional<QUrl> createPythonFile();
    std::expected<QUrl, QuelboProjectFileError> createPythonFileNamed(const QString &name);
    void createProjectItem(const QUrl &folder, const QString &name, bool isFolder);
    void renameProjectItem(const QUrl &item, const QString &newName);
    void duplicateProjectItem(const QUrl &item);
    void copyProjectItem(const QUrl &item, bool cutting);
    void pasteProjectItem(const QUrl &destination);
    void moveProjectItemToTrash(const QUrl &item);
    void copyProjectItemPath(const QString &text);
    void copyRelativeProjectItemPath(const QUrl &item);
    void reloadProjectItemFromDisk(const QUrl &item);
    void requestReloadFromDisk();
    void reloadDiscardingChanges();

    // The item of the last Cut or Copy (standardized), and whether it was Cut.
    struct Clipboard {
        QUrl url;
        bool cutting = false;
    };
    std::optional<Clipboard> projectClipboard() const { return clipboard_; }

    // Where a URL ends up when `from` moves to `to`: the URL itself (standardized)
    // when it is neither `from` nor below it.
    static QUrl mappedURL(const QUrl &url, const QUrl &from, const QUrl &to);

private:
    bool isSubject(const QUrl &item) const; // inside the project and not the project folder
    void remapReferences(const QUrl &from, const QUrl &to);
    void forgetReferences(const QUrl &item);
    void clearClipboard();

    Host &host_;
    std::optional<Clipboard> clipboard_;
};
