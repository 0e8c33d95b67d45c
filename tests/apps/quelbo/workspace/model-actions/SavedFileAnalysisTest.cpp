/*
 * Saves Python files through a workspace model and checks what the analysis that follows leaves in
 * the results. Two tests route a fake Helper's status and task replies and set a snapshot that
 * says pyright is available; the other two do neither and expect a real undefined name to be
 * found. The tests spin until nothing is pending for the file's URL before they read diagnostics,
 * because saving only schedules the check. Stale answers, entries for other files and reloads
 * after an outside change are covered as well.
 */
#include "ModelActionsFixture.h"

#include "libs/helper_protocol/QuelboHelperRunTypes.h"
#include "apps/quelbo/project/QuelboProjectStore.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

QJsonObject pyrightEntry(const QString &file, int line, const QString &message)
{
    return QJsonObject{{"file", file},
                       {"severity", "error"},
                       {"message", message},
                       {"range", QJsonObject{{"start", QJsonObject{{"line", line}, {"character", 0}}},
                                             {"end", QJsonObject{{"line", line}, {"character", 1}}}}}};
}

// The pyright report travels as text inside the run response, so it is JSON within JSON. A reply
// with ok false gets exit code 1, which is also how pyright ends when it has found errors.
QByteArray taskReply(bool ok, const QJsonArray &entries)
{
    QuelboHelperWire::RunResponse reply;
    reply.ok = ok;
    reply.exitCode = ok ? 0 : 1;
    reply.stdoutText = QString::fromUtf8(QJsonDocument(QJsonObject{{"generalDiagnostics", entries}}).toJson());
    return QJsonDocument(reply.toJson()).toJson();
}

// The macro keeps the event loop running while it polls, so a save that finishes through queued
// events can complete here.
void waitForSaves(QuelboWorkspaceModel &model) { QTRY_VERIFY(!workspaceParts(model).documentSaving.isSaving()); }

} // namespace

TEST_F(ModelActionsTest, TwoQuickSavesMakeOneAnalysisThroughTheHelper)
{
    // Routed before the model is made, so the Helper already answers as authenticated when the
    // model looks for it; the assertion on helperAvailable below depends on this.
    fake.route("GET", "/v1/status", FakeHelper::Response{200, R"({"ok":true,"version":"0.9.0","authenticated":true})"});
    write("app.py", "x = 1\n");
    write("other.py", "");
    write("kept.py", ""); // a problem of a file on disk stays; one of a gone file would not
    const QString app = file("app.py");
    const QString other = file("other.py");
    // The reply also holds an entry for other.py, which was neither saved nor asked about. It must
    // not reach the results.
    fake.route("POST", "/v1/project/task",
               FakeHelper::Response{200, taskReply(false, {pyrightEntry(app, 1, "new problem"),
                                                           pyrightEntry(other, 0, "elsewhere")})});
    auto model = openWith("app.py", QStringLiteral("x = 2\n"));
    ASSERT_TRUE(model->helper().helperAvailable);
    // The project environment has pyright: the Helper's analyze task checks the file.
    QuelboProjectSnapshot snapshot;
    snapshot.projectToolStatus.pyrightAvailable = true;
    workspaceParts(*model).helperStatus.setProjectNeedSnapshot(snapshot);
    // Two earlier problems: the one in app.py must give way to the new answer, the one in kept.py
    // must outlive it.
    QuelboProjectDiagnostic old;
    old.filePath = app;
    old.line = 9;
    old.message = QStringLiteral("old problem");
    QuelboProjectDiagnostic kept;
    kept.filePath = file("kept.py");
    kept.line = 1;
    kept.message = QStringLiteral("another file's");
    workspaceParts(*model).toolResults.setDiagnostics({old, kept});
    // Left over from an earlier run; an analysis that succeeds has to clear it.
    workspaceParts(*model).toolResults.setAnalysisError(QStringLiteral("earlier failure"));

    // The test does not wait between the two saves, so the second one comes while the first one's
    // analysis has yet to be sent. Both must end in one request.
    workspaceParts(*model).documentSaving.saveSelectedFile();
    editor.content = QStringLiteral("x = 3\n");
    workspaceParts(*model).documentSaving.saveSelectedFile();
    waitForSaves(*model);
    // Checked before the wait, which would otherwise succeed at once if no analysis had been
    // scheduled at all.
    ASSERT_TRUE(workspaceParts(*model).savedFileAnalysis.hasPending(url("app.py")));
    ASSERT_TRUE(spin([&] { return !workspaceParts(*model).savedFileAnalysis.hasPending(url("app.py")); }, 60000));

    // Counts task requests only, since the fake also records requests for other paths such as the
    // status.
    int tasks = 0;
    for (const auto &request : fake.requests()) {
        if (request.path == u"/v1/project/task") {
            ++tasks;
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            EXPECT_EQ(body.value("task").toString(), QStringLiteral("analyze"));
            EXPECT_EQ(body.value("arguments").toArray(), QJsonArray{app});
        }
    }
    EXPECT_EQ(tasks, 1);
    // The saved file's entries are replaced; other files' are left alone,
    // also those the Helper reported.
    const auto &diagnostics = model->results().diagnostics;
    // Four entries were in play: "old problem" is replaced and "elsewhere" is dropped, which
    // leaves the new one and the one of kept.py.
    ASSERT_EQ(diagnostics.size(), 2);
    EXPECT_EQ(diagnostics[0].message, QStringLiteral("new problem"));
    EXPECT_EQ(diagnostics[0].line, 2);
    EXPECT_EQ(diagnostics[1].message, QStringLiteral("another file's"));
    // The reply had ok false and exit code 1, yet its output was a readable report, so it counts
    // as a result and not as a failure.
    EXPECT_FALSE(model->results().analysisError);
}

