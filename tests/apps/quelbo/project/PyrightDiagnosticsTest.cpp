/*
 * Turns type-checker output into diagnostics and compares them. One test runs pyright under node
 * on a small Python file and passes both output streams to the store; the next feeds the same
 * method hand-made JSON in odd shapes. Results are matched by id, which joins path, line, column
 * and position in the report. A separate test covers cutting long task output for a preview.
 */
#include "ProjectStoreFixture.h"

#include "apps/quelbo/project/QuelboProjectStore.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

// Later arg() calls also search the text already put in, so file must not hold a marker such as
// %2, and nothing is escaped for JSON. Line and character count from zero. extra lands right after
// the range object, so it has to start with a comma.
QByteArray entry(const QString &file, int line, int character, const char *extra = "")
{
    return QStringLiteral(R"({"file": "%1", "severity": "error", "message": "m", "range": {"start": {"line": %2, "character": %3}, "end": {"line": 0, "character": 0}}%4})")
        .arg(file)
        .arg(line)
        .arg(character)
        .arg(QString::fromLatin1(extra))
        .toUtf8();
}

} // namespace

TEST_F(ProjectStoreTest, ReadsTheReportOfTheRealTypeChecker)
{
    const QString node = QStandardPaths::findExecutable("node");
    const QString pyright = QStringLiteral(QUELBO_SOURCE_DIR) + "/node_modules/pyright/index.js";
    if (node.isEmpty() || !QFileInfo::exists(pyright))
        GTEST_FAIL() << "the set-up installs this, yet: node or the npm pyright is not installed";

    const QString root = makeFolder("code/typed");
    writeFile(root + "/src/a.py", "def f(x: int) -> int:\n    return x\n\nf('text')\nundefined_name\n");
    QProcess process;
    process.setWorkingDirectory(root);
    process.start(node, {pyright, "--outputjson", "src/a.py"});
    // The exit code is not checked, because pyright ends with a nonzero one when it reports
    // errors, as it must here.
    ASSERT_TRUE(process.waitForFinished(120000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());

    QuelboProjectStore store(root, false);
    const auto diagnostics = store.pyrightDiagnostics(QuelboProjectTask::analyze, out, err);
    ASSERT_GE(diagnostics.size(), 2) << out.toStdString();
    for (const auto &d : diagnostics) {
        EXPECT_EQ(d.filePath, root + "/src/a.py");
        EXPECT_EQ(d.relativePath, QString("src/a.py"));
    }
    // f('text'): the argument is reported where it starts.
    EXPECT_EQ(diagnostics[0].severity, "error");
    EXPECT_EQ(diagnostics[0].line, 4);
    // The opening quote of 'text' is character 2 counted from zero, hence column 3.
    EXPECT_EQ(diagnostics[0].column, 3);
    EXPECT_EQ(diagnostics[0].id, root + "/src/a.py:4:3:0");
    EXPECT_EQ(diagnostics[0].rule, QString("reportArgumentType"));
    bool undefinedName = false;
    for (const auto &d : diagnostics)
        undefinedName |= d.line == 5 && d.column == 1 && d.rule == QString("reportUndefinedVariable");
    EXPECT_TRUE(undefinedName);

    store.updateAnalyzeResult(diagnostics);
    EXPECT_FALSE(store.project.lastTaskResult->ok);
    // The task kind decides whether a report is looked for: the same output yields nothing for a
    // test task.
    EXPECT_TRUE(store.pyrightDiagnostics(QuelboProjectTask::test, out, err).isEmpty());
}

TEST_F(ProjectStoreTest, ReportShapes)
{
    const QString root = makeFolder("code/report");
    QuelboProjectStore store(root, false);
    const QString a = root + "/src/a.py";
    struct Case {
        const char *name;
        std::optional<QString> out;
        std::optional<QString> err;
        QStringList expectedIDs;
    };
    auto report = [](const QList<QByteArray> &entries) {
        QByteArray joined;
        for (const auto &e : entries)
            joined += (joined.isEmpty() ? "" : ",") + e;
        return QString::fromUtf8(R"({"version": "1", "generalDiagnostics": [)" + joined + "]}");
    };
    const QList<Case> cases = {
        {"empty list", report({}), std::nullopt, {}},
        {"positions count skipped entries",
         report({entry(a, 0, 0), entry("", 1, 1), entry(a, 2, 2), entry(a, 0, 4, R"(, "rule": "reportX")")}), {},
         {a + ":1:1:0", a + ":3:3:2", a + ":1:5:3"}},
        {"same place twice", report({entry(a, 0, 4), entry(a, 0, 4)}), {}, {a + ":1:5:0", a + ":1:5:1"}},
        {"entry without range spoils the report",
         QString(R"({"generalDiagnostics": [{"file": "x.py", "severity": "error", "message": "m"}]})"), {}, {}},
        {"report on standard error", QString(" \n\t"), report({entry(a, 9, 0)}), {a + ":10:1:0"}},
        {"progress line on standard output hides standard error", QString("Searching..."), report({entry(a, 9, 0)}), {}},
        {"not json", QString("Traceback (most recent call last)"), {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList ids;
        for (const auto &d : store.pyrightDiagnostics(QuelboProjectTask::analyze, c.out, c.err))
            ids << d.id;
        EXPECT_EQ(ids, c.expectedIDs);
    }
    const auto outside = store.pyrightDiagnostics(QuelboProjectTask::analyze, report({entry("/elsewhere/b.py", 0, 0)}), {});
    ASSERT_EQ(outside.size(), 1);
    EXPECT_FALSE(outside[0].relativePath.has_value());
    EXPECT_FALSE(outside[0].rule.has_value());
}

TEST(TaskOutputPreviewTest, KeepsTheEnd)
{
    EXPECT_FALSE(trimmedTaskOutputPreview(std::nullopt).has_value());
    EXPECT_FALSE(trimmedTaskOutputPreview(QString(" \n")).has_value());
    // The newlines around it are trimmed before counting, so 4002 characters become 4000 and
    // nothing is cut.
    const QString exact(4000, 'x');
    EXPECT_EQ(trimmedTaskOutputPreview("\n" + exact + "\n"), exact);
    // With 4001 characters the first one goes; the dots and newline come on top of the 4000 kept.
    const QString longer = "A" + QString(4000, 'y');
    EXPECT_EQ(trimmedTaskOutputPreview(longer), "...\n" + QString(4000, 'y'));
}
