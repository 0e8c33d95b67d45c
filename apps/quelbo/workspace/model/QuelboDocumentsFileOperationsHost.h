#pragma once

// What the project file operations read and change of the documents; the
// rest of the window answers through the documents' hooks. Included by the
// documents model's own sources only.
#include "QuelboDocumentsModel.h"

#include "QuelboActiveEditor.h"
#include "QuelboProjectFileOperations.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"

class QuelboDocumentsModel::FileOperationsHost final : public QuelboProjectFileOperations::Host {
public:
    explicit FileOperationsHost(QuelboDocumentsModel &model) : model_(model) {}

    QUrl projectURL() const override { return model_.projectURL_; }
    std::optional<QUrl> selectedFileURL() const override { return model_.state_.selectedFileURL; }
    bool isDirty() const override { return model_.state_.isDirty; }
    QList<QUrl> openFiles() const override { return model_.state_.openFiles; }
    void setErrorMessage(const QString &message) override { model_.showError(message); }
    void setCanPasteProjectItem(bool) override
    {
        if (model_.hooks_.clipboardChanged)
            model_.hooks_.clipboardChanged();
    }
    void refreshProjectTree() override
    {
        if (model_.hooks_.refreshProjectTree)
            model_.hooks_.refreshProjectTree();
    }
    void openFile(const QUrl &url) override { model_.openFile(url); }
    void setOpenFiles(const QList<QUrl> &files) override
    {
        model_.state_.openFiles = files;
        Q_EMIT model_.changed();
    }
    void setSelectedFileURL(const std::optional<QUrl> &url) override
    {
        model_.state_.selectedFileURL = url;
        Q_EMIT model_.selectedFileChanged();
        Q_EMIT model_.changed();
    }
    void setIsDirty(bool dirty) override { model_.setDirty(dirty); }
    void documentDidMove(const QUrl &from, const QUrl &to) override { model_.parts_.editor.documentDidMove(from, to); }
    void remapPerFileStates(const std::function<std::optional<QUrl>(const QUrl &)> &map) override
    {
        auto &d = model_.state_;
        remap(d.nativeDocumentViewStates, map);
        remap(d.nativeFoldKeysByFile, map);
        remap(d.viewModes, map);
        remap(d.documentKinds, map);
        remap(d.knownModificationDates, map);
        remap(model_.editor_.dirtyTracker.persistedContents, map);
        Q_EMIT model_.changed();
    }
    void moveBookmarks(const QUrl &from, const QUrl &to) override
    {
        if (model_.hooks_.moveBookmarks)
            model_.hooks_.moveBookmarks(from, to);
    }
    void writeMCPState() override { QuelboAppFolders::writeMCPState(model_.projectURL_, model_.state_.selectedFileURL); }
    std::optional<QUrl> reloadDiscardConfirmationURL() const override { return model_.state_.reloadDiscardConfirmationURL; }
    void setReloadDiscardConfirmationURL(const std::optional<QUrl> &url) override
    {
        model_.state_.reloadDiscardConfirmationURL = url;
        Q_EMIT model_.changed();
    }
    void recordReloadedText(const QUrl &url, const QString &text) override
    {
        model_.editor_.dirtyTracker.persistedContents.insert(QuelboTextUtil::standardizedPath(url), text);
        model_.recordModificationDate(url);
    }
    void incrementEditorRevision() override { model_.bumpEditorRevision(); }
    void reloadDocumentFromDisk() override { model_.parts_.editor.reloadDocumentFromDisk(); }

private:
    template <class V>
    static void remap(QHash<QString, V> &hash, const std::function<std::optional<QUrl>(const QUrl &)> &map)
    {
        QHash<QString, V> moved;
        for (auto it = hash.cbegin(); it != hash.cend(); ++it) {
            if (auto to = map(QUrl::fromLocalFile(it.key())))
                moved.insert(QuelboTextUtil::standardizedPath(*to), it.value());
        }
        hash = std::move(moved);
    }

    QuelboDocumentsModel &model_;
};
