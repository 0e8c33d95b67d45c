// The native editor's language requests: which server is asked, in which
// order, what is shown, and which replies are dropped; and one rename over
// two files through the real toolchain.
#include "CodeEditorFixture.h"

#include "apps/quelbo/project/QuelboProjectStore.h"
#include "libs/helper_protocol/QuelboLanguageDocumentLimit.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>
#include <QRegularExpression>
#include <QSignalSpy>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

using Result = QuelboLanguageService::Result;
using Reply = QuelboHelperWire::LanguageFeatureResult;

// Blank text with ok set means a server that answered but had nothing to tell. A request that
// failed is scripted as std::unexpected instead, and the tests below expect the two to be handled
// differently.
Reply hoverReply(const QString &text, bool ok = true)
{
    Reply reply;
    reply.ok = ok;
    reply.hover = text;
    return reply;
}

// Each pair is a label and the text to insert. An empty insert text is passed on as it is; the
// completion test expects the label to be offered in that case.
Reply completionReply(const QList<std::pair<QString, QString>> &items)
{
    Reply reply;
    reply.ok = true;
    for (const auto &[label, insert] : items)
        reply.completions.append({label, std::nullopt, std::nullopt, insert});
    return reply;
}

// Answers from scripted lists, in order; a held answer waits for release().
class ScriptedLanguageService : public QuelboLanguageService {
public:
    // Each request takes the first entry of its server's list. An empty list answers with the
    // error "nothing scripted", so a request too many shows up as a failure and not as a hang.
    QList<Result> helper, toolchain;
    // The servers in the order they were asked, held requests included. Tests clear it between
    // cases.
    QStringList calls;
    bool hold = false;
    // The latest held request. Holding another one replaces it, and a QPromise destroyed
    // unfinished cancels its future, so release the first before a second is started.
    std::shared_ptr<QPromise<Result>> held;
    Result heldResult;

    QFuture<Result> fetchHelper(const Request &request) override { return answer(QStringLiteral("helper"), helper, request); }
    QFuture<Result> fetchToolchain(const Request &request) override
    {
        return answer(QStringLiteral("toolchain"), toolchain, request);
    }
    // Needs a request made while hold was set, since held is null until then. Call it once for
    // each held request: the promise is kept afterwards, but once finished it takes no more
    // results.
    void release()
    {
        held->addResult(heldResult);
        held->finish();
    }

private:
    // Both fetch methods end here. The call and the request are recorded first, then the result is
    // picked, so a held request keeps the answer that was scripted when it was made, and changing
    // the lists later does not alter what release() delivers.
    QFuture<Result> answer(const QString &server, QList<Result> &list, const Request &request)
    {
        calls << server;
        lastRequest = request;
        const Result result = list.isEmpty() ? Result(std::unexpected(QStringLiteral("nothing scripted"))) : list.takeFirst();
        // Shared, because a held promise has to outlive this call until release() finishes it.
        auto promise = std::make_shared<QPromise<Result>>();
        // A QPromise does not report its start by itself.
        promise->start();
        if (hold) {
            held = promise;
            heldResult = result;
            return promise->future();
        }
        // Without hold the future is already finished when it is returned. The caller therefore
        // has to cope with an answer that is there at once.
        promise->addResult(result);
        promise->finish();
        return promise->future();
    }

public:
    // Overwritten by every call. After a fallback it holds what the toolchain was sent, not what
    // the helper was sent.
    Request lastRequest;
};

// Gives each test an editor over a scripted service, showing m.py with the caret on a name. The
// service has to exist before makeEditor() takes it, and the file before it is selected.
class LanguageFeaturesTest : public NativeEditorTest {
protected:
    void SetUp() override
    {
        NativeEditorTest::SetUp();
        // "import os" and its newline fill offsets 0 to 9, so offset 13 is column 3 of the second
        // line, right before "path". The tests on request positions and on the rename prompt rely
        // on this place.
        write(QStringLiteral("m.py"), QByteArray("import os\nos.path\n"));
        service = std::make_shared<ScriptedLanguageService>();
        makeEditor(service);
        select(QStringLiteral("m.py"));
        view().setSelectedRange({13, 0}); // line 1 (0-based), column 3
    }
    // With false, requests skip the helper and go straight to the toolchain; tests that script one
    // list use this.
    void useHelper(bool available)
    {
        workspaceParts(*model).helperStatus.reportStatus(available);
    }
    // The spy is made before start() runs, so a request that finishes inside start() is counted
    // too. Exactly one finish is expected, however many servers were asked on the way.
    void runAndWait(const std::function<void()> &start)
    {
        QSignalSpy finished(&coordinator(), &QuelboCodeEditorController::languageRequestFinished);
        start();
        QTRY_COMPARE(finished.count(), 1);
    }
    std::shared_ptr<ScriptedLanguageService> service;
};

