/*
 * Sends lines through the logger and checks them where they come out: at a captured system-log
 * writer, in a file store in a temporary folder, and at an observer callback. The fixture's logger
 * has its own store, while ALog() is the process-wide logger that category lines and the export's
 * messages pass through. The syslog writer, ALog's observer and the category rules are global, so
 * they have to be put back for the next test. Later tests cover threads, reading with filters,
 * removal of old files and the export to a dated folder.
 */
#include "libs/utilities/QuelboLog.h"
#include "libs/utilities/QuelboUtilitiesLogging.h"

#include "support/TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdio>

#include <mutex>
#include <thread>

namespace {

// Format and message are kept apart so that a test can prove the message travels as an argument
// and is not merged into the format string.
struct SyslogRecord {
    int priority;
    QByteArray format;
    QByteArray message;
};

// Guards captured, since the concurrency test logs from several threads at once.
std::mutex capturedLock;
QList<SyslogRecord> captured;

// The writer is a plain function pointer and cannot carry the fixture along, hence the list at
// namespace scope. Appending turns both C strings into QByteArray copies, so the records do not
// depend on the caller's buffers.
void captureSyslog(int priority, const char *format, const char *message)
{
    std::lock_guard lock(capturedLock);
    captured.append({priority, format, message});
}

// A logger of its own with a store in a temporary folder, whose system-log
// records are captured at the writer seam.
class QuelboLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QuelboLog::setSyslogWriter(&captureSyslog);
        std::lock_guard lock(capturedLock);
        // The list outlives each test, so records from the one before have to go.
        captured.clear();
    }
    void TearDown() override
    {
        // A null writer brings the real one back. ALog's observer is removed as well, because it
        // may refer to locals of a test that left early through a failed ASSERT.
        QuelboLog::setSyslogWriter(nullptr);
        ALog().setObserver(std::nullopt);
    }
    QList<SyslogRecord> records()
    {
        std::lock_guard lock(capturedLock);
        // Hands out a copy taken under the lock, so callers can index it without holding the lock.
        return captured;
    }
    QStringList storedMessages()
    {
        QStringList out;
        // value() throws when the store cannot be read, which fails the test instead of passing
        // for an empty log.
        const QList<QuelboLogFileEntry> entries = logger.retrieveLogEntries().value();
        for (const QuelboLogFileEntry &entry : entries)
            out.append(entry.composedMessage);
        return out;
    }

    // The order of these members matters: logger takes store, and store takes the folder's path.
    // Destruction runs backwards, so the folder is removed last.
    QTemporaryDir storeDir;
    std::shared_ptr<QuelboLogFile> store = std::make_shared<QuelboLogFile>(storeDir.path());
    QuelboLog logger{store};
};

// Listed from least to most severe; the threshold test logs in this order and compares the
// observed levels in the same order.
constexpr QuelboLogLevel kAllLevels[] = {QuelboLogLevel::debug,   QuelboLogLevel::info,     QuelboLogLevel::base,
                                      QuelboLogLevel::warning, QuelboLogLevel::error,    QuelboLogLevel::critical,
                                      QuelboLogLevel::fault};

TEST(QuelboLogValues, RawValuesOutsideTheRangeBuildNoLevel)
{
    // 0 and 6 are the two ends of the range, 7 and -1 the first values outside it.
    EXPECT_EQ(logLevelFromRaw(0), QuelboLogLevel::debug);
    EXPECT_EQ(logLevelFromRaw(6), QuelboLogLevel::fault);
    EXPECT_FALSE(logLevelFromRaw(7));
    EXPECT_FALSE(logLevelFromRaw(-1));
    EXPECT_EQ(appEnvironmentFromRaw(QStringLiteral("prd")), QuelboAppEnvironment::prd);
    // The name is matched with its case, so a capital letter is enough to get nothing.
    EXPECT_FALSE(appEnvironmentFromRaw(QStringLiteral("Dev")));
}

