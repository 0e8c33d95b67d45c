#include "QuelboRunLine.h"

#include <algorithm>

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

QuelboRunLine::Kind QuelboRunLine::classify(QStringView text, qint64 id, bool isStderr)
{
    if (isStderr)
        return Kind::error;
    if (text.startsWith(u">>> ") || text.startsWith(u"... "))
        return Kind::prompt;
    if (text.startsWith(u"Process finished"))
        return Kind::secondary;
    if (id != 0)
        return Kind::standard;
    // An announcement is a short line: a long first line is looked at only
    // near its start, as it is classified again each time it grows.
    if (text.startsWith(u"Running ") || text.left(announcementCharacters).contains(u"/bin/python"))
        return Kind::secondary;
    return Kind::standard;
}

QList<QuelboRunLine> QuelboRunLine::lines(const QList<QuelboRunSegment> &segments, const QString &output, bool isRunning,
                                          const std::optional<double> &lastRunDuration,
                                          const std::optional<QuelboExitStatus> &exitStatus)
{
    QList<QuelboRunLine> result;
    if (!segments.isEmpty()) {
        result.reserve(segments.size() + 1);
        for (const QuelboRunSegment &segment : segments)
            result.append({segment.id, segment.text, classify(segment.text, segment.id, segment.isStderr)});
    } else {
        QList<QStringView> pieces = QStringView(output).split(u'\n');
        if (pieces.size() >= 2 && pieces.last().isEmpty())
            pieces.removeLast();
        result.reserve(pieces.size() + 1);
        for (qsizetype i = 0; i < pieces.size(); ++i)
            result.append({i, pieces[i].toString(), classify(pieces[i], i, false)});
    }
    if (!isRunning && lastRunDuration && !result.isEmpty())
        return appendingFinishLine(std::move(result), *lastRunDuration, exitStatus);
    return result;
}

QuelboRunLine::FinishLine QuelboRunLine::finishLine(const QuelboRunLine &last, double duration,
                                                   const std::optional<QuelboExitStatus> &exitStatus)
{
    const QString shown = formattedDuration(duration);
    const bool succeeded = !exitStatus || exitStatus->isSuccess();
    // "Process finished without output." already says a successful run ended.
    if (succeeded && last.text.startsWith(u"Process finished"))
        return {true, {last.id, last.text + QStringLiteral(" \u00b7 ") + shown, Kind::secondary}};
    const QString ended = exitStatus ? exitStatus->text(QuelboExitStatus::Wording::finishLine)
                                     : QuelboExitStatus::exited(0).text(QuelboExitStatus::Wording::finishLine);
    return {false, {last.id + 1, ended + QStringLiteral(" \u00b7 ") + shown, Kind::secondary}};
}

QList<QuelboRunLine> QuelboRunLine::appendingFinishLine(QList<QuelboRunLine> lines, double duration,
                                                        const std::optional<QuelboExitStatus> &exitStatus)
{
    if (lines.isEmpty())
        return lines;
    const FinishLine finish = finishLine(lines.last(), duration, exitStatus);
    if (finish.replacesLast)
        lines.last() = finish.line;
    else
        lines.append(finish.line);
    return lines;
}

QString QuelboRunLine::formattedDuration(double seconds)
{
    return QString::asprintf("%.1fs", seconds);
}

QColor QuelboRunLine::colour(Kind kind, const QuelboChromeColors &ink)
{
    switch (kind) {
    case Kind::prompt:
        return ink.colour(QuelboColourRole::success);
    case Kind::error:
        return ink.colour(QuelboColourRole::error);
    case Kind::secondary:
        return ink.colour(QuelboColourRole::muted);
    case Kind::standard:
        break;
    }
    return ink.colour(QuelboColourRole::text);
}

qsizetype QuelboRunLine::writeOver(QString &line, qsizetype column, QStringView text)
{
    column = std::clamp<qsizetype>(column, 0, line.size());
    qsizetype start = 0;
    while (true) {
        const qsizetype carriageReturn = text.indexOf(u'\r', start);
        const QStringView piece = text.mid(start, (carriageReturn < 0 ? text.size() : carriageReturn) - start);
        line.replace(column, std::min(piece.size(), line.size() - column), piece.constData(), piece.size());
        column += piece.size();
        if (carriageReturn < 0)
            return column;
        column = 0;
        start = carriageReturn + 1;
    }
}
