#include "QuelboLineEndings.h"

#include "apps/quelbo/vcs/QuelboLineDifference.h"
#include "libs/platform/QuelboRegularFile.h"

#include <QHash>
#include <QStringView>

#include <vector>

namespace QuelboLineEndings {

namespace {

struct Line {
    QStringView body;
    QStringView end; // "\r\n", "\n", "\r" or empty for a last line without a break
};

std::vector<Line> splitLines(const QString &text)
{
    std::vector<Line> lines;
    const QStringView all(text);
    qsizetype start = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QChar c = all[i];
        if (c != u'\n' && c != u'\r')
            continue;
        const qsizetype breakLength = (c == u'\r' && i + 1 < all.size() && all[i + 1] == u'\n') ? 2 : 1;
        lines.push_back({all.mid(start, i - start), all.mid(i, breakLength)});
        i += breakLength - 1;
        start = i + 1;
    }
    if (start < all.size())
        lines.push_back({all.mid(start), QStringView()});
    return lines;
}

} // namespace

QString keepingUntouched(const QString &onDisk, const QString &edited)
{
    // The usual case: LF alone on both sides leaves nothing to restore.
    if (!onDisk.contains(u'\r') && !edited.contains(u'\r'))
        return edited;
    const std::vector<Line> before = splitLines(onDisk);
    // A file with one kind of break is held by the editor with that kind;
    // other breaks in its text are the user's (or a tool's) and stand.
    QStringView firstKind;
    bool mixed = false;
    for (const Line &line : before) {
        if (line.end.isEmpty())
            continue;
        if (firstKind.isEmpty())
            firstKind = line.end;
        else if (line.end != firstKind) {
            mixed = true;
            break;
        }
    }
    if (!mixed)
        return edited;
    const std::vector<Line> after = splitLines(edited);

    // Lines compare by their text alone; the break is what is being restored.
    QHash<QStringView, int> ids;
    std::vector<int> beforeIds, afterIds;
    beforeIds.reserve(before.size());
    afterIds.reserve(after.size());
    const auto idOf = [&ids](QStringView body) {
        auto found = ids.constFind(body);
        if (found == ids.constEnd())
            found = ids.insert(body, int(ids.size()));
        return found.value();
    };
    for (const Line &line : before)
        beforeIds.push_back(idOf(line.body));
    for (const Line &line : after)
        afterIds.push_back(idOf(line.body));
    const QuelboLineDifference difference = QuelboLineDifference::between(beforeIds, afterIds);

    // Where nothing nearer says, the break most of the file's lines end with.
    QHash<QStringView, qsizetype> counts;
    QStringView common;
    for (const Line &line : before)
        if (!line.end.isEmpty() && ++counts[line.end] > counts.value(common))
            common = line.end;

    QString result;
    result.reserve(edited.size() + qsizetype(after.size()) / 8);
    std::size_t i = 0;      // the next line of the file not yet passed
    std::size_t run = 0;    // how many lines the current block of new lines has had
    std::size_t replacedCount = 0; // how many lines of the file the block replaces
    QStringView previousEnd = common;
    for (std::size_t j = 0; j < after.size(); ++j) {
        const Line &line = after[j];
        result += line.body;
        if (line.end.isEmpty())
            break; // only a last line lacks a break
        QStringView end;
        if (!difference.inserted[j]) {
            // Its partner is the next line of the file that the edit kept.
            while (i < before.size() && difference.removed[i])
                ++i;
            if (i < before.size())
                end = before[i++].end;
            run = 0;
        } else {
            // The n-th new line of a block takes the break of the n-th line
            // the block replaced, while there is one.
            if (run == 0) {
                replacedCount = 0;
                while (i + replacedCount < before.size() && difference.removed[i + replacedCount])
                    ++replacedCount;
            }
            if (run < replacedCount)
                end = before[i + run].end;
            ++run;
        }
        if (end.isEmpty())
            end = previousEnd.isEmpty() ? line.end : previousEnd;
        result += end;
        previousEnd = end;
    }
    return result;
}

QString ofFileKept(const QString &path, const QString &edited)
{
    const auto bytes = QuelboRegularFile::readAll(path);
    if (!bytes || (!bytes->contains('\r') && !edited.contains(u'\r')))
        return edited;
    return keepingUntouched(QString::fromUtf8(*bytes), edited);
}

} // namespace QuelboLineEndings
