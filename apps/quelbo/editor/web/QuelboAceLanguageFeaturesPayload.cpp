/*
 * Works out from a project snapshot whether language features can be offered, and carries the
 * result to and from JSON. gather() waits for the snapshot and passes it to fromSnapshot(), which
 * asks quelboLanguageServerReady() and may also accept the toolchain's server.
 */
#include "QuelboAceLanguageFeaturesPayload.h"

#include "apps/quelbo/editor/language/QuelboLanguageService.h"
#include "apps/quelbo/project/QuelboProjectSnapshot.h"
#include "apps/quelbo/runtime/QuelboLanguageServerClient.h"
#include "apps/quelbo/runtime/QuelboToolchain.h"
#include "libs/utilities/QuelboFuture.h"

#include <QJsonArray>

bool quelboLanguageServerReady(const QuelboProjectSnapshot &snapshot, bool bundledAnalysisAvailable)
{
    if (!snapshot.languageServerEnabled || !snapshot.projectPath)
        return false;
    // Without the Helper this line decides alone: the checks below on the interpreter, virtual
    // environment and packages are not reached.
    if (!snapshot.helperAvailable)
        return snapshot.interpreterMode != QuelboInterpreterMode::custom && bundledAnalysisAvailable;
    if (snapshot.interpreterWarning)
        return false;
    if (snapshot.interpreterMode == QuelboInterpreterMode::helperVirtualEnvironment && !snapshot.virtualEnvironmentExists)
        return false;
    // Pyright's status counts only once the packages have been inspected; until then the answer is
    // no.
    return snapshot.packagesInspected && snapshot.projectToolStatus.pyrightAvailable;
}

QuelboAceLanguageFeaturesPayload QuelboAceLanguageFeaturesPayload::fromSnapshot(
    const QuelboProjectSnapshot &snapshot, bool bundledAnalysisAvailable, bool toolchainServerCounts)
{
    QuelboAceLanguageFeaturesPayload payload;
    payload.enabled = snapshot.languageServerEnabled;
    // Without the Helper this field holds a label to show, not a path that could be opened.
    payload.interpreterPath = snapshot.helperAvailable ? snapshot.interpreterPath : QStringLiteral("Bundled Python 3.11");
    // The toolchain's server is asked about only when the snapshot is not ready by itself. That
    // second way skips the snapshot's other checks: an enabled project with an interpreter warning
    // still counts as ready if toolchainServerCounts is true and the server is available.
    payload.pyrightReady = quelboLanguageServerReady(snapshot, bundledAnalysisAvailable)
                           || (toolchainServerCounts && snapshot.languageServerEnabled
                               && QuelboLanguageServerClient::isAvailable());
    payload.completionWords = snapshot.languageCompletionWords;
    return payload;
}

QFuture<std::optional<QuelboAceLanguageFeaturesPayload>>
QuelboAceLanguageFeaturesPayload::gather(QuelboLanguageService &language, QuelboProjectStore &store,
                                         const std::optional<QUrl> &projectRoot, bool toolchainServerCounts, QObject *context)
{
    // The callback captures just the flag, by value, so it holds no reference to the service or
    // the store when the snapshot arrives. The toolchain is asked at that moment, not when
    // gather() is called.
    return QuelboFuture::then(language.projectSnapshot(store, projectRoot, context), context,
                              [toolchainServerCounts](const std::optional<QuelboProjectSnapshot> &snapshot) {
        // Both returns must have the same type for the lambda's return type to be deduced, so the
        // empty result is spelled out in full.
        if (!snapshot)
            return std::optional<QuelboAceLanguageFeaturesPayload>();
        return std::optional(fromSnapshot(*snapshot, QuelboToolchain::isAvailable(QuelboToolchainCapability::analyze),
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
    // The values follow the declaration order of the fields, so reordering the struct means
    // changing this line too.
    QuelboAceLanguageFeaturesPayload payload{enabled.toBool(), path.toString(), ready.toBool(), {}};
    for (const QJsonValue &word : words.toArray()) {
        if (!word.isString())
            return std::unexpected(QStringLiteral("a completion word is not text"));
        payload.completionWords.append(word.toString());
    }
    return payload;
}
