// The problems surface: grouping and order, tooltips, and what it shows for
// each state of the analysis, over a real workspace model.
#include "PanelsFixture.h"
#include "tests/apps/quelbo/workspace/model/FakeEditorCoordinators.h"

#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/panels/QuelboProblemsSurface.h"
#include "apps/quelbo/workspace/panels/QuelboWorkspacePanels.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// Checks the problems surface at two levels. Its static functions are called on plain data, with
// no model or widget, while the other tests build a real surface over a workspace model with a
// listed project tree. Those tests write state into the model's parts and then either call
// refreshNow() and read content(), rows() and contentWidget(), or poll until the surface has
// followed by itself. The helper below builds the diagnostics for both levels, with a message
// derived from the id. Expectations name problems by that id.
QuelboProjectDiagnostic diagnostic(const QString &id, const QString &path, std::optional<QString> relative, int line, int column,
                                   const QString &severity)
{
    QuelboProjectDiagnostic d;
    d.id = id;
    d.filePath = path;
    d.relativePath = std::move(relative);
    d.line = line;
    d.column = column;
    d.severity = severity;
    d.message = QStringLiteral("message ") + id;
    return d;
}

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class ProblemsSurfaceTest : public PanelsTest {};

} // namespace

TEST(ProblemsGroupingTest, GroupsByFileSortsByLineAndColumnAndFilesInTheFileBrowsersOrder)
{
    const QList<QuelboProjectDiagnostic> diagnostics{
        diagnostic("a", "/p/file10.py", "file10.py", 3, 1, "error"),
        diagnostic("b", "/p/file9.py", "file9.py", 7, 2, "warning"),
        diagnostic("c", "/p/file10.py", "file10.py", 1, 5, "Warning"),
        diagnostic("d", "/p/file10.py", "file10.py", 1, 2, "ERROR"),
        diagnostic("e", "/p/file10.py", "file10.py", 1, 2, "information"),
        diagnostic("f", "/abs/zeta.py", std::nullopt, 1, 1, "note"),
    };
    const auto files = QuelboProblemsSurface::problemFiles(diagnostics);
    QStringList order;
    for (const auto &file : files) {
        QStringList ids;
        for (const auto &item : file.items)
            ids << item.id;
        // One string per file holds both orders at once: the files' order in the list and the
        // problems' order within each file.
        order << file.relativePath + QStringLiteral(": ") + ids.join(u',');
    }
    // The numbers in names compare as numbers, so file9 precedes file10. Within file10 the order
    // is 1:2 (d, e), 1:5 (c), 3:1 (a). The file without a relative path is shown under its full
    // path.
    EXPECT_EQ(order, (QStringList{"/abs/zeta.py: f", "file9.py: b", "file10.py: d,e,c,a"}));
    // Severities count without regard to case: "error" and "ERROR" make two errors and "Warning"
    // one warning. The "information" problem e adds nothing to the text.
    EXPECT_EQ(QuelboProblemsSurface::fileHelp(files[2]), QStringLiteral("file10.py \u2014 2 errors \u00B7 1 warning"));
    EXPECT_EQ(QuelboProblemsSurface::fileHelp(files[1]), QStringLiteral("file9.py \u2014 1 warning"));
    // A file whose only problem is a note has neither errors nor warnings to count, so the dash
    // and the counts are left off.
    EXPECT_EQ(QuelboProblemsSurface::fileHelp(files[0]), QStringLiteral("/abs/zeta.py"));
    EXPECT_EQ(QuelboProblemsSurface::severityLabel(QStringLiteral("ERROR")), QStringLiteral("Error"));
    // A severity outside the error and warning words, here "hint", still gets a label: Info.
    EXPECT_EQ(QuelboProblemsSurface::severityLabel(QStringLiteral("hint")), QStringLiteral("Info"));
    EXPECT_TRUE(QuelboProblemsSurface::problemFiles({}).isEmpty());
}

