// What the editors report to the model (loads, edits) and ask of it
// (breakpoints, coverage marks, view modes).
#include "QuelboWorkspaceModel.h"


#include "apps/quelbo/foundation/QuelboTextUtil.h"

#include <QFileInfo>

namespace {

QString keyOf(const QUrl &url) { return QuelboTextUtil::standardizedPath(url); }

} // namespace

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
    ++editor_.editGeneration;
    bumpEditorRevision();
    if (!text) {
        setDirty(true);
        return;
    }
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
    const QString root = keyOf(projectURL_) + u'/';
    const QString path = keyOf(fileURL);
    if (!path.startsWith(root))
        return {};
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
