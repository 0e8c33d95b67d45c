/*
 * Models an outline as a tree: sections hold items, items hold child items, and the expansion
 * state and the data set refer to both. Holding runs downwards through shared pointers, while the
 * links to parent, section and observer are weak. The enum kinds convert to and from text, and
 * items, sections and the expansion state to and from JSON, where a failed decode comes back as a
 * value with a code and a key. An item is itself the client of the folder watcher it owns, and the
 * observer interface takes an item's change outwards.
 */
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
enum class QuelboOutlineItemType {
    mtNone, mtMenuCreateFile, mtMenuOpenFile, mtMenuOpenFolder, mtMenuOpenDocuments, mtMenuFeedback,
    mtMenuLearn, mtMenuPackageManager, mtFolder, mtFile, mtRecents
};
QString outlineItemTypeRaw(QuelboOutlineItemType type);
std::optional<QuelboOutlineItemType> outlineItemTypeFromRaw(const QString &raw);

enum class QuelboOutlineSectionType { olAction, olFolders, olRecents, olExamples, olTests };
QString outlineSectionTypeRaw(QuelboOutlineSectionType type);
std::optional<QuelboOutlineSectionType> outlineSectionTypeFromRaw(const QString &raw);

enum class QuelboOutlineDecodeError { notAnObject, missingKey, wrongType, unknownValue };
struct QuelboOutlineDecodeFailure {
    QuelboOutlineDecodeError code;
    QString key;
};
QString outlineDecodeMessage(const QuelboOutlineDecodeFailure &failure);

class QuelboOutlineItem;
class QuelboOutlineSection;

// Told that an item's folder changed.
class QuelboOutlineItemObserver {
public:
    virtual ~QuelboOutlineItemObserver() = default;
    virtual void outlineItemChanged(QuelboOutlineItem *item) = 0;
};

// One outline row. Equal and hashed by `id`.
class QuelboOutlineItem : public QuelboFolderWatcherClient, public std::enable_shared_from_this<QuelboOutlineItem> {
public:
    QuelboOutlineItem();
    ~QuelboOutlineItem() override;

    QString id;
    std::optional<QUrl> url;
    QString name;
    QuelboOutlineItemType type = QuelboOutlineItemType::mtFile;
    // Weak because the parent's child list holds this item strongly; a strong link back would keep
    // both alive for ever. Lock it before use and expect null.
    std::weak_ptr<QuelboOutlineItem> parent;
    std::weak_ptr<QuelboOutlineSection> section;
    std::weak_ptr<QuelboOutlineItemObserver> itemDel;
    // Owned by the item that is its client, so the watcher does not outlive the item.
    std::unique_ptr<QuelboFolderWatcher> folderWatcher;
    // No list and an empty list are different states here, so test for the optional before its
    // size.
    std::optional<QList<std::shared_ptr<QuelboOutlineItem>>> myChildrens;
    std::optional<QList<QUrl>> myChildrenUrls;

    // Starts watching `url` with this item as the receiver.
    bool startFolderMonitor();
    void folderDidChange(const QUrl &url) override;

    QJsonObject toJson() const;
    static std::expected<std::shared_ptr<QuelboOutlineItem>, QuelboOutlineDecodeFailure> fromJson(const QJsonValue &value);
    // Comparing two shared pointers compares addresses, not ids; dereference both to reach this.
    bool operator==(const QuelboOutlineItem &other) const { return id == other.id; }
};

// The kind alone identifies a section: two with different titles or items are still equal when
// their kinds match.
class QuelboOutlineSection {
public:
    bool expanded = true;
    QString title;
    QuelboOutlineSectionType section = QuelboOutlineSectionType::olFolders;
    QList<std::shared_ptr<QuelboOutlineItem>> items;

    QJsonObject toJson() const;
    static std::expected<std::shared_ptr<QuelboOutlineSection>, QuelboOutlineDecodeFailure> fromJson(const QJsonValue &value);
    bool operator==(const QuelboOutlineSection &other) const { return this == &other || section == other.section; }
};

// The persisted expansion state of the outline.
struct QuelboOutlineExpansion {
    QList<std::shared_ptr<QuelboOutlineSection>> sectionsExpanded;
    QList<std::shared_ptr<QuelboOutlineItem>> foldersExpanded;

    QJsonObject toJson() const;
    static std::expected<QuelboOutlineExpansion, QuelboOutlineDecodeFailure> fromJson(const QJsonValue &value);
};

struct QuelboOutlineDataSet {
    std::optional<QUrl> foldersExpandedUrl;
    std::optional<QUrl> foldersUrl;
    std::optional<QUrl> recentsUrl;
    std::optional<QUrl> firstSampleUrl;
    std::weak_ptr<QuelboOutlineItemObserver> itemDel;
    QList<std::shared_ptr<QuelboOutlineSection>> outlineItems;
    QuelboOutlineExpansion expandedObj;
};

inline size_t qHash(const QuelboOutlineItem &item, size_t seed = 0) { return qHash(item.id, seed); }
// Hashes the same field that equality compares, so equal sections hash alike; change the two
// together.
inline size_t qHash(const QuelboOutlineSection &section, size_t seed = 0) { return qHash(outlineSectionTypeRaw(section.section), seed); }
