#pragma once

#include "QuelboLanguageServerError.h"

#include "apps/quelbo/project/QuelboProjectDiagnostic.h"

#include <QByteArray>
#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

class QuelboToolchainFolder;

// Pyright's language features without Quelbo Helper: the toolchain's node on
// "lsp-request.js" answers one JSON request with one JSON reply. The script
// runs as one warm server per project (kept by the language-server pool), so
// only a project's first request waits for Pyright to start; when the script
// cannot serve or its server cannot start, it answers the request in a run
// of its own.
//
// Request positions are 0-based lines and UTF-16 columns; the lines and
// columns in replies (diagnostics, definitions, references) are 1-based. A
// rename writes its edits to disk before it answers.
//
// The operations taking a toolchain folder exist for tests; the others use
// the application's bundled toolchain.
namespace QuelboLanguageServerClient {

template <typename T>
using Result = std::expected<T, QuelboLanguageServerError>;

struct Request {
    QString projectPath;
    QString filePath;
    QString content;
    int line = 0;
    int column = 0;
    QString feature;  // "completion", "hover", "definition", "references", "rename", "diagnostics"
    std::optional<QString> newName;  // left out of the JSON when absent
    QString serverPath;
    QStringList extraPaths;

    QJsonObject toJson() const;
};

struct DiagnosticsResponse {
    bool ok = false;
    QList<QuelboProjectDiagnostic> diagnostics;
    QString stderrText;

    // All three members are required.
    static std::optional<DiagnosticsResponse> fromJson(const QByteArray &bytes);
};

// What the script printed: its standard output unchanged, its standard error
// as text (empty when it is not UTF-8).
struct Reply {
    QByteArray stdoutBytes;
    QString stderrText;
};

bool isAvailable();
bool isAvailable(const QuelboToolchainFolder &toolchain);

// The resource "site-packages" folder when there is one, then the toolchain's
// Python folder when it exists.
QStringList extraPaths(const QString &resourceRoot, const QuelboToolchainFolder &toolchain);

QFuture<Result<Reply>> featureRequest(const QString &projectPath, const QString &filePath, const QString &content,
                                      int line, int column, const QString &feature,
                                      const std::optional<QString> &newName);
QFuture<Result<Reply>> featureRequest(const QuelboToolchainFolder &toolchain, const QString &resourceRoot,
                                      const QString &projectPath, const QString &filePath, const QString &content,
                                      int line, int column, const QString &feature,
                                      const std::optional<QString> &newName);

QFuture<Result<Reply>> send(const Request &request, const QString &workingDirectory);
QFuture<Result<Reply>> send(const QuelboToolchainFolder &toolchain, const Request &request,
                            const QString &workingDirectory);

QFuture<Result<QList<QuelboProjectDiagnostic>>> diagnostics(const QString &projectPath, const QString &filePath,
                                                            const QString &content);
QFuture<Result<QList<QuelboProjectDiagnostic>>> diagnostics(const QuelboToolchainFolder &toolchain,
                                                            const QString &resourceRoot, const QString &projectPath,
                                                            const QString &filePath, const QString &content);

// One request answered by a run of the script of its own, without a warm
// server: the fallback, and the reference the warm path is measured against.
// Blocking.
Result<Reply> runOnce(const QString &nodePath, const QString &scriptPath, const QString &workingDirectory,
                      const QByteArray &input);

// Starts the project's warm server ahead of its first request (when its
// window opens or is used again), and ends the project's servers when it
// closes. With a file, the server also opens it as on disk and checks it,
// so that its first analysis of the project is done before the user asks.
void prepareProject(const QString &projectPath, const QString &filePath = {});
void prepareProject(const QuelboToolchainFolder &toolchain, const QString &resourceRoot, const QString &projectPath,
                    const QString &filePath = {});
void closeProject(const QString &projectPath);
// Whether the project's window is in use: its server is kept while it is,
// and ended once it has not been for a long idle.
void setProjectInUse(const QString &projectPath, bool inUse);
// Whether the project's server starts, reads the project or checks a file.
bool isAnalysing(const QString &projectPath);

// Reading the replies: the diagnostics reply, and the reply object of the
// other features (the editors decode its members themselves).
Result<QList<QuelboProjectDiagnostic>> decodeDiagnostics(const Reply &reply);
Result<QJsonObject> decodeFeatureReply(const Reply &reply);

} // namespace QuelboLanguageServerClient
