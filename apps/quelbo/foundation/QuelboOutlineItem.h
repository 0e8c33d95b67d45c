#pragma once

#include "QuelboFolderWatcher.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <expected>
#include <memory>
#include <optional>

// What an outline item stands for. Raw values are a stored format.
enum class kel_fs_item_type {
    mt_none, mt_menu_create_file, mt_menu_open_file, mt_menu_open_folder, mt_menu_open_documents, mt_menu_feedback,
    mt_menu_learn, mt_menu_package_manager, mt_folder, mt_file, mt_recents
};
QString kelFSItemTypeRaw(kel_fs_item_type type);
std::optional<kel_fs_item_type> kelFSItemTypeFromRaw(const QString &raw);

enum class KelFSSectionType { ol_action, ol_folders, ol_recents, ol_examples, ol_tests };
QString kelFSSectionTypeRaw(KelFSSectionType type);
std::optional<KelFSSectionType> kelFSSectionTypeFromRaw(const QString &raw);

enum class KelFSDecodeError { notAnObject, missingKey, wrongType, unknownValue };
struct KelFSDecodeFailure {
    KelFSDecodeError code;
    QString key;
};
QString kelFSDecodeMessage(const KelFSDecodeFailure &failure);

class KelFSItem;
class KelFSDataSetSection;

// Told that an item's folder changed.
class KelFSItemProtocol {
public:
    virtual ~KelFSItemProtocol() = default;
    virtual void kel_fs_item_changed(KelFSItem *item) = 0;
};

// One outline row. Equal and hashed by `id`.
class KelFSItem : public KelFSFolderMonitorProtocol, public std::enable_shared_from_this<KelFSItem> {
public:
    KelFSItem();
    ~KelFSItem() override;

    QString id;
    std::optional<QUrl> url;
    QString name;
    kel_fs_item_type type = kel_fs_item_type::mt_file;
    std::weak_ptr<KelFSItem> parent;
    std::weak_ptr<KelFSDataSetSection> section;
    std::weak_ptr<KelFSItemProtocol> item_del;
    std::unique_ptr<KelFSFolderMonitor> folder_monitor;
    std::optional<QList<std::shared_ptr<KelFSItem>>> my_childrens;
    std::optional<QList<QUrl>> my_children_urls;

    // Starts watching `url` with this item as the receiver.
    bool startFolderMonitor();
    void folder_did_changeWithUrl(const QUrl &url) override;

    QJsonObject toJson() const;
    static std::expected<std::shared_ptr<KelFSItem>, KelFSDecodeFailure> fromJson(const QJsonValue &value);
    bool operator==(const KelFSItem &other) const { return id == other.id; }
};

class KelFSDataSetSection {
public:
    bool expanded = true;
    QString title;
    KelFSSectionType section = KelFSSectionType::ol_folders;
    QList<std::shared_ptr<KelFSItem>> items;

    QJsonObject toJson() const;
    static std::expected<std::shared_ptr<KelFSDataSetSection>, KelFSDecodeFailure> fromJson(const QJsonValue &value);
    bool operator==(const KelFSDataSetSection &other) const { return this == &other || section == other.section; }
};

// The persisted expansion state of the outline.
struct KefFSExpanded {
    QList<std::shared_ptr<KelFSDataSetSection>> sections_expanded;
    QList<std::shared_ptr<KelFSItem>> folders_expanded;

    QJsonObject toJson() const;
    static std::expected<KefFSExpanded, KelFSDecodeFailure> fromJson(const QJsonValue &value);
};

struct KelFSDataSet {
    std::optional<QUrl> folders_expanded_url;
    std::optional<QUrl> folders_url;
    std::optional<QUrl> recents_url;
    std::optional<QUrl> first_sample_url;
    std::weak_ptr<KelFSItemProtocol> item_del;
    QList<std::shared_ptr<KelFSDataSetSection>> fs_items;
    KefFSExpanded expanded_obj;
};

inline size_t qHash(const KelFSItem &item, size_t seed = 0) { return qHash(item.id, seed); }
inline size_t qHash(const KelFSDataSetSection &section, size_t seed = 0) { return qHash(kelFSSectionTypeRaw(section.section), seed); }
