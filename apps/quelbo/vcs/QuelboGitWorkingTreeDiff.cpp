#include "QuelboGitWorkingTreeDiff.h"

#include "QuelboLineDifference.h"

#include <QHash>
#include <QStringView>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace {

// An empty text has no lines; otherwise n line feeds give n + 1 lines. A
// carriage return stays part of its line.
QList<QString> splitLines(const QString &text)
{
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
}

// Below U+0300 every character is its own grapheme cluster and is unchanged by
// canonical normalization; only lines with later characters need the slow path.
bool isSimple(QStringView line)
{
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() < 0x300; });
}

qint64 characterCount(const QString &line)
{
    if (isSimple(line))
        return line.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    qint64 count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// Gives equal lines one identifier; lines are equal when they are canonically
// equivalent (the same text in composed or decomposed form).
class LineIdentifiers {
public:
    std::vector<int> identify(const QList<QString> &lines)
    {
        std::vector<int> ids;
        ids.reserve(std::size_t(lines.size()));
        for (const QString &line : lines) {
            const QString key = isSimple(line) ? line : line.normalized(QString::NormalizationForm_C);
            auto it = ids_.constFind(key);
            if (it == ids_.constEnd())
                it = ids_.insert(key, int(ids_.size()));
            ids.push_back(it.value());
        }
        return ids;
    }

private:
    QHash<QString, int> ids_;
};

} // namespace

QuelboGitWorkingTreeDiff::QuelboGitWorkingTreeDiff(const QUrl &fileURL, const QString &path, const QString &originalPath,
                                                   const QString &originalText, const QString &workingText)
    : fileURL(fileURL), path(path), originalPath(originalPath)
{
    const QList<QString> original = splitLines(originalText);
    const QList<QString> working = splitLines(workingText);
    LineIdentifiers identifiers;
    const std::vector<int> o = identifiers.identify(original);
    const std::vector<int> w = identifiers.identify(working);
    const QuelboLineDifference difference = QuelboLineDifference::between(o, w);

    const qsizetype nO = original.size();
    const qsizetype nW = working.size();
    rows.reserve(std::max(nO, nW));
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < nO || j < nW) {
        if (i < nO && j < nW && !difference.removed[i] && !difference.inserted[j] && o[i] == w[j]) {
            rows.append(QuelboGitDiffRow{rows.size(), i + 1, original[i], j + 1, working[j], false, false});
            ++i;
            ++j;
            continue;
        }
        const qsizetype removedStart = i;
        while (i < nO && difference.removed[i])
            ++i;
        const qsizetype insertedStart = j;
        while (j < nW && difference.inserted[j])
            ++j;
        // Never stall, whatever the script: take one line from each side.
        if (i == removedStart && j == insertedStart) {
            if (i < nO)
                ++i;
            if (j < nW)
                ++j;
        }
        const qsizetype removedCount = i - removedStart;
        const qsizetype insertedCount = j - insertedStart;
        removedLines += removedCount;
        addedLines += insertedCount;
        for (qsizetype k = 0; k < std::max(removedCount, insertedCount); ++k) {
            QuelboGitDiffRow row;
            row.id = rows.size();
            if (k < removedCount) {
                row.originalLine = removedStart + k + 1;
                row.originalText = original[removedStart + k];
                row.originalChanged = true;
            }
            if (k < insertedCount) {
                row.workingLine = insertedStart + k + 1;
                row.workingText = working[insertedStart + k];
                row.workingChanged = true;
            }
            rows.append(std::move(row));
        }
    }

    for (const QString &line : original)
        longestLineLength = std::max(longestLineLength, characterCount(line));
    for (const QString &line : working)
        longestLineLength = std::max(longestLineLength, characterCount(line));
}
