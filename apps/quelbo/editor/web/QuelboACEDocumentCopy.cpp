/*
 * Turns the page's untyped messages into checked reports and replays their edits on a host-side
 * string. reportFromPage rejects a malformed message whole, so take sees only complete reports.
 * take orders them by sequence number, parks early ones in early_ and passes the next one to
 * apply, which edits text_ and lineStarts_ together and then compares length and hash. Once an
 * edit or that comparison fails, the copy stays invalid until reset runs, either directly or
 * through a report that carries the whole text.
 */
#include "QuelboACEDocumentCopy.h"

#include "QuelboACEPageText.h"

#include <algorithm>

namespace {

// Numbers are read as double and must be whole and not negative: 3.0 gives 3, while 2.5, -1 and a
// missing key give none.
std::optional<qsizetype> count(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || number < 0 || number != double(qint64(number)))
        return std::nullopt;
    return qsizetype(number);
}

} // namespace

std::optional<QuelboACEDocumentCopy::Report> QuelboACEDocumentCopy::reportFromPage(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    Report report;
    report.id = map.value(QStringLiteral("id")).toString();
    const auto sequence = count(map.value(QStringLiteral("sequence")));
    const auto length = count(map.value(QStringLiteral("length")));
    if (report.id.isEmpty() || !sequence || !length)
        return std::nullopt;
    report.sequence = *sequence;
    report.length = *length;
    // A missing line break means "\n", but one sent as an empty string rejects the report.
    report.newline = map.value(QStringLiteral("newline"), QStringLiteral("\n")).toString();
    if (report.newline.isEmpty())
        return std::nullopt;
    // An absent or null hash means none was sent; one above 32 bits is refused, since the cast to
    // quint32 would silently wrap it.
    if (const QVariant hash = map.value(QStringLiteral("hash")); hash.isValid() && !hash.isNull()) {
        const auto number = count(hash);
        if (!number || *number > 0xFFFFFFFFLL)
            return std::nullopt;
        report.hash = quint32(*number);
    }
    if (const QVariant content = map.value(QStringLiteral("content")); content.typeId() == QMetaType::QString) {
        report.content = QuelboACEPageText::decodeBase64Text(content.toString());
        if (!report.content)
            return std::nullopt;
    }
    for (const QVariant &entry : map.value(QStringLiteral("edits")).toList()) {
        const QVariantList fields = entry.toList();
        if (fields.size() != 6 && fields.size() != 7)
            return std::nullopt;
        Edit edit;
        const auto kind = count(fields[0]), startRow = count(fields[1]), startColumn = count(fields[2]), endRow = count(fields[3]),
                   endColumn = count(fields[4]);
        const int linesType = fields[5].typeId();
        if (!kind || !startRow || !startColumn || !endRow || !endColumn
            || (linesType != QMetaType::QVariantList && linesType != QMetaType::QStringList))
            return std::nullopt;
        // Kind 1 inserts; any other whole number is taken as a removal.
        edit.insert = *kind == 1;
        edit.startRow = *startRow;
        edit.startColumn = *startColumn;
        edit.endRow = *endRow;
        edit.endColumn = *endColumn;
        for (const QVariant &line : fields[5].toList())
            edit.lines.append(line.toString());
        if (fields.size() == 7)
            edit.newline = fields[6].toString();
        // Text within one line is one entry and a lone line break is two empty ones, so an empty
        // list describes no edit.
        if (edit.lines.isEmpty())
            return std::nullopt;
        report.edits.append(edit);
    }
    return report;
}

void QuelboACEDocumentCopy::reset(const QString &id, const QString &text, qint64 sequence)
{
    id_ = id;
    text_ = text;
    sequence_ = sequence;
    valid_ = true;
    early_.clear();
    findLineStarts();
}

// Text, id and sequence stay as they were; only the claim that they match the page is dropped,
// along with the parked reports.
void QuelboACEDocumentCopy::invalidate()
{
    valid_ = false;
    early_.clear();
}

bool QuelboACEDocumentCopy::matches(qint64 length, std::optional<quint32> hash) const
{
    if (!valid_ || text_.size() != length)
        return false;
    // The hash runs over the whole text, so it is computed only after the cheap length test has
    // passed.
    return !hash || QuelboACEPageText::textHash(text_) == *hash;
}

