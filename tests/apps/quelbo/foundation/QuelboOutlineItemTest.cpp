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

QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return object;
}

TEST(KelFSItemTest, DecodingTable)
{
    const struct {
        const char *name;
        QJsonObject object;
        std::optional<kel_fs_item_type> type; // nullopt: decoding fails
        bool hasUrl;
    } cases[] = {
        {"folder", kFolder, kel_fs_item_type::mt_folder, true},
        {"case name is not the raw value", with(kFolder, "type", "mt_menu_open_file"), std::nullopt, false},
        {"raw value of a renamed case", with(kFolder, "type", "mt_open_file"), kel_fs_item_type::mt_menu_open_file, true},
        {"no url", with(kFolder, "url", QJsonValue::Undefined), kel_fs_item_type::mt_folder, false},
        {"no name", with(kFolder, "name", QJsonValue::Undefined), std::nullopt, false},
        {"no id", with(kFolder, "id", QJsonValue::Undefined), std::nullopt, false},
        {"number as name", with(kFolder, "name", 3), std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto item = KelFSItem::fromJson(c.object);
        ASSERT_EQ(item.has_value(), c.type.has_value()) << (item ? "" : kelFSDecodeMessage(item.error()).toStdString());
        if (!item)
            continue;
        EXPECT_EQ((*item)->type, *c.type);
        EXPECT_EQ((*item)->url.has_value(), c.hasUrl);
        EXPECT_EQ((*item)->id, c.object.value("id").toString());
    }
    // Written back as read: the raw type and the URL's text.
    EXPECT_EQ((*KelFSItem::fromJson(kFolder))->toJson(), kFolder);
    EXPECT_EQ(QJsonDocument::fromJson(description(**KelFSItem::fromJson(kFolder)).toUtf8()).object(), kFolder);
}

TEST(KelFSItemTest, SectionsAndExpansionStateRoundTrip)
{
    const QJsonObject section{{"expanded", false}, {"title", "Folders"}, {"section", "ol_folders"}, {"items", QJsonArray{kFolder}}};
    const QJsonObject state{{"sections_expanded", QJsonArray{section}}, {"folders_expanded", QJsonArray{kFolder}}};
    const auto decoded = KefFSExpanded::fromJson(state);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->sections_expanded.first()->section, KelFSSectionType::ol_folders);
    EXPECT_FALSE(decoded->sections_expanded.first()->expanded);
    EXPECT_EQ(decoded->toJson(), state);

    EXPECT_FALSE(KelFSDataSetSection::fromJson(with(section, "title", QJsonValue::Undefined)));
    EXPECT_FALSE(KelFSDataSetSection::fromJson(with(section, "section", "ol_nothing")));
    EXPECT_FALSE(KefFSExpanded::fromJson(QJsonObject{{"sections_expanded", QJsonArray{}}}));
}

struct Receiver : KelFSItemProtocol {
    QList<KelFSItem *> notices;
    void kel_fs_item_changed(KelFSItem *item) override { notices.append(item); }
};

TEST(KelFSFolderMonitorTest, StartRulesAndChangeNotices)
{
    QTemporaryDir dir;
    KelFSFolderMonitor missing(QUrl::fromLocalFile(dir.path() + "/nope"));
    EXPECT_FALSE(missing.startMonitoring());
    EXPECT_FALSE(missing.isMonitoring());
    missing.stopMonitoring(); // nothing to stop

    auto receiver = std::make_shared<Receiver>();
    auto folder = std::make_shared<KelFSItem>();
    folder->type = kel_fs_item_type::mt_folder;
    folder->url = QUrl::fromLocalFile(dir.path());
    folder->item_del = receiver;
    folder->my_childrens = QList<std::shared_ptr<KelFSItem>>{};
    folder->my_children_urls = QList<QUrl>{QUrl::fromLocalFile(dir.path() + "/old")};
    ASSERT_TRUE(folder->startFolderMonitor());
    EXPECT_FALSE(folder->folder_monitor->startMonitoring()) << "a second start is refused";

    QFile file(dir.path() + "/new.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !receiver->notices.isEmpty(); }, 10000));
    ASSERT_FALSE(receiver->notices.isEmpty());
    EXPECT_EQ(receiver->notices.first(), folder.get());
    EXPECT_FALSE(folder->my_childrens.has_value()) << "a folder drops its cached children";
    EXPECT_FALSE(folder->my_children_urls.has_value());

    // A file item keeps its caches and still tells its receiver.
    auto fileItem = std::make_shared<KelFSItem>();
    fileItem->type = kel_fs_item_type::mt_file;
    fileItem->item_del = receiver;
    fileItem->my_children_urls = QList<QUrl>{};
    fileItem->folder_did_changeWithUrl(QUrl::fromLocalFile(dir.path()));
    EXPECT_TRUE(fileItem->my_children_urls.has_value());
    EXPECT_EQ(receiver->notices.last(), fileItem.get());

    folder->folder_monitor->stopMonitoring();
    EXPECT_FALSE(folder->folder_monitor->isMonitoring());
    EXPECT_TRUE(folder->folder_monitor->startMonitoring()) << "a stopped monitor can start again";
}

TEST(KelFSFolderMonitorTest, NoNoticeAfterTheItemIsGone)
{
    QTemporaryDir dir;
    auto receiver = std::make_shared<Receiver>();
    {
        auto folder = std::make_shared<KelFSItem>();
        folder->type = kel_fs_item_type::mt_folder;
        folder->url = QUrl::fromLocalFile(dir.path());
        folder->item_del = receiver;
        ASSERT_TRUE(folder->startFolderMonitor());
    }
    QFile file(dir.path() + "/late.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QTest::qWait(300);
    EXPECT_TRUE(receiver->notices.isEmpty());
}

} // namespace
