#include "QuelboAceDocumentPayload.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"

#include <QUuid>

KelACEContentModel::KelACEContentModel()
    : id(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
{
}

KelACEContentModel KelACEContentModel::forFile(const QUrl &fileURL, const QString &contents)
{
    KelACEContentModel model;
    model.id = KelTextOps::base64EncodedUTF8(fileURL.toString(QUrl::FullyEncoded));
    model.path = fileURL.path();
    model.contents = contents;
    model.file_type = EnumManager::editor_file_types::forPath(fileURL.path());
    return model;
}

QJsonObject KelACEContentModel::toJson() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("path"), path},
            {QStringLiteral("contents"), contents},
            {QStringLiteral("file_type"), file_type.rawValue()}};
}

std::expected<KelACEContentModel, QString> KelACEContentModel::fromJson(const QJsonObject &object)
{
    for (const char *key : {"id", "path", "contents", "file_type"}) {
        if (!object.value(QLatin1String(key)).isString())
            return std::unexpected(QStringLiteral("missing or non-text \"%1\"").arg(QLatin1String(key)));
    }
    const auto kind = EnumManager::editor_file_types::fromRaw(object.value(QStringLiteral("file_type")).toString());
    if (!kind)
        return std::unexpected(QStringLiteral("unknown file_type"));
    KelACEContentModel model;
    model.id = object.value(QStringLiteral("id")).toString();
    model.path = object.value(QStringLiteral("path")).toString();
    model.contents = object.value(QStringLiteral("contents")).toString();
    model.file_type = *kind;
    return model;
}
