/*
 * Converts git's replies and requests to and from JSON and reads zero-separated git output into
 * branches and commits. The two output parsers rely on a fixed number and order of fields per
 * record, four for a branch and five for a commit, so the format given to git and the loops here
 * must change together. They report no errors: an incomplete record at the end is dropped, and an
 * unreadable date leaves its commit without one.
 */
#include "libs/helper_protocol/QuelboHelperGitTypes.h"

#include "libs/utilities/QuelboJson.h"
#include "libs/helper_protocol/QuelboHelperTextRules.h"


namespace QuelboHelperWire {

namespace {

using QuelboHelperText::trimmed;

// Fields cut at zero bytes; empty fields kept, since they carry meaning here.
QList<QString> zeroSeparatedFields(const QByteArray &output)
{
    // There is always one field more than there are zero bytes, so output that ends in a zero byte
    // yields a last field with whatever follows it, possibly nothing. Dropping empty fields would
    // shift all later ones out of their places.
    QList<QString> fields;
    for (const QByteArray &field : output.split('\0'))
        fields.append(QString::fromUtf8(field));
    return fields;
}

} // namespace

// Shared by fromJson and toJson below, so both directions use the same keys.
const auto gitMergePayloadFields = [](auto &m, auto &v) {
    m.required("output", v.output);
    m.required("conflictFiles", v.conflictFiles);
};

std::expected<GitMergePayload, QString> GitMergePayload::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<GitMergePayload>(object, gitMergePayloadFields);
}

QJsonObject GitMergePayload::toJson() const
{
    return QuelboJson::write(*this, gitMergePayloadFields);
}

// Keys are spelled out in the chain because this type is only written here, not read. Each equals
// its member's name, so renaming a member must leave the key as it is.
QJsonObject GitCommandRequest::toJson() const
{
    return QuelboJson::Writer()
        .set("projectPath", projectPath)
        .set("operation", operation)
        .set("paths", paths)
        .set("message", message)
        .set("amend", amend)
        .set("limit", limit)
        .set("skip", skip)
        .set("hash", hash)
        .set("remoteURL", remoteURL)
        .set("destinationPath", destinationPath)
        .set("branch", branch)
        .set("rebase", rebase)
        .set("requestID", requestID)
        .object();
}

// stdout and stderr are macros of <cstdio>, so the members carry other names than their keys.
const auto gitCommandResponseFields = [](auto &m, auto &v) {
    m.required("ok", v.ok);
    m.required("exitCode", v.exitCode);
    m.required("stdout", v.stdoutText);
    m.required("stderr", v.stderrText);
};

std::expected<GitCommandResponse, QString> GitCommandResponse::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<GitCommandResponse>(object, gitCommandResponseFields);
}

QJsonObject GitCommandResponse::toJson() const
{
    return QuelboJson::write(*this, gitCommandResponseFields);
}

QList<GitBranch> parseGitBranches(const QByteArray &output)
{
    const QList<QString> fields = zeroSeparatedFields(output);
    QList<GitBranch> branches;
    // Takes whole groups of four: full name, short name, head marker, upstream. With 9 fields, i
    // runs over 0 and 4, and the ninth field is ignored.
    for (qsizetype i = 0; i + 4 <= fields.size(); i += 4) {
        const QString fullName = trimmed(fields[i]);
        const QString name = trimmed(fields[i + 1]);
        const QString head = trimmed(fields[i + 2]);
        const QString upstream = trimmed(fields[i + 3]);
        // A remote's symbolic head is no branch of its own.
        if (fullName.isEmpty() || name.endsWith(QLatin1String("/HEAD")))
            continue;
        // Whether a branch is remote follows from its full name, since a local branch may have a
        // short name such as "origin/main" too. An empty upstream means the branch tracks nothing
        // and becomes an empty optional.
        branches.append(GitBranch{fullName, name, fullName.startsWith(QLatin1String("refs/remotes/")),
                                  head == QLatin1String("*"),
                                  upstream.isEmpty() ? std::nullopt : std::optional<QString>(upstream)});
    }
    return branches;
}

// Accepts exactly two shapes, "2024-03-05T14:07:09Z" (20 characters) and
// "2024-03-05T14:07:09+02:00" (25). Anything else gives nullopt, including fractions of a second
// or an offset without its colon.
std::optional<QDateTime> parseGitInternetDate(const QString &text)
{
    // Read by hand rather than matched and handed to the general date
    // parser: a history carries one date per commit, and those two made up
    // most of the time spent reading a long one.
    const auto number = [&text](qsizetype at, qsizetype count) {
        // Reads count digits from position at, so "07" gives 0 and then 7. Any other character
        // gives -1, which no run of digits can, so the caller can test for a negative. The
        // positions must lie inside the text, which the length checks below ensure before the
        // first call.
        int value = 0;
        for (qsizetype i = at; i < at + count; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    const bool utc = text.size() == 20 && text.at(19) == u'Z';
    const bool offset = text.size() == 25 && (text.at(19) == u'+' || text.at(19) == u'-') && text.at(22) == u':';
    // The length test comes first: at() must not be called past the end, and || stops before those
    // calls when neither shape fits.
    if ((!utc && !offset) || text.at(4) != u'-' || text.at(7) != u'-' || text.at(10) != u'T' || text.at(13) != u':'
        || text.at(16) != u':')
        return std::nullopt;
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    const int offsetHours = offset ? number(20, 2) : 0, offsetMinutes = offset ? number(23, 2) : 0;
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || offsetHours < 0 || offsetMinutes < 0)
        return std::nullopt;
    // Digits alone do not make a date: "2023-02-29" or hour 24 gets this far and is refused here.
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // The sign covers hours and minutes together: "-05:30" gives (5 * 3600 + 30 * 60) * -1 =
    // -19800. The result keeps the offset that was written and is not converted to UTC.
    const int offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (text.at(19) == u'-' ? -1 : 1);
    const QDateTime parsed = utc ? QDateTime(date, time, Qt::UTC) : QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

QList<GitCommit> parseGitHistory(const QByteArray &output)
{
    // Five fields a commit, each ended by a zero byte; the fields are taken
    // one by one, never split into a list of the whole output first.
    qsizetype at = 0;
    const auto nextField = [&output, &at]() -> std::optional<QString> {
        // at equal to the size still yields one empty field, the one after a final zero byte.
        // Running to the end sets at to size + 1, and from then on there are no more fields.
        if (at > output.size())
            return std::nullopt;
        qsizetype end = output.indexOf('\0', at);
        if (end < 0)
            end = output.size();
        const QString field = trimmed(QString::fromUtf8(output.constData() + at, end - at));
        at = end + 1;
        return field;
    };
    QList<GitCommit> commits;
    // Only an estimate of one commit per line, to avoid regrowing the list; squeeze() gives back
    // what was not used.
    commits.reserve(output.count('\n') + 1);
    while (true) {
        // Each call moves at forward, so these five must stay in the order in which the fields are
        // printed.
        const auto hash = nextField();
        const auto shortHash = nextField();
        const auto author = nextField();
        const auto date = nextField();
        const auto subject = nextField();
        // Testing subject covers all five: once a field is missing, all later ones are too, so a
        // present subject makes the other dereferences valid. An empty subject is kept, but an
        // empty hash ends the reading.
        if (!subject || hash->isEmpty())
            break;
        commits.append(GitCommit{*hash, *shortHash, *author, parseGitInternetDate(*date), *subject});
    }
    commits.squeeze();
    return commits;
}

} // namespace QuelboHelperWire
