/*
 * Carries the outline's items, sections and expansion state to and from JSON, and keeps folder
 * items in step with the disk. Decoding stops at the first fault and hands its code and key up
 * through the levels, so a caller gets a complete object or an error, never a partial one. An
 * expansion decodes its sections, and a section its items, by the same rules. An item can also own
 * a folder watcher, whose notices drop the children lists of a folder item and are passed on to
 * the item's delegate.
 */
#include "QuelboOutlineItem.h"

#include <QJsonArray>
#include <QUuid>

#include <array>

namespace {

// Indexed by the number of the enum value, and on decoding the index found is cast back, so the
// entries must stand in the enum's order. The strings are also the JSON form: after a change to
// one, data holding the old text fails with unknownValue.
const std::array<const char *, 11> kItemTypes = {
    "mt_none", "mt_create_file", "mt_open_file", "mt_open_folder", "mt_menu_open_documents", "mt_menu_feedback",
    "mt_menu_learn", "mt_menu_package_manager", "mt_folder", "mt_file", "mt_recents"};
// The same pairing of position and enum value holds for this table.
const std::array<const char *, 5> kSectionTypes = {"ol_action", "ol_folders", "ol_recents", "ol_examples", "ol_tests"};

// std::unexpected converts to whichever std::expected the caller returns, so this one helper
// serves item, section and expansion alike.
std::unexpected<QuelboOutlineDecodeFailure> failure(QuelboOutlineDecodeError code, const QString &key)
{
    return std::unexpected(QuelboOutlineDecodeFailure{code, key});
}

// A required value of the given JSON type.
std::expected<QJsonValue, QuelboOutlineDecodeFailure> required(const QJsonObject &object, const QString &key, QJsonValue::Type type)
{
    const QJsonValue value = object.value(key);
    // An absent key reads as Undefined and is reported as missing; a key present with null goes on
    // to the type test and is reported as wrongType.
    if (value.isUndefined())
        return failure(QuelboOutlineDecodeError::missingKey, key);
    if (value.type() != type)
        return failure(QuelboOutlineDecodeError::wrongType, key);
    return value;
}

} // namespace

QString outlineItemTypeRaw(QuelboOutlineItemType type) { return QLatin1String(kItemTypes[size_t(type)]); }

std::optional<QuelboOutlineItemType> outlineItemTypeFromRaw(const QString &raw)
{
    // The match is exact and case-sensitive.
    for (size_t i = 0; i < kItemTypes.size(); ++i) {
        if (raw == QLatin1String(kItemTypes[i]))
            return QuelboOutlineItemType(i);
    }
    return std::nullopt;
}

QString outlineSectionTypeRaw(QuelboOutlineSectionType type) { return QLatin1String(kSectionTypes[size_t(type)]); }

std::optional<QuelboOutlineSectionType> outlineSectionTypeFromRaw(const QString &raw)
{
    for (size_t i = 0; i < kSectionTypes.size(); ++i) {
        if (raw == QLatin1String(kSectionTypes[i]))
            return QuelboOutlineSectionType(i);
    }
    return std::nullopt;
}

QString outlineDecodeMessage(const QuelboOutlineDecodeFailure &f)
{
    switch (f.code) {
    case QuelboOutlineDecodeError::notAnObject: return QStringLiteral("The outline data is not a JSON object.");
    case QuelboOutlineDecodeError::missingKey: return QStringLiteral("The outline data lacks the key \"%1\".").arg(f.key);
    case QuelboOutlineDecodeError::wrongType: return QStringLiteral("The outline data has a wrong type at \"%1\".").arg(f.key);
    case QuelboOutlineDecodeError::unknownValue: return QStringLiteral("The outline data has an unknown value at \"%1\".").arg(f.key);
    }
    return {};
}

// A new item gets a random UUID in capitals as its identifier; fromJson then overwrites it with
// the stored one.
QuelboOutlineItem::QuelboOutlineItem()
    : id(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
{
}

QuelboOutlineItem::~QuelboOutlineItem()
{
    // The watcher's own destructor stops it once more and then finds nothing to do.
    if (folderWatcher)
        folderWatcher->stopMonitoring();
    folderWatcher.reset();
}

// The item must already be owned by a shared_ptr, otherwise shared_from_this throws
// std::bad_weak_ptr; a constructor therefore cannot call this. The result is true only when this
// call began the monitoring: without a url, with monitoring already running, or with a folder that
// cannot be watched, it is false.
bool QuelboOutlineItem::startFolderMonitor()
{
    if (!url)
        return false;
    // The watcher stays after a failed start, so a later call tries again with the same one.
    if (!folderWatcher)
        folderWatcher = std::make_unique<QuelboFolderWatcher>(*url);
    // The delegate is a weak_ptr, so the item owning its watcher and the watcher pointing back
    // form no ownership cycle.
    folderWatcher->folderDelegate = std::static_pointer_cast<QuelboFolderWatcherClient>(shared_from_this());
    return folderWatcher->startMonitoring();
}

void QuelboOutlineItem::folderDidChange(const QUrl &)
{
    // The lists are dropped before the delegate is told, so the receiver does not find the old
    // children. Items of other types keep theirs but still pass the notice on.
    if (type == QuelboOutlineItemType::mtFolder) {
        myChildrens.reset();
        myChildrenUrls.reset();
    }
    if (auto receiver = itemDel.lock())
        receiver->outlineItemChanged(this);
}

// Children and the watcher are not written.
QJsonObject QuelboOutlineItem::toJson() const
{
    QJsonObject object{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("type"), outlineItemTypeRaw(type)}};
    // Without a url the key is left out, which fromJson accepts. The encoded form writes a space
    // as %20.
    if (url)
        object.insert(QStringLiteral("url"), url->toString(QUrl::FullyEncoded));
    return object;
}

