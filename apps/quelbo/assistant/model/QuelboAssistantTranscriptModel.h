#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QUuid>

#include <optional>

class QuelboAssistantChatModel;

// The transcript of an assistant as a list model, one row per request or
// reply, oldest first. A streamed piece of a reply changes only its row;
// the start and end of a request change only the rows whose generating
// mark moved; the list only grows.
class QuelboAssistantTranscriptModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles {
        // QuelboAssistantMessage::Role, as an int.
        messageRoleRole = Qt::UserRole + 1,
        wasStoppedRole,
        // The reply being generated now.
        isBeingGeneratedRole,
        // Edits proposed by the last agent run await review.
        hasPendingEditsRole,
    };

    explicit QuelboAssistantTranscriptModel(QuelboAssistantChatModel &chat, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void generatingChanged();
    int rowOf(const std::optional<QUuid> &id) const;

    QPointer<QuelboAssistantChatModel> chat_;
    // The rows the model has announced; the chat's entries may run ahead
    // for the moment between an append and its signal.
    int rows_ = 0;
    std::optional<QUuid> generating_;
};
