/*
 * Puts string-error results around the project replace model for the panels. Each function starts
 * one operation of the model and attaches a continuation that turns the model's error into its
 * description and lets a success value through unchanged. Replacing in files first builds a target
 * list and then takes the same path as replacing by targets, whereas planning and applying are two
 * separate calls, so the caller can look at the plan in between.
 */
#include "QuelboWorkspaceReplace.h"

#include "QuelboProjectSearch.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/workspace/model/QuelboProjectReplaceModel.h"
#include "libs/utilities/QuelboFuture.h"

namespace QuelboWorkspaceReplace {

QFuture<Outcome> replaceAllInProject(QuelboProjectReplaceModel &replace, const QString &query, const QString &replacement,
                                     const QList<QuelboReplaceTarget> &targets)
{
    return QuelboFuture::then(replace.replaceAll(query, replacement, targets),
                              [](const QuelboProjectReplaceModel::Outcome &outcome) -> Outcome {
                                  if (!outcome)
                                      return std::unexpected(outcome.error().description());
                                  return *outcome;
                              });
}

QFuture<Outcome> replaceAllInFiles(QuelboProjectReplaceModel &replace, const QString &query, const QString &replacement,
                                   const QList<QUrl> &files)
{
    QList<QuelboReplaceTarget> targets;
    // Order and duplicates are kept: the same file given twice yields two targets. An empty list
    // is still passed on, so the model decides its outcome.
    for (const QUrl &file : files)
        targets.append({QuelboTextUtil::standardizedFileUrl(file), std::nullopt});
    return replaceAllInProject(replace, query, replacement, targets);
}

QFuture<PlanOutcome> planEverywhere(QuelboProjectReplaceModel &replace, const QUrl &project, const QString &query,
                                    const QString &replacement)
{
    const QUrl root = project;
    // The search sits inside the callable, so no file is looked for until the model calls it.
    // Query and root are captured by value because that call may come after this function has
    // returned.
    const auto targets = [query, root] {
        QList<QuelboReplaceTarget> list;
        for (const QUrl &file : QuelboProjectSearch::filesContaining(query, root))
            list.append({QuelboTextUtil::standardizedFileUrl(file), std::nullopt});
        return list;
    };
    return QuelboFuture::then(replace.plan(query, replacement, targets),
                              [](const QuelboProjectReplaceModel::PlanOutcome &outcome) -> PlanOutcome {
                                  if (!outcome)
                                      return std::unexpected(outcome.error().description());
                                  return *outcome;
                              });
}

QFuture<Outcome> applyPlan(QuelboProjectReplaceModel &replace, const QuelboProjectReplace::Plan &plan)
{
    return QuelboFuture::then(replace.apply(plan),
                              [](const QuelboProjectReplaceModel::Outcome &outcome) -> Outcome {
                                  if (!outcome)
                                      return std::unexpected(outcome.error().description());
                                  return *outcome;
                              });
}

} // namespace QuelboWorkspaceReplace
