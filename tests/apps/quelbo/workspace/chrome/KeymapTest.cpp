#include "apps/quelbo/workspace/chrome/QuelboKeymap.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

using I = QuelboShortcutID;

TEST(KeymapTest, TheTableHasNoCollisionsAndNoDesktopKeys)
{
    const QStringList problems = QuelboKeymap::problems(QuelboKeymap::table());
    EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
}

TEST(KeymapTest, EveryShortcutHasOneRow)
{
    QSet<int> seen;
    for (const QuelboShortcut &s : QuelboKeymap::table())
        EXPECT_FALSE(seen.contains(int(s.id))) << s.title;
    for (const QuelboShortcut &s : QuelboKeymap::table())
        seen.insert(int(s.id));
    for (int id = 0; id <= int(I::hintRunCurrentFile); ++id)
        EXPECT_TRUE(seen.contains(id)) << "no row for shortcut " << id;
}

TEST(KeymapTest, ProblemsAreFound)
{
    auto row = [](I id, const char *title, const char *key) {
        return QuelboShortcut{id, "test", title, "", QKeySequence(QString::fromLatin1(key))};
    };
    struct Case {
        const char *what;
        QList<QuelboShortcut> rows;
        bool sound;
    };
    QuelboShortcut launcherOnly = row(I::launcherFocusSearch, "Search", "Ctrl+K");
    launcherOnly.windows = QuelboLauncherWindow;
    QuelboShortcut terminalCopy = row(I::terminalCopy, "Copy in terminal", "Ctrl+C");
    terminalCopy.scope = QuelboShortcutScope::terminal;
    QuelboShortcut terminalInterrupt = terminalCopy;
    terminalInterrupt.overridesWindow = true;
    QuelboShortcut paletteEsc = row(I::paletteClose, "Close", "Esc");
    paletteEsc.scope = QuelboShortcutScope::palette;
    QuelboShortcut editorEsc = paletteEsc;
    editorEsc.scope = QuelboShortcutScope::editor;
    QuelboShortcut goodHint = row(I::hintRunCurrentFile, "Run hint", "Ctrl+Shift+R");
    goodHint.kind = QuelboShortcutKind::hint;
    goodHint.names = I::runCurrentFile;
    QuelboShortcut strayHint = goodHint;
    strayHint.names.reset();
    QuelboShortcut wrongHint = goodHint;
    wrongHint.names = I::save;
    QuelboShortcut deadHint = strayHint;
    deadHint.sequence = QKeySequence(QStringLiteral("Ctrl+F8"));

    const Case cases[] = {
        {"two window actions", {row(I::save, "Save", "Ctrl+S"), row(I::saveAs, "Save As", "Ctrl+S")}, false},
        {"same key in different windows", {row(I::gitCommit, "Commit", "Ctrl+K"), launcherOnly}, true},
        {"focus key shadowing a menu", {row(I::copy, "Copy", "Ctrl+C"), terminalCopy}, false},
        {"terminal control byte", {row(I::copy, "Copy", "Ctrl+C"), terminalInterrupt}, true},
        {"same key, two focus scopes", {paletteEsc, editorEsc}, true},
        {"same key, one focus scope", {paletteEsc, paletteEsc}, false},
        {"lock screen", {row(I::reformatCode, "Reformat", "Ctrl+Alt+L")}, false},
        {"console switch", {row(I::showCoverage, "Coverage", "Ctrl+Alt+F6")}, false},
        {"super", {row(I::help, "Help", "Meta+H")}, false},
        {"hint naming its action", {row(I::runCurrentFile, "Run", "Ctrl+Shift+R"), row(I::save, "Save", "Ctrl+S"), goodHint}, true},
        {"hint showing another action's key", {row(I::runCurrentFile, "Run", "Ctrl+Shift+R"), strayHint}, false},
        {"hint naming a different action", {row(I::runCurrentFile, "Run", "Ctrl+Shift+R"), row(I::save, "Save", "Ctrl+S"), wrongHint},
         false},
        {"hint showing a key no action has", {row(I::runCurrentFile, "Run", "Ctrl+Shift+R"), deadHint}, false},
        {"action without a key", {row(I::save, "Save", "")}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuelboKeymap::problems(c.rows).isEmpty(), c.sound) << c.what;
}

TEST(KeymapTest, DesktopSequences)
{
    struct Case {
        const char *sequence;
        bool reserved;
    };
    const Case cases[] = {
        {"Ctrl+Alt+F1", true},   {"Ctrl+Alt+F12", true},   {"Ctrl+Alt+Left", true}, {"Ctrl+Alt+Down", true},
        {"Ctrl+Alt+T", true},    {"Ctrl+Alt+L", true},     {"Ctrl+Alt+Del", true},  {"Meta+E", true},
        {"Ctrl+Meta+D", true},   {"Alt+F4", true},         {"Ctrl+Alt+Shift+R", true},
        {"Ctrl+Alt+1", false},   {"Ctrl+Alt+Shift+L", false}, {"Ctrl+Shift+F6", false}, {"Alt+Left", false},
        {"Ctrl+F2", false},      {"F1", false},            {"Ctrl+Alt+R", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuelboKeymap::isDesktopReserved(QKeySequence(QString::fromLatin1(c.sequence))), c.reserved) << c.sequence;
}

TEST(KeymapTest, TextsAreLinuxForms)
{
    EXPECT_EQ(QuelboKeymap::text(I::editorOnly), "Ctrl+Alt+1");
    EXPECT_EQ(QuelboKeymap::text(I::help), "F1");
    EXPECT_EQ(QuelboKeymap::text(I::save), "Ctrl+S");
    EXPECT_EQ(QuelboKeymap::text(I::runCurrentFile), "Ctrl+Shift+R");
    EXPECT_EQ(QuelboKeymap::text(I::completeSymbol), "Ctrl+Space");
    EXPECT_EQ(QuelboKeymap::text(I::terminalCopy), "Ctrl+Shift+C");
    EXPECT_EQ(QuelboKeymap::text(I::editorAddCaret), "Alt+Click");
    EXPECT_EQ(QuelboKeymap::text(I::hintRunCurrentFile), QuelboKeymap::text(I::runCurrentFile));
    EXPECT_TRUE(QuelboKeymap::text(I::hintReplaceInProject).isEmpty());
    for (const QuelboShortcut &s : QuelboKeymap::table()) {
        const QString text = QuelboKeymap::text(s.id);
        for (const QChar glyph : QStringLiteral("⌘⌥⌃⇧"))
            EXPECT_FALSE(text.contains(glyph)) << s.title;
        EXPECT_FALSE(text.contains("Cmd") || text.contains("Command") || text.contains("Option")) << s.title;
    }
}

TEST(KeymapTest, TheDocumentShowsTheTable)
{
    QFile doc(QStringLiteral(QUELBO_SOURCE_DIR) + "/docs/keymap.md");
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(doc.readAll());
    EXPECT_TRUE(text.contains(QuelboKeymap::markdownTable()))
        << "docs/keymap.md is out of date; its table should read:\n" << QuelboKeymap::markdownTable().toStdString();
}
