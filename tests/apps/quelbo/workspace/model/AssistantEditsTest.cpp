/*
 * Applies batches of assistant edits and checks that each is all or nothing: either the files are
 * written or they end as they were. A proposal carries the text it was made from, which is
 * compared with the file's current text, and for the open file that is the editor's unsaved text.
 * A refusal comes with an error code and its standard message; a failure in the editor or the file
 * system has no code, only its own words. The tests look at the disk, the editor, the local
 * history and the log of approvals.
 */
#include "WorkspaceModelFixture.h"

#include "apps/quelbo/assistant/core/QuelboAssistantEditProposal.h"
#include "apps/quelbo/vcs/QuelboLocalHistoryStore.h"
#include "apps/quelbo/workspace/model/QuelboAssistantEditsModel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

using Proposal = QuelboAssistantEditProposal;
using Error = QuelboAssistantEditError;

class AssistantEditsTest : public WorkspaceModelTest {
protected:
    // Builds a proposal for this window's project. A null original stands for a file that does not
    // exist yet, as in the proposals for new.py.
    Proposal proposal(const QString &relative, const QString &original, const QString &replacement) const
    {
        return {QUrl::fromLocalFile(projectPath), url(relative), original, replacement};
    }
    // Waits for the answer for about 30 seconds at most, 3000 turns of 10 ms. It uses qWait and
    // not a blocking wait, because a blocked thread could not serve work that needs its event
    // loop.
    QuelboAssistantEditOutcome apply(QuelboWorkspaceModel &model, const QList<Proposal> &batch)
    {
        auto future = workspaceParts(model).assistantEditsModel.applyProposals(batch);
        for (int i = 0; i < 3000 && !future.isFinished(); ++i)
            QTest::qWait(10);
        EXPECT_TRUE(future.isFinished());
        // Calling result() is only valid when there is one. A future that timed out or was
        // cancelled becomes a failure without a code, which the tests can report in the usual way.
        if (future.resultCount() != 1)
            return std::unexpected(QuelboAssistantEditFailure{std::nullopt, QStringLiteral("no answer")});
        return future.result();
    }
    // The files of the approvals logged so far, in order.
    QStringList loggedFiles() const
    {
        QFile log(home.appSupport() + QStringLiteral("/ZeveroRode/AssistantActions.jsonl"));
        QStringList files;
        // A log that cannot be opened, for instance because no approval has been written yet,
        // reads as an empty list.
        if (!log.open(QIODevice::ReadOnly))
            return files;
        // The log has one JSON object per line, so the split leaves an empty piece after the last
        // newline; it is skipped below.
        for (const QByteArray &line : log.readAll().split('\n')) {
            if (!line.isEmpty())
                files << QJsonDocument::fromJson(line).object().value(QStringLiteral("file")).toString();
        }
        return files;
    }
};

} // namespace

