#pragma once

#include "apps/quelbo/assistant/core/QuelboAssistantProvider.h"

#include <QPromise>

#include <memory>

// A provider whose answers the test gives by hand: every model list and every
// streamed reply waits until the test fulfils it, pieces arrive when the test
// sends them, and the test sees what each request carried and whether its
// caller cancelled it. The providers a model makes all share one script.
struct AssistantProviderScript {
    struct ModelList {
        QuelboAssistantProviderID provider;
        std::shared_ptr<QPromise<QuelboAssistantResult<QStringList>>> promise;

        void answer(QuelboAssistantResult<QStringList> result) const
        {
            promise->addResult(std::move(result));
            promise->finish();
        }
    };
    struct Stream {
        QuelboAssistantProviderID provider;
        QList<QuelboAssistantMessage> messages;
        QString model;
        QuelboAssistantProvider::DeltaHandler onDelta;
        std::shared_ptr<QPromise<QuelboAssistantResult<void>>> promise;

        void send(const QString &piece) const { onDelta(piece); }
        void end(QuelboAssistantResult<void> result = {}) const
        {
            promise->addResult(std::move(result));
            promise->finish();
        }
        void fail(QuelboAssistantFailure failure) const { end(std::unexpected(std::move(failure))); }
        bool cancelledByCaller() const { return promise->isCanceled(); }
    };

    QList<ModelList> modelLists;
    QList<Stream> streams;
    // When set, every model list is answered with it at once.
    std::optional<QuelboAssistantResult<QStringList>> answerModelsWith;
};

class ScriptedAssistantProvider final : public QuelboAssistantProvider {
public:
    ScriptedAssistantProvider(QuelboAssistantProviderID id, std::shared_ptr<AssistantProviderScript> script)
        : id_(id), script_(std::move(script))
    {
    }

    QuelboAssistantProviderID providerID() const override { return id_; }

    QFuture<QuelboAssistantResult<QStringList>> availableModels() override
    {
        AssistantProviderScript::ModelList list{id_, std::make_shared<QPromise<QuelboAssistantResult<QStringList>>>()};
        list.promise->start();
        script_->modelLists.append(list);
        if (script_->answerModelsWith)
            list.answer(*script_->answerModelsWith);
        return list.promise->future();
    }

    QFuture<QuelboAssistantResult<void>> stream(const QList<QuelboAssistantMessage> &messages, const QString &model,
                                                DeltaHandler onDelta) override
    {
        AssistantProviderScript::Stream stream{id_, messages, model, std::move(onDelta),
                                               std::make_shared<QPromise<QuelboAssistantResult<void>>>()};
        stream.promise->start();
        script_->streams.append(stream);
        return stream.promise->future();
    }

private:
    QuelboAssistantProviderID id_;
    std::shared_ptr<AssistantProviderScript> script_;
};
