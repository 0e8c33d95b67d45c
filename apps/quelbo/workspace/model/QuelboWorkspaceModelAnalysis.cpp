// Post-save analysis: a saved Python file is checked again with pyright one
// second after its newest save (through the Helper's analyze task in the
// project's environment, or the toolchain's language server), and its
// entries in the window's diagnostics are replaced. A per-file generation
// lets only the newest save's result land.
#include "QuelboWorkspaceModel.h"

#include "QuelboWorkspaceOrder.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperRunClient.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/runtime/QuelboLanguageServerClient.h"
#include "libs/utilities/QuelboFuture.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTimer>

namespace {

// The saved file as strict UTF-8, or why it could not be read.
std::expected<QString, QString> readSavedFile(const QString &path)
{
    QFile file(path);
    const QString name = QFileInfo(path).fileName();
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(QStringLiteral("The file \u201c%1\u201d couldn\u2019t be opened: %2").arg(name, file.errorString()));
    // Decoding itself never stops at bad bytes, so the error flag has to be read after the whole
    // file has gone through the decoder.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(file.readAll());
    if (decoder.hasError())
        return std::unexpected(QStringLiteral("The file \u201c%1\u201d couldn\u2019t be read as UTF-8 text.").arg(name));
    return text;
}

// `path` must already be standardized, as the keys of the analysis maps are; only the diagnostic's
// side is normalized here.
bool belongsTo(const QuelboProjectDiagnostic &diagnostic, const QString &path)
{
    return QuelboTextUtil::standardizedPath(QUrl::fromLocalFile(diagnostic.filePath)) == path;
}

} // namespace

// Restarts the wait on each save: with saves at 0 ms and 600 ms the first timer is stopped and one
// check starts at about 1600 ms.
void QuelboWorkspaceModel::scheduleSavedFileAnalysis(const QUrl &fileURL)
{
    if (QFileInfo(fileURL.path()).suffix().toLower() != QLatin1String("py") || !projectStore_->project.languageServerEnabled)
        return;
    const QString key = QuelboTextUtil::standardizedPath(fileURL);
    // A newer save replaces the one still waiting.
    if (const QPointer<QTimer> pending = savedFileAnalysisTasks_.take(key)) {
        pending->stop();
        pending->deleteLater();
    }
    // Overwriting the stored generation also retires a check that is past its timer and still
    // awaiting a reply, which stopping the timer can't do.
    const QUuid generation = QUuid::createUuid();
    savedFileAnalysisGenerations_.insert(key, generation);
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, timer, key, generation] {
        timer->deleteLater();
        analyzeSavedFile(QUrl::fromLocalFile(key), generation);
    });
    savedFileAnalysisTasks_.insert(key, timer);
    timer->start(1000);
}

// True from scheduling until the newest check finishes or fails, so it covers the running check as
// well as the one-second wait.
bool QuelboWorkspaceModel::hasPendingSavedFileAnalysis(const QUrl &fileURL) const
{
    return savedFileAnalysisGenerations_.contains(QuelboTextUtil::standardizedPath(fileURL));
}