TEST_F(QuelboLogTest, EachLevelHasItsPriorityAndPrefixInSyslogAndTheStore)
{
    struct Case {
        QuelboLogLevel level;
        int priority;
        const char *format;
        const char *composed;
    };
    // Warning shares LOG_ERR with error, and fault shares LOG_CRIT with critical; only the prefix
    // tells them apart. Base carries no prefix, so its composed text equals the message.
    const Case cases[] = {
        {QuelboLogLevel::debug, LOG_DEBUG, "DEBUG %s", "DEBUG m"}, {QuelboLogLevel::info, LOG_INFO, "INFO %s", "INFO m"},
        {QuelboLogLevel::base, LOG_NOTICE, "%s", "m"},             {QuelboLogLevel::warning, LOG_ERR, "WARN %s", "WARN m"},
        {QuelboLogLevel::error, LOG_ERR, "ERR %s", "ERR m"},       {QuelboLogLevel::critical, LOG_CRIT, "CRIT %s", "CRIT m"},
        {QuelboLogLevel::fault, LOG_CRIT, "FAULT %s", "FAULT m"},
    };
    for (const Case &c : cases)
        logger.log(QStringLiteral("m"), c.level);

    const QList<SyslogRecord> written = records();
    const auto stored = logger.retrieveLogEntries().value();
    // The sizes are asserted first because the loop below indexes both lists.
    ASSERT_EQ(written.size(), 7);
    ASSERT_EQ(stored.size(), 7);
    for (int i = 0; i < 7; ++i) {
        // The facility is combined with the priority by OR: LOG_USER is 8 and LOG_ERR is 3, so an
        // error line arrives as 11.
        EXPECT_EQ(written[i].priority, LOG_USER | cases[i].priority) << i;
        EXPECT_EQ(written[i].format, cases[i].format) << i;
        EXPECT_EQ(written[i].message, "m") << i;
        EXPECT_EQ(stored[i].level, cases[i].level);
        EXPECT_EQ(stored[i].composedMessage, QString::fromLatin1(cases[i].composed));
    }
}

TEST_F(QuelboLogTest, ThresholdFollowsTheEnvironment)
{
    struct Case {
        std::optional<QuelboAppEnvironment> env;
        QList<QuelboLogLevel> passing;
    };
    const QList<QuelboLogLevel> all(std::begin(kAllLevels), std::end(kAllLevels));
    // A logger that was not configured lets everything through, just as dev does. Under prd, debug
    // and info are dropped and five of the seven levels remain.
    const Case cases[] = {
        {std::nullopt, all},
        {QuelboAppEnvironment::dev, all},
        {QuelboAppEnvironment::prd,
         {QuelboLogLevel::base, QuelboLogLevel::warning, QuelboLogLevel::error, QuelboLogLevel::critical, QuelboLogLevel::fault}},
    };
    for (const Case &c : cases) {
        // A new logger for each case keeps the threshold of the previous one from carrying over.
        QuelboLog fresh{std::make_shared<QuelboLogFile>(storeDir.path())};
        if (c.env)
            fresh.configure(*c.env);
        QList<QuelboLogLevel> observed;
        fresh.setObserver([&](const QuelboLogEntry &entry) { observed.append(entry.level); });
        {
            // The number of records is compared per case, so those of the case before are cleared.
            std::lock_guard lock(capturedLock);
            captured.clear();
        }
        for (QuelboLogLevel level : kAllLevels)
            fresh.log(QStringLiteral("line"), level);
        EXPECT_EQ(observed, c.passing);
        EXPECT_EQ(records().size(), c.passing.size());
        // The cases share one folder, yet the count must cover this case's lines alone.
        EXPECT_EQ(fresh.retrieveLogEntries().value().size(), c.passing.size());
        fresh.store().reopen();
    }
}

Q_LOGGING_CATEGORY(foreignCategory, "elsewhere.library")

// A library's own category lines (qCWarning and the like) reach the process
// log through the message handler with the level of their message type;
// lines of categories that are not the application's keep their old way.
TEST_F(QuelboLogTest, CategoryLinesReachTheProcessLogWithTheirTypesLevel)
{
    QList<QuelboLogEntry> seen;
    ALog().setObserver([&](const QuelboLogEntry &entry) { seen.append(entry); });
    qCDebug(quelboUtilitiesLog) << "d";
    qCInfo(quelboUtilitiesLog) << "i";
    // The text looks like a format string with no argument to match. It must arrive as the message
    // under "WARN %s" and not be expanded.
    qCWarning(quelboUtilitiesLog).noquote() << "100% %s";
    qCCritical(quelboUtilitiesLog) << "c";
    qCWarning(foreignCategory) << "not ours";
    // The observer holds seen by reference and ALog outlives this test, so it is taken off before
    // the list goes out of scope.
    ALog().setObserver(std::nullopt);

    // A critical category line arrives at the error level, not at critical, and the line of the
    // foreign category is missing.
    const QList<QPair<QuelboLogLevel, QString>> expected{{QuelboLogLevel::debug, "d"},
                                                         {QuelboLogLevel::info, "i"},
                                                         {QuelboLogLevel::warning, "100% %s"},
                                                         {QuelboLogLevel::error, "c"}};
    QList<QPair<QuelboLogLevel, QString>> got;
    for (const QuelboLogEntry &entry : seen)
        got.append({entry.level, entry.message});
    EXPECT_EQ(got, expected);
    const QList<SyslogRecord> written = records();
    ASSERT_EQ(written.size(), 4);
    // Index 2 is the warning, which was the third line logged.
    EXPECT_EQ(written[2].priority, LOG_USER | LOG_ERR);
    EXPECT_EQ(written[2].format, "WARN %s");
    EXPECT_EQ(written[2].message, "100% %s");
}