TEST_F(ProblemsSurfaceTest, WhatTheSurfaceShowsFollowsTheAnalysisState)
{
    // The second line matters below: "undefined_name" starts at column 9, the place that
    // diagnostic a points to and the reveal must reach.
    write("app.py", "x = 1\nvalue = undefined_name + other\n");
    auto model = makeListedModel();
    FakeNativeCoordinator native;
    // The fake coordinator stands in for the native editor and keeps a list of the calls it gets,
    // which is how the jump to a line and column is checked further down.
    workspaceParts(*model).editorBridge.activeEngine = QuelboEditorEngine::native;
    workspaceParts(*model).editorBridge.attach(&native);
    QuelboProblemsSurface surface(problemsSurfaceModels(model));
    surface.resize(500, 300);
    surface.show();
    surface.refreshNow();
    // The messages name the project by its folder, and the folder is temporary, so the expected
    // texts are built from its name.
    const QString name = QFileInfo(projectPath).fileName();
    // Not analysed yet (the embedded interpreter needs nothing for it).
    if (surface.content() == QuelboProblemsSurface::Content::empty) {
        auto *empty = qobject_cast<QuelboActionEmptyState *>(surface.contentWidget());
        ASSERT_TRUE(empty);
        EXPECT_EQ(empty->messageLabel()->text(), QStringLiteral("The ") + name + QStringLiteral(" project has not been analyzed yet."));
        EXPECT_EQ(empty->actions().first().title, QStringLiteral("Analyze Now"));
    } else {
        // Which of the two states appears depends on whether an analysis could run here, so both
        // are accepted.
        EXPECT_EQ(surface.content(), QuelboProblemsSurface::Content::notReady);
    }

    // Both problems are set together with an error to show which wins: the failure is shown even
    // though there are diagnostics to list.
    workspaceParts(*model).toolResults.setDiagnostics({diagnostic("a", file("app.py"), QStringLiteral("app.py"), 2, 9, "error"),
                                         diagnostic("b", file("app.py"), QStringLiteral("app.py"), 1, 1, "warning")});
    workspaceParts(*model).toolResults.setAnalysisError(QStringLiteral("pyright crashed"));
    surface.refreshNow();
    EXPECT_EQ(surface.content(), QuelboProblemsSurface::Content::failure);

    // A running analysis is shown in place of the failure seen just before.
    workspaceParts(*model).toolResults.beginProjectTask(QuelboProjectTask::analyze);
    surface.refreshNow();
    EXPECT_EQ(surface.content(), QuelboProblemsSurface::Content::analyzing);

    // The analysis ends before the other task begins, and the error is withdrawn, so what remains
    // is the pair of diagnostics set earlier, which are now listed.
    workspaceParts(*model).toolResults.finishProjectTask();
    workspaceParts(*model).toolResults.beginProjectTask(QuelboProjectTask::test); // another task does not count
    workspaceParts(*model).toolResults.setAnalysisError(std::nullopt);
    surface.refreshNow();
    ASSERT_EQ(surface.content(), QuelboProblemsSurface::Content::list);
    ASSERT_EQ(surface.rows().size(), 3);

    // A click opens the file at the line and marks the row; a header click collapses the group.
    QTest::mouseClick(surface.list()->viewport(), Qt::LeftButton, {}, surface.list()->visualRect(surface.list()->model()->index(2, 0)).center());
    EXPECT_EQ(surface.selected(), QStringLiteral("a"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(workspaceParts(*model).editorTabs.selectedFileURL());
    EXPECT_EQ(*workspaceParts(*model).editorTabs.selectedFileURL(), url("app.py"));
    // At the problem's column, not the start of its line.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !native.calls.filter(QStringLiteral("reveal")).isEmpty(); }));
    EXPECT_EQ(native.calls.filter(QStringLiteral("reveal")), QStringList{QStringLiteral("reveal app.py:2:9")});
    // Folding keeps the header row, so the count goes 3, 1, 3.
    surface.clickRow(0);
    EXPECT_EQ(surface.rows().size(), 1);
    surface.clickRow(0);
    EXPECT_EQ(surface.rows().size(), 3);

    // From the keyboard: Space on a file's header folds it, removing only its
    // rows; Return on a problem opens its place.
    QuelboThemedListView *list = surface.list();
    // The spies start after the mouse clicks above, so they count only what the keyboard does.
    QSignalSpy resets(list->model(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(list->model(), &QAbstractItemModel::rowsRemoved);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    ASSERT_EQ(list->currentRow(), 0);
    // The accessible text is the file's help text with the fold state added, so a screen reader
    // can tell whether the rows are shown.
    EXPECT_EQ(list->currentIndex().data(Qt::AccessibleTextRole).toString(), QStringLiteral("app.py \u2014 1 error \u00B7 1 warning, expanded"));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(surface.rows().size(), 1);
    // Two rows go in one removal, since rowsRemoved reports a range: folding must not take them
    // out one at a time.
    EXPECT_EQ(removed.count(), 1);
    // Return on a header unfolds it, while Return on a problem, as below, selects it.
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(surface.rows().size(), 3);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().data(QuelboProblemsListModel::ProblemIdRole).toString(), QStringLiteral("b"));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(surface.selected(), QStringLiteral("b"));
    // Folding, unfolding and opening all went through row changes. A reset would have lost the
    // current row that the Down key started from.
    EXPECT_EQ(resets.count(), 0);
}

TEST_F(ProblemsSurfaceTest, AfterAnAnalysisWithoutFindingsItSaysSo)
{
    // The analysis runs through the Helper: with it running and nothing
    // missing, there is nothing to ask of the user first.
    fake.route("GET", "/v1/status", FakeHelper::Response{200, R"({"ok":true,"version":"0.9.0","authenticated":true})"});
    auto model = makeListedModel();
    QuelboProjectTaskRecord record;
    record.task = QuelboProjectTask::analyze;
    // The stored record of a finished analyze task is what separates "No problems found" from "not
    // analyzed yet"; in both cases there are no diagnostics.
    workspaceParts(*model).project.projectStore().project.lastTaskResult = record;
    QuelboProblemsSurface surface(problemsSurfaceModels(model));
    surface.refreshNow();
    ASSERT_EQ(surface.content(), QuelboProblemsSurface::Content::empty);
    auto *empty = qobject_cast<QuelboActionEmptyState *>(surface.contentWidget());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->messageLabel()->text(), QStringLiteral("No problems found in ") + QFileInfo(projectPath).fileName() + u'.');
    EXPECT_EQ(empty->actions().first().title, QStringLiteral("Analyze Again"));
    EXPECT_EQ(empty->footnoteLabel()->text(), QStringLiteral("Result from the latest analysis. The complete output remains available in Run."));
}

// The project's environment is not ready for a whole-project analysis, yet
// the check after a save answered: a clean file reads "No problems", and
// the environment's message stays for when no analysis has come back.
TEST_F(ProblemsSurfaceTest, ACleanAnswerSaysNoProblemsEvenWhileTheEnvironmentIsNotReady)
{
    auto model = makeListedModel();
    workspaceParts(*model).project.projectStore().project.interpreterMode = QuelboInterpreterMode::helperVirtualEnvironment; // needs the Helper
    QuelboProblemsSurface surface(problemsSurfaceModels(model));
    surface.refreshNow();
    // An ASSERT, because the rest of the test is about leaving this state: from another starting
    // point the change to empty would prove nothing.
    ASSERT_EQ(surface.content(), QuelboProblemsSurface::Content::notReady) << "nothing analysed, and analysis cannot run";

    // The interpreter mode stays as it was, so the recorded result is the only thing that differs
    // between the two refreshes.
    workspaceParts(*model).project.projectStore().updateAnalyzeResult({}); // what the check after a save records
    surface.refreshNow();
    ASSERT_EQ(surface.content(), QuelboProblemsSurface::Content::empty);
    auto *empty = qobject_cast<QuelboActionEmptyState *>(surface.contentWidget());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->messageLabel()->text(), QStringLiteral("No problems found in ") + QFileInfo(projectPath).fileName() + u'.');
}

TEST(ProblemsCheckNoteTest, TheRunningCheckComesFirstThenTheWordOnAModifiedFile)
{
    using namespace std::chrono_literals;
    using Note = QuelboProblemsSurface::CheckNote;
    // The time is read once and passed in, and each check's start is set back from it, so the
    // seconds in the texts are exact and nothing has to wait.
    const auto now = std::chrono::steady_clock::now();
    const std::optional<QString> modified = QStringLiteral("/p/src/app.py");
    const struct {
        const char *what;
        QList<std::pair<QString, std::chrono::steady_clock::time_point>> checks;
        std::optional<QString> modified;
        std::optional<Note> note;
    } cases[] = {
        {"nothing runs, nothing changed", {}, std::nullopt, std::nullopt},
        {"the open file changed since its check", {}, modified, Note{QStringLiteral("app.py \u00b7 checked at last save"), false}},
        {"a check runs", {{QStringLiteral("/p/src/app.py"), now - 4s}}, std::nullopt,
         Note{QStringLiteral("Checking app.py\u2026 4 s"), true}},
        {"a check runs while the file changes again", {{QStringLiteral("/p/src/app.py"), now - 12s}}, modified,
         Note{QStringLiteral("Checking app.py\u2026 12 s"), true}},
        {"two checks: the one begun first, counted from its start",
         {{QStringLiteral("/p/b.py"), now - 2s}, {QStringLiteral("/p/a.py"), now - 9s}}, std::nullopt,
         Note{QStringLiteral("Checking a.py and 1 more\u2026 9 s"), true}},
    };
    // In the last case b.py is listed first but began 2 s ago, while a.py began 9 s ago: the note
    // names a.py, counts its 9 s and sums up the other as "1 more".
    for (const auto &c : cases)
        EXPECT_EQ(QuelboProblemsSurface::checkNote(c.checks, now, c.modified), c.note) << c.what;
}

TEST_F(ProblemsSurfaceTest, TheSurfaceSaysWhenItsDiagnosticsAreOfTheLastSaveAndWhileACheckRuns)
{
    write("app.py", "x = 1\n");
    auto model = makeListedModel();
    workspaceParts(*model).editorTabs.openFile(url("app.py"));
    QCoreApplication::processEvents();
    // The loaded text equals the file on disk, which gives the document state a clean starting
    // point to compare later edits with.
    workspaceParts(*model).documentState.documentDidLoad(QStringLiteral("x = 1\n"), url("app.py"));
    QuelboProblemsSurface surface(problemsSurfaceModels(model));
    surface.resize(500, 300);
    surface.show();
    surface.refreshNow();
    EXPECT_FALSE(surface.shownCheckNote()) << "saved and not being checked: nothing to say";

    attachEditor(*model, QStringLiteral("x = 1\ny = 2\n"));
    workspaceParts(*model).documentState.documentTextDidChange(QStringLiteral("x = 1\ny = 2\n"), url("app.py"));
    // Without this the next expectation could pass merely because the document was still
    // unmodified.
    ASSERT_TRUE(workspaceParts(*model).documentState.isDirty());
    surface.refreshNow();
    EXPECT_FALSE(surface.shownCheckNote()) << "modified, but nothing was ever checked: no word of a last save";

    workspaceParts(*model).project.projectStore().updateAnalyzeResult({}); // what a check after a save records
    workspaceParts(*model).toolResults.setDiagnostics({});
    // From here on refreshNow() is not called. QTRY_COMPARE runs the event loop while it polls, so
    // the surface has to notice the change in the model by itself.
    QTRY_COMPARE(surface.shownCheckNote(), QuelboProblemsSurface::CheckNote({QStringLiteral("app.py \u00b7 checked at last save"), false}));

    // The same path begins and ends the check, so the end below applies to the check begun here.
    const QString path = QFileInfo(projectPath + QStringLiteral("/app.py")).absoluteFilePath();
    workspaceParts(*model).toolResults.beginFileCheck(path);
    // The optional is tested before it is read, since there may be no note while polling. The
    // second condition waits for the running note to replace the one about the last save.
    QTRY_VERIFY(surface.shownCheckNote() && surface.shownCheckNote()->running);
    EXPECT_TRUE(surface.shownCheckNote()->text.startsWith(QStringLiteral("Checking app.py\u2026")));
    // The count must move to 1 s with no further change in the model, so the surface has to renew
    // the text as time passes. The line above leaves the seconds out because they depend on the
    // moment.
    QTRY_COMPARE_WITH_TIMEOUT(surface.shownCheckNote()->text, QStringLiteral("Checking app.py\u2026 1 s"), 3000);

    workspaceParts(*model).toolResults.endFileCheck(path);
    // The edit is still unsaved, so the end of the check brings the earlier note back instead of
    // clearing it.
    QTRY_COMPARE(surface.shownCheckNote(), QuelboProblemsSurface::CheckNote({QStringLiteral("app.py \u00b7 checked at last save"), false}));
}
