#include "QuelboAceLanguageFeaturesPayload.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperEnvironmentClient.h"
#include "apps/quelbo/project/QuelboProjectSnapshot.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/runtime/QuelboLanguageServerClient.h"
#include "apps/quelbo/runtime/QuelboToolchain.h"
#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"
#include "libs/utilities/QuelboFuture.h"

#include <QJsonArray>
#include <QPointer>

bool quelboLanguageServerReady(const QuelboProjectSnapshot &snapshot, bool bundledAnalysisAvailable)
{
    if (!snapshot.languageServerEnabled || !snapshot.projectPath)
        return false;
    if (!snapshot.helperAvailable)
        return snapshot.interpreterMode != QuelboInterpreterMode::custom && bundledAnalysisAvailable;
    if (snapshot.interpreterWarning)
        return false;
    if (snapshot.interpreterMode == QuelboInterpreterMode::helperVirtualEnvironment && !snapshot.virtualEnvironmentExists)
        return false;
    return snapshot.packagesInspected && snapshot.projectToolStatus.pyrightAvailable;
}

QuelboAceLanguageFeaturesPayload QuelboAceLanguageFeaturesPayload::fromSnapshot(
    const QuelboProjectSnapshot &snapshot, bool bundledAnalysisAvailable, bool toolchainServerCounts)
{
    QuelboAceLanguageFeaturesPayload payload;
    payload.enabled = snapshot.languageServerEnabled;
    payload.interpreterPath = snapshot.helperAvailable ? snapshot.interpreterPath : QStringLiteral("Bundled Python 3.11");
    payload.pyrightReady = quelboLanguageServerReady(snapshot, bundledAnalysisAvailable)
                           || (toolchainServerCounts && snapshot.languageServerEnabled
                               && QuelboLanguageServerClient::isAvailable());
    payload.completionWords = snapshot.languageCompletionWords;
    return payload;
}

QFuture<std::optional<QuelboAceLanguageFeaturesPayload>>
QuelboAceLanguageFeaturesPayload::gather(QuelboHelperClient &client, QuelboProjectStore &store,
                                                 const std::optional<QUrl> &projectRoot, bool toolchainServerCounts,
                                                 QObject *context)
{
    using Status = std::optional<QuelboHelperClient::HelperStatus>;
    using Environment = std::optional<QuelboHelperEnvironmentClient::ProjectEnvironment>;
    const std::optional<QString> custom = store.validatedCustomInterpreterPath();
    QuelboHelperClient *helper = &client;
    // The Helper's answers block: ask on the client's workers.
    const auto asked = client.async([helper, projectRoot, custom] {
        const Status status = helper->status();
        Environment environment;
        if (projectRoot) {
            if (auto reply = helper->environment().projectEnvironment(*projectRoot, false, custom))
                environment = *reply;
        }
        return std::pair{status, environment};
    });
    const QPointer<QuelboProjectStore> storeRef(&store);
    return QuelboFuture::then(asked, context, [storeRef, toolchainServerCounts](const std::pair<Status, Environment> &answers) {
        if (!storeRef)
            return std::optional<QuelboAceLanguageFeaturesPayload>();
        const QuelboProjectSnapshot snapshot = storeRef->snapshot(answers.first, answers.second, QuelboEmbeddedPython::projectStoreRuntime());
        return std::optional(fromSnapshot(snapshot, QuelboToolchain::isAvailable(QuelboToolchainCapability::analyze),
                                          toolchainServerCounts));
    });
}

QJsonObject QuelboAceLanguageFeaturesPayload::toJson() const
{
    return {{QStringLiteral("enabled"), enabled},
            {QStringLiteral("interpreterPath"), interpreterPath},
            {QStringLiteral("pyrightReady"), pyrightReady},
            {QStringLiteral("completionWords"), QJsonArray::fromStringList(completionWords)}};
}

std::expected<QuelboAceLanguageFeaturesPayload, QString>
QuelboAceLanguageFeaturesPayload::fromJson(const QJsonObject &object)
{
    const QJsonValue enabled = object.value(QStringLiteral("enabled"));
    const QJsonValue path = object.value(QStringLiteral("interpreterPath"));
    const QJsonValue ready = object.value(QStringLiteral("pyrightReady"));
    const QJsonValue words = object.value(QStringLiteral("completionWords"));
    if (!enabled.isBool() || !path.isString() || !ready.isBool() || !words.isArray())
        return std::unexpected(QStringLiteral("a key is missing or of another type"));
    QuelboAceLanguageFeaturesPayload payload{enabled.toBool(), path.toString(), ready.toBool(), {}};
    for (const QJsonValue &word : words.toArray()) {
        if (!word.isString())
            return std::unexpected(QStringLiteral("a completion word is not text"));
        payload.completionWords.append(word.toString());
    }
    return payload;
}
