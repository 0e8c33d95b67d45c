/*
 * Checks a saved Python file about a second after its latest save and merges the problems found
 * into the project's list. schedule() gives each save a generation, stored under the file's
 * standardized path, and starts the timer that calls analyze(). That goes through the Helper when
 * it reports pyright available, and turns to the language server otherwise or when the Helper's
 * answer is unusable. Each road ends in finish(), and merging, failing and finishing touch shared
 * state only while their generation is the stored one. Separately, applyLastResult() shows the
 * analysis the project has stored.
 */
#include "QuelboSavedFileAnalysis.h"

#include "libs/platform/QuelboRegularFile.h"

#include "apps/quelbo/feature_host/QuelboHelperStatusModel.h"
#include "QuelboToolResultsModel.h"
#include "QuelboWorkspaceOrder.h"
#include "QuelboWorkspaceRuntime.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperRunClient.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "libs/utilities/QuelboFuture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>

namespace {

// The saved file as strict UTF-8, or why it could not be read.
std::expected<QString, QString> readSavedFile(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const auto bytes = QuelboRegularFile::readAll(path);
    if (!bytes)
        return std::unexpected(QStringLiteral("The file \u201c%1\u201d couldn\u2019t be opened: %2").arg(name, bytes.error()));
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(*bytes);
    // Malformed bytes set the decoder's error state, so they end as a message instead of being
    // analyzed as replacement characters.
    if (decoder.hasError())
        return std::unexpected(QStringLiteral("The file \u201c%1\u201d couldn\u2019t be read as UTF-8 text.").arg(name));
    return text;
}

bool belongsTo(const QuelboProjectDiagnostic &diagnostic, const QString &path)
{
    // Only the diagnostic's path is standardized here; the caller must pass one that already is,
    // or nothing matches.
    return QuelboTextUtil::standardizedPath(QUrl::fromLocalFile(diagnostic.filePath)) == path;
}

} // namespace

QuelboSavedFileAnalysis::QuelboSavedFileAnalysis(const QUrl &projectURL, QuelboProjectStore &projectStore,
                                                 QuelboHelperClient &helperClient, QuelboWorkspaceRuntime &runtime,
                                                 const QuelboHelperStatusModel &helperStatus,
                                                 QuelboToolResultsModel &toolResults, QObject *parent)
    : QObject(parent)
    , projectURL_(projectURL)
    , projectStore_(projectStore)
    , helperClient_(helperClient)
    , runtime_(runtime)
    , helperStatus_(helperStatus)
    , toolResults_(toolResults)
{
}

QString QuelboSavedFileAnalysis::analysisFailureMessage(const QString &standardOutput, const QString &standardError)
{
    // Gives the first line that is not blank, trimmed, whichever line ending is used. If standard
    // error holds only blanks and standard output is "\r\nBad config", the message is "Bad
    // config".
    const auto firstLine = [](const QString &text) {
        for (const QString &line : text.trimmed().split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
            const QString trimmed = line.trimmed();
            if (!trimmed.isEmpty())
                return trimmed;
        }
        return QString();
    };
    if (const QString line = firstLine(standardError); !line.isEmpty())
        return line;
    if (const QString line = firstLine(standardOutput); !line.isEmpty())
        return line;
    return QStringLiteral("Analysis failed. Open Run to see the complete output.");
}

void QuelboSavedFileAnalysis::applyLastResult()
{
    const auto &last = projectStore_.project.lastTaskResult;
    if (!last || last->task != QuelboProjectTask::analyze)
        return;
    // The diagnostics are set first because the next test reads them back: a failed result that
    // brought problems shows those, and only one without any gets a message from its output
    // previews.
    toolResults_.setDiagnostics(last->diagnostics.value_or(QList<QuelboProjectDiagnostic>{}));
    if (!last->ok && toolResults_.state().diagnostics.isEmpty())
        toolResults_.setAnalysisError(
            analysisFailureMessage(last->stdoutPreview.value_or(QString()), last->stderrPreview.value_or(QString())));
    // Files deleted while the window was closed.
    dropMissingFiles();
}

