#pragma once

#include "QuelboAssistantEditProposal.h"

#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <expected>
#include <optional>

// A tool request that the model wrote in a "```quelbo-tool" block.
struct QuelboAssistantAgentToolRequest {
    QString tool; // "read_files" or "search"
    std::optional<QStringList> paths;
    std::optional<QString> query;

    static std::expected<QuelboAssistantAgentToolRequest, QString> fromJson(const QJsonObject &object);
    bool operator==(const QuelboAssistantAgentToolRequest &) const = default;
};

// The agent's read-only project tools and its whole-file edit blocks. Every
// file access passes the assistant's path policy; nothing keeps state.
namespace QuelboAssistantAgentFileService {

struct ToolResult {
    QString content;                     // the text sent back to the model
    QMap<QString, QString> fileSnapshots; // project-relative path -> the text read
    bool operator==(const ToolResult &) const = default;
};

// Limits (characters are user-perceived characters; sizes are bytes on disk).
inline constexpr int maximumReadPaths = 8;
inline constexpr qint64 maximumFileBytes = 256000;
inline constexpr qsizetype maximumFileCharacters = 64000;
inline constexpr qsizetype maximumReadCharacters = 120000;
inline constexpr qsizetype maximumQueryCharacters = 120;
inline constexpr int searchedFiles = 500;
inline constexpr int maximumSearchHits = 80;
inline constexpr qsizetype maximumHitLineCharacters = 300;
inline constexpr int maximumListedFiles = 1000;
inline constexpr int maximumEditBlocks = 4;
inline constexpr qsizetype maximumReplacementCharacters = 64000;

// The trimmed body of the one block fenced with "```" + tag; none when there
// is none, more than one, or it is not closed.
std::optional<QString> fencedBlock(const QString &tag, const QString &reply);
std::optional<QuelboAssistantAgentToolRequest> toolRequest(const QString &reply);

// Runs the request off the calling thread; never fails (problems are text).
QFuture<ToolResult> execute(const QuelboAssistantAgentToolRequest &request, const QUrl &projectURL);
ToolResult readFiles(const QStringList &paths, const QUrl &projectURL);
QString search(const QString &query, const QUrl &projectURL);

// The file a tool may open for a path the model wrote, or none.
std::optional<QUrl> resolvedFileURL(const QString &path, const QUrl &projectURL);
// Project-relative paths of the files the agent may name, at most 1000,
// sorted by Unicode scalar values.
QStringList projectFiles(const QUrl &projectURL);

// An edit block of a reply that cannot be proposed: the path as the model
// wrote it (empty when the refusal is the whole reply's) and why, as the end
// of a sentence.
struct EditRefusal {
    QString path;
    QString reason;
    bool operator==(const EditRefusal &) const = default;
};

// The edit blocks of a final reply: the proposals, all or nothing, and every
// block that was refused. When one is refused, nothing is proposed.
struct EditBlocks {
    QList<QuelboAssistantEditProposal> proposals;
    QList<EditRefusal> refusals;
};
EditBlocks editBlocks(const QString &reply, const QUrl &projectURL, const std::optional<QUrl> &currentFileURL,
                      const std::optional<QString> &currentEditorText, const QMap<QString, QString> &snapshots);
// "The edit of “../x.py” was refused: it is outside this project."
QString refusalSentence(const EditRefusal &refusal);

// The whole-file edits of a final reply, all or nothing. `snapshots` are
// the texts that "read_files" returned in this run.
QList<QuelboAssistantEditProposal> editProposals(const QString &reply, const QUrl &projectURL,
                                                 const std::optional<QUrl> &currentFileURL,
                                                 const std::optional<QString> &currentEditorText,
                                                 const QMap<QString, QString> &snapshots);

// The text of a reply to show: everything before its first agent block, trimmed.
QString strippingAgentBlocks(const QString &reply);

} // namespace QuelboAssistantAgentFileService
