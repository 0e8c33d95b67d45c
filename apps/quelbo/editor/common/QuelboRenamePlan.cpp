/*
 * Turns the references a language server found into the edits of a rename, as one plan that is
 * either complete or refused with a message. make() groups the references by file, checks that the
 * files lie in the project, and has editsOf() check each position against the text it will change.
 * The shown file gets edits for its view, the others get new contents, and a kept session gets
 * matching edits. Nothing is written here; the caller carries out the plan.
 */
#include "QuelboRenamePlan.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/workspace/model/QuelboProjectContainment.h"
#include "libs/platform/QuelboRegularFile.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

using Definition = QuelboRenamePlan::Definition;

// Works from the last edit to the first, so a replacement of another length does not shift the
// ranges still to come. Renaming a to bb in "a+a" changes offset 2, then offset 0. The edits must
// be sorted and must not overlap, as editsOf() returns them.
QString applied(QString text, const QList<QuelboUndoEdit> &edits)
{
    for (qsizetype i = edits.size() - 1; i >= 0; --i)
        text.replace(edits[i].range.location, edits[i].range.length, edits[i].replacement);
    return text;
}

QString fileName(const QUrl &url) { return QFileInfo(url.toLocalFile()).fileName(); }

} // namespace

QString QuelboRenamePlan::key(const QUrl &url) { return QuelboTextUtil::standardizedPath(url); }

bool QuelboRenamePlan::isSymbolName(const QString &name)
{
    // In a regular expression "$" also matches before a final line break, so "total\n" would pass
    // the pattern; the second test rejects it.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return pattern.match(name).hasMatch() && !name.endsWith(u'\n');
}

std::optional<QList<QuelboUndoEdit>> QuelboRenamePlan::editsOf(const QString &text, const QList<Definition> &references,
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
        // An offset past the end is pulled back to the end, where the comparison finds too little
        // text and fails.
        if (QStringView(text).mid(std::min(offset, text.size()), symbol.size()) != symbol)
            return std::nullopt;
        offsets.append(offset);
    }
    std::sort(offsets.begin(), offsets.end());
    // A place reported twice is edited and counted once.
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    QList<QuelboUndoEdit> edits;
    for (const qsizetype offset : std::as_const(offsets)) {
        // Overlapping finds cannot both be replaced: "aa" at offsets 0 and 1 of "aaa" is refused,
        // because 1 lies before the first range's end at 2.
        if (!edits.isEmpty() && offset < edits.last().range.end())
            return std::nullopt;
        edits.append({{offset, symbol.size()}, newName});
    }
    return edits;
}

std::expected<QuelboRenamePlan, QString> QuelboRenamePlan::make(const Input &input, const QList<Definition> &references)
{
    const auto refuse = [](const QString &why) { return std::unexpected(QStringLiteral("Nothing was renamed. ") + why); };
    if (references.isEmpty())
        return std::unexpected(QStringLiteral("No rename edits were returned. The symbol may not be renameable."));

    // The references by file, in the order the server gave the files.
    QStringList order;
    QHash<QString, QList<Definition>> byFile;
    QHash<QString, QUrl> urls;
    for (const Definition &reference : references) {
        const QUrl url = QUrl::fromLocalFile(reference.filePath);
        const QString fileKey = key(url);
        if (!byFile.contains(fileKey)) {
            order.append(fileKey);
            urls.insert(fileKey, url);
        }
        byFile[fileKey].append(reference);
    }
    QStringList outside;
    // All files are checked before any is read, so the message can name every one outside the
    // project.
    for (const QString &fileKey : std::as_const(order)) {
        if (!QuelboProjectContainment::isInside(urls.value(fileKey), input.projectURL))
            outside.append(urls.value(fileKey).toLocalFile());
    }
    if (!outside.isEmpty())
        return refuse(QStringLiteral("The rename would change files outside the project: ") + outside.join(QStringLiteral(", ")));

    const auto stale = [&refuse](const QUrl &url) {
        return refuse(QStringLiteral("“%1” no longer holds the symbol where the language server found it.").arg(fileName(url)));
    };
    QuelboRenamePlan plan;
    plan.fileCount = order.size();
    const QString shownKey = key(input.shownURL);
    for (const QString &fileKey : std::as_const(order)) {
        const QUrl url = urls.value(fileKey);
        const QList<Definition> &found = byFile[fileKey];
        if (fileKey == shownKey) {
            // A view that takes no edit would leave its file behind the others.
            if (input.shownReadOnly)
                return refuse(QStringLiteral("“%1” is open for reading only.").arg(fileName(url)));
            // The shown file is edited from the view's text, which may differ from the disk, and
            // gets no entry among the files to write.
            plan.shownEdits = editsOf(input.shownText, found, input.symbol, input.newName);
            if (!plan.shownEdits)
                return stale(url);
            plan.count += plan.shownEdits->size();
            continue;
        }
        const auto disk = QuelboRegularFile::readAll(url.toLocalFile());
        const auto diskText = disk ? QuelboProjectReplace::decodedUTF8(*disk) : std::nullopt;
        if (!diskText)
            return refuse(QStringLiteral("“%1” could not be read as UTF-8 text.").arg(fileName(url)));
        // A byte-order mark stays in the text read from disk; the server
        // counts columns without it.
        const qsizetype mark = diskText->startsWith(QChar(0xFEFF)) ? 1 : 0;
        const auto edits = editsOf(diskText->mid(mark), found, input.symbol, input.newName);
        if (!edits)
            return stale(url);
        // An open file's kept session holds the file's text: it takes the
        // same edits, and the file is written with the others.
        if (const auto kept = input.keptText ? input.keptText(fileKey) : std::nullopt) {
            // The kept text may differ from the disk, so its offsets are worked out anew. These
            // edits are the same rename in another copy and add nothing to the counts.
            const auto keptEdits = editsOf(*kept, found, input.symbol, input.newName);
            if (!keptEdits)
                return stale(url);
            plan.keptEdits.append({fileKey, *keptEdits});
        }
        QuelboProjectReplace::FileChange change;
        change.fileURL = QuelboTextUtil::standardizedFileUrl(url);
        // The bytes the new text was made from travel with the change.
        change.diskBytes = *disk;
        // The edits were measured without the mark, so they are applied to the text after it and
        // the mark is put back in front.
        change.newText = diskText->left(mark) + applied(diskText->mid(mark), *edits);
        change.count = edits->size();
        plan.count += change.count;
        // Two totals are kept: with 2 edits in the shown file and 3 on disk, the plan counts 5 and
        // its file part 3.
        plan.files.count += change.count;
        plan.files.files.append(std::move(change));
    }
    return plan;
}

QString QuelboRenamePlan::summary(const QString &newName) const
{
    return QStringLiteral("Renamed to %1\n%2 edits across %3 files").arg(newName).arg(count).arg(fileCount);
}
