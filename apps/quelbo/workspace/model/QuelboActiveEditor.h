#pragma once

#include "QuelboWebEditorHooks.h"
#include "QuelboEditorResult.h"
#include "QuelboCodeEditorHooks.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

// The editor engine a window edits in.
enum class QuelboEditorEngine { ace, native };

// Routes every operation on the open document's text to the editor that
// shows it: the window's engine, except that a document in the plain mode
// (a large file, or one with very long lines) always shows in the native
// editor, so the web page never takes a multi-megabyte document. It holds
// the coordinators weakly and never falls back to the other engine: without
// the editor that shows the document the asynchronous operations fail with
// editorUnavailable and the others do nothing. Main thread only.
class QuelboActiveEditor : public QObject {
    Q_OBJECT
public:
    using BridgeError = QuelboEditorError::BridgeError;

    explicit QuelboActiveEditor(QObject *parent = nullptr);

    // The window's engine.
    QuelboEditorEngine activeEngine = QuelboEditorEngine::ace;
    // Switches the window's engine, announcing it when it changes.
    void setActiveEngine(QuelboEditorEngine engine);
    // Whether the selected document is in the plain mode; the workspace
    // answers it (none: never).
    std::function<bool()> selectedDocumentIsPlain;
    // Whether the tabs still have the file selected; a place waiting for an
    // editor is dropped once another file is.
    std::function<bool(const QUrl &fileURL)> isSelectedFile;
    // The engine of the editor that shows the selected document.
    QuelboEditorEngine shownEngine() const;

    // A reveal one web editor page was asked for before its file loaded,
    // handed to the page of this window that shows the file next (a page
    // made anew in its place); the window keeps it, one at a time.
    struct HandedOffReveal {
        QUrl fileURL; // standardized
        qint64 line = 1;
        qint64 column = 1;
        qint64 length = 0;
        qint64 dateMs = 0; // when it was handed on (ms since the epoch)
    };
    void handOffReveal(const HandedOffReveal &reveal) { handedOffReveal_ = reveal; }
    void dropHandedOffReveal() { handedOffReveal_.reset(); }
    // The reveal handed on, which is then no longer there.
    std::optional<HandedOffReveal> takeHandedOffReveal() { return std::exchange(handedOffReveal_, std::nullopt); }

    QuelboWebEditorHooks *coordinator() const { return coordinator_; }
    QuelboCodeEditorHooks *nativeCoordinator() const { return nativeCoordinator_; }
    // Coordinators attach themselves when their view is created and detach
    // when it goes; a detach of one that is no longer attached does nothing.
    void attach(QuelboWebEditorHooks *coordinator);
    void detach(QuelboWebEditorHooks *coordinator);
    void attach(QuelboCodeEditorHooks *coordinator);
    void detach(QuelboCodeEditorHooks *coordinator);

    QFuture<QuelboEditorResult<QString>> currentText();
    QFuture<QuelboEditorResult<void>> replaceContentUndoable(const QString &text);
    QFuture<QuelboEditorResult<QuelboEditorSelection>> selectionRange();
    void performCommand(const QString &name);
    void reveal(const QUrl &fileURL, qint64 line, qint64 column, qint64 length = 0);
    // The same once an editor of the active engine is there: at once when one
    // is attached, else right after one attaches (an engine switch builds the
    // new editor after the engine was chosen). A later call replaces it.
    void revealWhenAttached(const QUrl &fileURL, qint64 line, qint64 column);
    // After the selected file's bytes changed outside the editor.
    void reloadDocumentFromDisk();
    // The same as one edit the user can undo: the editor's text becomes
    // `diskText` (the file's new bytes, decoded), changing only what differs.
    QFuture<QuelboEditorResult<void>> reloadDocumentUndoable(const QString &diskText);
    void documentDidMove(const QUrl &from, const QUrl &to);

    // The script that runs a command in the page, the name escaped for a
    // single-quoted JavaScript string.
    static QString commandScript(const QString &name);

Q_SIGNALS:
    // The selected file is being read again from disk, whichever engine shows it.
    void reloadingFromDisk();
    void engineChanged();

private:
    struct PendingReveal {
        QUrl fileURL;
        qint64 line = 1;
        qint64 column = 1;
    };
    void revealPendingSoon();

    QuelboCodeEditorHooks *activeNative() const;
    QuelboWebEditorHooks *activeWeb() const;

    QPointer<QuelboWebEditorHooks> coordinator_;
    QPointer<QuelboCodeEditorHooks> nativeCoordinator_;
    std::optional<PendingReveal> pendingReveal_;
    std::optional<HandedOffReveal> handedOffReveal_;
};
