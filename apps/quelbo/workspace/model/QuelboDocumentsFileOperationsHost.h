#pragma once

#include "QuelboProjectFileOperations.h"

class QuelboActiveEditor;
class QuelboDocumentSavingModel;
class QuelboDocumentStateModel;
class QuelboEditorTabsModel;

// What the project file operations read and change of the documents: the
// tabs and the per-file states follow a file created, renamed, moved or
// deleted. The rest of the window answers through the hooks.
class QuelboDocumentsFileOperationsHost final : public QuelboProjectFileOperations::Host {
public:
    struct Hooks {
        std::function<void(const QString &message)> showError;
        // The project tree lists the folder again.
        std::function<void()> refreshProjectTree;
        // An item of the tree was copied or cut, or the clipboard emptied.
        std::function<void()> clipboardChanged;
        // Bookmarks and breakpoints on files at or under `from` move to `to`.
        std::function<void(const QUrl &from, const QUrl &to)> moveBookmarks;
    };

    QuelboDocumentsFileOperationsHost(const QUrl &projectURL, QuelboActiveEditor &editor, QuelboEditorTabsModel &tabs,
                                      QuelboDocumentStateModel &documents, QuelboDocumentSavingModel &saving, Hooks hooks);

    QUrl projectURL() const override { return projectURL_; }
    std::optional<QUrl> selectedFileURL() const override;
    bool isDirty() const override;
    QList<QUrl> openFiles() const override;
    void setErrorMessage(const QString &message) override;
    void setCanPasteProjectItem(bool) override;
    void refreshProjectTree() override;
    void openFile(const QUrl &url) override;
    void setOpenFiles(const QList<QUrl> &files) override;
    void setSelectedFileURL(const std::optional<QUrl> &url) override;
    void setIsDirty(bool dirty) override;
    void documentDidMove(const QUrl &from, const QUrl &to) override;
    void remapPerFileStates(const std::function<std::optional<QUrl>(const QUrl &)> &map) override;
    void moveBookmarks(const QUrl &from, const QUrl &to) override;
    void writeMCPState() override;
    std::optional<QUrl> reloadDiscardConfirmationURL() const override;
    void setReloadDiscardConfirmationURL(const std::optional<QUrl> &url) override;
    void recordReloadedText(const QUrl &url, const QString &text) override;
    void incrementEditorRevision() override;
    void reloadDocumentFromDisk() override;

private:
    QUrl projectURL_;
    QuelboActiveEditor &editor_;
    QuelboEditorTabsModel &tabs_;
    QuelboDocumentStateModel &documents_;
    QuelboDocumentSavingModel &saving_;
    Hooks hooks_;
};
