/*
 * Checks how the state file is read and how timeline entries are built from it. Reads go through
 * QuelboWidgetStateFile and give an outcome and perhaps a record; QuelboWidgetProvider turns a
 * path and a time into an entry with a project name, a tip index and the time to ask again.
 * StateLog captures what a read logs, so the table of file contents can check the log along with
 * the result. Times are mostly passed in as fixed values, which keeps midnight and year-end cases
 * repeatable.
 */
#include "apps/widgets/QuelboWidgetProvider.h"
#include "apps/widgets/QuelboWidgetStateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Collects the lines of the "widget-state" log category while it lives.
class StateLog {
public:
    // The message handler is one for the whole process, so the previous one is kept and two
    // StateLogs must end in reverse order of their start.
    StateLog() { previous_ = qInstallMessageHandler(&StateLog::collect); }
    ~StateLog()
    {
        // The old handler comes back before the list is emptied, so no late line is left over for
        // the next test.
        qInstallMessageHandler(previous_);
        lines().clear();
    }
    // Qt takes a plain function as handler, with no object to go with it, so the lines live in a
    // static list that instances share.
    static QStringList &lines()
    {
        static QStringList collected;
        return collected;
    }
    // Matches any line that contains the needle: "read_" finds every outcome, "warning
    // read_failed" only that outcome at that level.
    int count(const QString &needle) const { return int(lines().filter(needle).size()); }

private:
    static void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        // The category may be null and is tested before it is compared. Kept lines start with
        // their level, as in "warning read_failed".
        if (context.category && QByteArray(context.category) == "widget-state")
            lines().append(QStringLiteral("%1 %2").arg(type == QtInfoMsg ? "info" : type == QtWarningMsg ? "warning" : "other", message));
    }
    QtMessageHandler previous_ = nullptr;
};

using Outcome = QuelboWidgetStateFile::Outcome;

// One row of the table: what the file holds and what a read must make of it. Missing contents mean
// no file, while an empty QByteArray means a file of zero bytes, and the two have different
// outcomes.
struct ReadCase {
    const char *what;
    std::optional<QByteArray> contents; // none: no file at all
    Outcome outcome;
    std::optional<QString> projectName;
    const char *logLine;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase; otherwise a failing row would not be shown by its description.
void PrintTo(const ReadCase &row, std::ostream *out) { *out << row.what; }

class StateFileReadTest : public ::testing::TestWithParam<ReadCase> {};

} // namespace

// Whatever the file holds, the entry is built: a record gives its name,
// anything else gives none, and each read leaves exactly one log line.
TEST_P(StateFileReadTest, ReadsTheRecordOrNothing)
{
    const ReadCase &row = GetParam();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("widget-state.json"));
    // The QFile closes at the end of this block, which flushes the bytes to disk before the read.
    if (row.contents) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*row.contents);
    }
    StateLog log;
    const QuelboWidgetStateReading reading = QuelboWidgetStateFile::read(path);
    EXPECT_EQ(reading.outcome, row.outcome);
    EXPECT_EQ(reading.record.has_value(), row.outcome == Outcome::succeeded);
    // Counted before timeline() reads the same path again below, as that could add a line and
    // break the count of one.
    EXPECT_EQ(log.count(QStringLiteral("read_")), 1) << log.lines().join('\n').toStdString();
    EXPECT_EQ(log.count(QString::fromLatin1(row.logLine)), 1);
    // A file that does not decode is an error; the others are not.
    EXPECT_EQ(log.count(QStringLiteral("warning read_failed")), row.outcome == Outcome::failed ? 1 : 0);

    // A fixed time, so the tip index below is compared for one known day.
    const QDateTime now(QDate(2026, 3, 4), QTime(10, 0));
    const QuelboWidgetEntry entry = QuelboWidgetProvider::timeline(path, now).entry;
    EXPECT_EQ(entry.projectName, row.projectName);
    // The tip of the day does not depend on the file.
    EXPECT_EQ(entry.tipIndex, QuelboWidgetProvider::tipIndexFor(now));
}

