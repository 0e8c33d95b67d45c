#pragma once

#include "apps/quelbo/project/QuelboProjectDiagnostic.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>

class QTimer;
class QuelboHelperClient;
class QuelboHelperStatusModel;
class QuelboProjectStore;
class QuelboToolResultsModel;
class QuelboWorkspaceRuntime;

// Post-save analysis: a saved Python file is checked again with pyright one
// second after its newest save (through the Helper's analyze task in the
// project's environment, or the toolchain's language server), and its
// entries in the window's diagnostics are replaced; the project store keeps
// them as the last analysis result. A per-file generation lets only the
// newest save's result land.
class QuelboSavedFileAnalysis : public QObject {
    Q_OBJECT
public:
    // The toolchain's checker answers through runtime when the Helper cannot.
    QuelboSavedFileAnalysis(const QUrl &projectURL, QuelboProjectStore &projectStore, QuelboHelperClient &helperClient,
                            QuelboWorkspaceRuntime &runtime, const QuelboHelperStatusModel &helperStatus,
                            QuelboToolResultsModel &toolResults, QObject *parent = nullptr);

    // What a failed analysis says: the first non-blank line of its error
    // output, else of its output, else a pointer to the full output.
    static QString analysisFailureMessage(const QString &standardOutput, const QString &standardError);

    // The diagnostics of the project's last analysis, as the project store
    // kept them, with its failure when it failed and found nothing.
    void applyLastResult();
    // One analysis per file, 1 s after its newest save; only Python files,
    // and only while the project's language server is on.
    void schedule(const QUrl &fileURL);
    // An analysis of the file waits or runs.
    bool hasPending(const QUrl &fileURL) const;
    // A file's problems go with it: those of files no longer on disk
    // (deleted, renamed or moved away) leave the window's list and the
    // project's kept result.
    void dropMissingFiles();

private:
    void analyze(const QUrl &fileURL, const QUuid &generation);
    void finish(const QUrl &fileURL, const QUuid &generation);
    void mergeDiagnostics(const QString &path, const QUuid &generation, QList<QuelboProjectDiagnostic> list);
    void fail(const QString &path, const QUuid &generation, const QString &message);
    void analyzeWithLanguageServer(const QString &path, const QUuid &generation, const QString &content,
                                   bool retryOnFailure);

    QUrl projectURL_;
    QuelboProjectStore &projectStore_;
    QuelboHelperClient &helperClient_;
    QuelboWorkspaceRuntime &runtime_;
    const QuelboHelperStatusModel &helperStatus_;
    QuelboToolResultsModel &toolResults_;
    // By standardized path: the sleeping timer and the generation of the
    // newest analysis.
    QHash<QString, QPointer<QTimer>> tasks_;
    QHash<QString, QUuid> generations_;
};
