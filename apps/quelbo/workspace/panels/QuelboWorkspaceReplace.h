#pragma once

#include "apps/quelbo/workspace/model/QuelboProjectReplace.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QUrl>

#include <expected>

class QuelboProjectReplaceModel;

// The window's project-wide replace: the file open in the editor is taken
// with its unsaved edits, every other file from disk; all files are written
// or none; a rewritten open document becomes its saved state and is
// reloaded in the editor; the tree is refreshed. Main thread; the result
// (the number of replacements, or the failure's description) arrives there.
namespace QuelboWorkspaceReplace {

using Outcome = std::expected<qint64, QString>;

QFuture<Outcome> replaceAllInProject(QuelboProjectReplaceModel &replace, const QString &query, const QString &replacement,
                                     const QList<QuelboReplaceTarget> &targets);
// Each file (standardized) becomes a whole-file target, in order.
QFuture<Outcome> replaceAllInFiles(QuelboProjectReplaceModel &replace, const QString &query, const QString &replacement,
                                   const QList<QUrl> &files);

// The replace of every match in every file the project search reads,
// counted and computed but not written; no cap on files or matches.
using PlanOutcome = std::expected<QuelboProjectReplace::Plan, QString>;
QFuture<PlanOutcome> planEverywhere(QuelboProjectReplaceModel &replace, const QUrl &project, const QString &query,
                                    const QString &replacement);
// Writes exactly what the plan says, or nothing when anything it was made
// from has changed since.
QFuture<Outcome> applyPlan(QuelboProjectReplaceModel &replace, const QuelboProjectReplace::Plan &plan);

} // namespace QuelboWorkspaceReplace