TEST_F(ModelActionsTest, ASavedErrorReachesTheDiagnosticsThroughTheToolchain)
{
    write("broken.py", "");
    write("notes.txt", "");
    // A name defined nowhere: certain, so marked whatever the checker's settings.
    auto model = openWith("broken.py", QStringLiteral("count = three_items\n"));
    workspaceParts(*model).documentSaving.saveSelectedFile();
    waitForSaves(*model);
    ASSERT_TRUE(spin([&] { return !workspaceParts(*model).savedFileAnalysis.hasPending(url("broken.py")); }));
    // The message after << is evaluated only when the expectation fails, that is when there is an
    // error to dereference.
    EXPECT_FALSE(model->results().analysisError) << model->results().analysisError->toStdString();
    ASSERT_FALSE(model->results().diagnostics.isEmpty());
    const auto &found = model->results().diagnostics.first();
    EXPECT_EQ(found.filePath, file("broken.py"));
    EXPECT_EQ(found.line, 1);
    EXPECT_TRUE(found.message.contains(QStringLiteral("three_items"))) << found.message.toStdString();

    // Only Python files are checked, and only while the language server is on.
    workspaceParts(*model).editorTabs.openFile(url("notes.txt"));
    workspaceParts(*model).documentSaving.saveSelectedFile();
    waitForSaves(*model);
    EXPECT_FALSE(workspaceParts(*model).savedFileAnalysis.hasPending(url("notes.txt")));
    // broken.py was accepted for checking earlier in this test, so the changed setting alone
    // explains why nothing becomes pending now.
    workspaceParts(*model).project.projectStore().project.languageServerEnabled = false;
    workspaceParts(*model).savedFileAnalysis.schedule(url("broken.py"));
    EXPECT_FALSE(workspaceParts(*model).savedFileAnalysis.hasPending(url("broken.py")));
}

