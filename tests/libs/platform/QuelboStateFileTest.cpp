/*
 * Checks that state files are read only when they are regular files within a size bound, that
 * writes leave them to the owner alone, and that a settings store respects the same limits. Each
 * test sets up its own paths under the temporary home, then asks the real file system what became
 * of them. Paths that would hang or never end are included on purpose, so a reader that opened
 * them carelessly would stall the run rather than fail an expectation.
 */
#include "libs/platform/QuelboSettingsStore.h"
#include "libs/platform/QuelboStateFile.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using StateFileTest = TempHomeTest;
using QuelboRegularFile::ReadError;

namespace {

// Returns void because the ASSERT macros expand to a plain return. A failure here is recorded but
// leaves only this helper, and the calling test goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace

// What may stand where a state file is expected: none of these blocks the
// reader or is read past the bound, and only a fine file gives its bytes.
TEST_F(StateFileTest, ReadsOnlyARegularFileOfBoundedSize)
{
    const QDir dir(home.path());
    // Opening a pipe for reading normally waits for a writer, and none ever comes here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo.json")).constData(), 0600), 0);
    // The device never reports an end, so reading it whole would grow without limit.
    ASSERT_TRUE(QFile::link("/dev/zero", dir.filePath("zero.json")));
    ASSERT_TRUE(dir.mkdir("folder.json"));
    // One byte over the 2048 passed to read() below, while edge.json is exactly 2048 and must
    // still be read: the bound is inclusive.
    writeBytes(dir.filePath("large.json"), QByteArray(2049, 'x'));
    writeBytes(dir.filePath("fine.json"), "{\"a\": 1}");
    writeBytes(dir.filePath("edge.json"), QByteArray(2048, 'y'));
    // A link to a regular file is followed, so zero.json is refused for what it points to and not
    // for being a link.
    ASSERT_TRUE(QFile::link(dir.filePath("fine.json"), dir.filePath("link.json")));

    const struct {
        const char *name;
        std::optional<ReadError> error; // nothing: the bytes are read
        QByteArray bytes;
    } cases[] = {
        {"fifo.json", ReadError::notAFile, {}},
        {"zero.json", ReadError::notAFile, {}},
        {"folder.json", ReadError::notAFile, {}},
        {"large.json", ReadError::tooLarge, {}},
        {"missing.json", ReadError::missing, {}},
        {"fine.json", std::nullopt, "{\"a\": 1}"},
        {"edge.json", std::nullopt, QByteArray(2048, 'y')},
        {"link.json", std::nullopt, "{\"a\": 1}"},
    };
    for (const auto &c : cases) {
        const auto read = QuelboStateFile::read(dir.filePath(c.name), 2048);
        if (c.error) {
            ASSERT_FALSE(read.has_value()) << c.name;
            EXPECT_EQ(read.error().error, *c.error) << c.name << ": " << read.error().reason.toStdString();
            EXPECT_FALSE(read.error().reason.isEmpty()) << c.name;
        } else {
            // The streamed message is evaluated only when the assertion fails, so error() is not
            // called on a result that holds bytes.
            ASSERT_TRUE(read.has_value()) << c.name << ": " << read.error().reason.toStdString();
            EXPECT_EQ(*read, c.bytes) << c.name;
        }
    }
}

TEST_F(StateFileTest, WritesForTheOwnerOnlyAlsoOverAFileOthersCouldRead)
{
    const QString path = QDir(home.path()).filePath("state.json");
    writeBytes(path, "old");
    // Sets 0644 explicitly, so the starting mode does not depend on the umask and the 0600 found
    // later must come from write().
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    ASSERT_TRUE(QuelboStateFile::write(path, "new").has_value());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(*QuelboStateFile::read(path), "new");
}

// The user defaults behind a pipe or a device: the start does not wait or
// grow, the values start empty, and nothing is written over what stands there.
TEST_F(StateFileTest, UserDefaultsThatAreNotAFileAreLeftAlone)
{
    const QString folder = home.configHome() + "/Quelbo";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = folder + "/fifo.json";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = folder + "/zero.json";
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    for (const QString &path : {fifo, zero}) {
        QuelboSettingsStore defaults(path);
        EXPECT_FALSE(defaults.contains("Quelbo.AppTheme")) << path.toStdString();
        defaults.setValue("Quelbo.AppTheme", "midnight");
        EXPECT_FALSE(defaults.flush()) << path.toStdString();
        // isFile() follows links, so it would turn true if the write had put a regular file in
        // place of the pipe or the link.
        EXPECT_FALSE(QFileInfo(path).isFile()) << path.toStdString();
    }
    // QDir::System is needed for pipes and devices to be listed at all. The two entries are
    // fifo.json and zero.json; a set-aside copy would make three.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size(), 2) << "no copy set aside";
}
