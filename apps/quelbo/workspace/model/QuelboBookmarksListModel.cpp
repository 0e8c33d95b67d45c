/*
 * Mirrors the bookmarks model's list as rows and turns each entry into text for display, tooltips
 * and accessibility. Rows are identified by the entry's id, so a changed condition leaves a row's
 * identity as it was. The bookmarks model is held by reference and has to outlive this one.
 */
#include "QuelboBookmarksListModel.h"

#include "QuelboBookmarksModel.h"

QuelboBookmarksListModel::QuelboBookmarksListModel(QuelboBookmarksModel &bookmarks, QObject *parent)
    : QuelboRowListModel<QuelboBookmark>([](const QuelboBookmark &entry) { return entry.id(); }, parent)
    , bookmarks_(bookmarks)
{
    setRows(bookmarks_.bookmarks());
    // Passing this as the context ends the connection with the list model, so the lambda cannot
    // run on a destroyed object.
    QObject::connect(&bookmarks_, &QuelboBookmarksModel::changed, this, [this] { setRows(bookmarks_.bookmarks()); });
}

QString QuelboBookmarksListModel::location(const QuelboBookmark &entry)
{
    return entry.relativePath + u':' + QString::number(entry.line) + u':' + QString::number(entry.column);
}

QString QuelboBookmarksListModel::accessibleText(const QuelboBookmark &entry)
{
    const bool breakpoint = entry.kind == QuelboBookmark::Kind::breakpoint;
    QString text = (breakpoint ? QStringLiteral("Breakpoint ") : QStringLiteral("Bookmark ")) + entry.relativePath
                   + QStringLiteral(", line ") + QString::number(entry.line) + QStringLiteral(", column ") + QString::number(entry.column);
    // A condition on a plain bookmark is not read out, nor is an empty one.
    if (breakpoint && entry.condition && !entry.condition->isEmpty())
        text += QStringLiteral(", if ") + *entry.condition;
    return text;
}

QVariant QuelboBookmarksListModel::data(const QModelIndex &index, int role) const
{
    // A row past the end yields an invalid QVariant instead of reaching rowAt().
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QuelboBookmark &entry = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole: return entry.relativePath;
    case Qt::ToolTipRole: return location(entry);
    case Qt::AccessibleTextRole: return accessibleText(entry);
    case IsBreakpointRole: return entry.kind == QuelboBookmark::Kind::breakpoint;
    default: return {};
    }
}