// Another program puts the file back as it was (a git checkout, another
// editor): once the editor reloads it, its problems are those of the text on
// disk, without waiting for the next save.
TEST_F(ModelActionsTest, AFileRevertedOnDiskIsCheckedAgainWhenTheEditorReloadsIt)
{
    write("app.py", "");
    auto model = openWith("app.py", QStringLiteral("count = three_items\n"));
    workspaceParts(*model).documentSaving.saveSelectedFile();
    waitForSaves(*model);
    ASSERT_TRUE(spin([&] { return !workspaceParts(*model).savedFileAnalysis.hasPending(url("app.py")); }));
    // Without a problem found first, the empty list at the end would prove nothing.
    ASSERT_FALSE(model->results().diagnostics.isEmpty()) << "the saved error was not found";

    write("app.py", "count = 3\n");
    {
        // Moves the modification time five seconds ahead, so the change shows even if both writes
        // fall within one tick of the file system's clock. The block closes the file before the
        // next save.
        QFile reverted(file("app.py"));
        ASSERT_TRUE(reverted.open(QIODevice::ReadWrite));
        reverted.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    }
    // The editor's text still has the undefined name. If it were checked or written in place of
    // the disk's text, the problem would remain.
    editor.content = QStringLiteral("count = three_items # more\n");
    workspaceParts(*model).documentSaving.saveSelectedFile(); // finds the file changed and asks first
    waitForSaves(*model);
    ASSERT_EQ(workspaceParts(*model).documentSaving.externalChangeConfirmationURL(), url("app.py"));
    workspaceParts(*model).documentSaving.reloadExternalChange();
    // Pending as soon as the reload call returns, with no save in between.
    ASSERT_TRUE(workspaceParts(*model).savedFileAnalysis.hasPending(url("app.py")));
    ASSERT_TRUE(spin([&] { return !workspaceParts(*model).savedFileAnalysis.hasPending(url("app.py")); }));
    EXPECT_FALSE(model->results().analysisError);
    EXPECT_TRUE(model->results().diagnostics.isEmpty()) << model->results().diagnostics.first().message.toStdString();
    EXPECT_EQ(read("app.py"), QByteArray("count = 3\n"));
}

TEST_F(ModelActionsTest, ASaveDuringAnAnalysisDropsTheOlderResult)
{
    fake.route("GET", "/v1/status", FakeHelper::Response{200, R"({"ok":true,"version":"0.9.0","authenticated":true})"});
    write("app.py", "x = 1\n");
    const QString app = file("app.py");
    // The route handler counts up while the test polls, so the counter is atomic in case the two
    // run on different threads.
    std::atomic<int> asked = 0;
    // The first check answers late, after the second save; its result is stale.
    fake.route("POST", "/v1/project/task", [&](const FakeHelper::Request &) {
        // Keeps this request's own number; reading the counter again further down could give that
        // of a later request.
        const int n = ++asked;
        FakeHelper::Response response{200, taskReply(true, {pyrightEntry(app, 0, n == 1 ? "stale" : "fresh")})};
        response.delayMs = n == 1 ? 3000 : 0;
        return response;
    });
    auto model = openWith("app.py", QStringLiteral("x = 2\n"));
    QuelboProjectSnapshot snapshot;
    snapshot.projectToolStatus.pyrightAvailable = true;
    workspaceParts(*model).helperStatus.setProjectNeedSnapshot(snapshot);

    workspaceParts(*model).documentSaving.saveSelectedFile();
    // The second save has to wait until the first request has reached the fake. Any sooner and the
    // two saves could share one analysis, as in the first test.
    ASSERT_TRUE(spin([&] { return asked == 1; }, 60000));
    editor.content = QStringLiteral("x = 3\n");
    workspaceParts(*model).documentSaving.saveSelectedFile();
    ASSERT_TRUE(spin([&] { return !workspaceParts(*model).savedFileAnalysis.hasPending(url("app.py")); }, 60000));
    // Every request answered, the late one included, and its answer handled.
    ASSERT_TRUE(fake.waitForReplies(int(fake.requests().size()), 10000));
    // A correctly dropped answer changes nothing that could be waited for, so the test gives the
    // event loop half a second in which a wrong one would show.
    QTest::qWait(500);
    ASSERT_EQ(model->results().diagnostics.size(), 1);
    EXPECT_EQ(model->results().diagnostics.first().message, QStringLiteral("fresh"));
}
