#pragma once

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <expected>
#include <optional>

// Why the mode catalogue could not be read.
struct KelFSAceBackendError {
    enum Kind { unreadable, undecodable };
    Kind kind = unreadable;
    QString detail;

    QString message() const;
};

// The editor's language modes, read once at launch from "ace_mode.json" in the
// editor page's folder, with every file extension some mode claims.
class KelFSAceBackend {
public:
    struct KelFSAceMode {
        QString name;
        QString caption;
        QString mode;
        QString extensions; // "|"-separated; a piece may begin with "^" (a whole file name)

        QJsonObject toJson() const;
        // All four keys, each a text; other keys are ignored.
        static std::optional<KelFSAceMode> fromJson(const QJsonObject &object);
        bool operator==(const KelFSAceMode &) const = default;
    };

    static KelFSAceBackend &shared();

    QSet<QString> supported_extension;
    QList<KelFSAceMode> modes;

    // From the folder `aceFolderURL` names; nothing when it is unset. A failed
    // read or decode changes nothing. Extensions are only ever added.
    std::expected<void, KelFSAceBackendError> loadModes();
    std::expected<void, KelFSAceBackendError> loadModes(const std::optional<QUrl> &aceFolder);
};