void QuelboWorkspaceModel::analyzeSavedFile(const QUrl &fileURL, const QUuid &generation)
{
    const QString path = QuelboTextUtil::standardizedPath(fileURL);
    // The snapshot is tested before it is dereferenced, as the Helper can be available before it
    // has reported one.
    const bool helperRoute = helper().helperAvailable && helper().projectNeedSnapshot
                             && helper().projectNeedSnapshot->projectToolStatus.pyrightAvailable;
    // Read before the route is used, since the Helper route may fall back to the language server,
    // which needs the text. An unreadable file ends the check on either route.
    const auto content = readSavedFile(path);
    if (!content)
        return failSavedFileAnalysis(path, generation, content.error());
    if (!helperRoute)
        return analyzeWithLanguageServer(path, generation, *content, false);

    // The task gets copies and the client pointer rather than the model, so it reads none of the
    // model's members while it runs.
    QuelboHelperClient *client = helperClient_;
    const QUrl project = projectURL_;
    const auto customPath = projectStore_->validatedCustomInterpreterPath();
    // Not the client's active run: stopping a program does not stop the check.
    const auto task = client->async([client, project, path, customPath] {
        return client->runs().runProjectTask(QStringLiteral("analyze"), project, {path}, false, customPath);
    });
    QuelboFuture::then(task, this, [=, this](const QuelboHelperClient::Result<QuelboHelperRunClient::ProjectTaskResult> &reply) {
        if (!reply)
            return analyzeWithLanguageServer(path, generation, *content, false);
        QList<QuelboProjectDiagnostic> decoded =
            projectStore_->pyrightDiagnostics(QuelboProjectTask::analyze, reply->stdoutText, reply->stderrText);
        // Emptiness is tested before filtering. If a failed run yields two diagnostics, both for
        // other files, it still counts as an answer: the filtered list is empty and this file's
        // old entries are cleared.
        if (reply->ok || !decoded.isEmpty()) {
            decoded.removeIf([&path](const QuelboProjectDiagnostic &d) { return !belongsTo(d, path); });
            mergeSavedFileDiagnostics(path, generation, decoded);
            return finishSavedFileAnalysis(fileURL, generation);
        }
        // pyright failed and said nothing usable: the toolchain's server answers,
        // with one more try when it fails too.
        analyzeWithLanguageServer(path, generation, *content, true);
    });
}

// The retry passes false, so a call makes at most two requests, both with the text read at the
// start.
void QuelboWorkspaceModel::analyzeWithLanguageServer(const QString &path, const QUuid &generation,
                                                           const QString &content, bool retryOnFailure)
{
    const auto request = QuelboLanguageServerClient::diagnostics(projectURL_.toLocalFile(), path, content);
    QuelboFuture::then(request, this, [=, this](const QuelboLanguageServerClient::Result<QList<QuelboProjectDiagnostic>> &list) {
        if (list) {
            mergeSavedFileDiagnostics(path, generation, *list);
            return finishSavedFileAnalysis(QUrl::fromLocalFile(path), generation);
        }
        if (retryOnFailure)
            return analyzeWithLanguageServer(path, generation, content, false);
        failSavedFileAnalysis(path, generation, list.error().errorDescription());
    });
}

void QuelboWorkspaceModel::mergeSavedFileDiagnostics(const QString &path, const QUuid &generation,
                                                           QList<QuelboProjectDiagnostic> list)
{
    // A newer save's analysis owns the file now.
    if (savedFileAnalysisGenerations_.value(path) != generation)
        return;
    // Works on a copy, so the project store and the results model both receive the finished,
    // sorted list. With five entries, two of them for this file, and three new ones, six remain.
    QList<QuelboProjectDiagnostic> diagnostics = results().diagnostics;
    diagnostics.removeIf([&path](const QuelboProjectDiagnostic &d) { return belongsTo(d, path); });
    diagnostics.append(std::move(list));
    QuelboWorkspaceOrder::sortDiagnosticsForList(diagnostics);
    projectStore_->updateAnalyzeResult(diagnostics);
    toolResults_.setDiagnostics(diagnostics);
    toolResults_.setAnalysisError(std::nullopt);
}

void QuelboWorkspaceModel::failSavedFileAnalysis(const QString &path, const QUuid &generation, const QString &message)
{
    // The file's earlier diagnostics stay in place on failure; only the error message changes, and
    // a superseded check reports nothing.
    if (savedFileAnalysisGenerations_.value(path) == generation) {
        toolResults_.setAnalysisError(message);
    }
    finishSavedFileAnalysis(QUrl::fromLocalFile(path), generation);
}

// Must come after the merge or the error report, because both compare against the generation
// removed here.
void QuelboWorkspaceModel::finishSavedFileAnalysis(const QUrl &fileURL, const QUuid &generation)
{
    const QString path = QuelboTextUtil::standardizedPath(fileURL);
    // A superseded check must leave the maps alone, or it would drop the newer save's generation
    // and its result would be discarded. A missing entry reads as a null id, which matches no
    // created generation.
    if (savedFileAnalysisGenerations_.value(path) != generation)
        return;
    savedFileAnalysisGenerations_.remove(path);
    savedFileAnalysisTasks_.remove(path);
}
