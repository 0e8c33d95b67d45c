/*
 * Works out what the editor area shows from a snapshot of values, without touching a widget or a
 * model. The tests run in order: no selection, a diff of the selected file, its history, and last
 * the view mode, which picks the panes.
 */
#include "QuelboEditorAreaContent.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"

#include <QFileInfo>

bool QuelboEditorAreaContent::sameFile(const std::optional<QUrl> &a, const std::optional<QUrl> &b)
{
    // Two missing URLs do not match, so a hidden pane is never taken for the pane of the selected
    // file.
    return a && b && QuelboTextUtil::standardizedPath(*a) == QuelboTextUtil::standardizedPath(*b);
}

QuelboEditorAreaContent::PreviewPane QuelboEditorAreaContent::previewFor(const std::optional<QUrl> &fileURL)
{
    if (!fileURL)
        return PreviewPane::unavailable;
    const QString extension = QFileInfo(fileURL->path()).suffix().toLower();
    if (extension == QLatin1String("ipynb"))
        return PreviewPane::notebookPreview;
    static const QStringList html = {QStringLiteral("md"), QStringLiteral("markdown"), QStringLiteral("html"),
                                     QStringLiteral("htm"), QStringLiteral("svg")};
    return html.contains(extension) ? PreviewPane::htmlPreview : PreviewPane::unavailable;
}

QuelboEditorAreaContent::EditorPane QuelboEditorAreaContent::editorFor(QuelboDocumentKind kind, QuelboEditorEngine engine)
{
    switch (kind) {
    case QuelboDocumentKind::image:
        return EditorPane::image;
    case QuelboDocumentKind::binary:
        return EditorPane::binaryNotice;
    case QuelboDocumentKind::text:
        break;
    }
    // Only text gets here; for images and binary files the engine makes no difference.
    return engine == QuelboEditorEngine::native ? EditorPane::nativeEditor : EditorPane::webEditor;
}

QuelboEditorAreaContent QuelboEditorAreaContent::decide(const Inputs &inputs)
{
    QuelboEditorAreaContent content;
    if (!inputs.selectedFileURL)
        return content;
    content.fileURL = inputs.selectedFileURL;
    // The diff wins when both panes name the selected file. A pane for some other file is passed
    // over, and the view mode decides as usual.
    if (sameFile(inputs.diffFileURL, inputs.selectedFileURL)) {
        content.kind = Kind::diff;
        return content;
    }
    if (sameFile(inputs.historyFileURL, inputs.selectedFileURL)) {
        content.kind = Kind::localHistory;
        return content;
    }
    switch (inputs.viewMode) {
    case QuelboEditorViewMode::editor:
        content.kind = Kind::editor;
        content.editorPane = editorFor(inputs.documentKind, inputs.engine);
        break;
    case QuelboEditorViewMode::preview:
        content.kind = Kind::preview;
        content.previewPane = previewFor(inputs.selectedFileURL);
        break;
    case QuelboEditorViewMode::split:
        content.kind = Kind::split;
        content.editorPane = editorFor(inputs.documentKind, inputs.engine);
        content.previewPane = previewFor(inputs.selectedFileURL);
        break;
    }
    return content;
}
