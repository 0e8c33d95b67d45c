#pragma once

#include "apps/quelbo/feature_host/QuelboWindowDocuments.h"

class QuelboWorkspaceModel;

// The window's documents as its features see them: the tabs, the per-file
// states, saving and the active editor of one workspace model, behind the
// small interface a feature is given.
class QuelboWorkspaceDocuments : public QuelboWindowDocuments {
public:
    explicit QuelboWorkspaceDocuments(QuelboWorkspaceModel &workspace) : workspace_(workspace) {}

    QList<QUrl> openFiles() const override;
    std::optional<QUrl> selectedFileURL() const override;
    bool selectedDocumentDirty() const override;
    QFuture<std::expected<QString, QString>> selectedDocumentText() override;

    void openFile(const QUrl &fileURL) override;
    void closeFileWithoutSaving(const QUrl &fileURL) override;
    void resolveUnsavedChanges(const QUrl &fileURL, std::function<void()> proceed) override;
    void saveSelectedDocument(std::function<void()> done) override;
    void saveSelectedDocumentAs(const QString &text, std::function<void(bool written)> done) override;
    void setSelectedDocumentDirty(bool dirty) override;
    void reloadSelectedDocument() override;
    void reloadSelectedDocumentFromDisk() override;
    void adoptTextAsSaved(const QUrl &fileURL, const QString &text) override;
    void refreshProjectTree() override;
    void showError(const QString &message) override;

private:
    QuelboWorkspaceModel &workspace_;
};
