// Unsaved edits kept aside while the user types, and offered back by the
// next window of the project after a run that ended without saving them.
#include "WorkspaceModelFixture.h"

#include "apps/quelbo/workspace/model/QuelboRecoveryCopyStore.h"

#include <QCoreApplication>
#include <QFileDevice>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// The fixture plays both the editor and the windows that follow one another. typeInto() leaves a
// document with unsaved text, and reopen() stands for closing one window and starting the next.
// Copies are looked at in two ways: copyFile() gives the path for checks on the disk, and
// keptText() asks the store for the text. Two flushes appear in the tests: flushRecoveryCopy() on
// the model keeps the present edits at once, without waiting for the typing pause, while flush()
// on the shared store does not cut that pause short.
class RecoveryCopiesTest : public WorkspaceModelTest {
protected:
    // Opens the file in a model, as the editor loads it, and types `text`.
    void typeInto(QuelboWorkspaceModel &model, const QString &name, const QString &text)
    {
        // The load is reported with the text on disk first, so that the typed text reported
        // afterwards differs from it and makes the document dirty. Reporting the typed text as the
        // loaded one would leave nothing unsaved.
        workspaceParts(model).editorTabs.openFile(url(name));
        workspaceParts(model).documentState.documentDidLoad(QString::fromUtf8(read(name)), url(name));
        attachEditor(model, text);
        workspaceParts(model).documentState.documentTextDidChange(text, url(name));
    }
    QString copyFile(const QString &name) const { return QuelboRecoveryCopyStore::copyPath(file(name)); }
    // A file without a copy gives nullopt, which stays distinct from a copy whose text is empty.
    // Comparing the result with a plain string therefore fails when there is no copy.
    std::optional<QString> keptText(const QString &name) const
    {
        const auto copy = QuelboRecoveryCopyStore::shared().copyOf(file(name));
        return copy ? std::optional(copy->text) : std::nullopt;
    }
    // The next window of the project, after this one went without saving.
    std::unique_ptr<QuelboWorkspaceModel> reopen(std::unique_ptr<QuelboWorkspaceModel> model)
    {
        // The old model is destroyed before the new one is made, so the two never overlap, and the
        // store is flushed in between so that the new model starts from settled copies.
        model.reset();
        QuelboRecoveryCopyStore::shared().flush();
        return makeModel();
    }
};

TEST_F(RecoveryCopiesTest, EditsAreKeptAMomentAfterTypingStopsOwnerOnly)
{
    write("app.py", "print('saved')\n");
    auto model = makeModel();
    typeInto(*model, "app.py", QStringLiteral("print('typed')\n"));
    ASSERT_TRUE(workspaceParts(*model).documentState.isDirty());
    // Not at every keystroke: after the pause.
    QuelboRecoveryCopyStore::shared().flush();
    // The flush above has not written the edits, which shows that they are still waiting for the
    // pause and have not yet been handed to the store.
    EXPECT_FALSE(QFileInfo::exists(copyFile("app.py")));
    // The copy comes from the pause alone here, since nothing calls flushRecoveryCopy(). The check
    // is repeated until it holds, for at most ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(keptText("app.py") == QStringLiteral("print('typed')\n"), 10000);

    struct stat folder {};
    ASSERT_EQ(::stat(QFile::encodeName(QuelboRecoveryCopyStore::folder()).constData(), &folder), 0);
    // The mask drops the file type bits that stat() puts in the same field. What remains must be
    // exactly 0700: the owner may read, write and enter, and group and others have no bits. The
    // copy below must be 0600 in the same way.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    struct stat copy {};
    ASSERT_EQ(::stat(QFile::encodeName(copyFile("app.py")).constData(), &copy), 0);
    EXPECT_EQ(copy.st_mode & 0777, 0600u);
    // The file itself is untouched.
    EXPECT_EQ(read("app.py"), QByteArray("print('saved')\n"));
}