// The rows that succeed are objects with text under projectName and a number under updatedAt.
// Further keys and their order do not matter, and neither does the size of the number: 0 and 1e300
// both pass.
INSTANTIATE_TEST_SUITE_P(
    Contents, StateFileReadTest,
    ::testing::Values(
        ReadCase{"no file yet", std::nullopt, Outcome::unavailable, std::nullopt, "read_unavailable"},
        ReadCase{"empty file", QByteArray(), Outcome::failed, std::nullopt, "read_failed"},
        ReadCase{"cut off in the middle of a write", QByteArray(R"({"projectName":"Dem)"), Outcome::failed, std::nullopt, "read_failed"},
        ReadCase{"not JSON", QByteArray("\x89PNG\r\n\x1a\n garbage"), Outcome::failed, std::nullopt, "read_failed"},
        ReadCase{"an array", QByteArray(R"(["Demo", 1])"), Outcome::failed, std::nullopt, "read_failed"},
        ReadCase{"an empty object", QByteArray("{}"), Outcome::failed, std::nullopt, "read_failed"},
        ReadCase{"only the name", QByteArray(R"({"projectName":"Demo"})"), Outcome::failed, std::nullopt, "read_failed"},
        ReadCase{"the date as text", QByteArray(R"({"projectName":"Demo","updatedAt":"2026-03-04T10:00:00Z"})"),
                 Outcome::failed, std::nullopt, "read_failed"},
        ReadCase{"the name as a number", QByteArray(R"({"projectName":7,"updatedAt":1})"), Outcome::failed, std::nullopt, "read_failed"},
        ReadCase{"a further key, keys in any order", QByteArray(R"({"extra":[1],"updatedAt":786000000.25,"projectName":"Demo"})"),
                 Outcome::succeeded, QStringLiteral("Demo"), "read_succeeded"},
        ReadCase{"an empty name is a name", QByteArray(R"({"projectName":"","updatedAt":0})"), Outcome::succeeded, QString(),
                 "read_succeeded"},
        ReadCase{"a date no calendar holds", QByteArray(R"({"projectName":"Far","updatedAt":1e300})"), Outcome::succeeded,
                 QStringLiteral("Far"), "read_succeeded"}));

TEST(WidgetStateFileTest, WithoutALocationNothingIsRead)
{
    // Must exist before the read, or the line it logs would not be collected.
    StateLog log;
    const QuelboWidgetStateReading reading = QuelboWidgetStateFile::read(std::nullopt);
    // No location at all ends like a file that is not there yet, not like a damaged one.
    EXPECT_EQ(reading.outcome, Outcome::unavailable);
    EXPECT_EQ(log.count(QStringLiteral("read_unavailable")), 1);
    EXPECT_FALSE(QuelboWidgetProvider::timeline(std::nullopt, QDateTime::currentDateTime()).entry.projectName);
}

// What is not a file in the file's place is not read: a folder, a named pipe
// (which would block the reader) or a link to a device that never ends.
TEST(WidgetStateFileTest, WhatIsNotAFileInTheFilesPlaceIsUnavailable)
{
    QTemporaryDir folder;
    const QString directory = folder.filePath(QStringLiteral("folder.json"));
    ASSERT_TRUE(QDir().mkpath(directory));
    const QString pipe = folder.filePath(QStringLiteral("pipe.json"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString zero = folder.filePath(QStringLiteral("zero.json"));
    // On Unix this makes a symbolic link, so what counts is the kind of its target and not that of
    // the link.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    for (const QString &path : {directory, pipe, zero})
        EXPECT_EQ(QuelboWidgetStateFile::read(path).outcome, Outcome::unavailable) << path.toStdString();
}

// A record an earlier version left under "iCloud/Documents" is read until
// one stands in the file's own place, which then wins.
TEST(WidgetStateFileTest, TheRecordOfAnEarlierVersionIsReadUntilOneStandsInItsPlace)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Quelbo/widget-state.json"));
    // read() is handed only the path of the file's own place, so it has to find this one from
    // there.
    const QString earlier = folder.filePath(QStringLiteral("Quelbo/iCloud/Documents/widget-state.json"));
    // Returns false when the open fails or fewer bytes are written than given. The file closes on
    // return, so its contents are complete before the next read.
    const auto put = [](const QString &file, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(put(earlier, R"({"projectName":"Old","updatedAt":1})"));
    auto reading = QuelboWidgetStateFile::read(path);
    // Stops the test here when there is no record, since the next line dereferences it.
    ASSERT_TRUE(reading.record);
    EXPECT_EQ(reading.record->projectName, QStringLiteral("Old"));
    // The earlier file is left where it is, so from here on both exist and the read has to choose.
    ASSERT_TRUE(put(path, R"({"projectName":"New","updatedAt":2})"));
    reading = QuelboWidgetStateFile::read(path);
    ASSERT_TRUE(reading.record);
    EXPECT_EQ(reading.record->projectName, QStringLiteral("New"));
}

TEST(WidgetStateFileTest, TheDateCountsSecondsFrom2001InUtc)
{
    // Half a second before 2001-01-01 00:00:00 UTC is 2000-12-31 23:59:59.500, so this covers both
    // a negative count and a fraction of a second.
    const auto record = QuelboWidgetStateFile::decode(R"({"projectName":"Demo","updatedAt":-0.5})");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->updatedAt, QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59, 500), Qt::UTC));
}

