#include "apps/quelbo/assistant/model/QuelboAssistantPanelAttachments.h"
#include "support/LogCapture.h" // prints QString values in failures

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Attachments = QuelboAssistantPanelAttachments;

namespace {

class AssistantPanelAttachmentsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // A file of the given size without writing its bytes.
    QString sized(const QString &name, qint64 size)
    {
        const QString path = write(name, {});
        EXPECT_TRUE(QFile::resize(path, size));
        return path;
    }

    QString picture(const QString &name, const char *format = "PNG")
    {
        QImage image(40, 30, QImage::Format_ARGB32);
        image.fill(QColor(20, 120, 200, 128));
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
};

} // namespace

TEST_F(AssistantPanelAttachmentsTest, Refusals)
{
    const QString unsupported = QStringLiteral("Only text, source-code, and image files are supported.");
    const QString tooLarge = QStringLiteral("The attachment is too large.");
    const QString sensitive = QStringLiteral("Potential credential files cannot be attached.");
    const QString unreadable = Attachments::errorDescription(Attachments::Error::unreadablePicture);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("package")));
    const struct {
        QString path;
        QString error;
    } cases[] = {
        {write(QStringLiteral(".env.local"), "TOKEN=1\n"), sensitive},
        {write(QStringLiteral("id_rsa"), "-----BEGIN OPENSSH PRIVATE KEY-----\n"), sensitive},
        {write(QStringLiteral("server.KEY"), "k\n"), sensitive},
        {write(QStringLiteral("store.p12"), "k\n"), sensitive},
        {write(QStringLiteral("config.env.local"), "TOKEN=1\n"), sensitive},
        {write(QStringLiteral(".env.production"), "TOKEN=1\n"), sensitive},
        {write(QStringLiteral("secrets.toml"), "token = 1\n"), sensitive},
        {write(QStringLiteral("site.pem"), "-----BEGIN CERTIFICATE-----\n"), sensitive},
        {sized(QStringLiteral("dump.py"), 50'000'000), tooLarge},
        {sized(QStringLiteral("scan.png"), 50'000'000), tooLarge},
        {sized(QStringLiteral("limit.py"), 128'001), tooLarge},
        {dir.filePath(QStringLiteral("package")), unsupported},
        {write(QStringLiteral("app.bin"), QByteArray("\x7f" "ELF\x02\x01\x01\x00\x00\x00", 10) + QByteArray(200, '\0')),
         unsupported},
        {write(QStringLiteral("latin1.txt"), "caf\xe9\n"), unsupported},
        {write(QStringLiteral("fake.png"), "not a picture"), unreadable},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto result = Attachments::attachmentFromFile(c.path);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), c.error);
    }
    // A missing secret is refused by its name before anything else.
    EXPECT_EQ(Attachments::attachmentFromFile(dir.filePath(QStringLiteral("gone/.ENV"))).error(), sensitive);
}

TEST_F(AssistantPanelAttachmentsTest, TextFilesAreKeptAsUtf8UpToTheLimit)
{
    const auto small = Attachments::attachmentFromFile(write(QStringLiteral("main.py"), "print('é')\n"));
    ASSERT_TRUE(small.has_value()) << small.error().toStdString();
    EXPECT_EQ(*small, (QuelboAssistantAttachment{QStringLiteral("main.py"), QStringLiteral("text/plain"), "print('é')\n"}));

    // 32,000 characters are kept; a character of several code units counts once.
    const QByteArray accented = "e\xcc\x81"; // e and a combining accent
    const QByteArray text = accented.repeated(31'999) + "ab";
    const auto cut = Attachments::attachmentFromFile(write(QStringLiteral("flags.txt"), text));
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->data, accented.repeated(31'999) + "a");
}

// A picture file travels as JPEG and keeps the name the user chose.
TEST_F(AssistantPanelAttachmentsTest, PicturesBecomeJpeg)
{
    for (const char *format : {"PNG", "BMP"}) {
        const QString name = QStringLiteral("chart.v2.") + QString::fromLatin1(format).toLower();
        const auto attachment = Attachments::attachmentFromFile(picture(name, format));
        ASSERT_TRUE(attachment.has_value()) << attachment.error().toStdString();
        EXPECT_EQ(attachment->name, name);
        EXPECT_EQ(attachment->mediaType, QStringLiteral("image/jpeg"));
        const QImage decoded = QImage::fromData(attachment->data, "JPEG");
        ASSERT_FALSE(decoded.isNull());
        EXPECT_EQ(decoded.size(), QSize(40, 30));
    }
    EXPECT_FALSE(Attachments::imageAttachment(QImage(), QStringLiteral("x.png")));
    EXPECT_EQ(Attachments::imageAttachment(QImage(2, 2, QImage::Format_RGB32), QString())->name, QStringLiteral("Image.jpg"));
}

TEST_F(AssistantPanelAttachmentsTest, AddingKeepsFourAndReportsEachRefusal)
{
    const QString a = write(QStringLiteral("a.py"), "a\n");
    const QString secret = write(QStringLiteral(".env"), "S=1\n");
    QImage dropped(8, 8, QImage::Format_RGB32);
    dropped.fill(Qt::red);

    auto result = Attachments::add({}, {a, secret}, {dropped, QImage()});
    ASSERT_EQ(result.pending.size(), 2);
    EXPECT_EQ(result.pending[0].name, QStringLiteral("a.py"));
    EXPECT_EQ(result.pending[1].name, QStringLiteral("Dropped Image.jpg"));
    EXPECT_EQ(result.error, QStringLiteral(".env: Potential credential files cannot be attached.\n"
                                           "Dropped image could not be read."));

    // Six offered for two free places: two join and the limit is named.
    result = Attachments::add(result.pending, {a, a, a, a, a}, {dropped});
    EXPECT_EQ(result.pending.size(), 4);
    EXPECT_EQ(result.error, QStringLiteral("A message can include up to four attachments."));

    // A full list offered a few more takes none and says nothing.
    result = Attachments::add(result.pending, {a, a}, {});
    EXPECT_EQ(result.pending.size(), 4);
    EXPECT_EQ(result.error, std::nullopt);
}
