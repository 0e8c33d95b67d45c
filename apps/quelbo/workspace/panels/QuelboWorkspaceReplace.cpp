#include "QuelboWorkspaceReplace.h"

#include "QuelboProjectSearch.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/workspace/model/QuelboProjectReplaceModel.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "libs/utilities/QuelboFuture.h"

namespace QuelboWorkspaceReplace {

QFuture<Outcome> replaceAllInProject(QuelboWorkspaceModel &model, const QString &query, const QString &replacement,
                                     const QList<QuelboReplaceTarget> &targets)
{
    return QuelboFuture::then(model.projectReplaceModel().replaceAll(query, replacement, targets),
                              [](const QuelboProjectReplaceModel::Outcome &outcome) -> Outcome {
                                  if (!outcome)
                                      return std::unexpected(outcome.error().description());
                                  return *outcome;
                              });
}

QFuture<Outcome> replaceAllInFiles(QuelboWorkspaceModel &model, const QString &query, const QString &replacement,
                                   const QList<QUrl> &files)
{
    QList<QuelboReplaceTarget> targets;
    for (const QUrl &file : files)
        targets.append({QuelboTextUtil::standardizedFileUrl(file), std::nullopt});
    return replaceAllInProject(model, query, replacement, targets);
}

QFuture<PlanOutcome> planEverywhere(QuelboWorkspaceModel &model, const QString &query, const QString &replacement)
{
    const QUrl root = model.projectURL();
    const auto targets = [query, root] {
        QList<QuelboReplaceTarget> list;
        for (const QUrl &file : QuelboProjectSearch::filesContaining(query, root))
            list.append({QuelboTextUtil::standardizedFileUrl(file), std::nullopt});
        return list;
    };
    return QuelboFuture::then(model.projectReplaceModel().plan(query, replacement, targets),
                              [](const QuelboProjectReplaceModel::PlanOutcome &outcome) -> PlanOutcome {
                                  if (!outcome)
                                      return std::unexpected(outcome.error().description());
                                  return *outcome;
                              });
}

QFuture<Outcome> applyPlan(QuelboWorkspaceModel &model, const QuelboProjectReplace::Plan &plan)
{
    return QuelboFuture::then(model.projectReplaceModel().apply(plan),
                              [](const QuelboProjectReplaceModel::Outcome &outcome) -> Outcome {
                                  if (!outcome)
                                      return std::unexpected(outcome.error().description());
                                  return *outcome;
                              });
}

} // namespace QuelboWorkspaceReplace
