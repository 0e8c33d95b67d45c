/*
 * Reads the editor's mode list from a JSON file and collects the file extensions the modes claim.
 * Each record is decoded into a local list first, and the shared modes and extensions change only
 * after the whole list has passed. Failures come back as an error kind with a detail, which
 * message() turns into text to show.
 */
#include "QuelboAceModeCatalog.h"

#include "apps/quelbo/foundation/QuelboAppFolders.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

QString QuelboAceModeCatalogError::message() const
{
    switch (kind) {
    case unreadable: return QStringLiteral("The editor's mode list could not be read: ") + detail;
    case undecodable: return QStringLiteral("The editor's mode list is damaged: ") + detail;
    }
    // Reached only if kind holds a value outside the enum.
    return detail;
}

QJsonObject QuelboAceModeCatalog::QuelboAceMode::toJson() const
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("caption"), caption},
            {QStringLiteral("mode"), mode},
            {QStringLiteral("extensions"), extensions}};
}

std::optional<QuelboAceModeCatalog::QuelboAceMode> QuelboAceModeCatalog::QuelboAceMode::fromJson(const QJsonObject &object)
{
    // Values are gathered by position, so the order of the keys below must match the order of the
    // members in QuelboAceMode.
    QStringList values;
    for (const char *key : {"name", "caption", "mode", "extensions"}) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString())
            return std::nullopt;
        values.append(value.toString());
    }
    return QuelboAceMode{values[0], values[1], values[2], values[3]};
}

QuelboAceModeCatalog &QuelboAceModeCatalog::shared()
{
    static QuelboAceModeCatalog instance;
    return instance;
}

std::expected<void, QuelboAceModeCatalogError> QuelboAceModeCatalog::loadModes() { return loadModes(QuelboAppFolders::aceFolderURL); }

std::expected<void, QuelboAceModeCatalogError> QuelboAceModeCatalog::loadModes(const std::optional<QUrl> &aceFolder)
{
    // An unset folder counts as success and leaves the catalogue as it was, so success alone does
    // not mean that modes are loaded.
    if (!aceFolder)
        return {};
    QFile file(QDir(aceFolder->toLocalFile()).filePath(QStringLiteral("ace_mode.json")));
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(QuelboAceModeCatalogError{QuelboAceModeCatalogError::unreadable, file.errorString()});
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // Text that parses but holds an object instead of an array is refused too; parseError has
    // nothing to say then, so the detail is written here.
    if (parseError.error != QJsonParseError::NoError || !document.isArray())
        return std::unexpected(QuelboAceModeCatalogError{QuelboAceModeCatalogError::undecodable,
                                                    parseError.error != QJsonParseError::NoError
                                                        ? parseError.errorString()
                                                        : QStringLiteral("not a list of modes")});
    QList<QuelboAceMode> decoded;
    const QJsonArray array = document.array();
    for (qsizetype index = 0; index < array.size(); ++index) {
        const auto mode = array.at(index).isObject() ? QuelboAceMode::fromJson(array.at(index).toObject()) : std::nullopt;
        // The index in the message counts from 0: "mode 2" is the third record in the file.
        if (!mode)
            return std::unexpected(QuelboAceModeCatalogError{QuelboAceModeCatalogError::undecodable,
                                                        QStringLiteral("mode %1 is not a full mode record").arg(index)});
        decoded.append(*mode);
    }
    // A second load replaces the modes, but the extension set keeps what earlier loads put in.
    modes = decoded;
    for (const QuelboAceMode &mode : std::as_const(modes)) {
        for (const QString &piece : mode.extensions.split(u'|')) {
            supportedExtension.insert(piece);
            // A whole file name is stored both ways: "py|^Makefile" adds "py", "^Makefile" and
            // "Makefile", so a lookup by the plain name succeeds.
            if (piece.startsWith(u'^'))
                supportedExtension.insert(QString(piece).remove(u'^'));
        }
    }
    return {};
}
