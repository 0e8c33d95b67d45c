#pragma once

#include "QuelboProjectReplace.h"
#include "QuelboProjectWriteHooks.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <expected>
#include <functional>

// A project window's project-wide replace: every target planned first, then
// all written or none. The file open in the editor is replaced in its
// current text, unsaved edits included, and afterwards counts as saved; the
// tree is read again. The documents are reached through the hooks.
class QuelboProjectReplaceModel : public QObject {
    Q_OBJECT
public:
    // Every target rewritten or none; the number of replacements.
    using Outcome = std::expected<qint64, QuelboProjectReplace::Failure>;

    QuelboProjectReplaceModel(const QUrl &projectURL, QuelboProjectWriteHooks hooks, QObject *parent = nullptr);

    QFuture<Outcome> replaceAll(const QString &query, const QString &replacement,
                                const QList<QuelboReplaceTarget> &targets);

    // The replace of every target counted and computed, nothing written, so
    // that the user can be told what exactly will change. The targets are
    // gathered on a worker thread, since finding them may read the project.
    using PlanOutcome = std::expected<QuelboProjectReplace::Plan, QuelboProjectReplace::Failure>;
    using TargetSource = std::function<QList<QuelboReplaceTarget>()>;
    QFuture<PlanOutcome> plan(const QString &query, const QString &replacement, TargetSource targets);
    // Writes a plan, all its files or none, provided the editor still shows
    // the text it was planned from and the other files still hold their
    // planned bytes.
    QFuture<Outcome> apply(const QuelboProjectReplace::Plan &plan);

private:
    Outcome write(const QuelboProjectReplace::Plan &plan);

    QUrl projectURL_;
    QuelboProjectWriteHooks hooks_;
};
