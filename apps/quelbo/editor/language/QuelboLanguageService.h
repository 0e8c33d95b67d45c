#pragma once

#include "apps/quelbo/project/QuelboProjectSnapshot.h"
#include "libs/helper_protocol/QuelboHelperLanguageTypes.h"

#include <QFuture>
#include <QString>
#include <QUrl>

#include <expected>
#include <optional>

class QObject;
class QuelboHelperClient;
class QuelboProjectStore;

// Where the editors' language requests go: Quelbo Helper's
// "v1/project/language-feature", or the toolchain's Pyright language server.
// Both answer with the same record; a failure carries its description. It
// also tells the editors how the project stands for its language features.
// Tests replace it with a scripted one.
class QuelboLanguageService {
public:
    // A request's own copy of the editor state, taken when it starts. Both
    // editors form their language requests as this record (each adds what
    // only it keeps track of) and send the Helper the same request built
    // from it.
    struct Request {
        QString feature;
        QUrl projectURL;
        QUrl fileURL;
        qint64 line = 0;
        qint64 column = 0;
        QString content;
        std::optional<QString> newName;
        std::optional<QString> customInterpreterPath;
        bool useHelper = false;

        // The body of the Helper's "v1/project/language-feature".
        QuelboHelperWire::LanguageFeatureRequest helperRequest() const;
    };
    using Result = std::expected<QuelboHelperWire::LanguageFeatureResult, QString>;

    // Helper requests go through client (the window's). Without one no
    // Helper is asked: its requests fail and the snapshot has no Helper.
    explicit QuelboLanguageService(QuelboHelperClient *client = nullptr) : client_(client) {}
    virtual ~QuelboLanguageService() = default;
    virtual QFuture<Result> fetchHelper(const Request &request);
    virtual QFuture<Result> fetchToolchain(const Request &request);
    // The project as it stands: the Helper's status and the project's
    // environment asked on the client's workers (none when unanswered), the
    // snapshot built from the store on context's thread. None when the store
    // went away meanwhile.
    virtual QFuture<std::optional<QuelboProjectSnapshot>> projectSnapshot(QuelboProjectStore &store,
                                                                          const std::optional<QUrl> &projectRoot,
                                                                          QObject *context);

    // Why the request is not sent at all (its document is too large for the
    // language server), to be shown where the user asked; none when it is sent.
    static std::optional<QString> refusal(const Request &request);

    // True when a reply is of no use for the feature (completion never).
    static bool needsToolchainFallback(const QString &feature, const QuelboHelperWire::LanguageFeatureResult &result);

private:
    QuelboHelperClient *client_ = nullptr;
};
