/*
 * Checks what happens to a Helper release between its announcement and its installed program: the
 * version is filtered, the release vetted, the download verified, the program extracted and then
 * installed. A further test feeds a progress thinner. Most tests walk a table of cases in which an
 * empty optional means no problem, or that nothing is returned. The stages share no state here, so
 * each test makes its own input, and those that touch the disk do so in temporary folders removed
 * when the test ends.
 */
#include "HelperArchives.h"

#include "apps/quelbo/helper_setup/QuelboHelperDownloadSession.h"
#include "apps/quelbo/helper_setup/QuelboHelperInstallerFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <vector>

#include <sys/stat.h>

namespace Files = QuelboHelperInstallerFiles;
using Kind = QuelboHelperInstallerDownloadError::Kind;

namespace {

// Exactly 64 hex digits, the length of a SHA-256 in text. The short-digest case relies on that:
// left(63) is then one digit too few.
const QString goodDigest = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

// An empty url gives an empty QUrl, which is how the case without an address is made.
QuelboHelperWire::HelperRelease release(const QString &version, const QString &digest, qint64 size, const QString &url)
{
    QuelboHelperWire::HelperRelease r;
    r.version = version;
    r.sha256 = digest;
    r.size = size;
    r.downloadURL = QUrl(url);
    return r;
}

// WriteOnly empties an existing file first. The file is closed as it goes out of scope, so the
// bytes are on disk before the caller reads them back.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

TEST(HelperInstallerFiles, VersionsAreFilteredToSafeFileNameCharacters)
{
    // Unwanted characters are dropped, not replaced: "2.0 beta+7" loses its space and plus, and
    // "../../etc" loses both slashes but keeps its four dots. When nothing is left the answer is
    // nullopt rather than an empty string, so no file name is built on a blank version.
    const struct {
        const char *version;
        std::optional<QString> kept;
    } cases[] = {
        {"1.4.0", QStringLiteral("1.4.0")},
        {"2.0 beta+7", QStringLiteral("2.0beta7")},
        {"1.0-rc_2", QStringLiteral("1.0-rc_2")},
        {"../../etc", QStringLiteral("....etc")},
        {" ", std::nullopt},
        {"+", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Files::sanitizedVersion(QString::fromUtf8(c.version)), c.kept) << c.version;
}

// A release is refused before any download unless its size, digest and
// address can be checked.
TEST(HelperInstallerFiles, AReleaseNeedsASizeADigestAndASafeAddress)
{
    // Each refused row differs from the good one in a single field, so a wrong result points at
    // one rule. Plain http passes for the loopback address alone, and 'g' is the first letter past
    // the hex digits.
    const struct {
        const char *name;
        QuelboHelperWire::HelperRelease release;
        std::optional<Kind> problem;
    } cases[] = {
        {"good", release("1.0", goodDigest, 10, "https://releases.example.com/h.tar.gz"), std::nullopt},
        {"upper-case digest", release("1.0", goodDigest.toUpper(), 10, "https://releases.example.com/h.tar.gz"), std::nullopt},
        {"loopback http", release("1.0", goodDigest, 10, "http://127.0.0.1:8000/h.tar.gz"), std::nullopt},
        {"blank version", release(" ", goodDigest, 10, "https://releases.example.com/h.tar.gz"), Kind::invalidVersion},
        {"no size", release("1.0", goodDigest, 0, "https://releases.example.com/h.tar.gz"), Kind::invalidRelease},
        {"short digest", release("1.0", goodDigest.left(63), 10, "https://releases.example.com/h.tar.gz"), Kind::invalidRelease},
        {"digest not hex", release("1.0", QString(64, QLatin1Char('g')), 10, "https://releases.example.com/h.tar.gz"),
         Kind::invalidRelease},
        {"plain http elsewhere", release("1.0", goodDigest, 10, "http://releases.example.com/h.tar.gz"), Kind::invalidRelease},
        {"no address", release("1.0", goodDigest, 10, ""), Kind::invalidRelease},
    };
    // Only the kind is compared, as the wording of the message is not part of this rule.
    for (const auto &c : cases) {
        const auto problem = Files::releaseProblem(c.release);
        EXPECT_EQ(problem ? std::optional(problem->kind) : std::nullopt, c.problem) << c.name;
    }
}

// Only a file of the release's length and digest reaches the chosen place;
// the download is removed whatever happens, and a failed check leaves what
// was at the destination alone.
TEST(HelperInstallerFiles, VerificationChecksLengthAndDigestBeforeTouchingTheDestination)
{
    // 26 bytes long. The messages below spell out 26, 25 and 27, so a change of this text means
    // changing them too.
    const QByteArray content("the helper release archive");
    const struct {
        const char *name;
        QByteArray downloaded;
        QString digest;
        qint64 size;
        std::optional<QString> message;
    } cases[] = {
        {"good", content, sha256Of(content), content.size(), std::nullopt},
        {"upper-case digest", content, sha256Of(content).toUpper(), content.size(), std::nullopt},
        {"one byte short", content.chopped(1), sha256Of(content), content.size(),
         QStringLiteral("The Helper download is incomplete (expected 26 bytes, received 25). Download it again.")},
        {"one byte long", content + 'x', sha256Of(content), content.size(),
         QStringLiteral("The Helper download is incomplete (expected 26 bytes, received 27). Download it again.")},
        {"wrong digest", content, sha256Of("other"), content.size(),
         QStringLiteral("The Helper download failed SHA-256 verification and was removed. Download it again.")},
    };
    // A fresh folder for each case, because a run removes the download and may replace the
    // destination.
    for (const auto &c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("download")));
        const QString downloaded = dir.filePath(QStringLiteral("download/QuelboHelper-X.tar.gz"));
        const QString destination = dir.filePath(QStringLiteral("kept.tar.gz"));
        ASSERT_TRUE(writeFile(downloaded, c.downloaded));
        // The destination starts with other bytes, so the test can tell a replaced file from one
        // left alone.
        ASSERT_TRUE(writeFile(destination, "what the user had"));
        const auto result = Files::verifyDownload(downloaded, destination, c.digest, c.size);
        // These two hold for success and failure alike, hence before the branch.
        EXPECT_FALSE(QFileInfo::exists(downloaded)) << c.name;
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("download")))) << c.name << ": its private folder goes too";
        if (c.message) {
            // Stops the test here on an unexpected success, since error() may not be read from a
            // result that holds a value.
            ASSERT_FALSE(result.has_value()) << c.name;
            EXPECT_EQ(result.error().message(), *c.message) << c.name;
            EXPECT_EQ(readAll(destination), QByteArray("what the user had")) << c.name;
        } else {
            ASSERT_TRUE(result.has_value()) << c.name;
            EXPECT_EQ(*result, destination);
            EXPECT_EQ(readAll(destination), c.downloaded) << c.name;
        }
    }
}