Q_LOGGING_CATEGORY(sampleLibraryLog, "quelbo.sample_library")

// A library logs through the logger with its own category: the line keeps the
// logger's level and prefix, and the category's rules (QT_LOGGING_RULES) can
// silence that library alone.
TEST_F(QuelboLogTest, ALibrarysChannelLogsUnderItsCategoryAndObeysItsRules)
{
    QList<QuelboLogEntry> seen;
    ALog().setObserver([&](const QuelboLogEntry &entry) { seen.append(entry); });
    ALog(sampleLibraryLog()).logWarn(QStringLiteral("first"));
    // The rule silences warnings of this one category. Filter rules hold for the whole process, so
    // the empty rule set further down is needed to keep them from reaching other tests.
    QLoggingCategory::setFilterRules(QStringLiteral("quelbo.sample_library.warning=false"));
    ALog(sampleLibraryLog()).warning(QStringLiteral("silenced"));
    ALog().warning(QStringLiteral("others still log"));
    QLoggingCategory::setFilterRules(QString());
    ALog().setObserver(std::nullopt);

    QStringList messages;
    for (const QuelboLogEntry &entry : seen)
        messages.append(entry.message);
    // "silenced" is gone, while the line logged without the category passes although it has the
    // same level.
    EXPECT_EQ(messages, (QStringList{"first", "others still log"}));
    ASSERT_FALSE(records().isEmpty());
    EXPECT_EQ(records().first().format, "WARN %s");
    EXPECT_EQ(records().first().message, "first");
}

TEST_F(QuelboLogTest, ShorthandsUseTheirLevelsAndLogInfoIsPlain)
{
    // The prd threshold shows the difference between info and logInfo: info is dropped with debug
    // and logVerbose, whereas logInfo gets through and is written without a prefix.
    logger.configure(QuelboAppEnvironment::prd);
    logger.debug(QStringLiteral("a"));
    logger.logVerbose(QStringLiteral("b"));
    logger.info(QStringLiteral("c"));
    logger.logInfo(QStringLiteral("plain"));
    logger.base(QStringLiteral("base"));
    logger.logWarn(QStringLiteral("w"));
    logger.warning(QStringLiteral("w2"));
    logger.logError(QStringLiteral("e"));
    logger.error(QStringLiteral("e2"));
    logger.critical(QStringLiteral("c2"));
    logger.fault(QStringLiteral("f"));
    // Eleven calls leave eight entries. The first record to reach syslog is therefore "plain",
    // with "%s" alone as its format.
    EXPECT_EQ(storedMessages(), (QStringList{"plain", "base", "WARN w", "WARN w2", "ERR e", "ERR e2", "CRIT c2", "FAULT f"}));
    EXPECT_EQ(records().first().format, "%s");
}