// The cases share one model and one set of files. Nothing is reset between them, because a refused
// batch must change nothing, and that is checked after each.
TEST_F(AssistantEditsTest, RefusedBatchesLeaveEveryFileAsItWas)
{
    write("a.py", "a = 1\n");
    write("b.py", "b = 1\n");
    write(".env", "TOKEN=1\n");
    // The byte E9 followed by a newline is "é" in Latin-1 but no valid UTF-8, so the file cannot
    // be read as the text its proposal claims.
    write("latin.py", "caf\xe9\n");
    // The link "out" made below leads here. The path out/new.py looks as if it were inside the
    // project, but a write to it would land in this folder.
    QDir().mkpath(home.path() + QStringLiteral("/elsewhere"));
    QDir().mkpath(file("folder"));
    // Gives a.py a second name, so two proposals with different paths can mean the same file.
    ASSERT_TRUE(QFile::link(file("a.py"), file("alias.py")));
    ASSERT_TRUE(QFile::link(home.path() + QStringLiteral("/elsewhere"), file("out")));
    const QString a = QStringLiteral("a = 1\n");
    const QString b = QStringLiteral("b = 1\n");
    const QString two = QStringLiteral("a = 2\n");

    struct Case {
        const char *name;
        QList<Proposal> batch;
        Error error;
    };
    // In the last case the proposal for b.py is valid and comes first, while the one for a.py is
    // stale. That b.py still holds "b = 1" afterwards shows that the whole batch is checked before
    // anything is written. The path ./sub/../a.py comes down to a.py although there is no folder
    // "sub".
    const QList<Case> cases = {
        {"empty batch", {}, Error::invalidTarget},
        // Stale as they are, five are refused for their number first.
        {"five proposals",
         {proposal("a.py", "x", "y"), proposal("b.py", "x", "y"), proposal("c.py", "x", "y"), proposal("d.py", "x", "y"),
          proposal("e.py", "x", "y")},
         Error::invalidTarget},
        {"another window's project",
         {{QUrl::fromLocalFile(home.path()), url("a.py"), a, two}},
         Error::invalidTarget},
        {"outside the project", {proposal("../a.py", QString(), two)}, Error::invalidTarget},
        {"through a link out of the project", {proposal("out/new.py", QString(), two)}, Error::invalidTarget},
        {"a secret file", {proposal(".env", QStringLiteral("TOKEN=1\n"), QStringLiteral("TOKEN=2\n"))}, Error::invalidTarget},
        {"one file twice, written differently", {proposal("a.py", a, two), proposal("./sub/../a.py", a, two)}, Error::invalidTarget},
        {"one file twice, through a link", {proposal("a.py", a, two), proposal("alias.py", a, two)}, Error::invalidTarget},
        {"an emptied file", {proposal("a.py", a, QString())}, Error::invalidTarget},
        {"no change", {proposal("a.py", a, a)}, Error::invalidTarget},
        {"a folder", {proposal("folder", QString(), two)}, Error::invalidTarget},
        {"a file that is not UTF-8", {proposal("latin.py", QStringLiteral("café\n"), two)}, Error::invalidTarget},
        {"a new file in a missing folder", {proposal("pkg/new.py", QString(), two)}, Error::invalidTarget},
        {"a new file said to have text", {proposal("new.py", QStringLiteral("old\n"), two)}, Error::staleContent},
        {"a file changed since", {proposal("b.py", b, QStringLiteral("b = 2\n")), proposal("a.py", QStringLiteral("a = 0\n"), two)},
         Error::staleContent},
    };
    auto model = makeModel();
    for (const Case &c : cases) {
        const auto outcome = apply(*model, c.batch);
        ASSERT_FALSE(outcome.has_value()) << c.name;
        EXPECT_EQ(outcome.error().error, c.error) << c.name;
        // A refusal with a code carries the standard message for that code, unlike the failures in
        // the tests below, which pass on foreign words.
        EXPECT_EQ(outcome.error().description, quelboAssistantEditErrorMessage(c.error)) << c.name;
        EXPECT_EQ(read("a.py"), QByteArray("a = 1\n")) << c.name;
        EXPECT_EQ(read("b.py"), QByteArray("b = 1\n")) << c.name;
        EXPECT_FALSE(QFileInfo::exists(file("new.py"))) << c.name;
        EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/elsewhere/new.py"))) << c.name;
    }
    // Refused batches leave no trace in the log of approvals either.
    EXPECT_TRUE(loggedFiles().isEmpty());
}