void QuelboSavedFileAnalysis::dropMissingFiles()
{
    QList<QuelboProjectDiagnostic> diagnostics = toolResults_.state().diagnostics;
    // Relative diagnostic paths are resolved against the project folder; absolute ones stay as
    // they are.
    const QDir project(projectURL_.toLocalFile());
    QHash<QString, bool> present; // one look at the disk per file, however many problems it has
    const qsizetype dropped = diagnostics.removeIf([&](const QuelboProjectDiagnostic &d) {
        auto known = present.constFind(d.filePath);
        if (known == present.cend())
            known = present.insert(d.filePath, QFileInfo(project.absoluteFilePath(d.filePath)).isFile());
        return !known.value();
    });
    // With nothing dropped, neither the stored result nor the shown list is touched.
    if (dropped == 0)
        return;
    projectStore_.updateAnalyzeResult(diagnostics);
    toolResults_.setDiagnostics(diagnostics);
}

void QuelboSavedFileAnalysis::schedule(const QUrl &fileURL)
{
    // The suffix is lowered first, so "TOOL.PY" counts too. Other files, and projects with the
    // language server off, get no generation and no timer.
    if (QFileInfo(fileURL.path()).suffix().toLower() != QLatin1String("py") || !projectStore_.project.languageServerEnabled)
        return;
    const QString key = QuelboTextUtil::standardizedPath(fileURL);
    // A newer save replaces the one still waiting.
    if (const QPointer<QTimer> pending = tasks_.take(key)) {
        // deleteLater() acts only once control is back in the event loop, so the timer is stopped
        // first to keep it from firing in between.
        pending->stop();
        pending->deleteLater();
    }
    // Stopping the timer covers a save still waiting; the generation covers an analysis already
    // under way. After saves at 0 and 600 ms, one analysis starts at about 1600 ms. If the second
    // save comes at 1500 ms, the first analysis may still be running, but its results no longer
    // match the stored generation.
    const QUuid generation = QUuid::createUuid();
    generations_.insert(key, generation);
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, timer, key, generation] {
        timer->deleteLater();
        analyze(QUrl::fromLocalFile(key), generation);
    });
    tasks_.insert(key, timer);
    timer->start(1000);
}

bool QuelboSavedFileAnalysis::hasPending(const QUrl &fileURL) const
{
    // True from schedule() until finish(), so it covers the running analysis as well as the wait
    // before it.
    return generations_.contains(QuelboTextUtil::standardizedPath(fileURL));
}

void QuelboSavedFileAnalysis::analyze(const QUrl &fileURL, const QUuid &generation)
{
    const QString path = QuelboTextUtil::standardizedPath(fileURL);
    // The order matters: the snapshot is optional and is tested before it is dereferenced. Without
    // one, the language server is used.
    const bool helperRoute = helperStatus_.state().helperAvailable && helperStatus_.state().projectNeedSnapshot
                             && helperStatus_.state().projectNeedSnapshot->projectToolStatus.pyrightAvailable;
    const auto content = readSavedFile(path);
    // The text is read even for the Helper's road, as the language server may need it later. An
    // unreadable file ends the analysis here.
    if (!content)
        return fail(path, generation, content.error());
    toolResults_.beginFileCheck(path);
    if (!helperRoute)
        return analyzeWithLanguageServer(path, generation, *content, false);

    QuelboHelperClient *client = &helperClient_;
    const QUrl project = projectURL_;
    // Worked out before the task starts; the task captures plain values and the client's pointer,
    // not this object.
    const auto customPath = projectStore_.validatedCustomInterpreterPath();
    // Not the client's active run: stopping a program does not stop the check.
    const auto task = client->async([client, project, path, customPath] {
        return client->runs().runProjectTask(QStringLiteral("analyze"), project, {path}, false, customPath);
    });
    QuelboFuture::then(task, this, [=, this](const QuelboHelperClient::Result<QuelboHelperRunClient::ProjectTaskResult> &reply) {
        // No reply at all also leads to the language server, but without the second try.
        if (!reply)
            return analyzeWithLanguageServer(path, generation, *content, false);
        QList<QuelboProjectDiagnostic> decoded =
            projectStore_.pyrightDiagnostics(QuelboProjectTask::analyze, reply->stdoutText, reply->stderrText);
        // Usable means ok or at least one diagnostic, tested before other files' entries are
        // removed. A failed reply whose two problems both lie in other files is therefore still
        // accepted, and clears this file's old problems.
        if (reply->ok || !decoded.isEmpty()) {
            decoded.removeIf([&path](const QuelboProjectDiagnostic &d) { return !belongsTo(d, path); });
            mergeDiagnostics(path, generation, decoded);
            return finish(fileURL, generation);
        }
        // pyright failed and said nothing usable: the toolchain's server answers,
        // with one more try when it fails too.
        analyzeWithLanguageServer(path, generation, *content, true);
    });
}

