/*
 * Builds project snapshots by hand and compares the texts that QuelboHelperStatusPresentation
 * derives from them with a table of expected wordings. Each row pairs a snapshot with the
 * overview, badge, version and help lines it should give, and one loop checks them field by field.
 * No Helper, window or event loop takes part, so a row's outcome rests on its snapshot alone.
 */
#include "apps/quelbo/helper_setup/QuelboHelperStatusPresentation.h"
#include "apps/quelbo/project/QuelboProjectSnapshot.h"

#include <gtest/gtest.h>

namespace {

// The status word follows available, so the two cannot disagree within a row. The version goes in
// untouched, even for an unavailable Helper, which lets a row pair Off with 1.4.0.
QuelboProjectSnapshot snapshot(bool available, std::optional<QString> version, QuelboInterpreterMode mode)
{
    QuelboProjectSnapshot s;
    s.helperAvailable = available;
    s.helperStatus = available ? QStringLiteral("On") : QStringLiteral("Off");
    s.helperVersion = std::move(version);
    s.interpreterMode = mode;
    return s;
}

} // namespace

TEST(HelperStatusPresentation, WordsTheHelperAsTheProjectSeesIt)
{
    const QString venvLine = QStringLiteral(
        "Project .venv creation, dependency installs, project tasks, and project package tools use the optional Helper.");
    const QString closing = QStringLiteral("The Helper is optional, user-installed, and not bundled with Quelbo.");
    const struct {
        const char *name;
        QuelboProjectSnapshot snapshot;
        QString overview;
        QString badge;
        // Empty means no version may be shown, which covers both a reported version of nothing but
        // blanks and a Helper that is off.
        std::optional<QString> version;
        QStringList help;
    } cases[] = {
        {"connected with a padded version", snapshot(true, QStringLiteral(" 1.4.0\n"), QuelboInterpreterMode::helperVirtualEnvironment),
         QStringLiteral("On 1.4.0"), QStringLiteral("Helper On"), QStringLiteral("1.4.0"),
         {QStringLiteral("Quelbo Helper is connected."), QStringLiteral("Version: 1.4.0"), venvLine, closing}},
        {"connected without a version", snapshot(true, QStringLiteral("  "), QuelboInterpreterMode::helperVirtualEnvironment),
         QStringLiteral("On"), QStringLiteral("Helper On"), std::nullopt,
         {QStringLiteral("Quelbo Helper is connected."), venvLine, closing}},
        {"not available, a version still reported", snapshot(false, QStringLiteral("1.4.0"), QuelboInterpreterMode::embedded),
         QStringLiteral("Off"), QStringLiteral("Helper Off"), std::nullopt,
         {QStringLiteral("Quelbo Helper is not connected."), QStringLiteral("The embedded runtime still works without Helper."),
          QStringLiteral("Embedded Python runs inside Quelbo; full project pip support requires Helper-backed modes."), closing}},
        {"custom interpreter", snapshot(true, QStringLiteral("2.0"), QuelboInterpreterMode::custom), QStringLiteral("On 2.0"),
         QStringLiteral("Helper On"), QStringLiteral("2.0"),
         {QStringLiteral("Quelbo Helper is connected."), QStringLiteral("Version: 2.0"),
          QStringLiteral("Custom Python interpreters run through the optional Helper."), closing}},
    };
    for (const auto &c : cases) {
        const QuelboHelperStatusPresentation p(c.snapshot);
        EXPECT_EQ(p.overviewText, c.overview) << c.name;
        // Derived from the overview column: On 1.4.0 must give Helper: On 1.4.0.
        EXPECT_EQ(p.statusStripText, QStringLiteral("Helper: ") + c.overview) << c.name;
        EXPECT_EQ(p.sidebarBadgeText, c.badge) << c.name;
        EXPECT_EQ(p.versionText, c.version) << c.name;
        // The presentation holds its help as one string, so a missing, extra or reordered line
        // fails here.
        EXPECT_EQ(p.help, c.help.join(QLatin1Char('\n'))) << c.name;
        EXPECT_EQ(p.isAvailable, c.snapshot.helperAvailable) << c.name;
        EXPECT_FALSE(p.isLoading) << c.name;
    }
}
