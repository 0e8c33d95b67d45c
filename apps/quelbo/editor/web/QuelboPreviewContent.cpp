/*
 * Turns a preview description into JSON and back through one table of keys and fields, so both
 * directions agree on the names.
 */
#include "QuelboPreviewContent.h"

namespace {
template <typename Visit>
void visitFields(auto &bucket, Visit &&visit)
{
    visit("file_mime", bucket.fileMime);
    visit("content", bucket.content);
    visit("file_ext", bucket.fileExt);
    visit("file_uti", bucket.fileUti);
}
} // namespace

QJsonObject QuelboPreviewContent::toJson() const
{
    QJsonObject object;
    visitFields(*this, [&](const char *key, const std::optional<QString> &field) {
        // An unset field writes no key; an empty string is still written.
        if (field)
            object.insert(QLatin1String(key), *field);
    });
    return object;
}

QuelboPreviewContent QuelboPreviewContent::fromJson(const QJsonObject &object)
{
    QuelboPreviewContent bucket;
    visitFields(bucket, [&](const char *key, std::optional<QString> &field) {
        // A number or null under a key leaves its field unset.
        if (const QJsonValue value = object.value(QLatin1String(key)); value.isString())
            field = value.toString();
    });
    return bucket;
}
