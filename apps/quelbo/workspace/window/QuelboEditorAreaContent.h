#pragma once

#include "apps/quelbo/workspace/chrome/model/QuelboWorkspaceLayoutModes.h"
#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/workspace/model/QuelboDocumentKind.h"

#include <QUrl>

#include <optional>

// What the editor card shows for the window's state, decided on every
// change by comparisons and table lookups only.
struct QuelboEditorAreaContent {
    enum class Kind { welcome, diff, localHistory, editor, preview, split };
    enum class EditorPane { none, webEditor, nativeEditor, image, binaryNotice };
    enum class PreviewPane { none, htmlPreview, notebookPreview, unavailable };

    struct Inputs {
        std::optional<QUrl> selectedFileURL;
        std::optional<QUrl> diffFileURL;    // the file of the diff pane, none when hidden
        std::optional<QUrl> historyFileURL; // the file of the local-history pane
        QuelboEditorViewMode viewMode = QuelboEditorViewMode::editor;
        QuelboDocumentKind documentKind = QuelboDocumentKind::text;
        QuelboEditorEngine engine = QuelboEditorEngine::ace;
    };

    Kind kind = Kind::welcome;
    EditorPane editorPane = EditorPane::none;
    PreviewPane previewPane = PreviewPane::none;
    std::optional<QUrl> fileURL;

    static QuelboEditorAreaContent decide(const Inputs &inputs);
    // The previewer of a file, by its extension in lower case.
    static PreviewPane previewFor(const std::optional<QUrl> &fileURL);
    static EditorPane editorFor(QuelboDocumentKind kind, QuelboEditorEngine engine);
    static bool sameFile(const std::optional<QUrl> &a, const std::optional<QUrl> &b);

    bool operator==(const QuelboEditorAreaContent &) const = default;
};