// The tip steps through the seven tips one local day at a time, changing at
// midnight, 6 followed by 0.
TEST(WidgetProviderTest, TheTipOfTheDayStepsAtLocalMidnight)
{
    // The era's first days: day 1 shows tip 1, day 7 wraps to 0.
    const struct {
        QDate day;
        qint64 tip;
    } known[] = {{QDate(1, 1, 1), 1}, {QDate(1, 1, 6), 6}, {QDate(1, 1, 7), 0}, {QDate(1, 1, 8), 1}};
    // Noon is well away from both midnights, so only the date decides the tip.
    for (const auto &row : known)
        EXPECT_EQ(QuelboWidgetProvider::tipIndexFor(QDateTime(row.day, QTime(12, 0))), row.tip) << row.day.toString().toStdString();

    // Nine days in a row are more than one round of seven, so the step from 6 to 0 must turn up
    // whatever tip the first day has.
    const QDate start(2026, 12, 14);
    bool sawWrap = false;
    for (int k = 0; k < 9; ++k) {
        const QDate day = start.addDays(k);
        // The last millisecond of the day, to be compared with the first moment of the same day
        // and of the next.
        const qint64 before = QuelboWidgetProvider::tipIndexFor(QDateTime(day, QTime(23, 59, 59, 999)));
        const qint64 morning = QuelboWidgetProvider::tipIndexFor(QDateTime(day, QTime(0, 0)));
        const qint64 after = QuelboWidgetProvider::tipIndexFor(QDateTime(day.addDays(1), QTime(0, 0)));
        EXPECT_GE(before, 0);
        EXPECT_LE(before, 6);
        EXPECT_EQ(morning, before) << "the tip holds all day";
        // With before at 6, (6 + 1) % 7 gives 0; with before at 2 it gives 3.
        EXPECT_EQ(after, (before + 1) % 7) << day.toString(Qt::ISODate).toStdString();
        sawWrap = sawWrap || (before == 6 && after == 0);
    }
    EXPECT_TRUE(sawWrap);
    // The local day decides, not the UTC one.
    const QDateTime localLate(QDate(2026, 12, 18), QTime(23, 30), QTimeZone(-10 * 3600));
    // 23:30 at ten hours behind UTC is 09:30 UTC on the 19th. The expected day is that of the
    // machine's own zone, so on a machine set to UTC it is the 19th and not the 18th written
    // above.
    EXPECT_EQ(QuelboWidgetProvider::tipIndexFor(localLate),
              QuelboWidgetProvider::tipIndexFor(QDateTime(localLate.toLocalTime().date(), QTime(12, 0))));
}

TEST(WidgetProviderTest, ATimelineHoldsOneEntryAndAsksAgainAfterThirtyMinutes)
{
    const QDateTime ten(QDate(2026, 12, 18), QTime(10, 0));
    // No state file is needed here, as only the times are checked.
    const QuelboWidgetTimeline timeline = QuelboWidgetProvider::timeline(std::nullopt, ten);
    EXPECT_EQ(timeline.entry.date, ten);
    EXPECT_EQ(timeline.refreshAfter, QDateTime(QDate(2026, 12, 18), QTime(10, 30)));
    // Across midnight too.
    const QDateTime late(QDate(2026, 12, 31), QTime(23, 45));
    EXPECT_EQ(QuelboWidgetProvider::timeline(std::nullopt, late).refreshAfter, QDateTime(QDate(2027, 1, 1), QTime(0, 15)));
}

TEST(WidgetProviderTest, ThePlaceholderNamesASampleProjectAndTheFirstTip)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QuelboWidgetEntry entry = QuelboWidgetProvider::placeholder(now);
    EXPECT_EQ(entry.date, now);
    // A fixed index, unlike the tip of the day that a timeline entry carries.
    EXPECT_EQ(entry.tipIndex, 0);
    EXPECT_EQ(entry.projectName, QStringLiteral("My Python Project"));
}