std::expected<std::shared_ptr<QuelboOutlineItem>, QuelboOutlineDecodeFailure> QuelboOutlineItem::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return failure(QuelboOutlineDecodeError::notAnObject, {});
    const QJsonObject object = value.toObject();
    // Keys are checked in the order id, name, type, url, so data with several faults reports the
    // first in that order.
    auto id = required(object, QStringLiteral("id"), QJsonValue::String);
    if (!id)
        return std::unexpected(id.error());
    auto name = required(object, QStringLiteral("name"), QJsonValue::String);
    if (!name)
        return std::unexpected(name.error());
    auto typeText = required(object, QStringLiteral("type"), QJsonValue::String);
    if (!typeText)
        return std::unexpected(typeText.error());
    const auto type = outlineItemTypeFromRaw(typeText->toString());
    if (!type)
        return failure(QuelboOutlineDecodeError::unknownValue, QStringLiteral("type"));
    // Made as a shared_ptr, which startFolderMonitor relies on later.
    auto item = std::make_shared<QuelboOutlineItem>();
    item->id = id->toString();
    item->name = name->toString();
    item->type = *type;
    // The only optional key: absent or null leaves the item without a url, while a number, or text
    // that strict parsing refuses, fails as wrongType.
    const QJsonValue url = object.value(QStringLiteral("url"));
    if (url.isString()) {
        const QUrl parsed(url.toString(), QUrl::StrictMode);
        if (!parsed.isValid())
            return failure(QuelboOutlineDecodeError::wrongType, QStringLiteral("url"));
        item->url = parsed;
    } else if (!url.isUndefined() && !url.isNull()) {
        return failure(QuelboOutlineDecodeError::wrongType, QStringLiteral("url"));
    }
    return item;
}

QJsonObject QuelboOutlineSection::toJson() const
{
    QJsonArray list;
    // Entries must not be null, as each is dereferenced; their order is kept in the array.
    for (const auto &item : items)
        list.append(item->toJson());
    return {{QStringLiteral("expanded"), expanded},
            {QStringLiteral("title"), title},
            {QStringLiteral("section"), outlineSectionTypeRaw(section)},
            {QStringLiteral("items"), list}};
}

std::expected<std::shared_ptr<QuelboOutlineSection>, QuelboOutlineDecodeFailure> QuelboOutlineSection::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return failure(QuelboOutlineDecodeError::notAnObject, {});
    const QJsonObject object = value.toObject();
    // Only JSON true or false will do; 1 or "true" fails as wrongType.
    auto expanded = required(object, QStringLiteral("expanded"), QJsonValue::Bool);
    if (!expanded)
        return std::unexpected(expanded.error());
    auto title = required(object, QStringLiteral("title"), QJsonValue::String);
    if (!title)
        return std::unexpected(title.error());
    auto sectionText = required(object, QStringLiteral("section"), QJsonValue::String);
    if (!sectionText)
        return std::unexpected(sectionText.error());
    const auto sectionType = outlineSectionTypeFromRaw(sectionText->toString());
    if (!sectionType)
        return failure(QuelboOutlineDecodeError::unknownValue, QStringLiteral("section"));
    auto items = required(object, QStringLiteral("items"), QJsonValue::Array);
    if (!items)
        return std::unexpected(items.error());
    auto section = std::make_shared<QuelboOutlineSection>();
    section->expanded = expanded->toBool();
    section->title = title->toString();
    section->section = *sectionType;
    for (const QJsonValue &entry : items->toArray()) {
        // One bad item rejects the whole section. The error names the item's own key, such as
        // name, without telling which entry it came from.
        auto item = QuelboOutlineItem::fromJson(entry);
        if (!item)
            return std::unexpected(item.error());
        section->items.append(*item);
    }
    return section;
}

QJsonObject QuelboOutlineExpansion::toJson() const
{
    // Expanded sections are written in full with their items, not as references by identifier.
    QJsonArray sections;
    for (const auto &section : sectionsExpanded)
        sections.append(section->toJson());
    QJsonArray folders;
    for (const auto &item : foldersExpanded)
        folders.append(item->toJson());
    return {{QStringLiteral("sections_expanded"), sections}, {QStringLiteral("folders_expanded"), folders}};
}

std::expected<QuelboOutlineExpansion, QuelboOutlineDecodeFailure> QuelboOutlineExpansion::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return failure(QuelboOutlineDecodeError::notAnObject, {});
    const QJsonObject object = value.toObject();
    // Both keys must be present even when nothing is expanded; empty arrays are accepted and give
    // empty lists.
    auto sections = required(object, QStringLiteral("sections_expanded"), QJsonValue::Array);
    if (!sections)
        return std::unexpected(sections.error());
    auto folders = required(object, QStringLiteral("folders_expanded"), QJsonValue::Array);
    if (!folders)
        return std::unexpected(folders.error());
    QuelboOutlineExpansion expanded;
    for (const QJsonValue &entry : sections->toArray()) {
        // A fault deep inside passes up unchanged: a section whose second item lacks a name ends
        // here as missingKey at "name".
        auto section = QuelboOutlineSection::fromJson(entry);
        if (!section)
            return std::unexpected(section.error());
        expanded.sectionsExpanded.append(*section);
    }
    for (const QJsonValue &entry : folders->toArray()) {
        // An entry may be of any known item type; mt_folder is not demanded here.
        auto item = QuelboOutlineItem::fromJson(entry);
        if (!item)
            return std::unexpected(item.error());
        expanded.foldersExpanded.append(*item);
    }
    return expanded;
}