// Hover requests through every fallback step. The order of calls is compared exactly, so an extra
// request fails a case just as a missing one does.
TEST_F(LanguageFeaturesTest, FeatureFlowAsksTheHelperFirstAndFallsBackToTheToolchain)
{
    const Result failed = std::unexpected(QStringLiteral("boom"));
    struct Case {
        const char *name;
        bool helperAvailable;
        QList<Result> helper, toolchain;
        QStringList calls;
        QString shown;
        std::optional<QString> error;
    };
    // A blank hover counts as no answer: " \n " from the helper leads on to the toolchain, whose "
    // doc2 " is shown trimmed. The toolchain is asked a second time when the helper failed and the
    // toolchain's first answer was blank, but not when both were blank or both failed. Two blank
    // answers give a message; two failures give an error and no message.
    const QList<Case> cases{
        {"no helper", false, {}, {hoverReply(QStringLiteral("doc"))}, {QStringLiteral("toolchain")}, QStringLiteral("doc"), {}},
        {"helper fails", true, {failed}, {hoverReply(QStringLiteral("doc"))}, {QStringLiteral("helper"), QStringLiteral("toolchain")},
         QStringLiteral("doc"), {}},
        {"blank helper hover", true, {hoverReply(QStringLiteral(" \n "))}, {hoverReply(QStringLiteral(" doc2 "))},
         {QStringLiteral("helper"), QStringLiteral("toolchain")}, QStringLiteral("doc2"), {}},
        {"blank everywhere", true, {hoverReply(QString())}, {hoverReply(QString())},
         {QStringLiteral("helper"), QStringLiteral("toolchain")}, QStringLiteral("No documentation found."), {}},
        {"helper fails, toolchain blank twice", true, {failed}, {hoverReply(QString()), hoverReply(QStringLiteral("late"))},
         {QStringLiteral("helper"), QStringLiteral("toolchain"), QStringLiteral("toolchain")}, QStringLiteral("late"), {}},
        {"both fail", true, {failed}, {failed}, {QStringLiteral("helper"), QStringLiteral("toolchain")}, QString(),
         QStringLiteral("Language hover failed: boom")},
    };
    for (const Case &c : cases) {
        // All cases share one editor and one session, so calls, message and error are cleared
        // first. Otherwise a case could pass on what the one before it left.
        service->calls.clear();
        service->helper = c.helper;
        service->toolchain = c.toolchain;
        coordinator().lastLanguageMessage.clear();
        model->setErrorMessage(std::nullopt);
        useHelper(c.helperAvailable);
        runAndWait([&] { workspaceParts(*model).editorBridge.performCommand(QStringLiteral("projectQuickDocumentation")); });
        EXPECT_EQ(service->calls, c.calls) << c.name;
        EXPECT_EQ(coordinator().lastLanguageMessage, c.shown) << c.name;
        EXPECT_EQ(model->errorMessage(), c.error) << c.name;
    }
    EXPECT_EQ(service->lastRequest.line, 1);
    EXPECT_EQ(service->lastRequest.column, 3);
    EXPECT_EQ(service->lastRequest.content, QStringLiteral("import os\nos.path\n"));
}