// The archive gives up its one program or nothing: anything else in it
// refuses the whole archive before a byte is written.
TEST(HelperInstallerFiles, OnlyTheHelperProgramIsTakenFromAnArchive)
{
    const QByteArray program("#!/bin/sh\necho helper\n");
    // A member is a name, a tar type flag, its bytes and, for a link, the target. The flags are
    // '0' for a plain file, '2' for a symbolic link and '5' for a folder. "quelbo-helper" and
    // "./quelbo-helper" count as the same program, so an archive with both is refused as a
    // duplicate.
    const struct {
        const char *name;
        QList<ArchiveMember> members;
        std::optional<Kind> refused;
    } cases[] = {
        {"the program", {{"quelbo-helper", '0', program}}, std::nullopt},
        {"in a ./ folder", {{".", '5'}, {"./quelbo-helper", '0', program}}, std::nullopt},
        {"a climb out", {{"../quelbo-helper", '0', program}}, Kind::unsafeArchive},
        {"an absolute name", {{"/tmp/quelbo-helper", '0', program}}, Kind::unsafeArchive},
        {"a link as the program", {{"quelbo-helper", '2', {}, "/bin/sh"}}, Kind::unsafeArchive},
        {"a second file", {{"quelbo-helper", '0', program}, {"README", '0', "x"}}, Kind::unsafeArchive},
        {"another folder", {{"bin", '5'}, {"bin/quelbo-helper", '0', program}}, Kind::unsafeArchive},
        {"the program twice", {{"quelbo-helper", '0', program}, {"./quelbo-helper", '0', "other"}}, Kind::unsafeArchive},
        {"no program", {{".", '5'}}, Kind::missingProgram},
    };
    // Every case's archive at once: Python starts once for them all.
    std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    // Filled in step with dirs and cases: index i means the same case in all three.
    QList<ArchiveToWrite> archives;
    for (const auto &c : cases) {
        // The folder is deleted with its QTemporaryDir, so the objects are kept until the end of
        // the test, past the extraction in the second loop.
        dirs.push_back(std::make_unique<QTemporaryDir>());
        archives.append({dirs.back()->filePath(QStringLiteral("h.tar.gz")), c.members});
    }
    ASSERT_TRUE(writeTarGzs(archives));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        const QTemporaryDir &dir = *dirs[i];
        const QString archive = archives[qsizetype(i)].path;
        // Made empty beforehand, so that finding it empty after a refusal shows nothing was
        // written.
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
        const auto result = Files::extractHelperProgram(archive, dir.filePath(QStringLiteral("out")));
        if (c.refused) {
            ASSERT_FALSE(result.has_value()) << c.name;
            EXPECT_EQ(result.error().kind, *c.refused) << c.name << ": " << result.error().message().toStdString();
            EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("out"))).isEmpty()) << c.name;
        } else {
            // The text after the check is evaluated only if the check fails, so error() is not
            // touched on a good result.
            ASSERT_TRUE(result.has_value()) << c.name << ": " << result.error().message().toStdString();
            EXPECT_EQ(readAll(*result), program) << c.name;
        }
    }
    // Not an archive at all.
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("h.tar.gz")), "not gzip"));
    const auto garbage = Files::extractHelperProgram(dir.filePath(QStringLiteral("h.tar.gz")), dir.path());
    ASSERT_FALSE(garbage.has_value());
    EXPECT_EQ(garbage.error().message(), QStringLiteral("The Helper download is not a readable archive. Download it again."));
}

