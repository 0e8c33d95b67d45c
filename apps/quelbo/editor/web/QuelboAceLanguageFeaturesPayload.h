#pragma once

#include <QFuture>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <QUrl>

#include <expected>
#include <optional>

class QObject;
class QuelboLanguageService;
class QuelboProjectStore;
struct QuelboProjectSnapshot;

// What the page needs to offer project language features.
struct QuelboAceLanguageFeaturesPayload {
    bool enabled = false;
    QString interpreterPath;
    bool pyrightReady = false;
    QStringList completionWords;

    // Filled from the project snapshot; without the Helper the analysis runs
    // on the bundled interpreter, whatever the project names. `pyrightReady`
    // is the snapshot's readiness, or (for the project window's host) an
    // enabled project with the toolchain's language server at hand.
    static QuelboAceLanguageFeaturesPayload fromSnapshot(const QuelboProjectSnapshot &snapshot,
                                                                 bool bundledAnalysisAvailable,
                                                                 bool toolchainServerCounts);

    // The payload of a project as it stands, from the snapshot the language
    // service reads. None when the store went away meanwhile.
    static QFuture<std::optional<QuelboAceLanguageFeaturesPayload>>
    gather(QuelboLanguageService &language, QuelboProjectStore &store, const std::optional<QUrl> &projectRoot,
           bool toolchainServerCounts, QObject *context);

    QJsonObject toJson() const;
    static std::expected<QuelboAceLanguageFeaturesPayload, QString> fromJson(const QJsonObject &object);
    bool operator==(const QuelboAceLanguageFeaturesPayload &) const = default;
};

// Whether the project's language server can answer: switched on, a project,
// then either the bundled analysis (without the Helper; a custom interpreter
// needs the Helper) or, with the Helper, a sound interpreter, its virtual
// environment when the project uses one, and pyright among its tools.
bool quelboLanguageServerReady(const QuelboProjectSnapshot &snapshot, bool bundledAnalysisAvailable);