// Every way the edits stop being unsaved takes the copy away.
TEST_F(RecoveryCopiesTest, SavingOrDroppingTheEditsRemovesTheCopy)
{
    // One way of ending the unsaved state. The callback gets the model with a.py typed to v2 and
    // must leave it without unsaved edits; the checks that follow are the same for each case.
    struct Case {
        const char *name;
        std::function<void(QuelboWorkspaceModel &)> settle;
    };
    const QList<Case> cases = {
        {"saved", [](QuelboWorkspaceModel &m) { workspaceParts(m).documentSaving.saveSelectedFile(); }},
        {"typed back", [this](QuelboWorkspaceModel &m) { workspaceParts(m).documentState.documentTextDidChange(QStringLiteral("v1\n"), url("a.py")); }},
        {"Don't Save", [this](QuelboWorkspaceModel &m) {
             // The change of file to b.py is held back because a.py has unsaved edits, and the
             // callback is what goes on once that is resolved. It writes to a local variable that
             // is checked straight after the discard, so the discard has to run it before
             // returning.
             bool continued = false;
             workspaceParts(m).editorTabs.resolveUnsavedChanges(url("b.py"), [&continued] { continued = true; });
             workspaceParts(m).editorTabs.discardUnsavedChangesAndContinue();
             EXPECT_TRUE(continued);
         }},
        {"closed without saving", [this](QuelboWorkspaceModel &m) { workspaceParts(m).editorTabs.closeFileWithoutSaving(url("a.py")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are written anew for each case, because the saved case leaves v2 in a.py.
        // Without this, typing v2 in the next case would match the disk and leave nothing unsaved.
        write("a.py", "v1\n");
        write("b.py", "b\n");
        auto model = makeModel();
        typeInto(*model, "a.py", QStringLiteral("v2\n"));
        workspaceParts(*model).documentSaving.flushRecoveryCopy();
        // This makes sure a copy exists before the case settles the edits. Without it the later
        // check that the copy is gone could pass because none was ever made.
        ASSERT_EQ(keptText("a.py"), QStringLiteral("v2\n"));
        c.settle(*model);
        // Saving may still be running when the callback returns, so the test waits for it to end.
        // The cases that do not save pass this line without a wait.
        QTRY_VERIFY(!workspaceParts(*model).documentSaving.isSaving());
        EXPECT_FALSE(workspaceParts(*model).documentState.isDirty());
        // The store is flushed before the disk is looked at, so that a removal still pending there
        // is not mistaken for a copy left behind.
        QuelboRecoveryCopyStore::shared().flush();
        EXPECT_FALSE(QFileInfo::exists(copyFile("a.py")));
        // Nothing is offered to the next window.
        model = reopen(std::move(model));
        EXPECT_TRUE(workspaceParts(*model).documentSaving.recoveryOffers().isEmpty());
    }
}

// A save that fails keeps the edits unsaved, and so their copy.
TEST_F(RecoveryCopiesTest, AFailedSaveKeepsTheCopy)
{
    write("pkg/mod.py", "old\n");
    auto model = makeModel();
    typeInto(*model, "pkg/mod.py", QStringLiteral("new\n"));
    // Taking away the parent folder is what makes the save fail: mod.py has no folder left to be
    // written into. The document in the model stays open with its text.
    ASSERT_TRUE(QDir(file("pkg")).removeRecursively());
    workspaceParts(*model).documentSaving.saveSelectedFile();
    QTRY_VERIFY(!workspaceParts(*model).documentSaving.isSaving());
    ASSERT_TRUE(workspaceParts(*model).documentState.isDirty());
    // The copy is written again after the failed save, so the check covers the state the failure
    // left behind and not just a copy from before it.
    workspaceParts(*model).documentSaving.flushRecoveryCopy();
    EXPECT_EQ(keptText("pkg/mod.py"), QStringLiteral("new\n"));
}

TEST_F(RecoveryCopiesTest, TheNextWindowOffersTheEditsAndRestoresThemUnsaved)
{
    write("app.py", "print('saved')\n");
    write("other.py", "x = 1\n");
    auto model = makeModel();
    typeInto(*model, "app.py", QStringLiteral("print('typed')\n"));
    workspaceParts(*model).documentSaving.flushRecoveryCopy();

    model = reopen(std::move(model));
    ASSERT_EQ(workspaceParts(*model).documentSaving.recoveryOffers().size(), 1);
    const auto offer = workspaceParts(*model).documentSaving.recoveryOffers().first();
    EXPECT_EQ(offer.fileURL, url("app.py"));
    EXPECT_FALSE(offer.fileChangedSince);
    // The time is compared in UTC and may differ by up to a minute either way, which leaves room
    // for a slow run.
    EXPECT_LE(qAbs(offer.savedAt.secsTo(QDateTime::currentDateTimeUtc())), 60);
    const QString text = workspaceParts(*model).documentSaving.recoveryOfferText(offer);
    EXPECT_TRUE(text.contains(QStringLiteral("app.py"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("changed on disk"))) << text.toStdString();

    // Restore opens the file and puts the kept text into its editor as an
    // unsaved edit; the file on disk stays as it was.
    workspaceParts(*model).editorTabs.openFile(url("other.py"));
    // Another file is in the editor when the restore begins, so the restore has to change the
    // selection to app.py by itself, and the kept text must not end up in other.py.
    attachEditor(*model, QStringLiteral("x = 1\n"));
    workspaceParts(*model).documentSaving.restoreRecoveryCopy(url("app.py"));
    EXPECT_TRUE(workspaceParts(*model).documentSaving.recoveryOffers().isEmpty());
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL(), url("app.py"));
    // The test reports the load as the editor would. The offer is gone and the file selected as
    // soon as the restore is asked for, but the kept text is expected in the editor after this
    // load, which first brings in the saved text. The checks that follow poll because the text
    // need not arrive within the call.
    workspaceParts(*model).documentState.documentDidLoad(QStringLiteral("print('saved')\n"), url("app.py"));
    QTRY_COMPARE(editor.content, QStringLiteral("print('typed')\n"));
    QTRY_VERIFY(workspaceParts(*model).documentState.isDirty());
    EXPECT_EQ(read("app.py"), QByteArray("print('saved')\n"));
    EXPECT_EQ(keptText("app.py"), QStringLiteral("print('typed')\n")) << "kept until saved";

    // Saving the restored text ends its unsaved state like any other save: the file gets the typed
    // text and the copy goes.
    workspaceParts(*model).documentSaving.saveSelectedFile();
    QTRY_VERIFY(!workspaceParts(*model).documentSaving.isSaving());
    EXPECT_EQ(read("app.py"), QByteArray("print('typed')\n"));
    QuelboRecoveryCopyStore::shared().flush();
    EXPECT_FALSE(QFileInfo::exists(copyFile("app.py")));
}

// A file another program changed after the edits began is still offered,
// with a word that it changed; a file that went is said to be gone.
TEST_F(RecoveryCopiesTest, AFileChangedOnDiskSinceIsOfferedWithAWarning)
{
    write("a.py", "a\n");
    write("gone.py", "g\n");
    auto model = makeModel();
    typeInto(*model, "a.py", QStringLiteral("a typed\n"));
    workspaceParts(*model).documentSaving.flushRecoveryCopy();
    // The second window neither restores nor discards the offer for a.py, so that copy stays while
    // gone.py gets one of its own. This is how two offers come together for the last window.
    model = reopen(std::move(model));
    typeInto(*model, "gone.py", QStringLiteral("g typed\n"));
    workspaceParts(*model).documentSaving.flushRecoveryCopy();
    model.reset();

    // Both files change while no model is open, so the difference can be noticed only by comparing
    // the kept copy with the disk when the next window starts.
    write("a.py", "changed elsewhere\n");
    ASSERT_TRUE(QFile::remove(file("gone.py")));
    model = makeModel();
    ASSERT_EQ(workspaceParts(*model).documentSaving.recoveryOffers().size(), 2);
    // A deleted file counts as changed too, so the flag is true for both offers. Only the wording
    // tells the two apart, and the loop does not rely on the order of the offers.
    for (const auto &offer : workspaceParts(*model).documentSaving.recoveryOffers()) {
        EXPECT_TRUE(offer.fileChangedSince) << offer.fileURL.toString().toStdString();
        const QString text = workspaceParts(*model).documentSaving.recoveryOfferText(offer);
        EXPECT_TRUE(text.contains(offer.fileURL == url("a.py") ? QStringLiteral("The file has changed on disk since then")
                                                               : QStringLiteral("The file no longer exists")))
            << text.toStdString();
    }
    attachEditor(*model, QStringLiteral("changed elsewhere\n"));
    workspaceParts(*model).documentSaving.restoreRecoveryCopy(url("a.py"));
    workspaceParts(*model).documentState.documentDidLoad(QStringLiteral("changed elsewhere\n"), url("a.py"));
    // The kept text wins in the editor even though the file has other content now. The disk keeps
    // what the other program wrote until the user saves.
    QTRY_COMPARE(editor.content, QStringLiteral("a typed\n"));
    EXPECT_EQ(read("a.py"), QByteArray("changed elsewhere\n"));
}

// Discard deletes the copy; Later keeps it for the next window.
TEST_F(RecoveryCopiesTest, DiscardDeletesTheCopyAndLaterKeepsIt)
{
    write("a.py", "a\n");
    auto model = makeModel();
    typeInto(*model, "a.py", QStringLiteral("a typed\n"));
    workspaceParts(*model).documentSaving.flushRecoveryCopy();

    model = reopen(std::move(model));
    ASSERT_EQ(workspaceParts(*model).documentSaving.recoveryOffers().size(), 1);
    // Postponing empties the list of this window but leaves the copy, so the window made next
    // offers it again. Discarding empties the list in the same way, and the difference shows only
    // after another reopen.
    workspaceParts(*model).documentSaving.postponeRecoveryCopy(url("a.py"));
    EXPECT_TRUE(workspaceParts(*model).documentSaving.recoveryOffers().isEmpty());
    model = reopen(std::move(model));
    ASSERT_EQ(workspaceParts(*model).documentSaving.recoveryOffers().size(), 1);
    workspaceParts(*model).documentSaving.discardRecoveryCopy(url("a.py"));
    EXPECT_TRUE(workspaceParts(*model).documentSaving.recoveryOffers().isEmpty());
    model = reopen(std::move(model));
    EXPECT_TRUE(workspaceParts(*model).documentSaving.recoveryOffers().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(copyFile("a.py")));
}

// A copy planted in the folder under another file's name is not offered.
TEST_F(RecoveryCopiesTest, OnlyCopiesUnderTheirOwnNameAreOffered)
{
    write("a.py", "a\n");
    auto model = makeModel();
    typeInto(*model, "a.py", QStringLiteral("a typed\n"));
    workspaceParts(*model).documentSaving.flushRecoveryCopy();
    model.reset();
    QuelboRecoveryCopyStore::shared().flush();
    // Only the name changes; the content is still the copy made for a.py. The empty list below
    // thus comes from the name not matching the one that copyPath() gives for that file.
    ASSERT_TRUE(QFile::rename(copyFile("a.py"), QuelboRecoveryCopyStore::folder() + QStringLiteral("/planted.json")));
    model = makeModel();
    EXPECT_TRUE(workspaceParts(*model).documentSaving.recoveryOffers().isEmpty());
}

// The real thing: a process that typed is killed with SIGKILL, and the next
// start offers its edits back. The child is this test program itself,
// running the disabled test below against the parent's folders.
TEST_F(RecoveryCopiesTest, EditsSurviveAKill)
{
    write("app.py", "print('saved')\n");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child has a fixture of its own with its own folders, so the parent's project and data
    // folder are handed over in the environment.
    environment.insert(QStringLiteral("QUELBO_RECOVERY_CHILD_PROJECT"), projectPath);
    environment.insert(QStringLiteral("QUELBO_RECOVERY_CHILD_DATA"), home.dataHome());
    child.setProcessEnvironment(environment);
    // Errors of the child go straight to the parent's error stream, while its standard output
    // stays readable here for the marker.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=RecoveryCopiesTest.DISABLED_ChildTypesAndWaitsToBeKilled")});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray output;
    // Up to 300 rounds of 100 ms give the child about 30 seconds, longer than the 20 seconds it
    // allows itself for the copy to appear. Output is collected across rounds because the marker
    // may arrive in pieces.
    for (int i = 0; i < 300 && !output.contains("typed and kept"); ++i) {
        child.waitForReadyRead(100);
        output += child.readAllStandardOutput();
    }
    child.kill(); // SIGKILL: no destructor, no flush, nothing runs
    ASSERT_TRUE(child.waitForFinished(10000));
    // The child's own temporary home outlives it; it goes here.
    static const QRegularExpression childHome(QStringLiteral("child home: (\\S+)\n"));
    // This runs before the check of the marker, so the child's folder is removed even when the
    // test is about to fail. A path that does not start with the temporary folder's path is left
    // alone.
    if (const auto found = childHome.match(QString::fromUtf8(output)); found.hasMatch() && found.captured(1).startsWith(QDir::tempPath()))
        QDir(found.captured(1)).removeRecursively();
    ASSERT_TRUE(output.contains("typed and kept")) << output.toStdString();
    // A child that had failed a check or waited to its end would have exited normally. A crash
    // exit shows that the kill ended it.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    auto model = makeModel();
    ASSERT_EQ(workspaceParts(*model).documentSaving.recoveryOffers().size(), 1);
    EXPECT_EQ(workspaceParts(*model).documentSaving.recoveryOffers().first().fileURL, url("app.py"));
    EXPECT_FALSE(workspaceParts(*model).documentSaving.recoveryOffers().first().fileChangedSince);
    workspaceParts(*model).documentSaving.restoreRecoveryCopy(url("app.py"));
    attachEditor(*model, QStringLiteral("print('saved')\n"));
    workspaceParts(*model).documentState.documentDidLoad(QStringLiteral("print('saved')\n"), url("app.py"));
    QTRY_COMPARE(editor.content, QStringLiteral("print('typed in the child')\n"));
    QTRY_VERIFY(workspaceParts(*model).documentState.isDirty());
}

// The DISABLED_ prefix keeps this out of ordinary runs. If disabled tests are switched on by hand,
// the missing project variable stops it at once.
TEST_F(RecoveryCopiesTest, DISABLED_ChildTypesAndWaitsToBeKilled)
{
    const QString project = qEnvironmentVariable("QUELBO_RECOVERY_CHILD_PROJECT");
    ASSERT_FALSE(project.isEmpty()) << "run only by EditsSurviveAKill";
    // This comes before the model is made and before copyPath() is asked, so that both use the
    // parent's data folder. The project path likewise comes from the parent and not from this
    // fixture.
    qputenv("XDG_DATA_HOME", qgetenv("QUELBO_RECOVERY_CHILD_DATA"));
    const QUrl fileURL = QUrl::fromLocalFile(project + QStringLiteral("/app.py"));
    QuelboWorkspaceModel model(QUrl::fromLocalFile(project), services());
    waitForHelperStatus(model);
    workspaceParts(model).editorTabs.openFile(fileURL);
    workspaceParts(model).documentState.documentDidLoad(QStringLiteral("print('saved')\n"), fileURL);
    attachEditor(model, QStringLiteral("print('typed in the child')\n"));
    workspaceParts(model).documentState.documentTextDidChange(editor.content, fileURL);
    // Waits for the copy the pause writes on its own, then for the kill.
    const QString copy = QuelboRecoveryCopyStore::copyPath(fileURL.toLocalFile());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(copy), 20000);
    // The home line goes first because the parent stops reading once it has seen the marker. The
    // flush is needed since output to a pipe is buffered and would otherwise be lost with the
    // kill.
    std::fputs(("child home: " + home.path().toStdString() + "\ntyped and kept\n").c_str(), stdout);
    std::fflush(stdout);
    // The wait outlasts the parent's 30 seconds of reading, so the kill finds the process alive,
    // yet it ends by itself if no kill comes.
    QTest::qWait(60000);
}

} // namespace
