// What the editors report to the model (loads, edits, view states) and ask
// of it (coverage marks, view modes).
#include "QuelboDocumentsModel.h"

#include "QuelboActiveEditor.h"
#include "QuelboToolResultsModel.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "libs/utilities/QuelboPathContainment.h"

#include <QFileInfo>
#include <QPointer>

namespace {

QString keyOf(const QUrl &url) { return QuelboTextUtil::standardizedPath(url); }

} // namespace

void QuelboDocumentsModel::documentDidLoad(const QString &text, const QUrl &fileURL)
{
    editor_.dirtyTracker.persistedContents.insert(keyOf(fileURL), text);
    recordModificationDate(fileURL);
    if (state_.selectedFileURL && keyOf(*state_.selectedFileURL) == keyOf(fileURL))
        setDirty(false);
    if (pendingRestore_ && pendingRestore_->first == keyOf(fileURL))
        applyRestoredText(fileURL);
}

void QuelboDocumentsModel::documentTextDidChange(const std::optional<QString> &text,
                                                       const std::optional<QUrl> &fileURL,
                                                       const std::optional<QuelboDocumentTextChange> &change)
{
    ++editor_.editGeneration;
    bumpEditorRevision();
    if (!text) {
        setDirty(true);
        return;
    }
    const auto file = fileURL ? fileURL : state_.selectedFileURL;
    if (!file) {
        setDirty(true);
        return;
    }
    // Typing a change and typing it back makes the document clean again.
    setDirty(editor_.dirtyTracker.isDirty(*text, *file, change));
    if (state_.isDirty)
        scheduleRecoveryCopy(*file, *text);
}

QuelboEditorViewMode QuelboDocumentsModel::viewMode(const std::optional<QUrl> &fileURL) const
{
    if (!fileURL)
        return QuelboEditorViewMode::editor;
    return state_.viewModes.value(keyOf(*fileURL), QuelboEditorViewMode::editor);
}

QuelboCoverageLineData QuelboDocumentsModel::coverageLines(const QUrl &fileURL) const
{
    // The marks show only while the text is the one the coverage was taken on.
    if (!parts_.results.state().showCoverageInEditor || parts_.results.state().coverageEditorRevision != editor_.editorRevision)
        return {};
    // As written: the coverage report names files by the project's own spelling.
    const auto relative = QuelboPathContainment::relativePathAsWritten(keyOf(fileURL), keyOf(projectURL_));
    if (!relative || relative->isEmpty())
        return {};
    return parts_.results.state().coverageLineData.value(*relative);
}

bool QuelboDocumentsModel::isSelectedFilePython() const
{
    return state_.selectedFileURL && QFileInfo(state_.selectedFileURL->path()).suffix().toLower() == u"py";
}

QString QuelboDocumentsModel::selectedFileDisplayName() const
{
    if (!state_.selectedFileURL)
        return QStringLiteral("Current File");
    return QFileInfo(state_.selectedFileURL->path()).fileName();
}

void QuelboDocumentsModel::rememberViewState(const QUrl &fileURL, const QuelboDocumentViewState &state)
{
    state_.nativeDocumentViewStates.insert(keyOf(fileURL), state);
}

void QuelboDocumentsModel::rememberFoldKeys(const QUrl &fileURL, const QSet<QString> &foldKeys)
{
    state_.nativeFoldKeysByFile.insert(keyOf(fileURL), foldKeys);
}

void QuelboDocumentsModel::moveViewState(const QUrl &from, const QUrl &to, const QSet<QString> &foldKeys)
{
    if (const auto state = state_.nativeDocumentViewStates.constFind(keyOf(from));
        state != state_.nativeDocumentViewStates.constEnd())
        state_.nativeDocumentViewStates.insert(keyOf(to), *state);
    state_.nativeFoldKeysByFile.insert(keyOf(to), foldKeys);
}

void QuelboDocumentsModel::askAboutExternalChange(const QUrl &fileURL)
{
    state_.externalChangeConfirmationURL = fileURL;
    Q_EMIT changed();
}

void QuelboDocumentsModel::dismissReloadDiscard()
{
    state_.reloadDiscardConfirmationURL.reset();
    Q_EMIT changed();
}

void QuelboDocumentsModel::dismissReadOnlySave()
{
    state_.readOnlySaveConfirmationURL.reset();
    Q_EMIT changed();
}

void QuelboDocumentsModel::adoptTextAsSaved(const QUrl &fileURL, const QString &text)
{
    // An unreadable date is forgotten.
    const QString key = keyOf(fileURL);
    editor_.dirtyTracker.recordPersistedContents(text, QUrl::fromLocalFile(key));
    if (const auto stamp = FileStamp::of(key))
        state_.knownModificationDates.insert(key, *stamp);
    else
        state_.knownModificationDates.remove(key);
}

void QuelboDocumentsModel::setSelectedDocumentDirty(bool dirty)
{
    setDirty(dirty);
}

void QuelboDocumentsModel::reloadSelectedDocument()
{
    setDirty(false);
    bumpEditorRevision();
    parts_.editor.reloadDocumentFromDisk();
}

void QuelboDocumentsModel::setEditorStatus(const QuelboEditorCaretStatus &status)
{
    if (editor_.editorStatus == status)
        return;
    editor_.editorStatus = status;
    Q_EMIT caretStatusChanged();
}

bool QuelboDocumentsModel::isPreviewable(const QUrl &fileURL)
{
    static const QStringList extensions = {QStringLiteral("md"),  QStringLiteral("markdown"), QStringLiteral("html"),
                                           QStringLiteral("htm"), QStringLiteral("svg"),      QStringLiteral("ipynb")};
    return extensions.contains(QFileInfo(fileURL.path()).suffix().toLower());
}

void QuelboDocumentsModel::setEditorViewMode(QuelboEditorViewMode mode, const std::optional<QUrl> &fileURL)
{
    if (!fileURL)
        return;
    if (mode != QuelboEditorViewMode::editor && !isPreviewable(*fileURL))
        return;
    const QString key = QuelboTextUtil::standardizedPath(*fileURL);
    const bool selected = state_.selectedFileURL && QuelboTextUtil::standardizedPath(*state_.selectedFileURL) == key;
    if (mode == QuelboEditorViewMode::preview && selected && state_.isDirty) {
        // The preview shows the file on disk: save first, switch only when clean.
        const QPointer<QuelboDocumentsModel> self(this);
        saveSelectedFile(false, [self, key] {
            if (!self || self->state_.isDirty)
                return;
            self->state_.viewModes.insert(key, QuelboEditorViewMode::preview);
            Q_EMIT self->changed();
        });
        return;
    }
    state_.viewModes.insert(key, mode);
    Q_EMIT changed();
}