TEST_F(QuelboLogTest, PercentSignsStayLiteralAndNewlinesSurviveTheStore)
{
    // The message holds a real line feed, a backslash followed by the letter n, and a carriage
    // return. The store has to keep the first two apart when it reads the text back.
    const QString message = QStringLiteral("100% %s %d %n\nsecond line\\n \r end");
    logger.error(message);
    ASSERT_EQ(records().size(), 1);
    EXPECT_EQ(records()[0].format, "ERR %s");
    EXPECT_EQ(records()[0].message, message.toUtf8());

    // One record per line in the file, read back exactly.
    QFile file(store->filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The single line feed is the end of the record, so the one inside the message must have been
    // stored in another form.
    EXPECT_EQ(file.readAll().count('\n'), 1);
    EXPECT_EQ(storedMessages(), QStringList{QStringLiteral("ERR ") + message});

}

// Where no system log socket exists, the real writer prints the composed
// line to standard error, the "%" still literal.
TEST_F(QuelboLogTest, WithoutASystemLogLinesGoToStandardError)
{
    // With a log socket present the real writer would not use standard error, and there would be
    // nothing to capture.
    if (::access("/dev/log", F_OK) == 0)
        GTEST_SKIP() << "this machine has a system log; its lines go to syslog(3)";
    QuelboLog::setSyslogWriter(nullptr);
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("stderr.txt"));
    // Flushing first keeps text that is already buffered out of the capture file. The second
    // flush, before the descriptor is restored, makes sure the lines logged here do land in it.
    std::fflush(stderr);
    // Keeps a duplicate of the original descriptor, the only way back once dup2 has replaced it.
    const int saved = ::dup(STDERR_FILENO);
    const int file = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, STDERR_FILENO);
    // No assertion stands between redirecting and restoring, because an early return would leave
    // the rest of the run writing to this file.
    logger.warning(QStringLiteral("disk 100% full %s %d"));
    logger.logInfo(QStringLiteral("plain"));
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(file);
    QFile captured(dir.filePath("stderr.txt"));
    ASSERT_TRUE(captured.open(QIODevice::ReadOnly));
    EXPECT_EQ(captured.readAll(), "WARN disk 100% full %s %d\nplain\n");
}

TEST_F(QuelboLogTest, ObserverCanBeRemovedAndIsReleased)
{
    // The closure will hold a copy of token. Once the local pointer is reset that copy is the only
    // owner, so watch expires exactly when the logger lets go of the observer.
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    QStringList seen;
    logger.setObserver([&seen, token](const QuelboLogEntry &entry) { seen.append(entry.message); });
    token.reset();
    logger.error(QStringLiteral("one"));
    // observer() returns a temporary that ends with this statement, so it does not keep token
    // alive for the check below.
    ASSERT_TRUE(logger.observer().has_value());
    logger.setObserver(std::nullopt);
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(logger.observer().has_value());
    logger.error(QStringLiteral("two"));
    EXPECT_EQ(seen, QStringList{QStringLiteral("one")});
}

TEST_F(QuelboLogTest, ObserverThatLogsGetsItsOwnEntryWithoutDeadlock)
{
    QList<QuelboLogEntry> seen;
    // The observer calls back into the logger that is calling it, which would hang if the logger
    // still held its lock. Testing for "outer" ends the recursion: the nested "inner" entry is
    // only recorded.
    logger.setObserver([&](const QuelboLogEntry &entry) {
        seen.append(entry);
        if (entry.message == QStringLiteral("outer")) {
            logger.warning(QStringLiteral("inner"));
            logger.setObserver(logger.observer()); // the lock is free here too
        }
    });
    // Taken before logging, as the lower bound for the entry's timestamp.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    logger.error(QStringLiteral("outer"));
    ASSERT_EQ(seen.size(), 2);
    // "outer" comes first because the observer appends the entry before it logs the nested line.
    EXPECT_EQ(seen[0].message, QStringLiteral("outer"));
    EXPECT_EQ(seen[0].level, QuelboLogLevel::error);
    EXPECT_GE(seen[0].timestamp, before);
    EXPECT_EQ(seen[1].message, QStringLiteral("inner"));
    EXPECT_EQ(seen[1].level, QuelboLogLevel::warning);
}

TEST_F(QuelboLogTest, ConcurrentWritersKeepEveryRecordWhole)
{
    // Atomic because the observer is called from the writing threads.
    std::atomic<int> observed{0};
    logger.setObserver([&](const QuelboLogEntry &) { ++observed; });
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t] {
            // The hundred x characters make each record long, so a write torn by another thread
            // would no longer match the pattern below.
            for (int i = 0; i < kLines; ++i)
                logger.error(QStringLiteral("thread %1 line %2 ").arg(t).arg(i) + QString(100, QLatin1Char('x')));
        });
    // Replaces the observer 200 times during the writes with one that counts the same way. The
    // total must still be 8 * 200 = 1600, so each entry has to reach exactly one observer,
    // whichever is set at the time.
    std::thread swapper([this, &observed] {
        for (int i = 0; i < 200; ++i)
            logger.setObserver([&observed](const QuelboLogEntry &) { ++observed; });
    });
    // All threads are joined before the first ASSERT, since destroying a joinable std::thread
    // terminates the program.
    for (auto &thread : threads)
        thread.join();
    swapper.join();

    const auto entries = logger.retrieveLogEntries().value();
    ASSERT_EQ(entries.size(), kThreads * kLines);
    // The anchors demand a whole record, and a single digit is enough for thread numbers 0 to 7.
    const QRegularExpression whole(QStringLiteral("^ERR thread \\d line \\d+ x{100}$"));
    for (const QuelboLogFileEntry &entry : entries)
        ASSERT_TRUE(whole.match(entry.composedMessage).hasMatch()) << entry.composedMessage.toStdString();
    EXPECT_EQ(observed.load(), kThreads * kLines);
}