// Without a scripted service the window's own Helper client is asked, with
// the editor's state at the caret.
TEST_F(NativeEditorTest, HelperRequestCarriesTheEditorStateThroughTheWindowsClient)
{
    write(QStringLiteral("m.py"), QByteArray("import os\nos.path\n"));
    // A canned answer for the one path the request should use. It has to be in place before the
    // command is sent.
    fake.route("POST", "/v1/project/language-feature", FakeHelper::Response{200, R"({"ok":true,"hover":"path docs"})"});
    makeEditor();
    select(QStringLiteral("m.py"));
    workspaceParts(*model).helperStatus.reportStatus(true);
    view().setSelectedRange({13, 0});
    QSignalSpy finished(&coordinator(), &QuelboCodeEditorController::languageRequestFinished);
    workspaceParts(*model).editorBridge.performCommand(QStringLiteral("projectQuickDocumentation"));
    QTRY_COMPARE(finished.count(), 1);
    EXPECT_EQ(coordinator().lastLanguageMessage, QStringLiteral("path docs"));

    QList<FakeHelper::Request> asked;
    // The window's client may send the fake helper other requests as well, so those for this path
    // are picked out first.
    for (const auto &request : fake.requests())
        if (request.path == QLatin1String("/v1/project/language-feature"))
            asked.append(request);
    // Asserted, not just expected, because first() below needs an entry.
    ASSERT_EQ(asked.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(asked.first().body).object();
    EXPECT_EQ(body.value("projectPath").toString(), projectPath);
    EXPECT_EQ(body.value("filePath").toString(), file(QStringLiteral("m.py")));
    EXPECT_EQ(body.value("content").toString(), QStringLiteral("import os\nos.path\n"));
    EXPECT_EQ(body.value("line").toInteger(), 1);
    EXPECT_EQ(body.value("column").toInteger(), 3);
    EXPECT_EQ(body.value("feature").toString(), QStringLiteral("hover"));
    // A hover has no new name, so the key is left out altogether and not sent empty.
    EXPECT_FALSE(body.contains("newName"));
}

// Completion asks the servers in the same order as hover, but its answer goes into the word list.
// What happens to the words already there depends on whether the servers failed or had nothing.
TEST_F(LanguageFeaturesTest, CompletionFlowFillsTheListFromTheFirstUsefulReply)
{
    const Result failed = std::unexpected(QStringLiteral("no server"));
    struct Case {
        const char *name;
        QList<Result> helper, toolchain;
        QStringList calls;
        QStringList words;
        std::optional<QString> error;
    };
    // "sep" is offered as its insert text "sep()", while "path" has none and is offered by its
    // label. Two empty answers clear the old words; two failures leave them and set the error. An
    // empty helper followed by a failing toolchain earns the toolchain a second try, the mirror of
    // the hover case where the helper fails and the toolchain is blank.
    const QList<Case> cases{
        {"helper answers", {completionReply({{QStringLiteral("path"), QString()}, {QStringLiteral("sep"), QStringLiteral("sep()")}})}, {},
         {QStringLiteral("helper")}, {QStringLiteral("path"), QStringLiteral("sep()")}, {}},
        {"empty helper, empty toolchain", {completionReply({})}, {completionReply({})},
         {QStringLiteral("helper"), QStringLiteral("toolchain")}, {}, {}},
        {"empty helper, toolchain fails then answers", {completionReply({})},
         {failed, completionReply({{QStringLiteral("name"), QString()}})},
         {QStringLiteral("helper"), QStringLiteral("toolchain"), QStringLiteral("toolchain")}, {QStringLiteral("name")}, {}},
        {"all fail", {failed}, {failed}, {QStringLiteral("helper"), QStringLiteral("toolchain")}, {QStringLiteral("stale")},
         QStringLiteral("Language completion failed: no server")},
    };
    useHelper(true);
    for (const Case &c : cases) {
        service->calls.clear();
        service->helper = c.helper;
        service->toolchain = c.toolchain;
        // Planted so that a list that was replaced, one that was emptied and one that was left
        // alone can be told apart.
        view().languageCompletionWords = {QStringLiteral("stale")};
        model->setErrorMessage(std::nullopt);
        runAndWait([&] { QTest::keyClick(&view(), Qt::Key_Space, Qt::ControlModifier); });
        EXPECT_EQ(service->calls, c.calls) << c.name;
        EXPECT_EQ(view().languageCompletionWords, c.words) << c.name;
        EXPECT_EQ(model->errorMessage(), c.error) << c.name;
        // The list opens in every case, even when no server had a word to give.
        EXPECT_TRUE(view().isCompletionVisible()) << c.name;
        // Closes the list, so the next case starts without one and its check says something about
        // its own request.
        QTest::keyClick(&view(), Qt::Key_Escape);
    }
}

TEST_F(LanguageFeaturesTest, RepliesToAnOlderTextOrRequestAreDropped)
{
    useHelper(false);
    // Holding the answer leaves time to change the text or the file between the request and its
    // reply.
    service->hold = true;
    service->toolchain = {completionReply({{QStringLiteral("late"), QString()}})};
    QSignalSpy finished(&coordinator(), &QuelboCodeEditorController::languageRequestFinished);
    QTest::keyClick(&view(), Qt::Key_Space, Qt::ControlModifier);
    // The reply was asked for the text without the "x", so it no longer fits once it arrives.
    QTest::keyClicks(&view(), QStringLiteral("x")); // typing after the request
    service->release();
    // A dropped reply still reports the request as finished. Waiting for that first makes the two
    // checks below meaningful, since before it they would hold simply because nothing had arrived.
    QTRY_COMPARE(finished.count(), 1);
    EXPECT_TRUE(view().languageCompletionWords.isEmpty());
    EXPECT_FALSE(view().isCompletionVisible());

    // Showing another file while a request runs drops its reply too.
    write(QStringLiteral("other.py"), QByteArray("y = 1\n"));
    service->toolchain = {hoverReply(QStringLiteral("doc"))};
    workspaceParts(*model).editorBridge.performCommand(QStringLiteral("projectQuickDocumentation"));
    // The file changes before the release, so the answer belongs to a document that is no longer
    // shown. The same spy runs on, hence a count of 2.
    select(QStringLiteral("other.py"));
    service->release();
    QTRY_COMPARE(finished.count(), 2);
    EXPECT_TRUE(coordinator().lastLanguageMessage.isEmpty());
}

// The notice and the answer share lastLanguageMessage, so the test first waits for the counting
// text and then checks that the answer has replaced it.
TEST_F(LanguageFeaturesTest, ARequestThatWaitsSaysSoBesideTheCaretUntilItsAnswerComes)
{
    useHelper(false);
    service->hold = true;
    service->toolchain = {hoverReply(QStringLiteral("doc"))};
    QSignalSpy finished(&coordinator(), &QuelboCodeEditorController::languageRequestFinished);
    workspaceParts(*model).editorBridge.performCommand(QStringLiteral("projectQuickDocumentation"));
    // The number of seconds is left open, because it depends on when the check happens to look.
    const QRegularExpression counted(QStringLiteral("^Waiting for the checker\u2026 (\\d+) s"));
    // The notice does not have to be there at once; up to ten seconds are allowed for it to
    // appear.
    QTRY_VERIFY_WITH_TIMEOUT(counted.match(coordinator().lastLanguageMessage).hasMatch(), 10000);
    service->release();
    QTRY_COMPARE(finished.count(), 1);
    EXPECT_EQ(coordinator().lastLanguageMessage, QStringLiteral("doc")) << "the answer takes the notice's place";
}

TEST_F(LanguageFeaturesTest, WithoutTheLanguageServerNothingIsSent)
{
    // Switched off in the project itself, so it applies to commands and completion alike.
    workspaceParts(*model).project.projectStore().project.languageServerEnabled = false;
    workspaceParts(*model).editorBridge.performCommand(QStringLiteral("projectGoToDefinition"));
    // Checked without waiting: the refusal has to be there when the command returns.
    EXPECT_EQ(coordinator().lastLanguageMessage, QStringLiteral("Enable the project language server to use language intelligence."));
    // Completion asked for by key still opens its list here, without the help of a server.
    QTest::keyClick(&view(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(view().isCompletionVisible());
    EXPECT_TRUE(service->calls.isEmpty());
}

TEST_F(LanguageFeaturesTest, ADocumentTooLargeToServeIsRefusedAtOnceBesideTheCaret)
{
    // Lines of everyday length, so the editor takes it as source; just over
    // the limit in UTF-8.
    const QByteArray line = "value_with_a_long_name = 'a line of everyday length in a very long module'\n";
    QByteArray big;
    big.reserve(QuelboLanguageDocumentLimit::largestDocumentBytes + line.size());
    // Stops at the first size above the limit, so the document is at most one line too large. That
    // is why one line more than the limit was reserved.
    while (big.size() <= QuelboLanguageDocumentLimit::largestDocumentBytes)
        big += line;
    write(QStringLiteral("big.py"), big);
    select(QStringLiteral("big.py"));
    // All three conditions are needed: the right file, loading over, and the whole text in the
    // view. Sizes can be compared because the lines are ASCII, one byte for each character.
    QTRY_VERIFY_WITH_TIMEOUT(coordinator().loadedURL == url(QStringLiteral("big.py")) && !coordinator().isLoading
                                 && view().text().size() == big.size(),
                             60000);
    useHelper(true);
    // An answer is ready on purpose: if the request were sent after all, "doc" would be shown and
    // the call recorded.
    service->helper = {hoverReply(QStringLiteral("doc"))};
    // Dereferenced directly, because a document over the limit has a refusal text.
    const QString reason = *QuelboLanguageDocumentLimit::refusal(big.size());

    // A refused request reports its end like any other, so the same wait works although no server
    // is asked.
    runAndWait([&] { workspaceParts(*model).editorBridge.performCommand(QStringLiteral("projectQuickDocumentation")); });
    EXPECT_EQ(coordinator().lastLanguageMessage, reason);
    ASSERT_TRUE(coordinator().languagePopup);
    EXPECT_TRUE(coordinator().languagePopup->isVisible());

    // Completion still offers the file's words; the reason is told the
    // first time only, since completion is asked for while typing.
    coordinator().lastLanguageMessage.clear();
    runAndWait([&] { QTest::keyClick(&view(), Qt::Key_Space, Qt::ControlModifier); });
    EXPECT_EQ(coordinator().lastLanguageMessage, reason);
    EXPECT_TRUE(view().isCompletionVisible());
    // The reason stays readable beside the list, not under it.
    ASSERT_TRUE(coordinator().languagePopup);
    EXPECT_FALSE(coordinator().languagePopup->frameGeometry().intersects(view().completionListGeometry()));
    QTest::keyClick(&view(), Qt::Key_Escape);
    coordinator().lastLanguageMessage.clear();
    // The second completion request on the same document finishes too, but without repeating the
    // reason.
    runAndWait([&] { QTest::keyClick(&view(), Qt::Key_Space, Qt::ControlModifier); });
    EXPECT_TRUE(coordinator().lastLanguageMessage.isEmpty());

    // Covers the whole test: neither the hover nor the two completions reached a server.
    EXPECT_TRUE(service->calls.isEmpty()) << service->calls.join(u' ').toStdString();
}

TEST_F(LanguageFeaturesTest, TheRenamePromptAcceptsOnlyIdentifiers)
{
    useHelper(false);
    QString offered;
    std::optional<QString> answer;
    // Replaces the dialog. It notes the name the editor proposes and returns whatever answer holds
    // at that moment, so each attempt below just sets answer first.
    coordinator().renamePrompt = [&](const QString &initial) {
        offered = initial;
        return answer;
    };
    // A leading digit, a space inside and an empty name: none of them may lead to a request.
    for (const QString &bad : {QStringLiteral("1abc"), QStringLiteral("a b"), QString()}) {
        answer = bad;
        workspaceParts(*model).editorBridge.performCommand(QStringLiteral("projectRenameSymbol"));
    }
    // An empty optional is a prompt that was cancelled, which differs from an empty name.
    answer.reset();
    workspaceParts(*model).editorBridge.performCommand(QStringLiteral("projectRenameSymbol"));
    // The proposed name is the one at the caret, even though the caret stands before its first
    // letter.
    EXPECT_EQ(offered, QStringLiteral("path"));
    EXPECT_TRUE(service->calls.isEmpty());

    Reply renamed;
    renamed.ok = true;
    renamed.references = {{file(QStringLiteral("m.py")), std::nullopt, 2, 4}};
    service->toolchain = {renamed};
    // The spaces around the name are trimmed before it is checked and used, hence "Renamed to
    // route" below.
    answer = QStringLiteral("  route  ");
    runAndWait([&] { workspaceParts(*model).editorBridge.performCommand(QStringLiteral("projectRenameSymbol")); });
    // The server is asked where the name is used, not to rename it; the editor makes the edits
    // itself from the positions.
    EXPECT_EQ(service->lastRequest.feature, QStringLiteral("references"));
    EXPECT_EQ(view().text(), QStringLiteral("import os\nos.route\n"));
    EXPECT_EQ(coordinator().lastLanguageMessage, QStringLiteral("Renamed to route\n1 edits across 1 files"));
}

// A rename over the shown file, an open file kept aside and a closed file.
class RenameTest : public LanguageFeaturesTest {
protected:
    // Selecting b.py and then a.py leaves b.py open but not shown, while c.py is never opened. The
    // three files thus stand for the three ways a rename has to change a text. The prompt answers
    // "welcome" in every test.
    void SetUp() override
    {
        LanguageFeaturesTest::SetUp();
        write(QStringLiteral("a.py"), QByteArray(aText));
        write(QStringLiteral("b.py"), QByteArray(bText));
        write(QStringLiteral("c.py"), QByteArray(cText));
        select(QStringLiteral("b.py"));
        select(QStringLiteral("a.py"));
        view().setSelectedRange({7, 0}); // "def gre‸et"
        useHelper(false);
        coordinator().renamePrompt = [](const QString &) { return std::optional<QString>(QStringLiteral("welcome")); };
    }
    // Scripts a single toolchain reply with these references and waits for the rename to end. A
    // second request would find the list empty and fail.
    void rename(QList<QuelboHelperWire::LanguageDefinition> references)
    {
        Reply reply;
        reply.ok = true;
        reply.references = std::move(references);
        service->toolchain = {reply};
        runAndWait([&] { workspaceParts(*model).editorBridge.performCommand(QStringLiteral("projectRenameSymbol")); });
    }
    // Line and column count from 1, as in the replies.
    QuelboHelperWire::LanguageDefinition at(const QString &relative, qint64 line, qint64 column) const
    {
        return {file(relative), std::nullopt, line, column};
    }
    // The four uses of "greet" in the two open files. In b.py, "from a import " is 14 characters
    // long, so the name starts at column 15. The use in the closed c.py is added by the tests that
    // want it.
    QList<QuelboHelperWire::LanguageDefinition> openFileReferences() const
    {
        return {at("a.py", 1, 5), at("a.py", 4, 7), at("b.py", 1, 15), at("b.py", 2, 1)};
    }
    // Kept as constants so that the tests can compare a text or file with exactly what it was
    // before the rename.
    static constexpr const char *aText = "def greet():\n    return 1\n\nprint(greet())\n";
    static constexpr const char *bText = "from a import greet\ngreet()\n";
    static constexpr const char *cText = "import a\na.greet()\n";
};

TEST_F(RenameTest, OpenDocumentsChangeAsOneUndoStepAndClosedFilesOnDisk)
{
    // "greet" in c.py follows "a." and so starts at column 3. With the four references in the open
    // files this makes the 5 edits across 3 files reported below.
    rename(openFileReferences() << at("c.py", 2, 3));
    EXPECT_EQ(coordinator().lastLanguageMessage, QStringLiteral("Renamed to welcome\n5 edits across 3 files"));
    EXPECT_EQ(view().text(), QStringLiteral("def welcome():\n    return 1\n\nprint(welcome())\n"));
    // The name starts at offset 4 and the caret was three letters into it, so 7 now lies between
    // "wel" and "come".
    EXPECT_EQ(view().selectedRange(), (QuelboTextRange{7, 0})) << "the caret keeps its place in the name";
    EXPECT_TRUE(workspaceParts(*model).documentState.isDirty());
    EXPECT_EQ(read(QStringLiteral("a.py")), QByteArray(aText)) << "the shown file is edited, not written";
    EXPECT_EQ(read(QStringLiteral("c.py")), QByteArray("import a\na.welcome()\n"));
    // The open file that is not shown is written to disk as well, unlike the shown one, and still
    // keeps an undo step for its text.
    EXPECT_EQ(read(QStringLiteral("b.py")), QByteArray("from a import welcome\nwelcome()\n"));

    // One undo takes back both edits in a.py. Nothing is left to undo after it, which shows that
    // the rename was a single step.
    view().undo();
    EXPECT_EQ(view().text(), QString::fromUtf8(aText));
    EXPECT_EQ(view().selectedRange(), (QuelboTextRange{7, 0}));
    EXPECT_FALSE(view().document()->isUndoAvailable());

    // The open file kept aside shows the rename and undoes it in one step too.
    select(QStringLiteral("b.py"));
    EXPECT_EQ(view().text(), QStringLiteral("from a import welcome\nwelcome()\n"));
    view().undo();
    EXPECT_EQ(view().text(), QString::fromUtf8(bText));
    EXPECT_FALSE(view().document()->isUndoAvailable());
}

TEST_F(RenameTest, AFailedWriteChangesNothing)
{
    // A name as long as a file name may be: the write's temporary file next
    // to it cannot be made, so its write fails after c.py's succeeded.
    const QString longName = QString(250, u'n') + QStringLiteral(".py");
    // The name has 250 + 3 = 253 characters, just short of the usual limit of 255. The file itself
    // can be made, but a temporary name a few characters longer cannot.
    write(longName, QByteArray(cText));
    // The long name comes last, so the failure happens when there is already a change to take
    // back.
    rename(openFileReferences() << at("c.py", 2, 3) << at(longName, 2, 3));
    EXPECT_TRUE(coordinator().lastLanguageMessage.startsWith(QStringLiteral("Nothing was renamed. ") + longName + u':'))
        << coordinator().lastLanguageMessage.toStdString();
    // The shown text must have neither the edit nor a leftover undo step, and must not count as
    // changed.
    EXPECT_EQ(view().text(), QString::fromUtf8(aText));
    EXPECT_FALSE(view().document()->isUndoAvailable());
    EXPECT_FALSE(workspaceParts(*model).documentState.isDirty());
    // On disk every file but the shown one is compared, c.py among them, whose write had gone
    // through.
    const QList<std::pair<QString, const char *>> files{{QStringLiteral("b.py"), bText}, {QStringLiteral("c.py"), cText}, {longName, cText}};
    for (const auto &[name, text] : files)
        EXPECT_EQ(read(name), QByteArray(text)) << name.toStdString();
    // Bringing b.py back to the front shows that its open text and its undo history were left
    // alone too.
    select(QStringLiteral("b.py"));
    EXPECT_EQ(view().text(), QString::fromUtf8(bText));
    EXPECT_FALSE(view().document()->isUndoAvailable());
}

TEST_F(RenameTest, AReferenceThatNoLongerHoldsTheNameStopsTheRename)
{
    rename({at("a.py", 1, 5), at("c.py", 1, 1)});
    EXPECT_TRUE(coordinator().lastLanguageMessage.startsWith(QStringLiteral("Nothing was renamed."))) << coordinator().lastLanguageMessage.toStdString();
    EXPECT_EQ(view().text(), QString::fromUtf8(aText));
    EXPECT_EQ(read(QStringLiteral("c.py")), QByteArray(cText));
}

TEST_F(NativeEditorTest, RenameAcrossTwoFilesThroughTheToolchain)
{
    if (!QuelboLanguageServerClient::isAvailable())
        GTEST_SKIP() << "the toolchain's language server is not in the resources";
    write(QStringLiteral("a.py"), QByteArray("def greet():\n    return 'hi'\n"));
    write(QStringLiteral("b.py"), QByteArray("from a import greet\n\nprint(greet())\n"));
    makeEditor();
    // With the helper reported as absent, the request goes to the real language server of the
    // toolchain.
    workspaceParts(*model).helperStatus.reportStatus(false);
    select(QStringLiteral("a.py"));
    // "def greet():" is 12 characters long, so this is the end of the first line. The comment
    // typed there is in the editor but not on disk.
    view().setSelectedRange({12, 0});
    QTest::keyClicks(&view(), QStringLiteral("  # unsaved")); // the rename works on the editor's text
    // Back inside the name, after its first letter, so that "greet" is what gets renamed.
    view().setSelectedRange({5, 0});
    coordinator().renamePrompt = [](const QString &) { return std::optional<QString>(QStringLiteral("welcome")); };
    QSignalSpy finished(&coordinator(), &QuelboCodeEditorController::languageRequestFinished);
    workspaceParts(*model).editorBridge.performCommand(QStringLiteral("projectRenameSymbol"));
    // A real server has to start and read the project, so it is given up to a minute.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
    EXPECT_EQ(coordinator().lastLanguageMessage, QStringLiteral("Renamed to welcome\n3 edits across 2 files"));
    // One edit is in a.py and two are in b.py. The shown a.py keeps its old content on disk,
    // without the rename and without the typed comment; the closed b.py is written.
    EXPECT_EQ(read(QStringLiteral("a.py")), QByteArray("def greet():\n    return 'hi'\n"));
    EXPECT_EQ(read(QStringLiteral("b.py")), QByteArray("from a import welcome\n\nprint(welcome())\n"));
    EXPECT_EQ(view().text(), QStringLiteral("def welcome():  # unsaved\n    return 'hi'\n"));
    EXPECT_TRUE(workspaceParts(*model).documentState.isDirty());
    // The undo removes the rename but not the comment typed before it, so the two are separate
    // steps.
    view().undo();
    EXPECT_EQ(view().text(), QStringLiteral("def greet():  # unsaved\n    return 'hi'\n"));
}

} // namespace

// Find References with the caret on no name says so at once, asking no server.
TEST_F(LanguageFeaturesTest, FindReferencesAwayFromANameSaysWhereToPutTheCaret)
{
    write(QStringLiteral("n.py"), QByteArray("x = (1 + 22)\n\nvalue = x\n"));
    select(QStringLiteral("n.py"));
    // Offsets run through the whole text: the first line and its newline fill 0 to 12, the empty
    // line is 13, and "value" covers 14 to 18. Offset 10 lies between the two digits of 22. At 19
    // the caret is past the last letter but still touches the name, which is enough to ask.
    const struct {
        const char *name;
        qsizetype caret;
        bool asks;
    } cases[] = {
        {"on a space", 3, false},
        {"on a bracket", 4, false},
        {"in a number", 10, false},
        {"on an empty line", 13, false},
        {"at the start of a name", 14, true},
        {"right after a name", 19, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        service->calls.clear();
        // What the reply holds does not matter here, just whether a request for it is made.
        service->toolchain = {Reply{}};
        // Cleared so that the hint left by one case cannot satisfy the next.
        coordinator().lastLanguageMessage.clear();
        view().setSelectedRange({c.caret, 0});
        workspaceParts(*model).editorBridge.performCommand(QStringLiteral("projectFindReferences"));
        if (c.asks) {
            // The request may go out a little later, so it is waited for. In the other branch the
            // hint has to be there as soon as the command returns.
            QTRY_VERIFY(!service->calls.isEmpty());
        } else {
            EXPECT_TRUE(service->calls.isEmpty());
            EXPECT_EQ(coordinator().lastLanguageMessage, QStringLiteral("Place the caret on a name to find its references."));
        }
    }
}

// A notice of the language features (here a finished rename's) leaves the
// keyboard in the editor: the next key goes into the text and puts it away.
TEST_F(LanguageFeaturesTest, ALanguageNoticeLeavesTheKeysToTheEditor)
{
    view().setFocus();
    view().setSelectedRange({1, 0}); // after the "i" of "import": on a name, but no reference will come
    // Shown directly, without a rename, since how the notice treats the keyboard does not depend
    // on where its text came from.
    coordinator().showLanguageMessage(QStringLiteral("Renamed to route\n1 edits across 1 files"));
    // A QPointer, because putting the notice away may delete the widget. It then turns null, and
    // the last check accepts a deleted notice as well as a hidden one.
    QPointer<QWidget> notice = coordinator().languagePopup;
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_LE(notice->height(), 230);
    // The notice may be visible but must not become the active window, or it would take the keys
    // from the editor.
    EXPECT_FALSE(notice->isActiveWindow());
    QTest::keyClicks(&view(), QStringLiteral("z"));
    EXPECT_TRUE(view().text().startsWith(QStringLiteral("izmport"))) << view().text().toStdString();
    QTRY_VERIFY(!notice || !notice->isVisible());
}