QuelboACEDocumentCopy::Outcome QuelboACEDocumentCopy::take(const Report &report)
{
    if (report.id != id_)
        return Outcome::ignored;
    // Handled before the validity test, because a whole text is what revives an invalid copy. A
    // valid copy also accepts one at its current sequence.
    if (report.content) {
        // The page's whole text at this report: nothing before it matters.
        if (report.sequence < sequence_ && valid_)
            return Outcome::ignored;
        reset(id_, *report.content, report.sequence);
        return Outcome::applied;
    }
    if (!valid_)
        return Outcome::apart;
    if (report.sequence <= sequence_ && !report.edits.isEmpty())
        return Outcome::ignored;
    // A report without edits is a pure check: it must name the current sequence and agree on the
    // text.
    if (report.edits.isEmpty())
        return report.sequence == sequence_ && matches(report.length, report.hash) ? Outcome::applied : Outcome::apart;
    // With sequence_ at 5, report 6 is applied now, 7 is parked and 5 was already ignored above.
    if (report.sequence > sequence_ + 1) {
        early_.insert(report.sequence, report);
        return Outcome::waiting;
    }
    if (!apply(report))
        return Outcome::apart;
    // Reports that came early follow in their order.
    while (!early_.isEmpty() && early_.firstKey() == sequence_ + 1) {
        // take() moves the report out of the map first, so it outlives the clearing of early_ if
        // apply fails.
        if (!apply(early_.take(early_.firstKey())))
            return Outcome::apart;
    }
    return early_.isEmpty() ? Outcome::applied : Outcome::waiting;
}

bool QuelboACEDocumentCopy::apply(const Report &report)
{
    for (const Edit &edit : report.edits) {
        if (!applyEdit(edit, report.newline)) {
            // Earlier edits of this report may already be in text_, so the copy cannot be kept as
            // valid.
            invalidate();
            return false;
        }
    }
    sequence_ = report.sequence;
    if (!matches(report.length, report.hash)) {
        invalidate();
        return false;
    }
    return true;
}

// Turns a row and column into an index in text_. The column may stand at the line's end but not
// inside its break: in "ab\r\ncd", row 0 allows columns 0 to 2.
std::optional<qsizetype> QuelboACEDocumentCopy::offsetOf(qsizetype row, qsizetype column) const
{
    if (row >= lineStarts_.size())
        return std::nullopt;
    const qsizetype start = lineStarts_[row];
    qsizetype end = row + 1 < lineStarts_.size() ? lineStarts_[row + 1] : text_.size();
    // The line's own text ends before its line break.
    if (end > start && row + 1 < lineStarts_.size()) {
        --end;
        if (text_[end] == u'\n' && end > start && text_[end - 1] == u'\r')
            --end;
    }
    if (column > end - start)
        return std::nullopt;
    return start + column;
}

bool QuelboACEDocumentCopy::applyEdit(const Edit &edit, const QString &newline)
{
    const auto start = offsetOf(edit.startRow, edit.startColumn);
    if (!start)
        return false;
    const QString &lineBreak = edit.newline.isEmpty() ? newline : edit.newline;
    const QString joined = edit.lines.join(lineBreak);
    if (edit.insert) {
        text_.insert(*start, joined);
        QList<qsizetype> added;
        qsizetype at = *start;
        for (qsizetype i = 0; i + 1 < edit.lines.size(); ++i) {
            at += edit.lines[i].size() + lineBreak.size();
            added.append(at);
        }
        // Old starts shift before the new ones go in, or those would shift too. Inserting "x\ny"
        // at row 0, column 2 of "abcd\nef" turns starts 0, 5 into 0, 8, then 0, 4, 8.
        for (qsizetype row = edit.startRow + 1; row < lineStarts_.size(); ++row)
            lineStarts_[row] += joined.size();
        lineStarts_.insert(edit.startRow + 1, added.size(), 0);
        std::copy(added.cbegin(), added.cend(), lineStarts_.begin() + edit.startRow + 1);
        return true;
    }
    const auto end = offsetOf(edit.endRow, edit.endColumn);
    // The removed text must equal what the page says it removed, so a drifted copy is caught
    // before anything is deleted.
    if (!end || *end < *start || QStringView(text_).mid(*start, *end - *start) != joined)
        return false;
    text_.remove(*start, *end - *start);
    // Each row crossed loses its start. Removing that "x\ny" again spans rows 0 to 1, so start 4
    // goes and 8 returns to 5.
    lineStarts_.remove(edit.startRow + 1, edit.endRow - edit.startRow);
    for (qsizetype row = edit.startRow + 1; row < lineStarts_.size(); ++row)
        lineStarts_[row] -= joined.size();
    return true;
}

void QuelboACEDocumentCopy::findLineStarts()
{
    // Lines break where the page breaks them: at CR LF, CR or LF.
    lineStarts_.clear();
    // Even an empty text has row 0, and a text ending in a break has an empty last row: "a\r\nb\r"
    // gives 0, 3, 5.
    lineStarts_.append(0);
    const qsizetype size = text_.size();
    const QChar *units = text_.constData();
    for (qsizetype i = 0; i < size; ++i) {
        if (units[i] == u'\r') {
            if (i + 1 < size && units[i + 1] == u'\n')
                ++i;
            lineStarts_.append(i + 1);
        } else if (units[i] == u'\n') {
            lineStarts_.append(i + 1);
        }
    }
}
