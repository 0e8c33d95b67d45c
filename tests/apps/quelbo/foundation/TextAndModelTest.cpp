#include "apps/quelbo/foundation/EnumManager.h"
#include "apps/quelbo/foundation/Jsonable.h"
#include "apps/quelbo/foundation/KelFSUtility.h"
#include "apps/quelbo/foundation/KelTextOps.h"
#include "apps/quelbo/foundation/QuelboDocumentDirtyTracker.h"
#include "LogCapture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(TextOpsTest, Base64OfUtf8Bytes)
{
    const struct {
        QString text;
        QString encoded;
    } cases[] = {
        {"", ""},
        {"a", "YQ=="},
        {"file:///tmp/a b/", "ZmlsZTovLy90bXAvYSBiLw=="},
        {QString::fromUtf8("Zoë"), "Wm/Dqw=="}, // "ë" as its two UTF-8 bytes, not one UTF-16 unit
        {QString::fromUtf8("\xF0\x9F\x90\x8D"), "8J+QjQ=="},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KelTextOps::base64EncodedUTF8(c.text), c.encoded) << c.text.toStdString();
}

TEST(TextOpsTest, EncodingDetection)
{
    using E = QStringConverter::Encoding;
    const struct {
        const char *name;
        QByteArray data;
        std::optional<E> encoding;
    } cases[] = {
        {"ascii", "print('x')\n", E::Utf8},
        {"utf-8", "caf\xc3\xa9", E::Utf8},
        {"utf-16 with mark", QByteArray("\xff\xfeh\0i\0", 6), E::Utf16LE},
        {"utf-8 with mark", "\xef\xbb\xbfx", E::Utf8},
        {"latin-1", "caf\xe9", E::Latin1},
        {"binary", QByteArray("\x89PNG\0\0\x01\xff", 8), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KelTextOps::stringEncoding(c.data), c.encoding) << c.name;
}

TEST(TextOpsTest, ImageTest)
{
    const struct {
        const char *path;
        bool image;
    } cases[] = {
        {"/p/photo.png", true},      {"/p/photo.JPG", true},   {"/p/icon.svg", false}, {"/p/images", false},
        {"/p/images/", false},       {"/p/data.qqzzunknown", false}, {"/p/main.py", false}, {"/p/anim.gif", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KelTextOps::isImage(QUrl::fromLocalFile(c.path)), c.image) << c.path;
    EXPECT_EQ(KelTextOps::uniformType(QUrl::fromLocalFile("/p/images"))->name(), "inode/directory");
    EXPECT_FALSE(KelTextOps::uniformType(QUrl::fromLocalFile("/p/x.qqzzunknown")).has_value());
}

TEST(UniqueFileUrlTest, FirstFreeName)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    for (const char *taken : {"notes.txt", "notes_1.txt", "notes_2.txt", "run_1", "archive.tar.gz", ".env"})
        touch(d + "/" + taken);
    const struct {
        const char *wanted;
        const char *result;
    } cases[] = {
        {"free.txt", "free.txt"},
        {"notes.txt", "notes_3.txt"},
        {"notes_1.txt", "notes_1_1.txt"}, // the number goes after the whole base name
        {"run_1", "run_1_1"},
        {"archive.tar.gz", "archive.tar_1.gz"},
        {".env", ".env_1"},
    };
    for (const auto &c : cases) {
        const auto url = KelFSUtility::unique_file_url(QUrl::fromLocalFile(d + "/" + c.wanted));
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->toLocalFile(), d + "/" + c.result) << c.wanted;
    }
}

struct BrokenModel {
    QJsonValue toJson() const { return QJsonObject{{"ratio", std::numeric_limits<double>::quiet_NaN()}}; }
};
struct PlainModel {
    QJsonValue toJson() const { return QJsonObject{{"b", 1}, {"a", QJsonArray{"x/y"}}}; }
};

TEST(JsonableTest, DescriptionIsTheJsonOrNotConvertible)
{
    EXPECT_EQ(description(BrokenModel{}), "not convertible");
    EXPECT_FALSE(to_json_pretty(BrokenModel{}).has_value());
    const QString text = description(PlainModel{});
    EXPECT_TRUE(text.contains("\n")) << "pretty-printed";
    EXPECT_EQ(QJsonDocument::fromJson(text.toUtf8()).object(), PlainModel{}.toJson().toObject());
    // Scalars describe as their bare JSON.
    EXPECT_EQ(description(EnumManager::app_appearance{EnumManager::app_appearance::LightMode}), "2");
    EXPECT_EQ(description(*EnumManager::ace_editor_theme::fromRaw(39)), "39");
}

