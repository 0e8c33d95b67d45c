/*
 * Reads pytest's text output and turns it into test results, and finds where a test is defined in
 * a source file. parsePytestOutput cuts the text into lines, gathers durations, failure locations
 * and failure messages in separate passes, and then joins them to the status lines by node id,
 * file path or section name. The passes agree on names only because the section header
 * "TestUser.test_name" is matched to the id "path::TestUser::test_name". definitionLine works
 * apart from this, on source text. No state is kept between calls.
 */
#include "QuelboPytestOutput.h"

#include <QRegularExpression>

namespace {

// Tried in this order on each line, and the first word found decides the status.
const QStringList statusWords = {QStringLiteral("PASSED"), QStringLiteral("FAILED"), QStringLiteral("SKIPPED"),
                                 QStringLiteral("ERROR"),  QStringLiteral("XFAIL"),  QStringLiteral("XPASS")};

QStringList words(const QString &line)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    return line.split(whitespace, Qt::SkipEmptyParts);
}

// The text without the given characters at either end.
QString trimmed(const QString &text, QStringView characters)
{
    // Both loops stop when the ends meet, so text made up only of the given characters gives an
    // empty string.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && characters.contains(text[begin]))
        ++begin;
    while (end > begin && characters.contains(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// Spaces and tabs only, as pytest pads its columns.
QString trimmedBlanks(const QString &text)
{
    return trimmed(text, u" \t");
}

// Reads lines such as "0.12s call tests/test_x.py::test_a": a time ending in "s", a phase, then
// the node id. Times are in seconds.
QHash<QString, double> durations(const QStringList &lines)
{
    QHash<QString, double> result;
    for (const QString &line : lines) {
        const QStringList parts = words(line);
        if (parts.size() <= 2 || !parts.first().endsWith(u's'))
            continue;
        bool ok = false;
        // chopped(1) drops the "s". A word that merely ends in "s" fails the conversion and its
        // line is skipped.
        const double seconds = parts.first().chopped(1).toDouble(&ok);
        if (!ok)
            continue;
        // A test's setup, call and teardown each have their line: its time
        // is theirs together.
        for (qsizetype i = parts.size() - 1; i >= 0; --i) {
            if (parts[i].contains(QStringLiteral("::"))) {
                // A new key starts at 0, so 0.10s setup, 0.50s call and 0.05s teardown add up to
                // 0.65.
                result[parts[i]] += seconds;
                break;
            }
        }
    }
    return result;
}

// Whether the line is a section's header: "____ TestUser.test_name ____"
// names the section, a rule of underscores keeps the one before.
bool readSectionHeader(const QString &line, std::optional<QString> &section)
{
    if (!line.startsWith(u'_') || !line.endsWith(u'_'))
        return false;
    // A bare rule of underscores is trimmed to nothing and leaves section as it was, though the
    // line still counts as a header.
    if (const QString name = trimmed(line, u"_ "); !name.isEmpty())
        section = name;
    return true;
}

} // namespace

namespace QuelboPytestOutput {

QStringList lines(const QString &text)
{
    // "\r\n" comes first in the pattern, so it counts as one line end and not two. Empty lines are
    // kept, which definitionLine needs for its line numbers.
    static const QRegularExpression newline(QStringLiteral("\\r\\n|[\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]"));
    return text.split(newline);
}

QHash<QString, QString> pytestFailureMessages(const QString &text)
{
    QHash<QString, QString> messages;
    std::optional<QString> section;
    for (const QString &raw : lines(text)) {
        const QString line = trimmedBlanks(raw);
        if (readSectionHeader(line, section))
            continue;
        // The summary and the sections after the failures end them.
        if (line.startsWith(QLatin1String("===")))
            section.reset();
        // Tested on the raw line, not the trimmed one: an error line has its "E" in the first
        // column, while an indented "E" is source text.
        if (!section || !(raw.startsWith(QLatin1String("E ")) || raw == QLatin1String("E")))
            continue;
        // Creates the entry on the first error line; later lines are added to it, separated by
        // newlines.
        QString &message = messages[*section];
        if (!message.isEmpty())
            message += u'\n';
        // pytest writes "E" and three spaces before each error line.
        message += raw.startsWith(QLatin1String("E   ")) ? raw.mid(4) : raw.mid(1).trimmed();
    }
    return messages;
}

QHash<QString, qint64> pytestFailureLocations(const QString &text)
{
    // Matches "tests/test_x.py:12: in test_a", also with a column as in "tests/test_x.py:12:5:".
    // The lazy path stops at the first ".py:" that is followed by a number.
    static const QRegularExpression location(QStringLiteral("^(.+?\\.py):(\\d+)(?::\\d+)?:"));
    QHash<QString, qint64> map;
    std::optional<QString> section;
    for (const QString &raw : lines(text)) {
        const QString line = trimmedBlanks(raw);
        readSectionHeader(line, section);
        const auto match = location.match(line);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const qint64 number = match.captured(2).toLongLong(&ok);
        if (!ok)
            continue;
        const QString path = match.captured(1);
        // The file keeps its first location while a section keeps its last. With locations 12 and
        // then 30 in one section, the path maps to 12 and the section's key to 30.
        if (!map.contains(path))
            map.insert(path, number);
        if (section) {
            map.insert(path + QStringLiteral("::") + *section, number);
            // Only the first dot is replaced, so "TestUser.test_a[1.5]" becomes
            // "TestUser::test_a[1.5]" and matches the node id with its parameter intact.
            if (const qsizetype dot = section->indexOf(u'.'); dot >= 0)
                map.insert(path + QStringLiteral("::") + QString(*section).replace(dot, 1, QStringLiteral("::")), number);
        }
    }
    return map;
}

QList<QuelboTestCaseResult> parsePytestOutput(const QString &text)
{
    const QStringList all = lines(text);
    const QHash<QString, double> timings = durations(all);
    const QHash<QString, qint64> locations = pytestFailureLocations(text);
    const QHash<QString, QString> messages = pytestFailureMessages(text);
    QList<QuelboTestCaseResult> results;
    for (const QString &line : all) {
        for (const QString &word : statusWords) {
            // The space in front is required, so the word counts only after other text. A summary
            // line that begins with "FAILED" does not match.
            const qsizetype at = line.indexOf(u' ' + word);
            if (at < 0)
                continue;
            // From "tests/test_x.py::TestUser::test_name PASSED" this keeps the part before the
            // status, which is then split into the path and the displayed name.
            const QString id = trimmedBlanks(line.left(at));
            if (id.contains(QStringLiteral("::"))) {
                const QStringList pieces = id.split(QStringLiteral("::"));
                QuelboTestCaseResult result;
                result.id = id;
                result.relativePath = pieces.first();
                result.name = pieces.mid(1).join(QStringLiteral(" \u203A "));
                result.status = word;
                if (const auto it = timings.constFind(id); it != timings.cend())
                    result.duration = *it;
                if (word == u"FAILED" || word == u"ERROR") {
                    // The test's own section is the better source; without it, the first location
                    // seen in its file is used. With neither, the line stays unset.
                    if (const auto it = locations.constFind(id); it != locations.cend())
                        result.line = *it;
                    else if (const auto file = locations.constFind(result.relativePath); file != locations.cend())
                        result.line = *file;
                    // The section is named by the test's class and name, joined by dots.
                    result.failure = messages.value(pieces.mid(1).join(u'.'));
                }
                results.append(result);
            }
            // One status word settles the line, even if no node id stood before it.
            break;
        }
    }
    return results;
}

std::optional<qint64> definitionLine(const QString &source, const QString &nodeID)
{
    QStringList names = nodeID.split(QStringLiteral("::"));
    if (names.size() < 2)
        return std::nullopt;
    names.removeFirst(); // the file
    // A reference into names, taken after the file is removed, so cutting off "[1]" changes the
    // list that is searched below.
    QString &function = names.last();
    if (const qsizetype bracket = function.indexOf(u'['); bracket >= 0)
        function.truncate(bracket);
    const QStringList all = lines(source);
    qsizetype from = 0;
    std::optional<qint64> found;
    for (qsizetype k = 0; k < names.size(); ++k) {
        const bool isClass = k + 1 < names.size();
        // The name is escaped and closed by a word boundary, so "test_a" does not match "test_ab".
        // Only the last name is a function; those before it are classes.
        const QRegularExpression definition(QStringLiteral("^\\s*") + (isClass ? QStringLiteral("class") : QStringLiteral("(async\\s+)?def"))
                                            + QStringLiteral("\\s+") + QRegularExpression::escape(names[k]) + QStringLiteral("\\b"));
        found.reset();
        for (qsizetype line = from; line < all.size() && !found; ++line)
            if (definition.match(all[line]).hasMatch())
                found = line + 1;
        if (!found)
            return std::nullopt;
        // found is 1-based and from is 0-based, so the same number points to the line after the
        // match: a class at index 4 gives 5, and the next name is searched from index 5.
        from = *found;
    }
    return found;
}

} // namespace QuelboPytestOutput
