#include "QuelboActiveEditor.h"

#include "QuelboWebEditorHooks.h"
#include "QuelboCodeEditorHooks.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"

#include <QTimer>

#include <algorithm>

namespace {

template <class T>
QFuture<QuelboEditorResult<T>> unavailable()
{
    return QtFuture::makeReadyFuture(QuelboEditorResult<T>(std::unexpected(QuelboEditorError::editorUnavailable())));
}

} // namespace

QuelboActiveEditor::QuelboActiveEditor(QObject *parent) : QObject(parent) {}

void QuelboActiveEditor::attach(QuelboWebEditorHooks *coordinator)
{
    coordinator_ = coordinator;
    revealPendingSoon();
}

void QuelboActiveEditor::detach(QuelboWebEditorHooks *coordinator)
{
    if (coordinator_ == coordinator)
        coordinator_ = nullptr;
}

void QuelboActiveEditor::attach(QuelboCodeEditorHooks *coordinator)
{
    nativeCoordinator_ = coordinator;
    revealPendingSoon();
}

void QuelboActiveEditor::revealWhenAttached(const QUrl &fileURL, qint64 line, qint64 column)
{
    pendingReveal_ = PendingReveal{fileURL, line, column};
    if (activeNative() || activeWeb())
        revealPendingSoon();
}

void QuelboActiveEditor::revealPendingSoon()
{
    if (!pendingReveal_)
        return;
    // An editor attaches while it is being built: the place is shown once
    // the build is over.
    QTimer::singleShot(0, this, [this] {
        if (!pendingReveal_ || !(activeNative() || activeWeb()))
            return;
        const PendingReveal place = *pendingReveal_;
        pendingReveal_.reset();
        if (isSelectedFile && !isSelectedFile(place.fileURL))
            return;
        reveal(place.fileURL, place.line, place.column);
    });
}

void QuelboActiveEditor::detach(QuelboCodeEditorHooks *coordinator)
{
    if (nativeCoordinator_ == coordinator)
        nativeCoordinator_ = nullptr;
}

void QuelboActiveEditor::setActiveEngine(QuelboEditorEngine engine)
{
    if (activeEngine == engine)
        return;
    activeEngine = engine;
    Q_EMIT engineChanged();
}

QuelboEditorEngine QuelboActiveEditor::shownEngine() const
{
    if (activeEngine == QuelboEditorEngine::ace && selectedDocumentIsPlain && selectedDocumentIsPlain())
        return QuelboEditorEngine::native;
    return activeEngine;
}

QuelboCodeEditorHooks *QuelboActiveEditor::activeNative() const
{
    return shownEngine() == QuelboEditorEngine::native ? nativeCoordinator_.data() : nullptr;
}

QuelboWebEditorHooks *QuelboActiveEditor::activeWeb() const
{
    return shownEngine() == QuelboEditorEngine::ace ? coordinator_.data() : nullptr;
}

QFuture<QuelboEditorResult<QString>> QuelboActiveEditor::currentText()
{
    if (auto *native = activeNative()) {
        if (!native->hasTextView())
            return unavailable<QString>();
        return QtFuture::makeReadyFuture(QuelboEditorResult<QString>(native->text()));
    }
    if (auto *web = activeWeb())
        return web->currentContent();
    return unavailable<QString>();
}

QFuture<QuelboEditorResult<void>> QuelboActiveEditor::replaceContentUndoable(const QString &text)
{
    if (auto *native = activeNative()) {
        if (!native->hasTextView())
            return unavailable<void>();
        return QtFuture::makeReadyFuture(native->replaceContentUndoable(text));
    }
    if (auto *web = activeWeb())
        return web->replaceContentUndoable(text);
    return unavailable<void>();
}

QFuture<QuelboEditorResult<QuelboEditorSelection>> QuelboActiveEditor::selectionRange()
{
    if (auto *native = activeNative()) {
        if (!native->hasTextView())
            return unavailable<QuelboEditorSelection>();
        return QtFuture::makeReadyFuture(QuelboEditorResult<QuelboEditorSelection>(native->selectedRange()));
    }
    if (auto *web = activeWeb())
        return web->selectionRange();
    return unavailable<QuelboEditorSelection>();
}

QString QuelboActiveEditor::commandScript(const QString &name)
{
    QString escaped = name;
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    escaped.replace(u'\'', QStringLiteral("\\'"));
    return QStringLiteral("main.run_commandx('") + escaped + QStringLiteral("')");
}

void QuelboActiveEditor::performCommand(const QString &name)
{
    if (shownEngine() == QuelboEditorEngine::native) {
        if (nativeCoordinator_)
            nativeCoordinator_->performCommand(name);
        return;
    }
    // Find and Replace open a field in the page: the keyboard goes to the
    // editor now, also from another panel or while a document is arriving.
    if (name == QLatin1String("find") || name == QLatin1String("replace")) {
        if (shownEngine() == QuelboEditorEngine::ace && coordinator_)
            coordinator_->runKeyboardCommand(commandScript(name));
        return;
    }
    // The page is asked from a later main-thread turn; the call returns at once
    // and the result (or error) of the page is dropped.
    QTimer::singleShot(0, this, [this, name] {
        if (shownEngine() != QuelboEditorEngine::ace || !coordinator_)
            return;
        coordinator_->evaluate(commandScript(name));
    });
}

void QuelboActiveEditor::reveal(const QUrl &fileURL, qint64 line, qint64 column, qint64 length)
{
    length = std::max<qint64>(length, 0);
    if (auto *native = activeNative())
        native->reveal(fileURL, line, column, length);
    else if (auto *web = activeWeb())
        web->reveal(fileURL, line, column, length);
}

void QuelboActiveEditor::reloadDocumentFromDisk()
{
    Q_EMIT reloadingFromDisk();
    if (auto *native = activeNative()) {
        // Answers computed for the old text must not land on the new one.
        ++native->completionGeneration;
        ++native->languageFeatureGeneration;
        native->saveViewState();
        native->loadDocument();
    } else if (auto *web = activeWeb()) {
        ++web->contentChangeGeneration;
        web->loadedURL.reset();
        web->isRequestedDocumentLoaded();
    }
}

QFuture<QuelboEditorResult<void>> QuelboActiveEditor::reloadDocumentUndoable(const QString &diskText)
{
    Q_EMIT reloadingFromDisk();
    if (auto *native = activeNative()) {
        ++native->completionGeneration;
        ++native->languageFeatureGeneration;
    }
    return replaceContentUndoable(diskText);
}

void QuelboActiveEditor::documentDidMove(const QUrl &from, const QUrl &to)
{
    if (auto *native = activeNative(); native && native->hasTextView())
        native->documentDidMove(QuelboTextUtil::standardizedFileUrl(from), QuelboTextUtil::standardizedFileUrl(to));
}
