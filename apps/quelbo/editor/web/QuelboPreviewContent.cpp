#include "QuelboPreviewContent.h"

namespace {
template <typename Visit>
void visitFields(auto &bucket, Visit &&visit)
{
    visit("file_mime", bucket.file_mime);
    visit("content", bucket.content);
    visit("file_ext", bucket.file_ext);
    visit("file_uti", bucket.file_uti);
}
} // namespace

QJsonObject KelPreviewContentBucket::toJson() const
{
    QJsonObject object;
    visitFields(*this, [&](const char *key, const std::optional<QString> &field) {
        if (field)
            object.insert(QLatin1String(key), *field);
    });
    return object;
}

KelPreviewContentBucket KelPreviewContentBucket::fromJson(const QJsonObject &object)
{
    KelPreviewContentBucket bucket;
    visitFields(bucket, [&](const char *key, std::optional<QString> &field) {
        if (const QJsonValue value = object.value(QLatin1String(key)); value.isString())
            field = value.toString();
    });
    return bucket;
}
