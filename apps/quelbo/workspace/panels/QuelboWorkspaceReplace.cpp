#include "QuelboWorkspaceReplace.h"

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

} // namespace QuelboWorkspaceReplace
