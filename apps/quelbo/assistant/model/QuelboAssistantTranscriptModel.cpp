/*
 * Presents a chat's entries as list rows and turns the chat's signals into the row insertions and
 * data changes that views expect. Texts and flags are read from the chat on demand; only the
 * announced row count and the last known generating id are kept here. The two are compared with
 * the chat when a signal arrives, which shows what changed. Once the chat is gone, data() returns
 * empty values while the announced rows stay.
 */
#include "QuelboAssistantTranscriptModel.h"

#include "QuelboAssistantChatContent.h"
#include "QuelboAssistantChatModel.h"

QuelboAssistantTranscriptModel::QuelboAssistantTranscriptModel(QuelboAssistantChatModel &chat, QObject *parent)
    : QAbstractListModel(parent)
    , chat_(&chat)
    , rows_(int(chat.entries().size()))
    , generating_(chat.generatingEntryID())
{
    connect(&chat, &QuelboAssistantChatModel::entryAppended, this, [this](int index) {
        // An entry below rows_ is already announced. With rows_ at 3, index 3 inserts one row, and
        // index 5 would insert rows 3 to 5 in one step.
        if (!chat_ || index < rows_)
            return;
        beginInsertRows({}, rows_, index);
        rows_ = index + 1;
        endInsertRows();
    });
    connect(&chat, &QuelboAssistantChatModel::entryChanged, this, [this](int index) {
        if (index >= 0 && index < rows_)
            Q_EMIT dataChanged(this->index(index), this->index(index));
    });
    connect(&chat, &QuelboAssistantChatModel::generatingChanged, this, &QuelboAssistantTranscriptModel::generatingChanged);
    // A reply of agent blocks reads differently while edits await review;
    // this changes once per agent run, never per streamed piece.
    connect(&chat, &QuelboAssistantChatModel::pendingEditsChanged, this, [this] {
        if (rows_ > 0)
            Q_EMIT dataChanged(index(0), index(rows_ - 1), {hasPendingEditsRole});
    });
}

int QuelboAssistantTranscriptModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : rows_;
}

int QuelboAssistantTranscriptModel::rowOf(const std::optional<QUuid> &id) const
{
    if (!id || !chat_)
        return -1;
    const auto &entries = chat_->entries();
    // The search covers only rows that are both announced and present in the chat, so an entry
    // whose insertion is still to come gives -1.
    for (int row = qMin(rows_, int(entries.size())) - 1; row >= 0; --row)
        if (entries.at(row).id == *id)
            return row;
    return -1;
}

void QuelboAssistantTranscriptModel::generatingChanged()
{
    if (!chat_)
        return;
    // The old row is looked up before generating_ is overwritten, so the row losing the mark is
    // repainted too. When the reply in row 5 ends and none follows, before is 5, after is -1, and
    // only row 5 is signalled.
    const int before = rowOf(generating_);
    generating_ = chat_->generatingEntryID();
    const int after = rowOf(generating_);
    for (const int row : {before, after})
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row), {isBeingGeneratedRole});
}

QVariant QuelboAssistantTranscriptModel::data(const QModelIndex &index, int role) const
{
    if (!chat_ || !index.isValid() || index.row() >= rows_ || index.row() >= chat_->entries().size())
        return {};
    const QuelboAssistantChatModel::Entry &entry = chat_->entries().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return entry.text;
    case Qt::AccessibleTextRole: {
        QString text = QuelboAssistantChatContent::roleLabel(entry.role) + QStringLiteral(": ") + entry.text;
        for (const QString &notice : entry.notices)
            text += QLatin1Char('\n') + notice;
        if (!entry.failure.isEmpty() && !entry.isOwnText)
            text += QLatin1Char('\n') + entry.failure;
        return text;
    }
    case messageRoleRole:
        return int(entry.role);
    case wasStoppedRole:
        return entry.wasStopped;
    case isBeingGeneratedRole:
        // With nothing being generated the optional is empty and equals no id, so the answer is
        // false.
        return chat_->generatingEntryID() == entry.id;
    case hasPendingEditsRole:
        return !chat_->pendingEdits().isEmpty();
    default:
        return {};
    }
}
