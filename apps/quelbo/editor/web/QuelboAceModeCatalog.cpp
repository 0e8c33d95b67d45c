#include "QuelboAceModeCatalog.h"

#include "apps/quelbo/foundation/QuelboAppFolders.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

QString KelFSAceBackendError::message() const
{
    switch (kind) {
    case unreadable: return QStringLiteral("The editor's mode list could not be read: ") + detail;
    case undecodable: return QStringLiteral("The editor's mode list is damaged: ") + detail;
    }
    return detail;
}

QJsonObject KelFSAceBackend::KelFSAceMode::toJson() const
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("caption"), caption},
            {QStringLiteral("mode"), mode},
            {QStringLiteral("extensions"), extensions}};
}

std::optional<KelFSAceBackend::KelFSAceMode> KelFSAceBackend::KelFSAceMode::fromJson(const QJsonObject &object)
{
    QStringList values;
    for (const char *key : {"name", "caption", "mode", "extensions"}) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString())
            return std::nullopt;
        values.append(value.toString());
    }
    return KelFSAceMode{values[0], values[1], values[2], values[3]};
}

KelFSAceBackend &KelFSAceBackend::shared()
{
    static KelFSAceBackend instance;
    return instance;
}

std::expected<void, KelFSAceBackendError> KelFSAceBackend::loadModes() { return loadModes(KelUrlUtility::aceFolderURL); }

std::expected<void, KelFSAceBackendError> KelFSAceBackend::loadModes(const std::optional<QUrl> &aceFolder)
{
    if (!aceFolder)
        return {};
    QFile file(QDir(aceFolder->toLocalFile()).filePath(QStringLiteral("ace_mode.json")));
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(KelFSAceBackendError{KelFSAceBackendError::unreadable, file.errorString()});
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray())
        return std::unexpected(KelFSAceBackendError{KelFSAceBackendError::undecodable,
                                                    parseError.error != QJsonParseError::NoError
                                                        ? parseError.errorString()
                                                        : QStringLiteral("not a list of modes")});
    QList<KelFSAceMode> decoded;
    const QJsonArray array = document.array();
    for (qsizetype index = 0; index < array.size(); ++index) {
        const auto mode = array.at(index).isObject() ? KelFSAceMode::fromJson(array.at(index).toObject()) : std::nullopt;
        if (!mode)
            return std::unexpected(KelFSAceBackendError{KelFSAceBackendError::undecodable,
                                                        QStringLiteral("mode %1 is not a full mode record").arg(index)});
        decoded.append(*mode);
    }
    modes = decoded;
    for (const KelFSAceMode &mode : std::as_const(modes)) {
        for (const QString &piece : mode.extensions.split(u'|')) {
            supported_extension.insert(piece);
            if (piece.startsWith(u'^'))
                supported_extension.insert(QString(piece).remove(u'^'));
        }
    }
    return {};
}
