#pragma once

#include "apps/quelbo/assistant/core/QuelboAssistantAgentFileService.h"
#include "apps/quelbo/assistant/core/QuelboAssistantFailure.h"
#include "apps/quelbo/assistant/core/QuelboAssistantMessage.h"
#include "apps/quelbo/assistant/core/QuelboAssistantMode.h"

#include <QFuture>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QuelboAssistantChatModel;
class QuelboAssistantProvider;

// One request of the window's assistant, from its system prompt to its end.
// Chat mode streams one turn. Agent mode runs turns until a reply asks for no
// project tool: each tool request is carried out and its result sent back as
// a new turn, four at most (so five turns); the final reply's whole-file
// edits become the model's pending edits. Edits that are refused are said
// under the reply and sent back to the model like a tool's result, which
// counts as one of the four. Everything that reaches the model
// passes its token check, so a stopped request changes nothing. It ends by
// deleting itself; the model deletes it when the user stops it. Main thread.
class QuelboAssistantGeneration : public QObject {
    Q_OBJECT
public:
    // Tool requests carried out in one agent run; a further one ends it.
    static constexpr int maximumToolRequests = 4;

    struct Request {
        QUuid token;
        int index = 0; // the reply row in the model's transcript
        std::unique_ptr<QuelboAssistantProvider> provider;
        QString model;
        QuelboAssistantMode mode = QuelboAssistantMode::chat;
        QUrl projectURL;
        std::optional<QUrl> fileURL;
        std::function<QFuture<std::optional<QString>>()> editorText;
        // The transcript without the reply row.
        QList<QuelboAssistantMessage> history;
    };

    QuelboAssistantGeneration(QuelboAssistantChatModel &model, Request request);
    ~QuelboAssistantGeneration() override;

    void start();
    // The user's stop: the provider's transfer ends and nothing more is done.
    void stop();

    // What a cancellation that the user did not ask for is reported as.
    static QString interruptedDescription();

private:
    void continueWithEditorText(const std::optional<QString> &editorText);
    void continueWithFiles(const QStringList &allowedFiles);
    void startTurn();
    void takeDelta(const QString &piece);
    void turnEnded(const QFuture<QuelboAssistantResult<void>> &finished);
    void runTool();
    // Tells the user and the model which edits were refused and why; true
    // when the model gets another turn to answer it.
    bool refuseEdits(const QList<QuelboAssistantAgentFileService::EditRefusal> &refusals);
    // Hands the end to the model (which checks the token) and goes.
    void finish(const std::optional<QuelboAssistantFailure> &failure);
    bool isCurrent() const;

    QPointer<QuelboAssistantChatModel> model_;
    Request request_;
    QList<QuelboAssistantMessage> conversation_;
    std::optional<QString> editorText_;
    QString reply_;
    int toolCount_ = 0;
    QMap<QString, QString> snapshots_;
    QFuture<QuelboAssistantResult<void>> turn_;
    bool stopped_ = false;
    bool finished_ = false;
};
