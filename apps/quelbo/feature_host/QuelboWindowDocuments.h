#pragma once

#include <QFuture>
#include <QList>
#include <QString>
#include <QUrl>

#include <expected>
#include <functional>
#include <optional>

// What a feature of a project window sees of the window's documents: which
// files are open and which is selected, whether it has unsaved edits, and
// the few operations that keep the editor in step with files the feature
// writes (a Git operation, a restored version). The window implements it.
class QuelboWindowDocuments {
public:
    virtual ~QuelboWindowDocuments() = default;

    virtual QList<QUrl> openFiles() const = 0;
    virtual std::optional<QUrl> selectedFileURL() const = 0;
    // The selected document has edits not saved yet.
    virtual bool selectedDocumentDirty() const = 0;
    // The editor's text of the selected document, or why the editor could
    // not give it.
    virtual QFuture<std::expected<QString, QString>> selectedDocumentText() = 0;

    virtual void openFile(const QUrl &fileURL) = 0;
    virtual void closeFileWithoutSaving(const QUrl &fileURL) = 0;
    // Before the selection moves to `fileURL`: unsaved edits of the
    // selected document are asked about first (or saved, when the window
    // saves by itself); `proceed` runs once they are settled, and not when
    // the user cancels.
    virtual void resolveUnsavedChanges(const QUrl &fileURL, std::function<void()> proceed) = 0;
    // Saves the selected document; `done` runs however the save ends.
    virtual void saveSelectedDocument(std::function<void()> done) = 0;
    // Writes `text` over the selected file through the window's save path
    // (its line endings and mode kept, a read-only file or a change on disk
    // asked about); `done` hears whether the file was written.
    virtual void saveSelectedDocumentAs(const QString &text, std::function<void(bool written)> done) = 0;
    virtual void setSelectedDocumentDirty(bool dirty) = 0;
    // The selected document takes its file's bytes on disk again.
    virtual void reloadSelectedDocument() = 0;
    // After the selected file's bytes changed outside the editor: the
    // editor reloads them where it stands.
    virtual void reloadSelectedDocumentFromDisk() = 0;
    // `text` is what `fileURL` now holds on disk, so the document is clean.
    virtual void adoptTextAsSaved(const QUrl &fileURL, const QString &text) = 0;
    // Files appeared or went: the project tree lists its folders again.
    virtual void refreshProjectTree() = 0;
    // The window's error alert, where the user acted.
    virtual void showError(const QString &message) = 0;
};
