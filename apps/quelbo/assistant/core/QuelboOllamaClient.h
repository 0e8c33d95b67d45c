#pragma once

#include "QuelboAssistantFailure.h"
#include "QuelboAssistantSession.h"
#include "QuelboOllamaModel.h"

#include <QFuture>
#include <QList>
#include <QUrl>

#include <functional>

// A small client of an Ollama server: its version, installed models and
// model downloads, and the public model catalogue. Immutable; one instance
// may serve several calls at once.
class QuelboOllamaClient {
public:
    // Runs on the session's thread for each event of a pull, in order; the
    // pull reads no further until it has returned.
    using ProgressHandler = std::function<void(const QuelboOllamaPullProgress &)>;

    explicit QuelboOllamaClient(QUrl baseURL, QuelboAssistantSessionPtr session = makeQuelboAssistantSession());
    // Tests only: the catalogue played at another address.
    QuelboOllamaClient(QUrl baseURL, QuelboAssistantSessionPtr session, QUrl catalogURL);

    // The local server of the factory and the public catalogue (over TLS).
    static QUrl localServerURL();
    static QUrl defaultCatalogURL();

    const QUrl &baseURL() const { return baseURL_; }
    const QuelboAssistantSessionPtr &session() const { return session_; }

    QFuture<QuelboAssistantResult<QString>> version() const;
    // Sorted by name, case-insensitively; equal names keep the server's order.
    QFuture<QuelboAssistantResult<QList<QuelboOllamaModel>>> installedModels() const;
    QFuture<QuelboAssistantResult<QList<QuelboOllamaModel>>> catalogModels() const;
    // Ends when the server closes the stream after a "success" status.
    QFuture<QuelboAssistantResult<void>> pullModel(const QString &name, ProgressHandler onProgress) const;

    // Sorts a model list as the lists above are sorted.
    static void sortModels(QList<QuelboOllamaModel> &models);

private:
    QFuture<QuelboAssistantResult<QList<QuelboOllamaModel>>> tags(const QUrl &url, bool local) const;

    QUrl baseURL_;
    QuelboAssistantSessionPtr session_;
    QUrl catalogURL_;
};

// A path appended to a base address as path components.
QUrl quelboAssistantURL(const QUrl &base, const QString &path);
