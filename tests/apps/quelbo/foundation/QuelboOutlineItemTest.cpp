/*
 * Checks that outline items, sections and expansion state decode from JSON and are written back
 * the same, and that a folder item tells its receiver when its directory changes on disk. The JSON
 * tests start from valid objects and alter a single key at a time, so a wrong result points at
 * that key. The watcher tests use a real temporary directory: the item starts its monitor, a file
 * is created, and the event loop must run before a notice can reach the receiver.
 */
#include "apps/quelbo/foundation/QuelboJsonText.h"
#include "apps/quelbo/foundation/QuelboOutlineItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QJsonObject kFolder{{"id", "Zm9v"}, {"name", "demo"}, {"type", "mt_folder"}, {"url", "file:///home/ann/demo/"}};

// Takes the object by value, so the shared kFolder is never altered. An Undefined value drops the
// key, which is how the missing-key cases are made.
QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return object;
}

TEST(QuelboOutlineItemTest, DecodingTable)
{
    const struct {
        const char *name;
        QJsonObject object;
        std::optional<QuelboOutlineItemType> type; // nullopt: decoding fails
        bool hasUrl;
    } cases[] = {
        {"folder", kFolder, QuelboOutlineItemType::mtFolder, true},
        {"case name is not the raw value", with(kFolder, "type", "mt_menu_open_file"), std::nullopt, false},
        {"raw value of a renamed case", with(kFolder, "type", "mt_open_file"), QuelboOutlineItemType::mtMenuOpenFile, true},
        {"no url", with(kFolder, "url", QJsonValue::Undefined), QuelboOutlineItemType::mtFolder, false},
        {"no name", with(kFolder, "name", QJsonValue::Undefined), std::nullopt, false},
        {"no id", with(kFolder, "id", QJsonValue::Undefined), std::nullopt, false},
        {"number as name", with(kFolder, "name", 3), std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto item = QuelboOutlineItem::fromJson(c.object);
        // A mismatch ends the test here. The continue below then skips the rows that are meant to
        // fail, since an empty result holds no item to look into.
        ASSERT_EQ(item.has_value(), c.type.has_value()) << (item ? "" : outlineDecodeMessage(item.error()).toStdString());
        if (!item)
            continue;
        EXPECT_EQ((*item)->type, *c.type);
        EXPECT_EQ((*item)->url.has_value(), c.hasUrl);
        EXPECT_EQ((*item)->id, c.object.value("id").toString());
    }
    // Written back as read: the raw type and the URL's text.
    EXPECT_EQ((*QuelboOutlineItem::fromJson(kFolder))->toJson(), kFolder);
    // Compared as parsed objects, so key order and spacing in the description text do not matter.
    EXPECT_EQ(QJsonDocument::fromJson(description(**QuelboOutlineItem::fromJson(kFolder)).toUtf8()).object(), kFolder);
}

TEST(QuelboOutlineItemTest, SectionsAndExpansionStateRoundTrip)
{
    const QJsonObject section{{"expanded", false}, {"title", "Folders"}, {"section", "ol_folders"}, {"items", QJsonArray{kFolder}}};
    const QJsonObject state{{"sections_expanded", QJsonArray{section}}, {"folders_expanded", QJsonArray{kFolder}}};
    const auto decoded = QuelboOutlineExpansion::fromJson(state);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->sectionsExpanded.first()->section, QuelboOutlineSectionType::olFolders);
    EXPECT_FALSE(decoded->sectionsExpanded.first()->expanded);
    EXPECT_EQ(decoded->toJson(), state);

    EXPECT_FALSE(QuelboOutlineSection::fromJson(with(section, "title", QJsonValue::Undefined)));
    EXPECT_FALSE(QuelboOutlineSection::fromJson(with(section, "section", "ol_nothing")));
    // An empty list is not the same as an absent one: sections_expanded is present here, and the
    // missing folders_expanded alone makes decoding fail.
    EXPECT_FALSE(QuelboOutlineExpansion::fromJson(QJsonObject{{"sections_expanded", QJsonArray{}}}));
}

// Records raw pointers in order of arrival. The tests compare them without dereferencing them, and
// the list keeps no item alive.
struct Receiver : QuelboOutlineItemObserver {
    QList<QuelboOutlineItem *> notices;
    void outlineItemChanged(QuelboOutlineItem *item) override { notices.append(item); }
};

TEST(QuelboFolderWatcherTest, StartRulesAndChangeNotices)
{
    QTemporaryDir dir;
    QuelboFolderWatcher missing(QUrl::fromLocalFile(dir.path() + "/nope"));
    EXPECT_FALSE(missing.startMonitoring());
    EXPECT_FALSE(missing.isMonitoring());
    missing.stopMonitoring(); // nothing to stop

    auto receiver = std::make_shared<Receiver>();
    auto folder = std::make_shared<QuelboOutlineItem>();
    folder->type = QuelboOutlineItemType::mtFolder;
    folder->url = QUrl::fromLocalFile(dir.path());
    folder->itemDel = receiver;
    // Both caches are filled first, so that finding them without a value later shows that the
    // change notice dropped them.
    folder->myChildrens = QList<std::shared_ptr<QuelboOutlineItem>>{};
    folder->myChildrenUrls = QList<QUrl>{QUrl::fromLocalFile(dir.path() + "/old")};
    ASSERT_TRUE(folder->startFolderMonitor());
    EXPECT_FALSE(folder->folderWatcher->startMonitoring()) << "a second start is refused";

    QFile file(dir.path() + "/new.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // qWaitFor runs the event loop while it polls, for up to 10 seconds, and stops at the first
    // notice.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !receiver->notices.isEmpty(); }, 10000));
    ASSERT_FALSE(receiver->notices.isEmpty());
    EXPECT_EQ(receiver->notices.first(), folder.get());
    EXPECT_FALSE(folder->myChildrens.has_value()) << "a folder drops its cached children";
    EXPECT_FALSE(folder->myChildrenUrls.has_value());

    // A file item keeps its caches and still tells its receiver.
    auto fileItem = std::make_shared<QuelboOutlineItem>();
    fileItem->type = QuelboOutlineItemType::mtFile;
    fileItem->itemDel = receiver;
    fileItem->myChildrenUrls = QList<QUrl>{};
    // Called directly, with no monitor started, to test the item's reaction apart from the file
    // system.
    fileItem->folderDidChange(QUrl::fromLocalFile(dir.path()));
    EXPECT_TRUE(fileItem->myChildrenUrls.has_value());
    EXPECT_EQ(receiver->notices.last(), fileItem.get());

    folder->folderWatcher->stopMonitoring();
    EXPECT_FALSE(folder->folderWatcher->isMonitoring());
    EXPECT_TRUE(folder->folderWatcher->startMonitoring()) << "a stopped monitor can start again";
}

TEST(QuelboFolderWatcherTest, NoNoticeAfterTheItemIsGone)
{
    QTemporaryDir dir;
    auto receiver = std::make_shared<Receiver>();
    {
        auto folder = std::make_shared<QuelboOutlineItem>();
        folder->type = QuelboOutlineItemType::mtFolder;
        folder->url = QUrl::fromLocalFile(dir.path());
        folder->itemDel = receiver;
        ASSERT_TRUE(folder->startFolderMonitor());
    }
    QFile file(dir.path() + "/late.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The absence of a notice cannot be waited for, so the event loop runs for a fixed 300 ms to
    // give a late one its chance.
    QTest::qWait(300);
    EXPECT_TRUE(receiver->notices.isEmpty());
}

} // namespace