TEST_F(QuelboLogTest, RetrieveFiltersByStartDateAndPredicateAndSkipsTornRecords)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // These go straight to the store, past the logger, so their time can be chosen and the prefix
    // has to be part of the text.
    store->append(now.addSecs(-7200), QuelboLogLevel::error, QStringLiteral("ERR old"));
    store->append(now.addSecs(-10), QuelboLogLevel::base, QStringLiteral("recent"));
    store->append(now, QuelboLogLevel::warning, QStringLiteral("WARN newest"));
    {
        QFile file(store->filePath());
        ASSERT_TRUE(file.open(QIODevice::Append));
        // Bad records, and a last record still being written (no line feed yet).
        file.write("2026-01-01T00:00:00.000Z\t9\tlevel out of range\nnot a record\n"
                   + QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8() + "\t4\tERR half a mess");
    }

    // Only the three complete records count. The one with level 9, the line that is no record and
    // the tail without a line feed are passed over, and none of them makes the call fail.
    EXPECT_EQ(logger.retrieveLogEntries().value().size(), 3);
    // A start 60 seconds back leaves out the entry that is two hours old and keeps the one from
    // ten seconds ago.
    const auto fromRecent = logger.retrieveLogEntries(now.addSecs(-60)).value();
    ASSERT_EQ(fromRecent.size(), 2);
    EXPECT_EQ(fromRecent[0].composedMessage, QStringLiteral("recent"));
    // With no start date only the predicate decides: it drops the base entry and keeps the error
    // and the warning, oldest first.
    const auto warnings = logger.retrieveLogEntries(
        std::nullopt, QuelboLogFilePredicate([](const QuelboLogFileEntry &e) { return e.level >= QuelboLogLevel::warning; })).value();
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_EQ(warnings[1].composedMessage, QStringLiteral("WARN newest"));

    // An unreadable store is an error for the caller, not an empty answer.
    QFile::setPermissions(store->filePath(), QFileDevice::WriteOwner);
    if (!QFile(store->filePath()).open(QIODevice::ReadOnly)) { // root reads anything
        EXPECT_FALSE(logger.retrieveLogEntries().has_value());
    }
}

TEST_F(QuelboLogTest, FirstWriteRemovesOnlyOldLogsOfEarlierProcessesAndReadsOnlyItsOwn)
{
    QTemporaryDir dir;
    const auto makeLog = [&](const QString &name, int ageDays) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The record is valid and dated now, so if it is missing from the result later, that is
        // because it sits in another file and not because of its time.
        file.write(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8() + "\t4\tERR other process\n");
        // Written out before the time is set, because a later write would renew the modification
        // time.
        file.flush();
        file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-ageDays), QFileDevice::FileModificationTime);
    };
    // Ten days is old enough to be removed and one day is not. notes.txt is just as old as the
    // first file but has a different kind of name, so age alone does not decide.
    makeLog(QStringLiteral("20200101-000000-11.log"), 10);
    makeLog(QStringLiteral("20200101-000000-12.log"), 1);
    makeLog(QStringLiteral("notes.txt"), 10);

    auto own = std::make_shared<QuelboLogFile>(dir.path());
    QuelboLog other{own};
    // The first write is what triggers the removal, so the checks on the files come after it.
    other.error(QStringLiteral("mine"));

    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("20200101-000000-11.log"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("20200101-000000-12.log"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("notes.txt"))));
    const auto entries = other.retrieveLogEntries().value();
    // The log that was kept also holds a readable record, yet only this store's own line comes
    // back.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].composedMessage, QStringLiteral("ERR mine"));
}

