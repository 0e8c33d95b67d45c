#pragma once

#include "apps/quelbo/workspace/model/QuelboWebEditorHooks.h"
#include "apps/quelbo/workspace/model/QuelboCodeEditorHooks.h"

#include <QStringList>

#include <functional>

// A web editor page played in memory: holds a text, records the scripts it
// was asked to run and the calls the bridge made.
class FakeWebCoordinator : public QuelboWebEditorHooks {
public:
    QString content;
    std::optional<QString> contentError;          // currentContent fails with this
    // Expected to hold a map with "location" and "length". Left unset it converts to an empty map,
    // and selectionRange fails.
    QVariant selectionAnswer;                     // what get_selection_range answers
    // Kept apart from calls, so a test can compare the scripts without the other hooks' entries.
    QStringList scripts;
    QStringList calls;
    // Runs before currentContent answers: the user typing while the page is asked.
    std::function<void()> beforeAnswer;

    QFuture<QuelboEditorResult<QString>> currentContent() override
    {
        calls << QStringLiteral("currentContent");
        // Calling an empty std::function throws, hence the check. The hook runs before
        // contentError and content are read, so whatever it changes in them shows in this very
        // answer.
        if (beforeAnswer)
            beforeAnswer();
        if (contentError)
            return QtFuture::makeReadyFuture(QuelboEditorResult<QString>(std::unexpected(QuelboEditorError::failed(*contentError))));
        return QtFuture::makeReadyFuture(QuelboEditorResult<QString>(content));
    }
    // Succeeds with an empty value whatever the script is; nothing is run.
    QFuture<QuelboEditorResult<QVariant>> evaluate(const QString &script) override
    {
        scripts << script;
        return QtFuture::makeReadyFuture(QuelboEditorResult<QVariant>(QVariant()));
    }
    QFuture<QuelboEditorResult<QuelboEditorSelection>> selectionRange() override
    {
        const QVariantMap map = selectionAnswer.toMap();
        // Both keys are needed: {location: 4, length: 2} gives the selection 4, 2, but {location:
        // 4} alone gives editorUnavailable.
        if (!map.contains(QStringLiteral("location")) || !map.contains(QStringLiteral("length")))
            return QtFuture::makeReadyFuture(
                QuelboEditorResult<QuelboEditorSelection>(std::unexpected(QuelboEditorError::editorUnavailable())));
        return QtFuture::makeReadyFuture(QuelboEditorResult<QuelboEditorSelection>(
            QuelboEditorSelection{map.value(QStringLiteral("location")).toLongLong(), map.value(QStringLiteral("length")).toLongLong()}));
    }
    QFuture<QuelboEditorResult<void>> replaceContentUndoable(const QString &text) override
    {
        content = text;
        calls << QStringLiteral("replace");
        return QtFuture::makeReadyFuture(QuelboEditorResult<void>());
    }
    void reveal(const QUrl &fileURL, qint64 line, qint64 column, qint64 length) override
    {
        // Just the file name is noted, and the length when it isn't zero: /p/a.py at 4, 2 gives
        // "reveal a.py:4:2", and with length 5 "reveal a.py:4:2+5".
        calls << QStringLiteral("reveal %1:%2:%3").arg(fileURL.fileName()).arg(line).arg(column)
                     + (length ? QStringLiteral("+%1").arg(length) : QString());
    }
    void isRequestedDocumentLoaded() override { calls << QStringLiteral("isRequestedDocumentLoaded"); }
};

// A native text view played in memory.
class FakeNativeCoordinator : public QuelboCodeEditorHooks {
public:
    // Affects hasTextView and nothing else; text() and selectedRange() go on answering when it is
    // false, so the caller has to check first.
    bool textViewAlive = true;
    QString content;
    QuelboEditorSelection selection;
    QStringList calls;

    bool hasTextView() const override { return textViewAlive; }
    QString text() const override { return content; }
    QuelboEditorSelection selectedRange() const override { return selection; }
    void loadDocument() override { calls << QStringLiteral("loadDocument"); }
    void documentDidMove(const QUrl &from, const QUrl &to) override
    {
        // Passing both paths to one arg() call fills them in together, so a "%2" inside the first
        // path isn't taken for a placeholder.
        calls << QStringLiteral("move %1 -> %2").arg(from.toLocalFile(), to.toLocalFile());
    }
    void performCommand(const QString &name) override { calls << QStringLiteral("command ") + name; }
    // Leaves no entry in calls; a test sees the replacement in content. The empty braces stand for
    // success.
    QuelboEditorResult<void> replaceContentUndoable(const QString &text) override
    {
        content = text;
        return {};
    }
    void reveal(const QUrl &fileURL, qint64 line, qint64 column, qint64 length) override
    {
        calls << QStringLiteral("reveal %1:%2:%3").arg(fileURL.fileName()).arg(line).arg(column)
                     + (length ? QStringLiteral("+%1").arg(length) : QString());
    }
    void saveViewState() override { calls << QStringLiteral("saveViewState"); }
};
