#include "QuelboOutlineItem.h"

#include <QJsonArray>
#include <QUuid>

#include <array>

namespace {

const std::array<const char *, 11> kItemTypes = {
    "mt_none", "mt_create_file", "mt_open_file", "mt_open_folder", "mt_menu_open_documents", "mt_menu_feedback",
    "mt_menu_learn", "mt_menu_package_manager", "mt_folder", "mt_file", "mt_recents"};
const std::array<const char *, 5> kSectionTypes = {"ol_action", "ol_folders", "ol_recents", "ol_examples", "ol_tests"};

std::unexpected<KelFSDecodeFailure> failure(KelFSDecodeError code, const QString &key)
{
    return std::unexpected(KelFSDecodeFailure{code, key});
}

// A required value of the given JSON type.
std::expected<QJsonValue, KelFSDecodeFailure> required(const QJsonObject &object, const QString &key, QJsonValue::Type type)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return failure(KelFSDecodeError::missingKey, key);
    if (value.type() != type)
        return failure(KelFSDecodeError::wrongType, key);
    return value;
}

} // namespace

QString kelFSItemTypeRaw(kel_fs_item_type type) { return QLatin1String(kItemTypes[size_t(type)]); }

std::optional<kel_fs_item_type> kelFSItemTypeFromRaw(const QString &raw)
{
    for (size_t i = 0; i < kItemTypes.size(); ++i) {
        if (raw == QLatin1String(kItemTypes[i]))
            return kel_fs_item_type(i);
    }
    return std::nullopt;
}

QString kelFSSectionTypeRaw(KelFSSectionType type) { return QLatin1String(kSectionTypes[size_t(type)]); }

std::optional<KelFSSectionType> kelFSSectionTypeFromRaw(const QString &raw)
{
    for (size_t i = 0; i < kSectionTypes.size(); ++i) {
        if (raw == QLatin1String(kSectionTypes[i]))
            return KelFSSectionType(i);
    }
    return std::nullopt;
}

QString kelFSDecodeMessage(const KelFSDecodeFailure &f)
{
    switch (f.code) {
    case KelFSDecodeError::notAnObject: return QStringLiteral("The outline data is not a JSON object.");
    case KelFSDecodeError::missingKey: return QStringLiteral("The outline data lacks the key \"%1\".").arg(f.key);
    case KelFSDecodeError::wrongType: return QStringLiteral("The outline data has a wrong type at \"%1\".").arg(f.key);
    case KelFSDecodeError::unknownValue: return QStringLiteral("The outline data has an unknown value at \"%1\".").arg(f.key);
    }
    return {};
}

KelFSItem::KelFSItem()
    : id(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
{
}

KelFSItem::~KelFSItem()
{
    if (folder_monitor)
        folder_monitor->stopMonitoring();
    folder_monitor.reset();
}

bool KelFSItem::startFolderMonitor()
{
    if (!url)
        return false;
    if (!folder_monitor)
        folder_monitor = std::make_unique<KelFSFolderMonitor>(*url);
    folder_monitor->folder_delegatex = std::static_pointer_cast<KelFSFolderMonitorProtocol>(shared_from_this());
    return folder_monitor->startMonitoring();
}

void KelFSItem::folder_did_changeWithUrl(const QUrl &)
{
    if (type == kel_fs_item_type::mt_folder) {
        my_childrens.reset();
        my_children_urls.reset();
    }
    if (auto receiver = item_del.lock())
        receiver->kel_fs_item_changed(this);
}

QJsonObject KelFSItem::toJson() const
{
    QJsonObject object{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("type"), kelFSItemTypeRaw(type)}};
    if (url)
        object.insert(QStringLiteral("url"), url->toString(QUrl::FullyEncoded));
    return object;
}

