#pragma once

#include "QuelboEditorResult.h"

#include <QObject>
#include <QUrl>

#include <optional>

// What the editor bridge needs of the native code editor's coordinator. The
// native editor implements it and attaches itself to its window's bridge.
class QuelboCodeEditorHooks : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~QuelboCodeEditorHooks() override = default;

    // Raised by the bridge so completion and language-feature answers still
    // in flight are dropped.
    qint64 completionGeneration = 0;
    qint64 languageFeatureGeneration = 0;

    // The text view may be gone while the coordinator lives.
    virtual bool hasTextView() const = 0;
    virtual QString text() const = 0;
    virtual QuelboEditorSelection selectedRange() const = 0;
    virtual void loadDocument() = 0;
    virtual void documentDidMove(const QUrl &from, const QUrl &to) = 0;
    virtual void performCommand(const QString &name) = 0;
    virtual QuelboEditorResult<void> replaceContentUndoable(const QString &text) = 0;
    // Shows the file with the caret at the place; with a length, that many
    // characters from it are selected (a search result).
    virtual void reveal(const QUrl &fileURL, qint64 line, qint64 column, qint64 length) = 0;
    virtual void saveViewState() = 0;
};
