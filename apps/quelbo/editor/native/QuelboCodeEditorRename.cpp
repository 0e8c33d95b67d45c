// The native editor's coordinator: Rename Symbol. The language server finds
// the symbol's references; the editor turns them into edits and makes them
// itself, so that open documents change as undoable edits and files on disk
// change all together or not at all.
#include "QuelboCodeEditorController.h"

#include "QuelboCodeEditorView.h"

#include "apps/quelbo/editor/common/QuelboRenamePlan.h"
#include "apps/quelbo/workspace/model/QuelboEditorModels.h"

#include <QTextCursor>
#include <QTextDocument>

namespace {

// A kept document takes the edits as one undo step of its own. The edits
// are in the file's text; a document in the plain mode shows it cut.
void applyToDocument(QTextDocument *document, bool plainMode, const QList<QuelboUndoEdit> &edits)
{
    const QuelboPieceMap pieces = plainMode ? QuelboCodeEditorView::readPieces(document) : QuelboPieceMap();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (qsizetype i = edits.size() - 1; i >= 0; --i) {
        const QuelboTextRange range = pieces.shownRange(edits[i].range);
        cursor.setPosition(int(range.location));
        cursor.setPosition(int(range.end()), QTextCursor::KeepAnchor);
        cursor.insertText(edits[i].replacement, QTextCharFormat());
    }
    cursor.endEditBlock();
}

QString documentText(const QTextDocument *document)
{
    QString text = document->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

} // namespace

void QuelboCodeEditorController::renameSymbol(const QString &symbol, const QString &newName)
{
    if (!textView)
        return;
    if (!languageServerEnabled() || !loadedURL) {
        showLanguageMessage(QStringLiteral("Enable the project language server to use language intelligence."));
        return;
    }
    auto request = makeRequest(QStringLiteral("references"), std::nullopt);
    if (!request)
        return;
    request->renamedSymbol = symbol;
    request->renameTo = newName;
    request->generation = ++languageFeatureGeneration;
    runFeatureFlow(*request);
}

void QuelboCodeEditorController::applyRename(const Request &request, const QList<QuelboHelperWire::LanguageDefinition> &references)
{
    if (!textView || !workspace || !loadedURL)
        return;
    QuelboRenamePlan::Input input;
    input.symbol = request.renamedSymbol;
    input.newName = *request.renameTo;
    input.projectURL = workspace->projectURL;
    input.shownURL = *loadedURL;
    input.shownText = textView->text();
    input.shownReadOnly = textView->isReadOnly();
    input.keptText = [this](const QString &key) -> std::optional<QString> {
        const auto kept = hiddenDocuments_.constFind(key);
        if (kept == hiddenDocuments_.constEnd() || !kept->document)
            return std::nullopt;
        const QString shown = documentText(kept->document);
        return kept->plainMode ? QuelboCodeEditorView::readPieces(kept->document).fileText(shown) : shown;
    };
    const auto plan = QuelboRenamePlan::make(input, references);
    if (!plan) {
        showLanguageMessage(plan.error());
        return;
    }
    // The files first, all or none; the documents change only after that.
    if (const auto written = QuelboProjectReplace::apply(plan->files); !written) {
        showLanguageMessage(QStringLiteral("Nothing was renamed. ") + written.error().description());
        return;
    }
    for (const auto &[key, edits] : plan->keptEdits) {
        if (const auto kept = hiddenDocuments_.constFind(key); kept != hiddenDocuments_.constEnd() && kept->document)
            applyToDocument(kept->document, kept->plainMode, edits);
    }
    if (plan->shownEdits)
        textView->replaceRanges(*plan->shownEdits);
    showLanguageMessage(plan->summary(input.newName));
}
