#pragma once

#include "apps/quelbo/helper_client/QuelboHelperLanguageTypes.h"

#include <QFuture>
#include <QString>
#include <QUrl>

#include <expected>
#include <optional>

// Where the native editor's language requests go: Quelbo Helper's
// "v1/project/language-feature", or the toolchain's Pyright language server.
// Both answer with the same record; a failure carries its description.
// Tests replace it with a scripted one.
class QuelboNativeLanguageService {
public:
    // A request's own copy of the editor state, taken when it starts.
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
        qint64 generation = 0;
        qint64 revision = 0;
    };
    using Result = std::expected<QuelboHelperWire::LanguageFeatureResult, QString>;

    virtual ~QuelboNativeLanguageService() = default;
    virtual QFuture<Result> fetchHelper(const Request &request);
    virtual QFuture<Result> fetchToolchain(const Request &request);

    // True when a reply is of no use for the feature (completion never).
    static bool needsToolchainFallback(const QString &feature, const QuelboHelperWire::LanguageFeatureResult &result);
};
