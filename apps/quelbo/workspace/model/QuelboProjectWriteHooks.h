#pragma once

#include "QuelboEditorResult.h"

#include <QFuture>
#include <QString>
#include <QUrl>

#include <expected>
#include <functional>
#include <optional>

class QObject;

// What a model that rewrites project files asks of the window's documents:
// the file the editor shows and its text with unsaved edits, what was
// written becoming a file's saved text, and the project tree read again.
// Every member is needed.
struct QuelboProjectWriteHooks {
    // The file the editor shows, as it was opened.
    std::function<std::optional<QUrl>()> selectedFile;
    // The editor's current text, unsaved edits included.
    std::function<QFuture<QuelboEditorResult<QString>>()> editorText;
    // What was written is the file's saved text, with its new stamp; the
    // editor reloads it when it shows that file.
    std::function<void(const QUrl &fileURL, const QString &text)> adoptWrittenText;
    // The same, except that the editor showing the file takes the new text as
    // one step the user can undo (the old text comes back, unsaved).
    std::function<void(const QUrl &fileURL, const QString &text)> adoptWrittenTextUndoably;
    // Keeps a version of a file in the local history, labelled with who
    // wrote it; true once it is recorded.
    std::function<QFuture<bool>(const QUrl &fileURL, const QString &text, const QString &label)> recordHistory;
    std::function<void()> refreshProjectTree;

    // Calls `then` on context's thread with the editor's text, or with the
    // editor's words why there is none.
    void withEditorText(QObject *context, std::function<void(const std::expected<QString, QString> &)> then) const;
};
