// Rename Symbol's edits as both editors make them, on real files: what the
// plan refuses, and what it writes for the files that are not on screen.
#include "apps/quelbo/editor/common/QuelboRenamePlan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Sets up a rename of greet to welcome in a temporary project, with a.py as the file on screen and
// outside.py beside the project folder. GoogleTest builds a new fixture for each test, so changes
// to the files or to `input` do not carry over.
class RenamePlanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("project")));
        write(QStringLiteral("project/a.py"), "def greet():\n    return 1\n");
        write(QStringLiteral("project/c.py"), "import a\na.greet()\n");
        write(QStringLiteral("outside.py"), "from a import greet\n");
        // The byte E9 opens a multi-byte sequence in UTF-8, and the line feed after it cannot
        // continue one, so this file fails to decode.
        write(QStringLiteral("project/latin1.py"), "# caf\xe9\na.greet()\n");
        // Starts with the three bytes of a UTF-8 byte-order mark, which decode to one character
        // before "import".
        write(QStringLiteral("project/marked.py"), "\xEF\xBB\xBFimport a\na.greet()\n");
        input.symbol = QStringLiteral("greet");
        input.newName = QStringLiteral("welcome");
        input.projectURL = QUrl::fromLocalFile(path(QStringLiteral("project")));
        input.shownURL = QUrl::fromLocalFile(path(QStringLiteral("project/a.py")));
        input.shownText = QStringLiteral("def greet():\n    return 1\n");
    }
    QString path(const QString &relative) const { return root.filePath(relative); }
    // The assertion returns from this helper alone; a test body that calls it carries on after a
    // failed open.
    void write(const QString &relative, const QByteArray &bytes)
    {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QuelboRenamePlan::Definition at(const QString &relative, qint64 line, qint64 column) const
    {
        return {path(relative), std::nullopt, line, column};
    }

    QTemporaryDir root;
    QuelboRenamePlan::Input input;
};

TEST_F(RenamePlanTest, RefusesBeforeAnyEditIsMade)
{
    // Where a row mixes references, the first is a good one, so the row shows that a single bad
    // place refuses the whole plan. The outside.py and latin1.py positions do point at greet; what
    // refuses them is the file's location and its encoding.
    const struct {
        const char *what;
        QList<QuelboRenamePlan::Definition> references;
        bool shownReadOnly;
        const char *message;
    } cases[] = {
        {"a reference outside the project", {at("project/a.py", 1, 5), at("outside.py", 1, 15)}, false,
         "Nothing was renamed. The rename would change files outside the project: "},
        {"a file that is not UTF-8", {at("project/a.py", 1, 5), at("project/latin1.py", 2, 3)}, false,
         "Nothing was renamed. “latin1.py” could not be read as UTF-8 text."},
        {"a place that holds another name", {at("project/a.py", 1, 5), at("project/c.py", 1, 1)}, false,
         "Nothing was renamed. “c.py” no longer holds the symbol where the language server found it."},
        {"a reference past the end of the shown text", {at("project/a.py", 9, 1)}, false,
         "Nothing was renamed. “a.py” no longer holds the symbol where the language server found it."},
        {"the shown file open for reading only", {at("project/a.py", 1, 5), at("project/c.py", 2, 3)}, true,
         "Nothing was renamed. “a.py” is open for reading only."},
        {"no references", {}, false, "No rename edits were returned. The symbol may not be renameable."},
    };
    for (const auto &c : cases) {
        // `input` is shared by all rows, so the flag is set anew for each one; otherwise the
        // read-only row would leak into the one after it.
        input.shownReadOnly = c.shownReadOnly;
        const auto plan = QuelboRenamePlan::make(input, c.references);
        ASSERT_FALSE(plan.has_value()) << c.what;
        // Compares the start alone, because the message about outside files goes on after the
        // colon.
        EXPECT_TRUE(plan.error().startsWith(QString::fromUtf8(c.message))) << c.what << ": " << plan.error().toStdString();
    }
}

TEST_F(RenamePlanTest, EditsTheShownTextAndKeptSessionsAndWritesTheOtherFiles)
{
    // b.py is open in a kept session: the session takes the same edits as
    // its file.
    write(QStringLiteral("project/b.py"), "from a import greet\n");
    // Plays the lookup of kept sessions: b.py has text, and an empty optional for other keys means
    // that no session holds them. The key is made with the plan's own function so that both sides
    // spell the file alike.
    input.keptText = [this](const QString &key) -> std::optional<QString> {
        if (key == QuelboRenamePlan::key(QUrl::fromLocalFile(path(QStringLiteral("project/b.py")))))
            return QStringLiteral("from a import greet\n");
        return std::nullopt;
    };
    const auto plan = QuelboRenamePlan::make(
        input, {at("project/a.py", 1, 5), at("project/b.py", 1, 15), at("project/marked.py", 2, 3), at("project/a.py", 1, 5)});
    ASSERT_TRUE(plan.has_value()) << plan.error().toStdString();
    ASSERT_TRUE(plan->shownEdits.has_value());
    EXPECT_EQ(*plan->shownEdits, (QList<QuelboUndoEdit>{{{4, 5}, QStringLiteral("welcome")}})) << "a repeated reference is one edit";
    ASSERT_EQ(plan->keptEdits.size(), 1);
    // "from a import " is 14 characters long, so column 15 becomes offset 14; the 5 is the length
    // of greet.
    EXPECT_EQ(plan->keptEdits[0].second, (QList<QuelboUndoEdit>{{{14, 5}, QStringLiteral("welcome")}}));
    // b.py and marked.py are to be written to disk. a.py is missing because its change goes
    // through the shown edits.
    ASSERT_EQ(plan->files.files.size(), 2);
    EXPECT_EQ(plan->files.files[0].newText, QStringLiteral("from a import welcome\n"));
    EXPECT_EQ(plan->files.files[1].newText, QString(QChar(0xFEFF)) + QStringLiteral("import a\na.welcome()\n"))
        << "the byte-order mark stays, and columns count without it";
    // The repeated a.py reference counts once, and b.py counts as one file although it appears in
    // both the kept edits and the files to write: 1 + 1 + 1 edits.
    EXPECT_EQ(plan->summary(input.newName), QStringLiteral("Renamed to welcome\n3 edits across 3 files"));

    ASSERT_TRUE(QuelboProjectReplace::apply(plan->files).has_value());
    QFile marked(path(QStringLiteral("project/marked.py")));
    ASSERT_TRUE(marked.open(QIODevice::ReadOnly));
    EXPECT_EQ(marked.readAll(), QByteArray("\xEF\xBB\xBFimport a\na.welcome()\n"));
}

TEST(RenamePlan, SymbolNames)
{
    for (const char *name : {"greet", "_private", "Value2"})
        EXPECT_TRUE(QuelboRenamePlan::isSymbolName(QString::fromLatin1(name))) << name;
    // The name with a trailing line feed matters: a pattern ending in a plain "$" can match before
    // a final line break and would let it through.
    for (const char *name : {"", "2nd", "a-b", "a b", "greet\n", "a.b"})
        EXPECT_FALSE(QuelboRenamePlan::isSymbolName(QString::fromLatin1(name))) << name;
}

} // namespace
