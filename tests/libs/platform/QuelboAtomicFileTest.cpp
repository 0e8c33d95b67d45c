/*
 * Runs atomic writes on a real file system under hard conditions, and checks that a destination
 * gets the whole new contents or stays as it was, with no temporary file beside it. The main test
 * takes its rows from a table whose functions set up a folder, do the write and check the result,
 * in that order. Small guards take a power or a limit from the process for the length of one write
 * and give it back when they leave scope. Two further tests cover links and special files at the
 * destination, and the clearing away of what a killed writer left.
 */
#include "libs/platform/QuelboAtomicFile.h"
#include "support/NoPermissionOverride.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives a marker and not empty bytes, so it cannot pass for an
    // empty file in a comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A failed assertion here leaves this helper alone: the failure is recorded, but the calling test
// runs on.
void writePlain(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The owner, group and other bits; Qt adds the current user's as well.
QFileDevice::Permissions modeOf(const QString &path)
{
    return QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

QStringList everything(const QString &folder)
{
    // Hidden and system entries are asked for so that dot files, pipes, devices and dangling links
    // are listed too. The order by name lets two listings be compared directly.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A write may grow a file to this many bytes at most; SIGXFSZ is ignored so
// a longer write stops short instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        // Lowering just the soft limit leaves the hard one in place, so the destructor can raise
        // it again without any privilege.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        // The limit goes back before the signal's handler does. The other way round, there would
        // be a moment in which a long write could end the process.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

// The calling thread loses the power to give files to other users.
class NoChownPower {
public:
    NoChownPower()
    {
        // Version 3 of this interface spreads the capabilities over two 32-bit halves, hence the
        // arrays of two. The process id in the header stays zero, which means the calling thread.
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        // The capability is taken from the effective set but stays in the permitted one. That is
        // what allows the destructor to put the saved sets back.
        lowered[0].effective &= ~(1u << CAP_CHOWN);
        syscall(SYS_capset, &header_, lowered);
    }
    ~NoChownPower() { syscall(SYS_capset, &header_, saved_); }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
};

constexpr uid_t otherUser = 4321;
constexpr gid_t otherGroup = 4322;

std::pair<uid_t, gid_t> ownerOf(const QString &path)
{
    struct stat status {};
    // A failed stat gives ids that match no expected owner, so the comparison in the test fails
    // instead of passing by chance.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {uid_t(-1), gid_t(-1)};
    return {status.st_uid, status.st_gid};
}

} // namespace

// One row of the table. Its functions take the folder as an argument because the scratch folder is
// made anew for each run. An empty `replaced` means there are no contents to compare, and an empty
// `check` is skipped.
struct AtomicWriteCase {
    const char *name;
    // Prepares the folder; returns the path to write to.
    std::function<QString(const QString &folder)> arrange;
    QuelboAtomicFile::Options options;
    // Runs the write under the case's conditions.
    std::function<std::expected<void, QString>(const QString &path, const QByteArray &bytes,
                                               const QuelboAtomicFile::Options &options)>
        write;
    bool succeeds;
    // The file whose contents the write replaces (the link's target for a link).
    std::function<QString(const QString &folder)> replaced;
    // Checks on success, beyond the contents.
    std::function<void(const QString &folder)> check;
    // The system's reason a failing write gives, when the case fixes one.
    const char *reason = nullptr;
    // Only the superuser can set the case up (a file of another user).
    bool needsSuperuser = false;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing row would be printed as raw bytes.
void PrintTo(const AtomicWriteCase &row, std::ostream *out)
{
    *out << row.name;
}

const QByteArray oldBytes = "print('old')\n";
// 65536 bytes, far beyond the 1024 that the row with the file-size limit allows, so that write has
// to stop part way.
const QByteArray newBytes = QByteArray(64 * 1024, 'n');

const auto plainWrite = [](const QString &path, const QByteArray &bytes, const QuelboAtomicFile::Options &options) {
    return QuelboAtomicFile::writeAtomically(path, bytes, options);
};

const auto existingScript = [](const QString &folder) {
    const QString path = folder + "/script.py";
    writePlain(path, oldBytes);
    // Mode 0750 is not what a newly created file gets by itself, so finding it after a write shows
    // that it was carried over.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    return path;
};
const auto scriptIn = [](const QString &folder) { return folder + "/script.py"; };
const auto otherUsersScript = [](const QString &folder) {
    const QString path = existingScript(folder);
    // Needs root, so the rows that use this set `needsSuperuser`. EXPECT is used because ASSERT
    // cannot stand in a function that returns a value.
    EXPECT_EQ(::chown(QFile::encodeName(path).constData(), otherUser, otherGroup), 0);
    return path;
};

// The rows fill the fields by position, so a new field in the struct must go at the end or be
// added to each row. A `{}` stands for default options or for an empty function.
const AtomicWriteCase atomicWriteCases[] = {
    {"a short write fails", existingScript, {},
     [](const QString &path, const QByteArray &bytes, const QuelboAtomicFile::Options &options) {
         // The guard lasts until the result has been made, so the limit covers the whole write and
         // is gone before the test reads files back. With the signal ignored, the write past 1024
         // bytes fails with EFBIG, whose text the row expects.
         FileSizeLimit limit(1024);
         return QuelboAtomicFile::writeAtomically(path, bytes, options);
     },
     false, scriptIn, {}, "File too large"},
    {"a read-only folder fails", [](const QString &folder) {
         const QString path = existingScript(folder);
         // Creating or renaming an entry needs write permission on the folder, not on the file, so
         // the script itself stays writable here.
         QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
         return path;
     },
     {},
     [](const QString &path, const QByteArray &bytes, const QuelboAtomicFile::Options &options) {
         // Root may write into a folder whatever its mode bits say, and this row has to fail for
         // root as well.
         NoPermissionOverride asEveryone;
         return QuelboAtomicFile::writeAtomically(path, bytes, options);
     },
     false, scriptIn, {}},
    {"a folder at the destination fails", [](const QString &folder) {
         // A folder has no bytes to compare, so `replaced` is empty in this row. That the folder
         // is still there shows in the listing.
         QDir(folder).mkdir("script.py");
         return folder + "/script.py";
     },
     {}, plainWrite, false, {}, {}},
    {"a symbolic link is written through to its target", [](const QString &folder) {
         QDir(folder).mkdir("real");
         // The link made next is relative and resolves against the folder it stands in, so it
         // leads to this file.
         writePlain(folder + "/real/target.py", oldBytes);
         QFile::link("real/target.py", folder + "/link.py");
         return folder + "/link.py";
     },
     {.kind = QuelboAtomicFile::Kind::document}, plainWrite, true, [](const QString &folder) { return folder + "/real/target.py"; },
     [](const QString &folder) {
         EXPECT_TRUE(QFileInfo(folder + "/link.py").isSymLink());
         EXPECT_EQ(QFileInfo(folder + "/link.py").symLinkTarget(), folder + "/real/target.py");
         // The test itself lists just the upper folder, so a temporary file left beside the link's
         // target has to be looked for here.
         EXPECT_EQ(everything(folder + "/real"), QStringList{"target.py"});
     }},
    {"an existing file keeps its mode", existingScript, {}, plainWrite, true, scriptIn,
     [](const QString &folder) {
         EXPECT_EQ(modeOf(folder + "/script.py"),
                   QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
     }},
    {"a given mode replaces the existing one", existingScript,
     {.syncToDisk = false, .permissions = QFile::ReadOwner | QFile::WriteOwner}, plainWrite, true, scriptIn,
     [](const QString &folder) {
         // The script was set up as 0750, so 0600 can come only from the options.
         EXPECT_EQ(modeOf(folder + "/script.py"), QFile::ReadOwner | QFile::WriteOwner);
     }},
    {"a file of another user written by root stays that user's", otherUsersScript, {}, plainWrite, true, scriptIn,
     [](const QString &folder) {
         // A file made by root belongs to root at first, so these ids show that the owner was
         // handed on to the new contents.
         EXPECT_EQ(ownerOf(folder + "/script.py"), std::pair(otherUser, otherGroup));
         EXPECT_EQ(modeOf(folder + "/script.py"),
                   QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
     },
     nullptr, true},
    {"an owner that cannot be kept leaves the file alone", otherUsersScript, {},
     [](const QString &path, const QByteArray &bytes, const QuelboAtomicFile::Options &options) {
         // The thread still runs as root but can no longer give files away, so setting the owner
         // fails with EPERM, whose text the row expects.
         NoChownPower cannotGiveAway;
         return QuelboAtomicFile::writeAtomically(path, bytes, options);
     },
     false, scriptIn, {}, "Operation not permitted", true},
    // A program put in place: no link may redirect it elsewhere.
    {"a link at the program's own file is replaced by the file", [](const QString &folder) {
         QDir(folder).mkdir("real");
         writePlain(folder + "/real/target.py", oldBytes);
         QFile::link("real/target.py", folder + "/link.py");
         return folder + "/link.py";
     },
     {.permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner, .kind = QuelboAtomicFile::Kind::own}, plainWrite, true,
     [](const QString &folder) { return folder + "/link.py"; },
     [](const QString &folder) {
         // The contents alone would not tell the two outcomes apart: reading through a surviving
         // link would give the new bytes too. So the link must be gone, and the file it led to
         // must still hold the old bytes.
         EXPECT_FALSE(QFileInfo(folder + "/link.py").isSymLink());
         EXPECT_EQ(modeOf(folder + "/link.py"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
         EXPECT_EQ(readAll(folder + "/real/target.py"), oldBytes);
     }},
    {"a copy writes the source file's bytes", existingScript, {},
     [](const QString &path, const QByteArray &bytes, const QuelboAtomicFile::Options &options) {
         QTemporaryDir elsewhere;
         // The source lies in a second scratch folder, so it does not show up in the listing of
         // the destination's folder.
         writePlain(elsewhere.filePath("download"), bytes);
         return QuelboAtomicFile::copyAtomically(elsewhere.filePath("download"), path, options);
     },
     true, scriptIn, {}},
    {"a copy from a missing file leaves the destination alone", existingScript, {},
     [](const QString &path, const QByteArray &, const QuelboAtomicFile::Options &options) {
         QTemporaryDir elsewhere;
         return QuelboAtomicFile::copyAtomically(elsewhere.filePath("gone"), path, options);
     },
     false, scriptIn, {}},
    {"a new file gets the given mode", [](const QString &folder) { return folder + "/fresh.json"; },
     {.permissions = QFile::ReadOwner | QFile::WriteOwner}, plainWrite, true,
     [](const QString &folder) { return folder + "/fresh.json"; },
     [](const QString &folder) {
         EXPECT_EQ(modeOf(folder + "/fresh.json"), QFile::ReadOwner | QFile::WriteOwner);
     }},
};

class AtomicWriteTest : public testing::TestWithParam<AtomicWriteCase> {
protected:
    TempHome home;  // where writes note their temporary files
};

TEST_P(AtomicWriteTest, ReplacesWholeOrLeavesTheDestinationAlone)
{
    // Has to come before the row is arranged, as changing the owner would already fail for an
    // ordinary user.
    if (GetParam().needsSuperuser && ::geteuid() != 0)
        GTEST_SKIP() << "needs a file of another user";
    const AtomicWriteCase &row = GetParam();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.path();
    const QString path = row.arrange(folder);
    const QString replaced = row.replaced ? row.replaced(folder) : QString();
    // Taken after the row is arranged and before the write, so it is the state that a failed write
    // must leave.
    const QStringList before = everything(folder);
    const QByteArray contentBefore = replaced.isEmpty() ? QByteArray() : readAll(replaced);

    const auto written = row.write(path, newBytes, row.options);
    // A row may have made the folder read-only. The write permission comes back before the checks,
    // so that the scratch folder can be emptied at the end even if one of them fails.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_EQ(written.has_value(), row.succeeds) << (written ? QString() : written.error()).toStdString();
    // No temporary file is left beside the destination, whatever happened;
    // a successful write may only add the file it was asked to write.
    QStringList expected = before;
    if (row.succeeds && !expected.contains(QFileInfo(path).fileName())) {
        expected << QFileInfo(path).fileName();
        // The new name was appended at the end, while the listing is ordered by name. For a row
        // that writes over an existing file nothing is added, and the two listings must be equal
        // as they stand.
        expected.sort();
    }
    EXPECT_EQ(everything(folder), expected);
    if (!replaced.isEmpty()) {
        EXPECT_EQ(readAll(replaced), row.succeeds ? newBytes : contentBefore);
    }
    if (!row.succeeds) {
        EXPECT_FALSE(written.error().isEmpty());
        if (row.reason) {
            EXPECT_EQ(written.error(), QString::fromLatin1(row.reason));
        }
    }
    if (row.check)
        row.check(folder);
    // Nor is a note of one kept.
    EXPECT_EQ(everything(QuelboAtomicFile::unfinishedWritesFolder()), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(Rows, AtomicWriteTest, testing::ValuesIn(atomicWriteCases),
                         [](const testing::TestParamInfo<AtomicWriteCase> &info) {
                             QString name = QString::fromLatin1(info.param.name);
                             // GoogleTest allows just letters, digits and underscores in these
                             // names, and they must be unique. A run of other characters becomes
                             // one underscore: "a read-only folder fails" turns into
                             // "a_read_only_folder_fails".
                             name.replace(QRegularExpression("[^A-Za-z0-9]+"), "_");
                             return name.toStdString();
                         });

// What a link or a special file at the destination becomes, for the
// program's own file and for the user's document. Only a regular file is
// ever replaced; the device here is one made in the scratch folder when the
// test may make one (as root), else /dev/null, which no write opens.
TEST(AtomicWriteLinks, OwnFilesReplaceTheLinkDocumentsWriteThroughItAndNothingButAFileIsReplaced)
{
    using Kind = QuelboAtomicFile::Kind;
    // The new bytes stand in a regular file at the path itself, or went to the link's target with
    // the link kept, or nothing changed and an error came back.
    enum class Outcome { fileAtPath, writtenThrough, refused };
    enum class Stands { file, device, pipe, missing };
    const struct {
        const char *name;
        bool link;     // a link at the path to the thing outside; else the thing at the path
        Stands thing;
        Outcome own, document;
    } cases[] = {
        {"link to a file outside", true, Stands::file, Outcome::fileAtPath, Outcome::writtenThrough},
        {"link to a device", true, Stands::device, Outcome::fileAtPath, Outcome::refused},
        {"link to a named pipe", true, Stands::pipe, Outcome::fileAtPath, Outcome::refused},
        {"dangling link", true, Stands::missing, Outcome::fileAtPath, Outcome::writtenThrough},
        {"named pipe at the path", false, Stands::pipe, Outcome::refused, Outcome::refused},
        {"device at the path", false, Stands::device, Outcome::refused, Outcome::refused},
    };
    const bool canMakeDevices = ::geteuid() == 0;
    for (const auto &c : cases)
        for (const Kind kind : {Kind::own, Kind::document}) {
            const Outcome expected = kind == Kind::own ? c.own : c.document;
            SCOPED_TRACE(std::string(c.name) + (kind == Kind::own ? " (own file)" : " (document)"));
            if (c.thing == Stands::device && !c.link && !canMakeDevices)
                continue;  // no device may be made here, and none of the system's is put at risk
            // Made anew for each kind, because a write that replaces the link would leave the next
            // kind without one.
            TempHome home;
            QTemporaryDir folder, outside;
            const QString path = folder.filePath("state.json");
            QString thing = c.link ? outside.filePath("thing") : path;
            switch (c.thing) {
            case Stands::file: writePlain(thing, oldBytes); break;
            case Stands::pipe: ASSERT_EQ(::mkfifo(QFile::encodeName(thing).constData(), 0600), 0); break;
            case Stands::device:
                if (canMakeDevices)  // the null device's numbers, in the scratch folder
                    ASSERT_EQ(::mknod(QFile::encodeName(thing).constData(), S_IFCHR | 0600, makedev(1, 3)), 0);
                else
                    thing = QStringLiteral("/dev/null");
                break;
            case Stands::missing: break;
            }
            if (c.link)
                ASSERT_TRUE(QFile::link(thing, path));
            struct stat before {};
            // lstat looks at the thing without opening it or following a link. Opening a pipe that
            // has no writer would wait for ever.
            const bool thingExisted = ::lstat(QFile::encodeName(thing).constData(), &before) == 0;

            const auto written = QuelboAtomicFile::writeAtomically(path, newBytes, {.syncToDisk = false, .kind = kind});

            // An assertion, because the branch for refused writes reads the error, which exists
            // only when the write failed.
            ASSERT_EQ(written.has_value(), expected != Outcome::refused) << (written ? QString() : written.error()).toStdString();
            struct stat after {};
            const bool thingExists = ::lstat(QFile::encodeName(thing).constData(), &after) == 0;
            switch (expected) {
            case Outcome::fileAtPath:
                EXPECT_FALSE(QFileInfo(path).isSymLink());
                EXPECT_EQ(readAll(path), newBytes);
                // For the dangling link this means that the missing target was not created: the
                // new file belongs at the path, not at the link's far end.
                EXPECT_EQ(thingExists, thingExisted);
                if (thingExisted) {
                    EXPECT_EQ(after.st_mode, before.st_mode);
                    // The same inode and mode show that the thing outside is still the same
                    // object, not a new one under its name.
                    EXPECT_EQ(after.st_ino, before.st_ino);
                }
                if (c.thing == Stands::file)
                    EXPECT_EQ(readAll(thing), oldBytes);
                break;
            case Outcome::writtenThrough:
                EXPECT_TRUE(QFileInfo(path).isSymLink());
                // With the dangling link the target did not exist before, so here the write has to
                // create it.
                EXPECT_EQ(readAll(thing), newBytes);
                break;
            case Outcome::refused:
                // The message names what was written to and what stands there.
                EXPECT_TRUE(written.error().contains(path)) << written.error().toStdString();
                // The table refuses writes only for pipes and devices, so a choice between two
                // words is enough.
                EXPECT_TRUE(written.error().contains(c.thing == Stands::pipe ? "a named pipe" : "a device"))
                    << written.error().toStdString();
                EXPECT_EQ(QFileInfo(path).isSymLink(), c.link);
                ASSERT_TRUE(thingExists);
                EXPECT_EQ(after.st_mode, before.st_mode);
                EXPECT_EQ(after.st_ino, before.st_ino);
                break;
            }
            // Nothing is left beside the destination but what was there or was asked for.
            EXPECT_EQ(everything(folder.path()), QStringList{"state.json"});
        }
}

// Kills a real writer in a child process, adds two notes that must not lead to a removal, and then
// checks that the clean-up takes the dead writer's temporary file and nothing else.
TEST(AbandonedTemporaries, ASaveKilledHalfWayLeavesNothingForLong)
{
    TempHome home;
    QTemporaryDir project;
    const QString target = project.filePath(QStringLiteral("data.csv"));
    writePlain(target, "kept\n");
    // The writer dies in the middle of its write, as under kill -9: the
    // file-size limit ends it with a signal once the temporary file holds
    // a megabyte.
    const auto writeUntilKilled = [&target] {
        // SIGXFSZ dumps core by default, and no core file is wanted from a death that is planned.
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        // An ignored signal is inherited by a child process, and the write would then return an
        // error instead of ending the writer.
        std::signal(SIGXFSZ, SIG_DFL);
        // 1 << 20 is 1048576 bytes and the write below asks for eight times that, so it cannot
        // finish. The limit is not lifted again because it ends with the child.
        rlimit limited{1 << 20, 1 << 20};
        setrlimit(RLIMIT_FSIZE, &limited);
        (void)QuelboAtomicFile::writeAtomically(target, QByteArray(8 << 20, 'x'));
        // Reached only if the write did not kill the process. The plain exit then fails the check
        // for a death by signal.
        std::_Exit(0);
    };
    EXPECT_EXIT(writeUntilKilled(), testing::KilledBySignal(SIGXFSZ), "");
    QStringList left = everything(project.path());
    // Must hold before the next lines pick out the temporary file, which is whichever of the two
    // entries is not data.csv.
    ASSERT_EQ(left.size(), 2) << left.join(u' ').toStdString();
    EXPECT_TRUE(left.contains(QStringLiteral("data.csv")));
    const QString temporary = project.filePath(left.at(left.indexOf(QStringLiteral("data.csv")) == 0 ? 1 : 0));

    // What a later start must leave alone: a live writer's note (this
    // process's), and a note naming a file that is not one of ours.
    const QString folder = QuelboAtomicFile::unfinishedWritesFolder();
    const QString liveTemporary = project.filePath(QStringLiteral(".notes.txt.Ab12Cd"));
    writePlain(liveTemporary, "being written");
    // A note's name starts with the writer's process id, and its contents are the path of the
    // temporary file. With this process's id the writer counts as alive, so the file must stay.
    writePlain(folder + QStringLiteral("/%1.live0001").arg(::getpid()), QFile::encodeName(liveTemporary));
    const QString usersFile = project.filePath(QStringLiteral("notes.txt"));
    writePlain(usersFile, "the user's");
    // The number is above the highest process id Linux gives out, so no live writer protects this
    // note. What must save the user's file is its name, which is not that of a temporary file.
    writePlain(folder + QStringLiteral("/999999999.forged01"), QFile::encodeName(usersFile));

    // The killed child has been waited for by now, so its process id no longer stands for a
    // running writer. Its temporary file is the one removal counted; the forged note adds nothing.
    EXPECT_EQ(QuelboAtomicFile::removeAbandonedTemporaries(), 1);
    EXPECT_FALSE(QFileInfo::exists(temporary));
    EXPECT_EQ(readAll(target), "kept\n");
    EXPECT_TRUE(QFileInfo::exists(liveTemporary));
    EXPECT_EQ(readAll(usersFile), "the user's");
    // The notes of the killed writer and of the forged entry are both gone, though the file named
    // by the latter was kept.
    EXPECT_EQ(everything(folder), QStringList{QStringLiteral("%1.live0001").arg(::getpid())});
}
