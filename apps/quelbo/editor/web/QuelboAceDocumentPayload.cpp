/*
 * Describes one open document, with its id, path, text and kind, and carries it to and from JSON.
 * The default constructor gives a fresh id, which forFile() and fromJson() then replace.
 */
#include "QuelboAceDocumentPayload.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"

#include <QUuid>

QuelboAceDocumentPayload::QuelboAceDocumentPayload()
    : id(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
{
}

QuelboAceDocumentPayload QuelboAceDocumentPayload::forFile(const QUrl &fileURL, const QString &contents)
{
    QuelboAceDocumentPayload model;
    model.id = QuelboTextUtil::base64EncodedUTF8(fileURL.toString(QUrl::FullyEncoded));
    model.path = fileURL.path();
    model.contents = contents;
    model.fileType = QuelboEditorPageEnums::EditorFileType::forPath(fileURL.path());
    return model;
}

QJsonObject QuelboAceDocumentPayload::toJson() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("path"), path},
            {QStringLiteral("contents"), contents},
            {QStringLiteral("file_type"), fileType.rawValue()}};
}

std::expected<QuelboAceDocumentPayload, QString> QuelboAceDocumentPayload::fromJson(const QJsonObject &object)
{
    // The first key at fault, in this order, is named in the error. An empty text passes, so an
    // empty file still decodes.
    for (const char *key : {"id", "path", "contents", "file_type"}) {
        if (!object.value(QLatin1String(key)).isString())
            return std::unexpected(QStringLiteral("missing or non-text \"%1\"").arg(QLatin1String(key)));
    }
    const auto kind = QuelboEditorPageEnums::EditorFileType::fromRaw(object.value(QStringLiteral("file_type")).toString());
    if (!kind)
        return std::unexpected(QStringLiteral("unknown file_type"));
    QuelboAceDocumentPayload model;
    model.id = object.value(QStringLiteral("id")).toString();
    model.path = object.value(QStringLiteral("path")).toString();
    model.contents = object.value(QStringLiteral("contents")).toString();
    model.fileType = *kind;
    return model;
}
