/*
 * Covers the general pane: the launch-at-login toggle, whose state is an autostart desktop entry
 * on disk, and the button that opens the guide. The entry's text is first checked alone, mainly
 * the quoting of the program path, then the pane is clicked and the file it wrote or removed is
 * examined. Paths and the guide callback are handed to the pane through its services, which keeps
 * the entry inside the temporary home.
 */
#include "apps/quelbo/preferences/QuelboGeneralSettingsPane.h"
#include "libs/platform/QuelboLoginItem.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "support/TempHome.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Gives what follows the first "Exec=", whose 5 characters are skipped, or an empty string when
// there is no such line.
QString entryExec(const QString &text)
{
    for (const QString &line : text.split('\n'))
        if (line.startsWith("Exec="))
            return line.mid(5);
    return {};
}

TEST(LoginItem, ExecLineQuotesThePathAndRefusesControlCharacters)
{
    // Escaping happens twice: once for the quoted argument and once for the string value of a
    // desktop entry. So a quote first becomes \" and then \\", and one backslash ends as four. A
    // percent sign is doubled because a single one starts a field code.
    const struct {
        const char *path;
        const char *exec;
    } cases[] = {
        {"/opt/quelbo/bin/quelbo", R"("/opt/quelbo/bin/quelbo")"},
        {"/home/a b/quelbo", R"("/home/a b/quelbo")"},
        {R"(/home/"q"/quelbo)", R"("/home/\\"q\\"/quelbo")"},
        {"/home/$(x)/`y`/quelbo", R"("/home/\\$(x)/\\`y\\`/quelbo")"},
        {R"(/home/back\slash/quelbo)", R"("/home/back\\\\slash/quelbo")"},
        {"/home/100%/quelbo", R"("/home/100%%/quelbo")"},
    };
    for (const auto &c : cases) {
        const auto text = QuelboLoginItem::entryText(QString::fromUtf8(c.path));
        ASSERT_TRUE(text) << c.path;
        EXPECT_EQ(entryExec(*text), QString::fromUtf8(c.exec)) << c.path;
    }
    // A line break in the path would start a second Exec line in the entry, so no text is returned
    // at all.
    EXPECT_FALSE(QuelboLoginItem::entryText("/home/a\nExec=evil/quelbo"));
    EXPECT_FALSE(QuelboLoginItem::entryText("/home/a\tb/quelbo"));
    EXPECT_FALSE(QuelboLoginItem::entryText(""));
}

class GeneralPaneTest : public TempHomeTest {
protected:
    QString entry() const { return home.configHome() + "/autostart/quelbo.desktop"; }
    // The program path has a space in it, so the written entry also shows that quoting is applied.
    // Without a guide the callback is an empty std::function.
    QuelboGeneralSettingsPane::Services services(std::function<void()> guide = {}) const
    {
        return {std::move(guide), entry(), "/opt/Quelbo Test/bin/quelbo"};
    }
};

TEST_F(GeneralPaneTest, LaunchAtLoginWritesAndRemovesTheAutostartEntry)
{
    QuelboSettingsStore::standard().reload();
    EXPECT_EQ(QuelboLoginItem::entryPath(), entry());
    QuelboGeneralSettingsPane pane(services());
    EXPECT_FALSE(pane.launchAtLoginToggle()->isChecked());

    pane.launchAtLoginToggle()->click();
    QFile file(entry());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\nType=Application\nName=Quelbo\n"));
    EXPECT_EQ(entryExec(text), R"("/opt/Quelbo Test/bin/quelbo")");
    EXPECT_TRUE(QuelboLoginItem::isEnabled(entry()));
    // A pane built later reads the state from the entry.
    EXPECT_TRUE(QuelboGeneralSettingsPane(services()).launchAtLoginToggle()->isChecked());
    EXPECT_FALSE(QuelboSettingsStore::standard().contains("settings1")) << "the settings document is not touched";

    pane.launchAtLoginToggle()->click();
    // Off means that the file is gone, not that it is marked as disabled.
    EXPECT_FALSE(QFile::exists(entry()));
    EXPECT_FALSE(pane.launchAtLoginToggle()->isChecked());
}

TEST_F(GeneralPaneTest, EntrySwitchedOffByTheDesktopCountsAsOff)
{
    ASSERT_TRUE(QuelboLoginItem::setEnabled(true, "/usr/bin/quelbo", entry()));
    QFile file(entry());
    ASSERT_TRUE(file.open(QIODevice::Append));
    // The file and its Exec line remain, so the state has to come from the content and not from
    // the file merely existing.
    file.write("Hidden=true\n");
    file.close();
    EXPECT_FALSE(QuelboGeneralSettingsPane(services()).launchAtLoginToggle()->isChecked());
}

TEST_F(GeneralPaneTest, AFailedChangeSaysWhyAndKeepsTheToggleTrue)
{
    // The autostart folder's place is a file: nothing can be written there.
    QFile blocker(home.configHome() + "/autostart");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QuelboGeneralSettingsPane pane(services());
    pane.launchAtLoginToggle()->click();
    // click() has already ticked the box when the write fails, so the pane must untick it again.
    EXPECT_FALSE(pane.launchAtLoginToggle()->isChecked());
    EXPECT_TRUE(pane.loginError()->text().startsWith("Quelbo could not change its login item: "));
}

TEST_F(GeneralPaneTest, OpenShowsTheGuideAndIsOffWithoutOne)
{
    int opened = 0;
    QuelboGeneralSettingsPane pane(services([&] { ++opened; }));
    pane.openGuideButton()->click();
    pane.openGuideButton()->click();
    EXPECT_EQ(opened, 2);
    EXPECT_FALSE(QuelboGeneralSettingsPane(services()).openGuideButton()->isEnabled());
}

} // namespace
