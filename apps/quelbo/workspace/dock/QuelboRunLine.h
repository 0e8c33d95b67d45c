#pragma once

#include "apps/quelbo/workspace/model/QuelboRunSegment.h"
#include "libs/utilities/QuelboExitStatus.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

struct QuelboChromeColors;

// One line of the run surface, classified for its colour. `id` is the index
// of the segment or output line it came from.
struct QuelboRunLine {
    enum class Kind { prompt, error, secondary, standard };

    qint64 id = 0;
    QString text;
    Kind kind = Kind::standard;

    bool operator==(const QuelboRunLine &) const = default;

    // The kind of one line: standard error is an error; the interpreter's
    // prompts are prompts; the finish message is secondary; the first line
    // of a run is secondary when it announces the run or names the interpreter.
    static Kind classify(QStringView text, qint64 id, bool isStderr);
    // How far into a first line the interpreter's name is looked for.
    static constexpr qsizetype announcementCharacters = 1024;

    // The lines to show: one per segment, or, without segments, one per line
    // of `output`; a finish line when a duration is given and there is a line.
    static QList<QuelboRunLine> lines(const QList<QuelboRunSegment> &segments, const QString &output, bool isRunning,
                                      const std::optional<double> &lastRunDuration,
                                      const std::optional<QuelboExitStatus> &exitStatus = std::nullopt);
    static QList<QuelboRunLine> appendingFinishLine(QList<QuelboRunLine> lines, double duration,
                                                    const std::optional<QuelboExitStatus> &exitStatus = std::nullopt);
    // What the finish line does to a last line: extends it in place
    // (`replacesLast`) or follows it. It tells how the run ended; a run
    // whose end is not known reads as finished.
    struct FinishLine;
    static FinishLine finishLine(const QuelboRunLine &last, double duration,
                                 const std::optional<QuelboExitStatus> &exitStatus = std::nullopt);
    // Writes `text` (no line feed in it) into `line` as a terminal does: from
    // `column` on, over what stands there; a carriage return goes back to the
    // line's start, so a progress counter rewrites its line. Gives the column
    // the next text goes to.
    static qsizetype writeOver(QString &line, qsizetype column, QStringView text);

    // "1.2s" for 1.24.
    static QString formattedDuration(double seconds);

    static QColor colour(Kind kind, const QuelboChromeColors &ink);
};

struct QuelboRunLine::FinishLine {
    bool replacesLast = false;
    QuelboRunLine line;
};