TEST_F(AssistantEditsTest, TheOpenFileIsComparedWithItsUnsavedTextAndBecomesSaved)
{
    write("a.py", "on disk\n");
    write("b.py", "b = 1\n");
    auto model = makeModel();
    workspaceParts(*model).editorTabs.openFile(url("a.py"));
    // The load sets "on disk" as the saved text; the change reported after it makes the document
    // dirty. From here on disk and editor differ, so each check can tell which of them was used.
    workspaceParts(*model).documentState.documentDidLoad(QStringLiteral("on disk\n"), url("a.py"));
    attachEditor(*model, QStringLiteral("typed\n"));
    workspaceParts(*model).documentState.documentTextDidChange(editor.content, url("a.py"));
    ASSERT_TRUE(workspaceParts(*model).documentState.isDirty());

    // Made from the disk's text: stale, because the user has typed since.
    auto outcome = apply(*model, {proposal("a.py", QStringLiteral("on disk\n"), QStringLiteral("x\n"))});
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().error, Error::staleContent);

    // An editor that cannot answer ends the batch with its own words.
    editor.contentError = QStringLiteral("The page is gone.");
    outcome = apply(*model, {proposal("a.py", QStringLiteral("typed\n"), QStringLiteral("x\n"))});
    ASSERT_FALSE(outcome.has_value());
    // No code fits a failure of the editor, so the error is empty and the description alone
    // explains it.
    EXPECT_EQ(outcome.error().error, std::nullopt);
    EXPECT_EQ(outcome.error().description, QStringLiteral("The page is gone."));
    // Lets the editor answer again, since the next batch has to read its text.
    editor.contentError.reset();

    // Forgets the calls made so far, so that a "replace" found below can only come from the batch
    // that succeeds.
    editor.calls.clear();
    // One batch with the three kinds of target: a file that is not open, the open file with
    // unsaved text, and a new file.
    outcome = apply(*model, {proposal("b.py", QStringLiteral("b = 1\n"), QStringLiteral("b = 2\n")),
                             proposal("a.py", QStringLiteral("typed\n"), QStringLiteral("typed and improved\n")),
                             proposal("new.py", QString(), QStringLiteral("print('new')\n"))});
    ASSERT_TRUE(outcome.has_value()) << outcome.error().description.toStdString();
    EXPECT_EQ(read("a.py"), QByteArray("typed and improved\n"));
    EXPECT_EQ(read("b.py"), QByteArray("b = 2\n"));
    EXPECT_EQ(read("new.py"), QByteArray("print('new')\n"));
    // The editor takes what was written as one replacement Undo can take back.
    EXPECT_TRUE(editor.calls.contains(QStringLiteral("replace"))) << editor.calls.join(u',').toStdString();
    EXPECT_EQ(editor.content, QStringLiteral("typed and improved\n"));
    // The document may become clean only after the batch has answered, so this waits up to five
    // seconds for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !workspaceParts(*model).documentState.isDirty(); }, 5000));
    // The written text is the saved state: the next save sees no outside change.
    EXPECT_FALSE(workspaceParts(*model).documentState.fileChangedOnDisk(url("a.py")));
    // One entry for each written file, in the order of the batch.
    EXPECT_EQ(loggedFiles(), (QStringList{QStringLiteral("b.py"), QStringLiteral("a.py"), QStringLiteral("new.py")}));

    // The local history keeps each existing file's text from before (the
    // open file's with its unsaved edits) and every file's new text.
    const auto labels = [&](const char *name) {
        auto listed = workspaceParts(*model).localHistoryStore.snapshots(url(name), model->projectURL());
        listed.waitForFinished();
        QStringList out;
        // A listing that failed is read as an empty one, so the comparison below fails with a
        // readable difference.
        for (const QuelboLocalHistorySnapshot &version : listed.result().value_or(QList<QuelboLocalHistorySnapshot>{}))
            out << version.label;
        return out;
    };
    // The newest version comes first, so the text from before the edit is second.
    const QStringList both{QStringLiteral("Assistant edit"), QStringLiteral("Before assistant edit")};
    EXPECT_EQ(labels("a.py"), both);
    EXPECT_EQ(labels("b.py"), both);
    EXPECT_EQ(labels("new.py"), QStringList{QStringLiteral("Assistant edit")});
    auto before = workspaceParts(*model).localHistoryStore.snapshots(url("a.py"), model->projectURL());
    before.waitForFinished();
    // Index 1 is "Before assistant edit". Its content has to be what was typed and not "on disk",
    // or the user's unsaved text would be lost to the history.
    auto text = workspaceParts(*model).localHistoryStore.snapshotContent(before.result()->at(1).contentHash, url("a.py"), model->projectURL());
    text.waitForFinished();
    EXPECT_EQ(text.result().value_or(QString()), QStringLiteral("typed\n"));
}

// The batch passes its checks and then fails halfway through writing, so what was already written
// has to be undone.
TEST_F(AssistantEditsTest, AFailedWriteRestoresTheDiskTextAndRemovesCreatedFiles)
{
    write("a.py", "on disk\n");
    write("c.py", "c = 1\n");
    auto model = makeModel();
    workspaceParts(*model).editorTabs.openFile(url("a.py"));
    workspaceParts(*model).documentState.documentDidLoad(QStringLiteral("on disk\n"), url("a.py"));
    // The editor's text was never on disk, so the content of a.py afterwards tells which of the
    // two was put back.
    attachEditor(*model, QStringLiteral("typed, never saved\n"));
    workspaceParts(*model).documentState.documentTextDidChange(editor.content, url("a.py"));

    // A name one byte longer than a folder entry can be: passes every check,
    // fails to be written whoever runs the test (root included).
    const QString tooLong = QString(256, u'x');
    // The order matters: an existing file and a new one are written before the name that fails, so
    // both ways of undoing are needed, restoring and removing. The proposal for c.py comes after
    // the failure and must not take effect.
    const auto outcome = apply(*model, {proposal("a.py", QStringLiteral("typed, never saved\n"), QStringLiteral("rewritten\n")),
                                        proposal("fresh.py", QString(), QStringLiteral("fresh\n")),
                                        proposal(tooLong, QString(), QStringLiteral("never\n")),
                                        proposal("c.py", QStringLiteral("c = 1\n"), QStringLiteral("c = 2\n"))});
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().error, std::nullopt) << "the file system's words pass on";
    EXPECT_TRUE(outcome.error().description.startsWith(tooLong + QStringLiteral(": "))) << "the third write is the one that failed";
    EXPECT_EQ(read("a.py"), QByteArray("on disk\n")) << "the disk's text comes back, not the editor's";
    EXPECT_FALSE(QFileInfo::exists(file("fresh.py")));
    EXPECT_EQ(read("c.py"), QByteArray("c = 1\n"));
    EXPECT_TRUE(workspaceParts(*model).documentState.isDirty()) << "the unsaved edits stay in the editor";
    // The log gets no entry even for the two files that come before the failing one.
    EXPECT_TRUE(loggedFiles().isEmpty());
}