TEST(EnumManagerTest, RawValuesAreTheStoredFormat)
{
    using namespace EnumManager;
    EXPECT_EQ(ace_editor_theme::fromRaw(1)->value, ace_editor_theme::chrome);
    EXPECT_EQ(ace_editor_theme::fromRaw(39)->value, ace_editor_theme::vibrant_ink);
    EXPECT_FALSE(ace_editor_theme::fromRaw(0));
    EXPECT_FALSE(ace_editor_theme::fromRaw(40));
    EXPECT_EQ(ace_editor_theme{ace_editor_theme::matrix}.theme_path(), "ace/theme/gob");
    EXPECT_EQ(ace_editor_theme{ace_editor_theme::tomorrow_night_80s}.theme_path(), "ace/theme/tomorrow_night_eighties");
    EXPECT_EQ(ace_editor_theme{ace_editor_theme::vibrant_ink}.display_name(), "Vibrant InK");
    const auto all = ace_editor_theme::allCases();
    ASSERT_EQ(all.size(), 39);
    QSet<QString> paths;
    for (const auto &theme : all)
        paths.insert(theme.theme_path());
    EXPECT_EQ(paths.size(), 39) << "every theme loads its own module";

    EXPECT_EQ(app_appearance::fromJson(QJsonValue(2))->value, app_appearance::LightMode);
    EXPECT_FALSE(app_appearance::fromJson(QJsonValue(3)));
    EXPECT_FALSE(app_appearance::fromJson(QJsonValue(1.5)));
    EXPECT_FALSE(app_appearance::fromJson(QJsonValue("1")));

    EXPECT_EQ(editor_file_types::fromRaw("js")->value, editor_file_types::js);
    EXPECT_FALSE(editor_file_types::fromRaw("JS"));
    EXPECT_FALSE(editor_file_types::fromRaw("jsx"));
    EXPECT_EQ(editor_file_types::forPath("/p/INDEX.HTML").value, editor_file_types::txt);
    EXPECT_EQ(editor_file_types::forPath("/p/main.py").value, editor_file_types::txt);
    EXPECT_EQ(editor_file_types::forPath("/p/site.scss").value, editor_file_types::scss);

    EXPECT_FALSE(WEMKeyBinding::fromRaw("vim"));
    EXPECT_EQ(WEMKeyBinding::fromRaw("Vim")->id(), "ace/keyboard/vim");
    EXPECT_EQ(WEMKeyBinding{WEMKeyBinding::Ace}.id(), "");
    EXPECT_EQ(WEMKeyBinding::allCases().last().rawValue(), "VSCode");
}

TEST(EnumManagerTest, ErrorDescriptions)
{
    using E = EnumManager::kel_error_throws;
    EXPECT_EQ((E{E::invalidCharacterFound, '#'}).errorDescription(), "Your username can't contain the character '#'");
    EXPECT_EQ(E{E::no_multiple_session}.errorDescription(), "We cannot save the no_multiple_session.");
    for (int i = E::invalidCharacterFound; i <= E::no_compact_editor; ++i)
        EXPECT_FALSE((E{E::Value(i), 'x'}).errorDescription().isEmpty()) << i;
}

TEST(DirtyTrackerTest, ComparesContentPerStandardizedFile)
{
    QuelboDocumentDirtyTracker tracker;
    const QUrl file = QUrl::fromLocalFile("/p/x.py");
    EXPECT_TRUE(tracker.isDirty("", file)) << "a file never recorded is dirty";
    tracker.recordPersistedContents("a\n", file);
    const struct {
        const char *url;
        QString text;
        bool dirty;
    } cases[] = {
        {"/p/x.py", "a\n", false},
        {"/p/./x.py", "a\n", false},
        {"/p/q/../x.py", "a\n", false},
        {"/p/x.py", "a", true},
        {"/p/y.py", "a\n", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tracker.isDirty(c.text, QUrl::fromLocalFile(c.url)), c.dirty) << c.url << " " << c.text.toStdString();

    // Canonically equivalent texts are equal: precomposed "é" against "e" + combining accent,
    // wherever the difference lies in a long document.
    const QString precomposed = QString::fromUtf8("\xc3\xa9"), decomposed = QString::fromUtf8("e\xcc\x81");
    const QString head = QString("x = 1\n").repeated(500), tail = QString("\ny = 2\n").repeated(500);
    const struct {
        QString saved, typed;
        bool dirty;
    } equivalence[] = {
        {"caf" + precomposed, "caf" + decomposed, false},
        {head + "caf" + precomposed + tail, head + "caf" + decomposed + tail, false},
        {head + "abc" + decomposed + "z" + tail, head + "abc" + precomposed + "z" + tail, false},
        {head + "abce" + QString::fromUtf8("\xcc\x81") + "z", head + "abcez", true},
        {head + precomposed + precomposed + tail, head + precomposed + decomposed + tail, false},
        {head + "caf" + precomposed + tail, head + "cafe" + tail, true},
        {head + "a" + tail, head + "b" + tail, true},
        {head + tail, head + tail + "!", true},
    };
    for (const auto &c : equivalence) {
        tracker.recordPersistedContents(c.saved, file);
        EXPECT_EQ(tracker.isDirty(c.typed, file), c.dirty) << c.typed.right(20).toStdString();
    }
}

TEST(SaveSnapshotTest, MatchesOnlyTheSameFileAndGeneration)
{
    const QuelboDocumentSaveSnapshot snapshot{QUrl::fromLocalFile("/p/x.py"), 7};
    EXPECT_TRUE(snapshot.matches(QUrl::fromLocalFile("/p/q/../x.py"), 7));
    EXPECT_FALSE(snapshot.matches(QUrl::fromLocalFile("/p/x.py"), 8)) << "typed after the save started";
    EXPECT_FALSE(snapshot.matches(QUrl::fromLocalFile("/p/other.py"), 7));
    EXPECT_FALSE(snapshot.matches(std::nullopt, 7));
}

} // namespace