// The program is renamed into place with mode 0755; a link standing where it
// goes is replaced, never written through.
TEST(HelperInstallerFiles, InstallingReplacesAtomicallyAndNeverFollowsALink)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("quelbo-helper"));
    ASSERT_TRUE(writeFile(program, "new program"));
    const QString outside = dir.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(writeFile(outside, "not to be touched"));
    const QString installed = dir.filePath(QStringLiteral("data/QuelboHelper/bin/quelbo-helper"));
    // A link can only be made in a folder that exists.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(installed).absolutePath()));
    // The link stands at the installed path and points to outside. Opening that path for writing
    // would overwrite outside, which the later read of it would show.
    ASSERT_TRUE(QFile::link(outside, installed));

    ASSERT_TRUE(Files::installHelperProgram(program, installed).has_value());
    // isSymLink looks at the entry itself, while the read below would follow a link and could not
    // tell the difference.
    EXPECT_FALSE(QFileInfo(installed).isSymLink());
    EXPECT_EQ(readAll(installed), QByteArray("new program"));
    EXPECT_EQ(readAll(outside), QByteArray("not to be touched"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(installed).constData(), &info), 0);
    // The mask keeps the set-user, set-group and sticky bits as well, so the mode must be 0755
    // with none of them set.
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    // Hidden files are listed too, so a temporary copy with a leading dot would be counted.
    EXPECT_EQ(QDir(QFileInfo(installed).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no copy left behind";
}

TEST(HelperDownloadProgress, ReportsAreThinnedToRisesTimeAndTheWhole)
{
    struct Step {
        qint64 written;
        qint64 total;
        double seconds;
        std::optional<double> reported;
    };
    // The thinner remembers its last report, so the steps form one sequence and their order
    // matters.
    QuelboDownloadProgressThinner thinner;
    thinner.expectedSize = 1000;
    // With 1000 bytes expected, 12 bytes is 0.012, a rise of 0.011 over the last report of 0.001.
    // 13 bytes rises by only 0.001 but comes 0.13 seconds after the last report. 500 of the
    // server's 2000 gives 0.25, not 0.5. The final step is reported although it neither rises nor
    // waits, because the whole always gets through.
    const Step steps[] = {
        {1, 0, 0.0, 0.001},    // the first callback always reports, against the release's size
        {5, 0, 0.01, std::nullopt},  // less than a hundredth, too soon
        {12, 0, 0.02, 0.012},  // a rise of more than a hundredth
        {13, 0, 0.15, 0.013},  // a tenth of a second later
        {500, 2000, 0.16, 0.25}, // the server's own length wins
        {2500, 2000, 0.17, 1.0}, // beyond the total counts as the whole
        {2600, 2000, 0.171, 1.0},
    };
    for (const Step &s : steps)
        EXPECT_EQ(thinner.report(s.written, s.total, s.seconds), s.reported) << s.written;
    // Neither expectedSize nor a total is given, so there is nothing to divide by.
    QuelboDownloadProgressThinner unknown;
    EXPECT_EQ(unknown.report(10, 0, 1.0), std::nullopt) << "no length anywhere: no progress";
}
