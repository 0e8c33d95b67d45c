#pragma once

#include "QuelboProjectReplace.h"
#include "QuelboProjectWriteHooks.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <expected>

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

private:
    QUrl projectURL_;
    QuelboProjectWriteHooks hooks_;
};
