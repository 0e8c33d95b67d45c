// What the editors report to the model (loads, edits, view states) and ask
// of it (coverage marks, view modes).
#include "QuelboWorkspaceModel.h"

#include "QuelboActiveEditor.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"

#include <QFileInfo>

namespace {

// Must give the same key as the other users of the per-file tables in documents_, or their entries
// would not be found here.
QString keyOf(const QUrl &url) { return QuelboTextUtil::standardizedPath(url); }

} // namespace

// The loaded text becomes the baseline that later edits are compared with, and the file's stamp is
// taken along with it. A load for a file that is not selected leaves the dirty flag alone, since
// the flag describes the selected one.
void QuelboWorkspaceModel::documentDidLoad(const QString &text, const QUrl &fileURL)
{
    editor_.dirtyTracker.persistedContents.insert(keyOf(fileURL), text);
    recordModificationDate(fileURL);
    if (documents_.selectedFileURL && keyOf(*documents_.selectedFileURL) == keyOf(fileURL))
        setDirty(false);
}

void QuelboWorkspaceModel::documentTextDidChange(const std::optional<QString> &text,
                                                       const std::optional<QUrl> &fileURL,
                                                       const std::optional<QuelboDocumentTextChange> &change)
{
    // Both counters advance on each report, even one that leaves the document clean again, so
    // results tied to an earlier revision no longer match.
    ++editor_.editGeneration;
    bumpEditorRevision();
    // Without the text there is nothing to compare with the saved contents, so the edit counts as
    // dirty.
    if (!text) {
        setDirty(true);
        return;
    }
    // An editor that names no file is taken to report on the selected one.
    const auto file = fileURL ? fileURL : documents_.selectedFileURL;
    if (!file) {
        setDirty(true);
        return;
    }
    // Typing a change and typing it back makes the document clean again.
    setDirty(editor_.dirtyTracker.isDirty(*text, *file, change));
}

QuelboEditorViewMode QuelboWorkspaceModel::viewMode(const std::optional<QUrl> &fileURL) const
{
    if (!fileURL)
        return QuelboEditorViewMode::editor;
    return documents_.viewModes.value(keyOf(*fileURL), QuelboEditorViewMode::editor);
}

QuelboCoverageLineData QuelboWorkspaceModel::coverageLines(const QUrl &fileURL) const
{
    // The marks show only while the text is the one the coverage was taken on.
    if (!results().showCoverageInEditor || results().coverageEditorRevision != editor_.editorRevision)
        return {};
    // The closing slash keeps sibling folders out: "/work/app/" does not match "/work/app2/a.py".
    const QString root = keyOf(projectURL_) + u'/';
    const QString path = keyOf(fileURL);
    if (!path.startsWith(root))
        return {};
    // Coverage is keyed by the path within the project: "/work/app/src/a.py" is looked up as
    // "src/a.py". A file without coverage yields empty data.
    return results().coverageLineData.value(path.mid(root.size()));
}

bool QuelboWorkspaceModel::isSelectedFilePython() const
{
    return documents_.selectedFileURL && QFileInfo(documents_.selectedFileURL->path()).suffix().toLower() == u"py";
}

QString QuelboWorkspaceModel::selectedFileDisplayName() const
{
    if (!documents_.selectedFileURL)
        return QStringLiteral("Current File");
    return QFileInfo(documents_.selectedFileURL->path()).fileName();
}

void QuelboWorkspaceModel::rememberViewState(const QUrl &fileURL, const QuelboDocumentViewState &state)
{
    documents_.nativeDocumentViewStates.insert(keyOf(fileURL), state);
}

void QuelboWorkspaceModel::rememberFoldKeys(const QUrl &fileURL, const QSet<QString> &foldKeys)
{
    documents_.nativeFoldKeysByFile.insert(keyOf(fileURL), foldKeys);
}

// The view state is copied, so the entry under the old path remains. It is skipped when none was
// remembered, while the fold keys come from the caller and replace those of the new path.
void QuelboWorkspaceModel::moveViewState(const QUrl &from, const QUrl &to, const QSet<QString> &foldKeys)
{
    if (const auto state = documents_.nativeDocumentViewStates.constFind(keyOf(from));
        state != documents_.nativeDocumentViewStates.constEnd())
        documents_.nativeDocumentViewStates.insert(keyOf(to), *state);
    documents_.nativeFoldKeysByFile.insert(keyOf(to), foldKeys);
}

// Only records the question and announces it; nothing is reloaded here.
void QuelboWorkspaceModel::askAboutExternalChange(const QUrl &fileURL)
{
    documents_.externalChangeConfirmationURL = fileURL;
    Q_EMIT changed();
}

void QuelboWorkspaceModel::dismissReloadDiscard()
{
    documents_.reloadDiscardConfirmationURL.reset();
    Q_EMIT changed();
}

// Renews both baselines, the saved text and the disk stamp, so neither the next edit nor the next
// disk check compares with old values. The dirty flag is not touched.
void QuelboWorkspaceModel::adoptTextAsSaved(const QUrl &fileURL, const QString &text)
{
    // An unreadable date is forgotten.
    const QString key = keyOf(fileURL);
    editor_.dirtyTracker.recordPersistedContents(text, QUrl::fromLocalFile(key));
    if (const auto stamp = FileStamp::of(key))
        documents_.knownModificationDates.insert(key, *stamp);
    else
        documents_.knownModificationDates.remove(key);
}

void QuelboWorkspaceModel::setSelectedDocumentDirty(bool dirty)
{
    setDirty(dirty);
}

void QuelboWorkspaceModel::reloadSelectedDocument()
{
    // Cleared without asking, so a caller that wants the user's consent must get it first. The new
    // revision also hides coverage marks taken on the old text.
    documents_.isDirty = false;
    bumpEditorRevision();
    editorBridge_->reloadDocumentFromDisk();
}