void QuelboSavedFileAnalysis::analyzeWithLanguageServer(const QString &path, const QUuid &generation,
                                                        const QString &content, bool retryOnFailure)
{
    // The content is the text read at the start, so a second try checks the same text even if the
    // file has changed since.
    const auto request = runtime_.diagnostics(projectURL_.toLocalFile(), path, content);
    QuelboFuture::then(request, this, [=, this](const QuelboWorkspaceRuntime::Result<QList<QuelboProjectDiagnostic>> &list) {
        if (list) {
            mergeDiagnostics(path, generation, *list);
            return finish(QUrl::fromLocalFile(path), generation);
        }
        // The second try passes false, so one analysis sends at most two requests to the server.
        if (retryOnFailure)
            return analyzeWithLanguageServer(path, generation, content, false);
        fail(path, generation, list.error());
    });
}

void QuelboSavedFileAnalysis::mergeDiagnostics(const QString &path, const QUuid &generation,
                                               QList<QuelboProjectDiagnostic> list)
{
    // A newer save's analysis owns the file now.
    if (generations_.value(path) != generation)
        return;
    QList<QuelboProjectDiagnostic> diagnostics = toolResults_.state().diagnostics;
    // Only this file's problems are replaced. With 3 for a.py and 2 for b.py listed, a new result
    // with 1 for a.py leaves 3 in all, sorted anew.
    diagnostics.removeIf([&path](const QuelboProjectDiagnostic &d) { return belongsTo(d, path); });
    diagnostics.append(std::move(list));
    QuelboWorkspaceOrder::sortDiagnosticsForList(diagnostics);
    // The project store and the shown results get the same list, so that what applyLastResult()
    // reads from the store later agrees with what is shown now.
    projectStore_.updateAnalyzeResult(diagnostics);
    toolResults_.setDiagnostics(diagnostics);
    // A check that worked also clears the message of an earlier failure.
    toolResults_.setAnalysisError(std::nullopt);
}

void QuelboSavedFileAnalysis::fail(const QString &path, const QUuid &generation, const QString &message)
{
    // The test guards only the message; finish() makes its own. Problems found earlier stay listed
    // after a failure.
    if (generations_.value(path) == generation) {
        toolResults_.setAnalysisError(message);
    }
    finish(QUrl::fromLocalFile(path), generation);
}

void QuelboSavedFileAnalysis::finish(const QUrl &fileURL, const QUuid &generation)
{
    const QString path = QuelboTextUtil::standardizedPath(fileURL);
    // A late finish must leave the newer save's entries alone. Removing its generation would make
    // that save's results look stale, and they would be discarded.
    if (generations_.value(path) != generation)
        return;
    generations_.remove(path);
    // The timer has fired by now, but its entry stays in the table until this point.
    tasks_.remove(path);
    toolResults_.endFileCheck(path);
}
