#pragma once

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <expected>
#include <optional>

// Why the mode catalogue could not be read.
struct QuelboAceModeCatalogError {
    enum Kind { unreadable, undecodable };
    Kind kind = unreadable;
    QString detail;

    QString message() const;
};

// The editor's language modes, read once at launch from "ace_mode.json" in the
// editor page's folder, with every file extension some mode claims.
class QuelboAceModeCatalog {
public:
    struct QuelboAceMode {
        QString name;
        QString caption;
        QString mode;
        QString extensions; // "|"-separated; a piece may begin with "^" (a whole file name)

        QJsonObject toJson() const;
        // All four keys, each a text; other keys are ignored.
        static std::optional<QuelboAceMode> fromJson(const QJsonObject &object);
        bool operator==(const QuelboAceMode &) const = default;
    };

    static QuelboAceModeCatalog &shared();

    QSet<QString> supportedExtension;
    QList<QuelboAceMode> modes;

    // From the folder `aceFolderURL` names; nothing when it is unset. A failed
    // read or decode changes nothing. Extensions are only ever added.
    std::expected<void, QuelboAceModeCatalogError> loadModes();
    std::expected<void, QuelboAceModeCatalogError> loadModes(const std::optional<QUrl> &aceFolder);
};
