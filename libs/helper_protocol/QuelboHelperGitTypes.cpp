#include "libs/helper_protocol/QuelboHelperGitTypes.h"

#include "libs/utilities/QuelboJson.h"
#include "libs/helper_protocol/QuelboHelperTextRules.h"

#include <QRegularExpression>

namespace QuelboHelperWire {

namespace {

using QuelboHelperText::trimmed;

// Fields cut at zero bytes; empty fields kept, since they carry meaning here.
QList<QString> zeroSeparatedFields(const QByteArray &output)
{
    QList<QString> fields;
    for (const QByteArray &field : output.split('\0'))
        fields.append(QString::fromUtf8(field));
    return fields;
}

} // namespace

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

QJsonObject GitCommandRequest::toJson() const
{
    return QuelboJson::Writer()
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
        QRegularExpression::anchoredPattern(QStringLiteral("\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})")));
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
        if (hash.isEmpty())
            break;
        commits.append(GitCommit{hash, trimmed(fields[i + 1]), trimmed(fields[i + 2]),
                                 parseGitInternetDate(trimmed(fields[i + 3])), trimmed(fields[i + 4])});
    }
    return commits;
}

} // namespace QuelboHelperWire
