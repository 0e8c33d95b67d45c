/*
 * Turns coverage results, as a text table or as JSON, into table rows and into sets of covered,
 * partial and uncovered lines per file. Both inputs pass their file names through
 * normalizedCoveragePath, which drops files outside the project or in excluded folders and makes
 * the rest relative to the project, so rows and line data share the same keys. The JSON form can
 * tell all three kinds of line apart; the one built from table rows knows only the uncovered ones,
 * and takes the row names as already normalized.
 */
#include "QuelboCoverageReport.h"

#include "QuelboPytestOutput.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/workspace/model/QuelboCoverageJSONReport.h"
#include "apps/quelbo/workspace/model/QuelboTranscript.h"
#include "libs/utilities/QuelboPathContainment.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

namespace {

// Compared with whole path pieces: "build/a.py" is left out, "builder/a.py" stays.
const QStringList excludedFolders = {
    QStringLiteral(".venv"),         QStringLiteral("venv"),          QStringLiteral(".env"),
    QStringLiteral("env"),           QStringLiteral(".quelbo-packages"), QStringLiteral(".quelbo-run"),
    QStringLiteral("site-packages"), QStringLiteral("dist-packages"), QStringLiteral(".tox"),
    QStringLiteral(".nox"),          QStringLiteral("build"),         QStringLiteral("dist"),
    QStringLiteral("__pycache__")};

constexpr qsizetype keptCharacters = 120000;

std::optional<qint64> integer(const QString &text)
{
    // An optional sign and decimal digits only.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    // A number beyond the range of qint64 passes the pattern but fails here, and gives no value.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

namespace QuelboCoverageReport {

std::optional<QString> normalizedCoveragePath(const QString &name, const QUrl &projectURL)
{
    // Root and absolute names are standardized the same way, so that they can be compared piece by
    // piece.
    const QString root = QuelboTextUtil::standardizedPath(projectURL);
    QString relative = name;
    if (name.startsWith(u'/')) {
        // A report may name files of another machine: compared as written.
        const QString path = QuelboTextUtil::standardizedPath(QUrl::fromLocalFile(name));
        const auto below = QuelboPathContainment::relativePathAsWritten(path, root);
        if (!below)
            return std::nullopt;
        relative = *below;
    } else if (name.startsWith(QStringLiteral("./"))) {
        relative = name.mid(2);
    }
    // An empty result names no file, and a leading "../" points out of the project.
    if (relative.isEmpty() || relative.startsWith(QStringLiteral("../")))
        return std::nullopt;
    for (const QString &piece : relative.split(u'/', Qt::SkipEmptyParts)) {
        if (excludedFolders.contains(piece))
            return std::nullopt;
    }
    return relative;
}

// "app.py 10 2 80% 4-5, 9" gives the name app.py, 10 statements, 2 missed, 80 percent and the
// missing lines "4-5, 9". Headings and rulers are turned away because their second and third words
// are not integers.
std::optional<QuelboCoverageEntry> parseCoverageReportRow(const QString &line)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    const QStringList words = line.split(whitespace, Qt::SkipEmptyParts);
    if (words.size() < 4)
        return std::nullopt;
    const auto statements = integer(words[1]);
    const auto missed = integer(words[2]);
    if (!statements || !missed || !words[3].endsWith(u'%'))
        return std::nullopt;
    const auto percent = integer(words[3].chopped(1));
    if (!percent)
        return std::nullopt;
    return QuelboCoverageEntry{words[0], *statements, *missed, *percent, words.mid(4).join(u' ')};
}

QList<QuelboCoverageEntry> parseCoverageReport(const QString &text, const QUrl &projectURL)
{
    QList<QuelboCoverageEntry> rows;
    qint64 statements = 0;
    qint64 missed = 0;
    for (const QString &line : QuelboPytestOutput::lines(text)) {
        auto row = parseCoverageReportRow(line);
        // The report's own total also counts files that are filtered out below, so it is skipped
        // and a new one is computed from the rows that remain.
        if (!row || row->name == u"TOTAL")
            continue;
        const auto name = normalizedCoveragePath(row->name, projectURL);
        if (!name)
            continue;
        row->name = *name;
        statements += row->statements;
        missed += row->missed;
        rows.append(*row);
    }
    // Without rows there is no total either, so an empty list means that nothing in the project
    // was reported.
    if (rows.isEmpty())
        return rows;
    // std::round rounds halves away from zero.
    const qint64 percent =
        statements == 0 ? 100 : qint64(std::round(double(statements - missed) * 100.0 / double(statements)));
    // The percentage comes from the summed counts, not from the rows' percentages: 40 statements
    // with 5 missed give 87.5, rounded to 88. Files without any statements count as 100.
    rows.append(QuelboCoverageEntry{QStringLiteral("TOTAL"), statements, missed, percent, QString()});
    return rows;
}

std::optional<QHash<QString, QuelboCoverageLineData>> coverageLineData(const std::optional<QString> &json,
                                                                       const QUrl &projectURL)
{
    // No value means there was no readable report; an empty map means the report named no file of
    // the project.
    if (!json)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(json->toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const auto report = QuelboCoverageJSONReport::fromJson(document.object());
    if (!report)
        return std::nullopt;
    QHash<QString, QuelboCoverageLineData> map;
    for (auto it = report->files.cbegin(); it != report->files.cend(); ++it) {
        const auto path = normalizedCoveragePath(it.key(), projectURL);
        if (!path)
            continue;
        QuelboCoverageLineData data;
        // The first number of a missing branch is the line it leaves from. These lines are
        // collected first because partial wins over the other two sets: branch [4, 6], executed 3
        // and 4, missing 6 give partial 4, covered 3, uncovered 6.
        for (const QList<qint64> &branch : it->missingBranches) {
            if (!branch.isEmpty())
                data.partial.insert(branch.first());
        }
        for (qint64 line : it->executedLines) {
            if (!data.partial.contains(line))
                data.covered.insert(line);
        }
        for (qint64 line : it->missingLines) {
            if (!data.partial.contains(line))
                data.uncovered.insert(line);
        }
        // If two names come down to the same path, the later one replaces the earlier.
        map.insert(*path, data);
    }
    return map;
}

QHash<QString, QuelboCoverageLineData> coverageLineData(const QList<QuelboCoverageEntry> &entries)
{
    QHash<QString, QuelboCoverageLineData> map;
    for (const QuelboCoverageEntry &entry : entries) {
        if (entry.name == u"TOTAL")
            continue;
        QuelboCoverageLineData data;
        for (const QString &rawPiece : entry.missingLines.split(u',', Qt::SkipEmptyParts)) {
            const QString piece = rawPiece.trimmed();
            // "12->14" is a jump between lines, not a range, so "4-5, 9, 12->14" yields 4, 5 and
            // 9.
            if (piece.contains(QStringLiteral("->")))
                continue;
            QList<qint64> numbers;
            const qsizetype dash = piece.indexOf(u'-');
            const QStringList parts = dash < 0 ? QStringList{piece} : QStringList{piece.left(dash), piece.mid(dash + 1)};
            for (const QString &part : parts) {
                if (part.isEmpty())
                    continue;
                bool ok = false;
                const qint64 number = part.trimmed().toLongLong(&ok);
                if (ok)
                    numbers.append(number);
            }
            // A piece without a readable number is passed over and does not spoil the rest of the
            // row.
            if (numbers.isEmpty())
                continue;
            const qint64 start = numbers.first();
            const qint64 end = numbers.size() > 1 ? numbers[1] : start;
            // Lines count from 1; a range that runs backwards adds nothing.
            if (start > 0 && end >= start) {
                for (qint64 line = start; line <= end; ++line)
                    data.uncovered.insert(line);
            }
        }
        // A file with nothing missing still gets an entry, with empty sets, which sets it apart
        // from a file that was not reported.
        map.insert(entry.name, data);
    }
    return map;
}

QString cappedOutput(const QString &output)
{
    // Counted in user-perceived characters; a text of at most that many
    // UTF-16 units is short enough without counting.
    if (output.size() <= keptCharacters)
        return output;
    const QString kept = QuelboTranscript::lastCharacters(output, keptCharacters);
    // Characters can take several UTF-16 units, so a text over the limit in units may still fit
    // and come back whole. The notice is added only when something was cut, and is not counted in
    // the limit.
    if (kept.size() == output.size())
        return output;
    return QStringLiteral("Earlier coverage output was omitted to keep the workspace responsive.\n\n") + kept;
}

} // namespace QuelboCoverageReport
