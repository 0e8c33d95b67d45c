// The native editor's coordinator: Rename Symbol. The language server finds
// the symbol's references; the editor turns them into edits and makes them
// itself, so that open documents change as undoable edits and files on disk
// change all together or not at all.
#include "QuelboCodeEditorController.h"

#include "QuelboCodeEditorView.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/workspace/model/QuelboProjectContainment.h"
#include "apps/quelbo/workspace/model/QuelboProjectReplace.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "libs/platform/QuelboRegularFile.h"

#include <QFileInfo>
#include <QMap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

using Definition = QuelboHelperWire::LanguageDefinition;

QString keyOf(const QUrl &url) { return QuelboTextUtil::standardizedPath(url); }

// The references in one file as edits of its text, in order. Nothing when a
// reference does not stand on the old name in this text: the text is not the
// one the server read, and a rename there would damage it.
std::optional<QList<QuelboUndoEdit>> renameEdits(const QString &text, const QList<Definition> &references,
                                                 const QString &symbol, const QString &newName)
{
    QList<qsizetype> lineStarts{0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n')
            lineStarts.append(i + 1);
    }
    QList<qsizetype> offsets;
    for (const Definition &reference : references) {
        if (reference.line < 1 || reference.line > lineStarts.size() || reference.column < 1)
            return std::nullopt;
        const qsizetype offset = lineStarts[reference.line - 1] + reference.column - 1;
        if (QStringView(text).mid(std::min(offset, text.size()), symbol.size()) != symbol)
            return std::nullopt;
        offsets.append(offset);
    }
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    QList<QuelboUndoEdit> edits;
    for (const qsizetype offset : std::as_const(offsets)) {
        if (!edits.isEmpty() && offset < edits.last().range.end())
            return std::nullopt;
        edits.append({{offset, symbol.size()}, newName});
    }
    return edits;
}

QString applied(QString text, const QList<QuelboUndoEdit> &edits)
{
    for (qsizetype i = edits.size() - 1; i >= 0; --i)
        text.replace(edits[i].range.location, edits[i].range.length, edits[i].replacement);
    return text;
}

// A kept document takes the edits as one undo step of its own.
void applyToDocument(QTextDocument *document, const QList<QuelboUndoEdit> &edits)
{
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (qsizetype i = edits.size() - 1; i >= 0; --i) {
        cursor.setPosition(int(edits[i].range.location));
        cursor.setPosition(int(edits[i].range.end()), QTextCursor::KeepAnchor);
        cursor.insertText(edits[i].replacement);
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

void QuelboCodeEditorController::applyRename(const Request &request, const QList<Definition> &references)
{
    if (!textView || !workspace || !loadedURL)
        return;
    const QString &symbol = request.renamedSymbol;
    const QString &newName = *request.renameTo;
    const auto refuse = [this](const QString &why) { showLanguageMessage(QStringLiteral("Nothing was renamed. ") + why); };
    if (references.isEmpty()) {
        showLanguageMessage(QStringLiteral("No rename edits were returned. The symbol may not be renameable."));
        return;
    }

    // The references by file, in the order the server gave the files.
    QStringList order;
    QHash<QString, QList<Definition>> byFile;
    QHash<QString, QUrl> urls;
    for (const Definition &reference : references) {
        const QUrl url = QUrl::fromLocalFile(reference.filePath);
        const QString key = keyOf(url);
        if (!byFile.contains(key)) {
            order.append(key);
            urls.insert(key, url);
        }
        byFile[key].append(reference);
    }
    QStringList outside;
    for (const QString &key : std::as_const(order)) {
        if (!QuelboProjectContainment::isInside(urls.value(key), workspace->projectURL()))
            outside.append(urls.value(key).toLocalFile());
    }
    if (!outside.isEmpty()) {
        refuse(QStringLiteral("The rename would change files outside the project: ") + outside.join(QStringLiteral(", ")));
        return;
    }

    // Every edit is worked out before anything changes.
    const QString shownKey = keyOf(*loadedURL);
    std::optional<QList<QuelboUndoEdit>> shownEdits;
    QList<std::pair<QPointer<QTextDocument>, QList<QuelboUndoEdit>>> keptEdits;
    QuelboProjectReplace::Plan plan;
    qint64 count = 0;
    const auto stale = [&refuse](const QUrl &url) {
        refuse(QStringLiteral("“%1” no longer holds the symbol where the language server found it.")
                   .arg(QFileInfo(url.toLocalFile()).fileName()));
    };
    for (const QString &key : std::as_const(order)) {
        const QUrl url = urls.value(key);
        const QList<Definition> &found = byFile[key];
        if (key == shownKey) {
            // A view that takes no edit would leave its file behind the others.
            if (textView->isReadOnly()) {
                refuse(QStringLiteral("“%1” is open for reading only.").arg(QFileInfo(url.toLocalFile()).fileName()));
                return;
            }
            shownEdits = renameEdits(textView->text(), found, symbol, newName);
            if (!shownEdits)
                return stale(url);
            count += shownEdits->size();
            continue;
        }
        const auto disk = QuelboRegularFile::readAll(url.toLocalFile());
        const auto diskText = disk ? QuelboProjectReplace::decodedUTF8(*disk) : std::nullopt;
        if (!diskText) {
            refuse(QStringLiteral("“%1” could not be read as UTF-8 text.").arg(QFileInfo(url.toLocalFile()).fileName()));
            return;
        }
        // A byte-order mark stays in the text read from disk; the server
        // counts columns without it.
        const qsizetype mark = diskText->startsWith(QChar(0xFEFF)) ? 1 : 0;
        auto edits = renameEdits(diskText->mid(mark), found, symbol, newName);
        if (!edits)
            return stale(url);
        // An open file's kept document holds the file's text: it takes the
        // same edits, and the file is written with the others.
        const auto kept = hiddenDocuments_.constFind(key);
        if (kept != hiddenDocuments_.constEnd() && kept->document) {
            const auto documentEdits = renameEdits(documentText(kept->document), found, symbol, newName);
            if (!documentEdits)
                return stale(url);
            keptEdits.append({kept->document, *documentEdits});
        }
        QuelboProjectReplace::FileChange change;
        change.fileURL = QuelboTextUtil::standardizedFileUrl(url);
        change.diskBytes = *disk;
        change.newText = diskText->left(mark) + applied(diskText->mid(mark), *edits);
        change.count = edits->size();
        count += change.count;
        plan.count += change.count;
        plan.files.append(std::move(change));
    }

    // The files first, all or none; the documents change only after that.
    if (const auto written = QuelboProjectReplace::apply(plan); !written) {
        refuse(written.error().description());
        return;
    }
    for (const auto &[document, edits] : std::as_const(keptEdits)) {
        if (document)
            applyToDocument(document, edits);
    }
    if (shownEdits)
        textView->replaceRanges(*shownEdits);
    showLanguageMessage(QStringLiteral("Renamed to %1\n%2 edits across %3 files").arg(newName).arg(count).arg(order.size()));
}