TEST_F(QuelboLogTest, ProcessStoreLivesUnderCaches)
{
    TempHome home;
    // The process store is shared by the whole run, so it is reopened before its path is compared
    // with the temporary cache folder.
    QuelboLogFile::process().reopen();
    ALog().fault(QStringLiteral("to the cache"));
    const QString path = QuelboLogFile::process().filePath();
    EXPECT_TRUE(path.startsWith(home.cacheHome() + QStringLiteral("/Quelbo/logs/"))) << path.toStdString();
    // The process id ends the file name, which keeps the logs of different processes apart.
    EXPECT_TRUE(path.endsWith(QStringLiteral("-%1.log").arg(QCoreApplication::applicationPid())));
    QuelboLogFile::process().reopen();
}

// Adds a temporary home for the exported files and collects what ALog receives. The inherited
// TearDown removes the observer while alogLines still exists, since members are destroyed only
// after it has run.
class QuelboLogExportTest : public QuelboLogTest {
protected:
    void SetUp() override
    {
        // The base part has to run first: it installs the capturing writer and empties the record
        // list.
        QuelboLogTest::SetUp();
        ALog().setObserver([this](const QuelboLogEntry &entry) { alogLines.append(entry); });
    }
    TempHome home;
    QList<QuelboLogEntry> alogLines;
};

TEST_F(QuelboLogExportTest, EmptyWindowGivesAnEmptyFileInADatedFolder)
{
    // The store has no entries yet, and an empty result still produces a file and a URL.
    const std::optional<QUrl> url = logger.returnLogEntriesFileUrl(QDateTime());
    ASSERT_TRUE(url.has_value());
    ASSERT_TRUE(url->isLocalFile());
    const QFileInfo file(url->toLocalFile());
    EXPECT_EQ(file.fileName(), QStringLiteral("log.txt"));
    EXPECT_EQ(file.dir().dirName().size(), QStringLiteral("MMddyyyy-HHmmss").size());
    // The pattern adds to the length check above: eight digits, a hyphen and six digits make the
    // fifteen characters.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{8}-\\d{6}$")).match(file.dir().dirName()).hasMatch());
    EXPECT_EQ(file.absolutePath(), home.appSupport() + QStringLiteral("/supportLogs/") + file.dir().dirName());
    // The export's own test lines go to ALog and not to this logger, so they do not appear in the
    // file.
    EXPECT_EQ(file.size(), 0);

    // The three test lines and the closing line go through ALog.
    QStringList messages;
    for (const QuelboLogEntry &entry : alogLines)
        messages.append(entry.message);
    EXPECT_EQ(messages, (QStringList{"Testing Error", "Testing normal", "Testing debug",
                                     QStringLiteral("Log created at: ") + url->toString()}));
    EXPECT_EQ(alogLines.last().level, QuelboLogLevel::info);
}

TEST_F(QuelboLogExportTest, WritesTheLastHourComposedMessages)
{
    // 3700 seconds is 100 more than an hour, just outside the window that is exported.
    store->append(QDateTime::currentDateTimeUtc().addSecs(-3700), QuelboLogLevel::error, QStringLiteral("ERR too old"));
    logger.error(QStringLiteral("boom"));
    logger.logInfo(QStringLiteral("two\nlines"));
    // The start date lies three years back, yet the entry above stays out of the file, so the
    // argument does not widen the window beyond the last hour.
    const std::optional<QUrl> url = logger.returnLogEntriesFileUrl(QDateTime::currentDateTime().addYears(-3));
    ASSERT_TRUE(url.has_value());
    QFile file(url->toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each message is followed by a space and two line feeds, and the line feed inside the second
    // message is written as it is.
    EXPECT_EQ(file.readAll(), "ERR boom \n\ntwo\nlines \n\n");
}

TEST_F(QuelboLogExportTest, FailureIsLoggedAsErrorAndGivesNothing)
{
    // The parent folder must exist, or the blocking file could not be created in it.
    ASSERT_TRUE(QDir().mkpath(home.appSupport()));
    QFile blocker(home.appSupport() + QStringLiteral("/supportLogs"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should go

    EXPECT_FALSE(logger.returnLogEntriesFileUrl(QDateTime()).has_value());
    ASSERT_FALSE(alogLines.isEmpty());
    // Only the start of the message is compared, leaving the wording of the cause open.
    EXPECT_TRUE(alogLines.last().message.startsWith(QStringLiteral("Error! ")));
    EXPECT_EQ(alogLines.last().level, QuelboLogLevel::error);
}

} // namespace
