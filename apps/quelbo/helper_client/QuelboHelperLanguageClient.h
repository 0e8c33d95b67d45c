#pragma once

#include "apps/quelbo/helper_client/QuelboHelperFamilyClient.h"
#include "libs/helper_protocol/QuelboHelperLanguageTypes.h"

#include <chrono>
#include <optional>

// The language-feature requests of the Helper client. The editors send the
// request themselves (on the transport's own asynchronous path) and read the
// reply here.
class QuelboHelperLanguageClient final : public QuelboHelperFamilyClient {
public:
    using QuelboHelperFamilyClient::QuelboHelperFamilyClient;

    using LanguageFeatureRequest = QuelboHelperWire::LanguageFeatureRequest;
    using LanguageFeatureResult = QuelboHelperWire::LanguageFeatureResult;
    using LanguageDefinition = QuelboHelperWire::LanguageDefinition;
    using LanguageCompletion = QuelboHelperWire::LanguageCompletion;
    using LanguageChangedFile = QuelboHelperWire::LanguageChangedFile;

    QuelboHelperRequest featureRequest(const LanguageFeatureRequest &request) const;
    static Result<LanguageFeatureResult> featureResult(const QuelboHelperTransportResult &reply);

    // How long the project's language server has been analysing; absent
    // while it does not.
    QuelboHelperRequest activityRequest(const QString &projectPath) const;
    static Result<std::optional<std::chrono::milliseconds>> activityResult(const QuelboHelperTransportResult &reply);
    // The project's window is in use, or no longer is.
    QuelboHelperRequest inUseRequest(const QString &projectPath, bool inUse) const;
};