std::expected<std::shared_ptr<KelFSItem>, KelFSDecodeFailure> KelFSItem::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return failure(KelFSDecodeError::notAnObject, {});
    const QJsonObject object = value.toObject();
    auto id = required(object, QStringLiteral("id"), QJsonValue::String);
    if (!id)
        return std::unexpected(id.error());
    auto name = required(object, QStringLiteral("name"), QJsonValue::String);
    if (!name)
        return std::unexpected(name.error());
    auto typeText = required(object, QStringLiteral("type"), QJsonValue::String);
    if (!typeText)
        return std::unexpected(typeText.error());
    const auto type = kelFSItemTypeFromRaw(typeText->toString());
    if (!type)
        return failure(KelFSDecodeError::unknownValue, QStringLiteral("type"));
    auto item = std::make_shared<KelFSItem>();
    item->id = id->toString();
    item->name = name->toString();
    item->type = *type;
    const QJsonValue url = object.value(QStringLiteral("url"));
    if (url.isString()) {
        const QUrl parsed(url.toString(), QUrl::StrictMode);
        if (!parsed.isValid())
            return failure(KelFSDecodeError::wrongType, QStringLiteral("url"));
        item->url = parsed;
    } else if (!url.isUndefined() && !url.isNull()) {
        return failure(KelFSDecodeError::wrongType, QStringLiteral("url"));
    }
    return item;
}

QJsonObject KelFSDataSetSection::toJson() const
{
    QJsonArray list;
    for (const auto &item : items)
        list.append(item->toJson());
    return {{QStringLiteral("expanded"), expanded},
            {QStringLiteral("title"), title},
            {QStringLiteral("section"), kelFSSectionTypeRaw(section)},
            {QStringLiteral("items"), list}};
}

std::expected<std::shared_ptr<KelFSDataSetSection>, KelFSDecodeFailure> KelFSDataSetSection::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return failure(KelFSDecodeError::notAnObject, {});
    const QJsonObject object = value.toObject();
    auto expanded = required(object, QStringLiteral("expanded"), QJsonValue::Bool);
    if (!expanded)
        return std::unexpected(expanded.error());
    auto title = required(object, QStringLiteral("title"), QJsonValue::String);
    if (!title)
        return std::unexpected(title.error());
    auto sectionText = required(object, QStringLiteral("section"), QJsonValue::String);
    if (!sectionText)
        return std::unexpected(sectionText.error());
    const auto sectionType = kelFSSectionTypeFromRaw(sectionText->toString());
    if (!sectionType)
        return failure(KelFSDecodeError::unknownValue, QStringLiteral("section"));
    auto items = required(object, QStringLiteral("items"), QJsonValue::Array);
    if (!items)
        return std::unexpected(items.error());
    auto section = std::make_shared<KelFSDataSetSection>();
    section->expanded = expanded->toBool();
    section->title = title->toString();
    section->section = *sectionType;
    for (const QJsonValue &entry : items->toArray()) {
        auto item = KelFSItem::fromJson(entry);
        if (!item)
            return std::unexpected(item.error());
        section->items.append(*item);
    }
    return section;
}

QJsonObject KefFSExpanded::toJson() const
{
    QJsonArray sections;
    for (const auto &section : sections_expanded)
        sections.append(section->toJson());
    QJsonArray folders;
    for (const auto &item : folders_expanded)
        folders.append(item->toJson());
    return {{QStringLiteral("sections_expanded"), sections}, {QStringLiteral("folders_expanded"), folders}};
}

std::expected<KefFSExpanded, KelFSDecodeFailure> KefFSExpanded::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return failure(KelFSDecodeError::notAnObject, {});
    const QJsonObject object = value.toObject();
    auto sections = required(object, QStringLiteral("sections_expanded"), QJsonValue::Array);
    if (!sections)
        return std::unexpected(sections.error());
    auto folders = required(object, QStringLiteral("folders_expanded"), QJsonValue::Array);
    if (!folders)
        return std::unexpected(folders.error());
    KefFSExpanded expanded;
    for (const QJsonValue &entry : sections->toArray()) {
        auto section = KelFSDataSetSection::fromJson(entry);
        if (!section)
            return std::unexpected(section.error());
        expanded.sections_expanded.append(*section);
    }
    for (const QJsonValue &entry : folders->toArray()) {
        auto item = KelFSItem::fromJson(entry);
        if (!item)
            return std::unexpected(item.error());
        expanded.folders_expanded.append(*item);
    }
    return expanded;
}
