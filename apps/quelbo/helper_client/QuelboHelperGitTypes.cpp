/*
 * Converts the git requests and replies to and from JSON and parses git's zero-separated output
 * into branches and commits. Both list parsers cut the output into fields and read them in
 * fixed-size groups, so a field's meaning comes from its position alone and an incomplete group at
 * the end is ignored.
 */
#include "apps/quelbo/helper_client/QuelboHelperGitTypes.h"

#include "apps/quelbo/helper_client/QuelboHelperJson.h"
#include "apps/quelbo/helper_client/QuelboHelperTextRules.h"

#include <QRegularExpression>

namespace QuelboHelperWire {

namespace {

using QuelboHelperText::trimmed;

// Fields cut at zero bytes; empty fields kept, since they carry meaning here.
QList<QString> zeroSeparatedFields(const QByteArray &output)
{
    // Dropping an empty field would shift all later ones: a branch without an upstream would take
    // the next branch's full name as its upstream.
    QList<QString> fields;
    for (const QByteArray &field : output.split('\0'))
        fields.append(QString::fromUtf8(field));
    return fields;
}

} // namespace

std::expected<GitMergePayload, QString> GitMergePayload::fromJson(const QJsonObject &object)
{
    GitMergePayload payload;
    return QuelboHelperJson::Reader(object)
        .required("output", payload.output)
        .required("conflictFiles", payload.conflictFiles)
        .result(payload);
}

QJsonObject GitMergePayload::toJson() const
{
    return QuelboHelperJson::Writer().set("output", output).set("conflictFiles", conflictFiles).object();
}

QJsonObject GitCommandRequest::toJson() const
{
    return QuelboHelperJson::Writer()
        .set("projectPath", projectPath)
        .set("operation", operation)
        .set("paths", paths)
        .set("message", message)
        .set("amend", amend)
        .set("limit", limit)
        .set("hash", hash)
        .set("remoteURL", remoteURL)
        .set("destinationPath", destinationPath)
        .set("branch", branch)
        .set("rebase", rebase)
        .set("requestID", requestID)
        .object();
}

// The keys "stdout" and "stderr" differ from the member names, and toJson below must use the same
// strings for a response to survive a round trip.
std::expected<GitCommandResponse, QString> GitCommandResponse::fromJson(const QJsonObject &object)
{
    GitCommandResponse response;
    return QuelboHelperJson::Reader(object)
        .required("ok", response.ok)
        .required("exitCode", response.exitCode)
        .required("stdout", response.stdoutText)
        .required("stderr", response.stderrText)
        .result(response);
}

QJsonObject GitCommandResponse::toJson() const
{
    return QuelboHelperJson::Writer()
        .set("ok", ok)
        .set("exitCode", exitCode)
        .set("stdout", stdoutText)
        .set("stderr", stderrText)
        .object();
}

QList<GitBranch> parseGitBranches(const QByteArray &output)
{
    const QList<QString> fields = zeroSeparatedFields(output);
    QList<GitBranch> branches;
    // Groups of four: "refs/heads/main", "main", "*", "origin/main" gives a local, current branch
    // with that upstream. With nine fields, the groups at 0 and 4 are read and the ninth is left
    // over.
    for (qsizetype i = 0; i + 4 <= fields.size(); i += 4) {
        const QString fullName = trimmed(fields[i]);
        const QString name = trimmed(fields[i + 1]);
        const QString head = trimmed(fields[i + 2]);
        const QString upstream = trimmed(fields[i + 3]);
        // A remote's symbolic head is no branch of its own.
        if (fullName.isEmpty() || name.endsWith(QLatin1String("/HEAD")))
            continue;
        branches.append(GitBranch{fullName, name, fullName.startsWith(QLatin1String("refs/remotes/")),
                                  head == QLatin1String("*"),
                                  upstream.isEmpty() ? std::nullopt : std::optional<QString>(upstream)});
    }
    return branches;
}

std::optional<QDateTime> parseGitInternetDate(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
    // The pattern comes first because Qt::ISODate also accepts looser forms, such as a date
    // without a time or offset. It checks only the shape, so month 13 passes here and is caught by
    // isValid().
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(text, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QList<GitCommit> parseGitHistory(const QByteArray &output)
{
    const QList<QString> fields = zeroSeparatedFields(output);
    QList<GitCommit> commits;
    for (qsizetype i = 0; i + 5 <= fields.size(); i += 5) {
        const QString hash = trimmed(fields[i]);
        // An empty hash ends the list, where parseGitBranches only skips the group.
        if (hash.isEmpty())
            break;
        // A date that does not parse leaves the commit in the list without one, so a bad date does
        // not shorten the history.
        commits.append(GitCommit{hash, trimmed(fields[i + 1]), trimmed(fields[i + 2]),
                                 parseGitInternetDate(trimmed(fields[i + 3])), trimmed(fields[i + 4])});
    }
    return commits;
}

} // namespace QuelboHelperWire
