/*
 * Converts a bookmark record to JSON and back and gives it an identity, a hash and an order. A
 * single field list serves both directions, so a field added there is read and written alike. The
 * two raw kind strings are used in the JSON, in the id and in the hash, so changing one also makes
 * stored records unreadable.
 */
#include "QuelboBookmark.h"

#include "QuelboWorkspaceOrder.h"

#include "libs/utilities/QuelboJson.h"

#include <QHashFunctions>

QString QuelboBookmark::rawValue(Kind kind)
{
    return kind == Kind::breakpoint ? QStringLiteral("breakpoint") : QStringLiteral("bookmark");
}

// The match is exact and case-sensitive; other text gives nullopt, which lets decoding reject it.
std::optional<QuelboBookmark::Kind> QuelboBookmark::kindFromRaw(const QString &raw)
{
    if (raw == u"bookmark")
        return Kind::bookmark;
    if (raw == u"breakpoint")
        return Kind::breakpoint;
    return std::nullopt;
}

QString QuelboBookmark::id() const
{
    return QStringLiteral("%1:%2:%3:%4").arg(rawValue(kind), relativePath).arg(line).arg(column);
}

const auto bookmarkFields = [](auto &m, auto &v) {
    m.required("relativePath", v.relativePath);
    m.required("line", v.line);
    m.required("column", v.column);
    m.withDefault("kind", v.kind, QuelboBookmark::Kind::bookmark,
                  QuelboJson::enumeration(&QuelboBookmark::rawValue, &QuelboBookmark::kindFromRaw));
    m.optional("condition", v.condition);
};

std::expected<QuelboBookmark, QString> QuelboBookmark::fromJson(const QJsonObject &object)
{
    return QuelboJson::read<QuelboBookmark>(object, bookmarkFields);
}

QJsonObject QuelboBookmark::toJson() const
{
    return QuelboJson::write(*this, bookmarkFields);
}

std::expected<QList<QuelboBookmark>, QString> QuelboBookmark::listFromJson(const QJsonArray &array)
{
    return QuelboJson::decodeList<QuelboBookmark>(array);
}

QJsonArray QuelboBookmark::listToJson(const QList<QuelboBookmark> &bookmarks)
{
    return QuelboJson::encodeList(bookmarks);
}

size_t qHash(const QuelboBookmark &bookmark, size_t seed)
{
    QtPrivate::QHashCombine combine;
    // Covers the same five fields as the defaulted operator==, so equal records hash alike.
    seed = combine(seed, bookmark.relativePath);
    seed = combine(seed, bookmark.line);
    seed = combine(seed, bookmark.column);
    seed = combine(seed, QuelboBookmark::rawValue(bookmark.kind));
    // Presence is mixed in separately because an absent condition and an empty one are unequal.
    seed = combine(seed, bookmark.condition.has_value() ? 1 : 0);
    if (bookmark.condition)
        seed = combine(seed, *bookmark.condition);
    return seed;
}

bool bookmarkSortsBefore(const QuelboBookmark &a, const QuelboBookmark &b)
{
    return QuelboWorkspaceOrder::bookmarkSortsBefore(a, b);
}
