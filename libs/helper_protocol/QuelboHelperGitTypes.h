#pragma once

#include "libs/helper_protocol/QuelboGitChange.h"

#include <QByteArray>
#include <QDateTime>
#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

namespace QuelboHelperWire {

// One local or remote branch.
struct GitBranch {
    QString fullName; // "refs/heads/…" or "refs/remotes/…"
    QString name;
    bool isRemote = false;
    bool isCurrent = false;
    std::optional<QString> upstream;

    const QString &id() const { return fullName; }
    bool operator==(const GitBranch &) const = default;
};

inline size_t qHash(const GitBranch &branch, size_t seed = 0)
{
    return qHashMulti(seed, branch.fullName, branch.name, branch.isRemote, branch.isCurrent,
                      branch.upstream.has_value(), branch.upstream.value_or(QString()));
}

// One entry of the history.
struct GitCommit {
    QString hash;
    QString shortHash;
    QString author;
    std::optional<QDateTime> date; // absent when the printed date does not parse
    QString subject;

    const QString &id() const { return hash; }
    bool operator==(const GitCommit &) const = default;
};

inline size_t qHash(const GitCommit &commit, size_t seed = 0)
{
    return qHashMulti(seed, commit.hash, commit.shortHash, commit.author, commit.date.has_value(),
                      commit.date ? commit.date->toMSecsSinceEpoch() : 0, commit.subject);
}

// The outcome of a merge.
struct GitMergePayload {
    QString output;
    QList<QString> conflictFiles;

    static std::expected<GitMergePayload, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
    bool operator==(const GitMergePayload &) const = default;
};

// The body of "v1/git/command"; absent optionals are left out.
struct GitCommandRequest {
    QString projectPath;
    QString operation;
    std::optional<QList<QString>> paths;
    std::optional<QString> message;
    std::optional<bool> amend;
    std::optional<qint64> limit;
    std::optional<QString> hash;
    std::optional<QString> remoteURL;
    std::optional<QString> destinationPath;
    std::optional<QString> branch;
    std::optional<bool> rebase;
    QString requestID;
    std::optional<qint64> skip; // of "history": the newer commits passed over

    QJsonObject toJson() const;
    bool operator==(const GitCommandRequest &) const = default;
};

// The reply of "v1/git/command"; every key is required.
struct GitCommandResponse {
    bool ok = false;
    qint32 exitCode = 0;
    QString stdoutText;
    QString stderrText;

    static std::expected<GitCommandResponse, QString> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;
};

// Readers of the zero-separated outputs the Helper prints for "branches"
// and "history"; they never fail, whatever does not fit is skipped.
QList<GitBranch> parseGitBranches(const QByteArray &output);
QList<GitCommit> parseGitHistory(const QByteArray &output);
// The date form of the history: date, "T", time to the second, and "Z" or
// an offset with a colon.
std::optional<QDateTime> parseGitInternetDate(const QString &text);

} // namespace QuelboHelperWire
