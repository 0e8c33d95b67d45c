#include "support/TempHome.h"

#include "apps/quelbo/shell/QuelboDesktopWidgetState.h"
#include "apps/widgets/QuelboWidgetProvider.h"
#include "apps/widgets/QuelboWidgetStateFile.h"

#include <gtest/gtest.h>

// The application writes the state file where it keeps its data; the widgets
// program, with a name of its own, finds it there and reads back what was
// written, for names in any script.
TEST(StateFromShellTest, TheWidgetsReadWhatTheApplicationWrote)
{
    TempHome home;
    const auto written = QuelboDesktopWidgetState::stateFileURL();
    ASSERT_TRUE(written);
    const auto read = QuelboWidgetStateFile::location();
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, *written);

    for (const QString &name : {QStringLiteral("first"), QStringLiteral("Été – 計画 \"quoted\"")}) {
        const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
        {
            QuelboDesktopWidgetState writer;
            writer.publish(name);
            writer.waitForWrites();
        }
        const QuelboWidgetStateReading reading = QuelboWidgetStateFile::read(read);
        ASSERT_EQ(reading.outcome, QuelboWidgetStateFile::Outcome::succeeded) << name.toStdString();
        EXPECT_EQ(reading.record->projectName, name);
        EXPECT_GE(reading.record->updatedAt, before);
        EXPECT_LE(reading.record->updatedAt, QDateTime::currentDateTimeUtc().addMSecs(1));
        EXPECT_EQ(QuelboWidgetProvider::timeline(read, QDateTime::currentDateTime()).entry.projectName, name);
    }
}
