#pragma once

#include "QuelboEditorResult.h"

#include <QFuture>
#include <QObject>
#include <QUrl>
#include <QVariant>

#include <optional>

// What the editor bridge needs of the web code editor's coordinator: the
// page's text and selection, whole-text replacement, script evaluation and
// revealing a position. The web editor implements it and attaches itself to
// its window's bridge when its view is created.
class QuelboWebEditorHooks : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~QuelboWebEditorHooks() override = default;

    // Raised by the bridge to drop content answers still in flight.
    qint64 contentChangeGeneration = 0;
    // The document the page holds; cleared by the bridge to force a reload.
    std::optional<QUrl> loadedURL;

    virtual QFuture<QuelboEditorResult<QString>> currentContent() = 0;
    virtual QFuture<QuelboEditorResult<QVariant>> evaluate(const QString &script) = 0;
    // Runs a page command that opens a field in the page (Find, Replace):
    // the editor takes the keyboard now, and what is typed before the page
    // has run the command goes into that field. By default, only the script.
    virtual void runKeyboardCommand(const QString &script) { evaluate(script); }
    // An answer that is not an object with "location" and "length" is editorUnavailable.
    virtual QFuture<QuelboEditorResult<QuelboEditorSelection>> selectionRange() = 0;
    virtual QFuture<QuelboEditorResult<void>> replaceContentUndoable(const QString &text) = 0;
    // The caret at the place; with a length, that many characters from it selected.
    virtual void reveal(const QUrl &fileURL, qint64 line, qint64 column, qint64 length) = 0;
    // Loads the requested document when the page is ready and holds another.
    virtual void isRequestedDocumentLoaded() = 0;
};
