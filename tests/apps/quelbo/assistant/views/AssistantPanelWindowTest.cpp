// The chat panel's window beside a project window: what it tells the panel
// of the project window, where it opens, and what it does with what a reply
// proposes (the edit review and its write, a project action asked first).
#include "ScriptedAssistantProvider.h"

#include "apps/quelbo/assistant/views/QuelboAssistantPanelHosting.h"
#include "apps/quelbo/assistant/views/QuelboAssistantPanelWindow.h"
#include "apps/quelbo/assistant/views/QuelboEditReviewDialog.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"
#include "tests/apps/quelbo/workspace/model/WorkspaceModelFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QUuid>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

namespace Hosting = QuelboAssistantPanelHosting;
using Kind = QuelboAssistantPanelConnection::Kind;

const QString project = QStringLiteral("/home/ada/shop");
QUrl at(const QString &path) { return QUrl::fromLocalFile(path); }

TEST(AssistantPanelHostingTest, TheContextHoldsTheFileOnlyWhereThePolicyAllowsIt)
{
    const QString text = QStringLiteral("total = price * count\n");
    struct Case {
        const char *name;
        std::optional<QUrl> file;
        std::optional<QuelboEditorSelection> selection;
        bool fileKept;
        std::optional<QString> selected;
    };
    const QList<Case> cases = {
        {"a source file with a selection", at(project + "/cart.py"), QuelboEditorSelection{8, 5}, true, QStringLiteral("price")},
        {"an empty selection", at(project + "/cart.py"), QuelboEditorSelection{8, 0}, true, std::nullopt},
        {"a selection past the end", at(project + "/cart.py"), QuelboEditorSelection{400, 3}, true, std::nullopt},
        {"a secret file", at(project + "/.env.local"), QuelboEditorSelection{0, 5}, false, std::nullopt},
        {"a key", at(project + "/deploy/server.KEY"), std::nullopt, false, std::nullopt},
        {"a file in .git", at(project + "/.git/config"), std::nullopt, false, std::nullopt},
        {"a file of another folder", at(QStringLiteral("/home/ada/notes.py")), std::nullopt, false, std::nullopt},
        {"no file", std::nullopt, std::nullopt, false, std::nullopt},
    };
    for (const Case &c : cases) {
        Hosting::WindowState state;
        state.projectURL = at(project);
        state.fileURL = c.file;
        state.fileText = text;
        state.selection = c.selection;
        state.projectFiles = {QStringLiteral("cart.py")};
        const QuelboAssistantContext context = Hosting::context(state);
        EXPECT_EQ(context.projectURL, std::optional(at(project))) << c.name;
        EXPECT_EQ(context.projectOverview, std::optional(QStringLiteral("Project: shop\nFiles:\ncart.py"))) << c.name;
        EXPECT_EQ(context.fileURL.has_value(), c.fileKept) << c.name;
        EXPECT_EQ(context.currentFileContent.has_value(), c.fileKept) << c.name;
        EXPECT_EQ(context.selectedText, c.selected) << c.name;
    }
}

TEST(AssistantPanelHostingTest, TheOverviewNamesOnlyFilesTheAssistantMayRead)
{
    QStringList files{QStringLiteral("main.py"), QStringLiteral(".env"), QStringLiteral(".venv/bin/python"),
                      QStringLiteral("keys/id_rsa"), QStringLiteral("tests/test_main.py")};
    EXPECT_EQ(Hosting::projectOverview(at(project), files),
              QStringLiteral("Project: shop\nFiles:\nmain.py\ntests/test_main.py"));
    EXPECT_EQ(Hosting::projectOverview(at(project), {}), QStringLiteral("Project: shop"));

    QStringList many;
    for (int i = 0; i < Hosting::maximumOverviewFiles + 3; ++i)
        many.append(QStringLiteral("m%1.py").arg(i));
    const QStringList lines = Hosting::projectOverview(at(project), many).split(u'\n');
    EXPECT_EQ(lines.size(), 2 + Hosting::maximumOverviewFiles + 1);
    EXPECT_EQ(lines.last(), QStringLiteral("… and 3 more"));
}

TEST(AssistantPanelHostingTest, TheWindowOpensBesideTheProjectWindowOnTheScreen)
{
    const QRect screen(0, 0, 1920, 1080);
    struct Case {
        const char *name;
        QRect project;
        QRect expected;
    };
    const QList<Case> cases = {
        {"room on the right", QRect(100, 50, 1200, 800), QRect(1308, 50, 380, 800)},
        {"room only on the left", QRect(600, 50, 1300, 800), QRect(212, 50, 380, 800)},
        {"no room beside it", QRect(0, 0, 1920, 1080), QRect(1540, 0, 380, 1080)},
        {"taller than the screen, above it", QRect(100, -40, 1000, 1300), QRect(1108, 0, 380, 1080)},
        {"hanging below the screen", QRect(100, 600, 1000, 800), QRect(1108, 280, 380, 800)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Hosting::frameBeside(c.project, screen), c.expected) << c.name;
}

TEST(AssistantPanelHostingTest, AnActionIsAskedByNameAndOnlyForItsOwnProject)
{
    using Action = QuelboAssistantProjectAction;
    const auto review = [](const Action &action, const QString &proposedFor) {
        return Hosting::actionReview({at(proposedFor), action}, at(project));
    };
    const auto tests = review(Action::projectTask(QuelboProjectTask::test), project);
    EXPECT_TRUE(tests.allowed);
    EXPECT_EQ(tests.text, QStringLiteral("Run Tests in “shop”?"));
    EXPECT_EQ(tests.confirmTitle, QStringLiteral("Run Tests"));
    EXPECT_EQ(review(Action::runActiveConfiguration(), project + "/").confirmTitle, QStringLiteral("Run Active Configuration"));
    EXPECT_EQ(review(Action::installProjectDependencies(), project).confirmTitle, QStringLiteral("Install Project Dependencies"));

    const auto elsewhere = review(Action::projectTask(QuelboProjectTask::test), QStringLiteral("/home/ada/other"));
    EXPECT_FALSE(elsewhere.allowed);
    EXPECT_TRUE(elsewhere.confirmTitle.isEmpty());
}

// A project window's session with the web editor's stand-in, and its chat
// window talking to a scripted provider.
class AssistantPanelWindowTest : public WorkspaceModelTest {
protected:
    std::shared_ptr<AssistantProviderScript> script = std::make_shared<AssistantProviderScript>();
    TestSession session;
    std::unique_ptr<QWidget> projectWindow;
    QPointer<QuelboAssistantPanelWindow> chat;

    void TearDown() override
    {
        delete chat.data();
        projectWindow.reset();
        session.reset();
        WorkspaceModelTest::TearDown();
    }

    QuelboAssistantPanel::Services panelServices()
    {
        script->answerModelsWith = QuelboAssistantResult<QStringList>(QStringList{QStringLiteral("llama3.2")});
        QuelboAssistantPanel::Services services;
        services.defaults = &defaults;
        services.credentialService = QStringLiteral("quelbo-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        services.makeProvider = [this](QuelboAssistantProviderID id, const QuelboAssistantCredentialStore &) {
            return std::make_unique<ScriptedAssistantProvider>(id, script);
        };
        return services;
    }

    // The project window with `main.py` open in its editor, and its chat window.
    void open(const QString &editorText = QStringLiteral("print('hi')\n"))
    {
        write("main.py", editorText.toUtf8());
        session = makeSession();
        workspaceParts(*session).editorTabs.openFile(url("main.py"));
        workspaceParts(*session).documentState.documentDidLoad(editorText, url("main.py"));
        attachEditor(*session, editorText);
        projectWindow = std::make_unique<QWidget>();
        projectWindow->resize(900, 600);
        projectWindow->show();
        chat = QuelboAssistantPanelWindow::showBeside(projectWindow.get(), session, panelServices());
        ASSERT_TRUE(chat);
        ASSERT_TRUE(QTest::qWaitFor([&] { return chat->panel()->connection().kind == Kind::ready; }, 20000));
    }

    // Sends a message from the composer and answers it with `reply`.
    void ask(const QString &text, const QString &reply)
    {
        const qsizetype before = script->streams.size();
        chat->panel()->composer()->setText(text);
        QTest::keyClick(chat->panel()->composer(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return script->streams.size() > before; }, 10000));
        script->streams.last().send(reply);
        script->streams.last().end();
        ASSERT_TRUE(QTest::qWaitFor([&] { return chat->panel()->connection().kind == Kind::ready; }, 10000));
    }

    QStringList loggedFiles() const
    {
        QFile log(home.appSupport() + QStringLiteral("/ZeveroRode/AssistantActions.jsonl"));
        QStringList files;
        if (!log.open(QIODevice::ReadOnly))
            return files;
        for (const QByteArray &line : log.readAll().split('\n'))
            if (!line.isEmpty())
                files << QJsonDocument::fromJson(line).object().value(QStringLiteral("file")).toString();
        return files;
    }
};

} // namespace

TEST_F(AssistantPanelWindowTest, OnePerProjectWindowBesideIt)
{
    open();
    EXPECT_TRUE(chat->isWindow());
    EXPECT_EQ(chat->windowTitle(), QStringLiteral("Assistant Chat — project"));
    // Its frame, not only its inside, stands where the placement put it.
    EXPECT_EQ(chat->frameGeometry(), Hosting::frameBeside(projectWindow->frameGeometry(), chat->screen()->availableGeometry()));
    chat->close();
    EXPECT_FALSE(chat->isVisible());
    // Opening again brings back the same window, conversation and all.
    EXPECT_EQ(QuelboAssistantPanelWindow::showBeside(projectWindow.get(), session), chat.data());
    EXPECT_TRUE(chat->isVisible());
}

// The context bar names the project window's project and file from the
// start, and follows the file the window selects, before any request.
TEST_F(AssistantPanelWindowTest, TheContextBarShowsTheWindowsFileAtOnce)
{
    open();
    QuelboAssistantPanel *panel = chat->panel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->context().fileURL.has_value(); }, 10000));
    EXPECT_EQ(panel->context().projectURL, std::optional(session->projectURL()));
    EXPECT_EQ(panel->contextSummaryLabel()->text(), QStringLiteral("project \u00b7 main.py"));
    EXPECT_TRUE(script->streams.isEmpty());

    write("util.py", "x = 1\n");
    workspaceParts(*session).editorTabs.openFile(url("util.py"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->context().fileURL == std::optional(url("util.py")); }, 10000));
}

TEST_F(AssistantPanelWindowTest, TheRequestCarriesTheProjectWindowsFileAndSelection)
{
    open(QStringLiteral("price = 3\nprint(price)\n"));
    editor.selectionAnswer = QVariantMap{{QStringLiteral("location"), 0}, {QStringLiteral("length"), 5}};
    ask(QStringLiteral("What is price?"), QStringLiteral("A number."));
    const QString sent = script->streams.last().messages.last().content;
    EXPECT_TRUE(sent.contains(QStringLiteral("<quelbo-project-overview>\nProject: project\nFiles:\nmain.py\n")))
        << sent.toStdString();
    EXPECT_TRUE(sent.contains(QStringLiteral("<quelbo-current-file name=\"main.py\">\nprice = 3\nprint(price)\n")));
    EXPECT_TRUE(sent.contains(QStringLiteral("\">\nprice\n</quelbo-selection>")));

    // A secret file open in the editor stays out of the request.
    write(".env", "TOKEN=abc\n");
    workspaceParts(*session).editorTabs.openFile(url(".env"));
    workspaceParts(*session).documentState.documentDidLoad(QStringLiteral("TOKEN=abc\n"), url(".env"));
    editor.content = QStringLiteral("TOKEN=abc\n");
    ask(QStringLiteral("And now?"), QStringLiteral("Nothing to see."));
    const QString second = script->streams.last().messages.last().content;
    EXPECT_FALSE(second.contains(QStringLiteral("TOKEN"))) << second.toStdString();
    EXPECT_FALSE(second.contains(QStringLiteral("quelbo-current-file")));
}

TEST_F(AssistantPanelWindowTest, AnAppliedEditIsWrittenAndLogged)
{
    open();
    QPointer<QuelboEditReviewDialog> review;
    QObject::connect(chat, &QuelboAssistantPanelWindow::editReviewShown, chat, [&](QuelboEditReviewDialog *shown) { review = shown; });
    ask(QStringLiteral("Shout"), QStringLiteral("Here:\n```quelbo-edit\nprint('HI')\n```"));
    // The review opens as soon as the reply ends, on the chat window.
    ASSERT_TRUE(review);
    EXPECT_EQ(review->parentWidget(), chat.data());
    EXPECT_EQ(read("main.py"), QByteArray("print('hi')\n"));
    QTest::mouseClick(review->applyButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return read("main.py") == QByteArray("print('HI')\n"); }, 10000));
    EXPECT_EQ(loggedFiles(), QStringList{QStringLiteral("main.py")});
}

TEST_F(AssistantPanelWindowTest, ARejectedReviewLeavesTheFile)
{
    open();
    QPointer<QuelboEditReviewDialog> review;
    QObject::connect(chat, &QuelboAssistantPanelWindow::editReviewShown, chat, [&](QuelboEditReviewDialog *shown) { review = shown; });
    ask(QStringLiteral("Shout"), QStringLiteral("```quelbo-edit\nprint('HI')\n```"));
    ASSERT_TRUE(review);
    QTest::mouseClick(review->rejectButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return review.isNull(); }, 5000));
    QTest::qWait(200);
    EXPECT_EQ(read("main.py"), QByteArray("print('hi')\n"));
    EXPECT_TRUE(loggedFiles().isEmpty());

    // The change stays on offer: its button opens the review again.
    QTest::mouseClick(chat->panel()->editReviewButton(), Qt::LeftButton);
    ASSERT_TRUE(review);
    review->reject();
}

TEST_F(AssistantPanelWindowTest, AProjectActionAsksFirstAndRunsOnlyOnceConfirmed)
{
    // Without the Helper the project's tools run in the process's own interpreter.
    if (qEnvironmentVariableIsEmpty("QUELBO_RESOURCES"))
        qputenv("QUELBO_RESOURCES", QByteArray(QUELBO_BINARY_DIR) + "/share/quelbo");
    QuelboEmbeddedPython &python = QuelboEmbeddedPython::shared();
    if (!python.isInitialized())
        python.initializePython();
    ASSERT_TRUE(python.isInitialized());
    write("broken.py", "def broken(:\n");
    open();
    QPointer<QMessageBox> question;
    QObject::connect(chat, &QuelboAssistantPanelWindow::projectActionReviewShown, chat, [&](QMessageBox *shown) { question = shown; });
    ask(QStringLiteral("compile it"), QStringLiteral("```quelbo-action\n{\"action\":\"run-project-task\",\"task\":\"compile\"}\n```"));
    EXPECT_FALSE(question); // nothing is asked before the user presses the button
    ASSERT_TRUE(chat->panel()->projectActionButton());

    const auto nothingStarted = [&] {
        return session->run().output.isEmpty() && !session->results().runningProjectTask
               && !session->projectStore().project.lastTaskResult;
    };
    QTest::mouseClick(chat->panel()->projectActionButton(), Qt::LeftButton);
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text(), QStringLiteral("Compile Project in “project”?"));
    // Its explanation reads as a paragraph, not a narrow column.
    const auto *explanation = question->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_NE(explanation, nullptr);
    EXPECT_GE(explanation->width(), QuelboExtent::wide);
    EXPECT_TRUE(nothingStarted());
    question->button(QMessageBox::Cancel)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return question.isNull(); }, 5000));
    QTest::qWait(200);
    EXPECT_TRUE(nothingStarted());

    QTest::mouseClick(chat->panel()->projectActionButton(), Qt::LeftButton);
    ASSERT_TRUE(question);
    QPushButton *confirm = nullptr;
    for (QAbstractButton *button : question->buttons())
        if (button->text() == QStringLiteral("Compile Project"))
            confirm = qobject_cast<QPushButton *>(button);
    ASSERT_NE(confirm, nullptr);
    confirm->click();
    // Started through the window's run side: its transcript in the results dock.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session->run().output.isEmpty(); }, 5000));
    EXPECT_EQ(session->layout().resultsSurface, std::optional(QuelboResultsSurface::run));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session->results().runningProjectTask; }, 120000));
    // The task's own report replaced the "Running…" line: the broken file is named.
    EXPECT_TRUE(session->run().output.contains(QStringLiteral("broken.py"))) << session->run().output.toStdString();
    ASSERT_TRUE(session->projectStore().project.lastTaskResult.has_value());
    EXPECT_EQ(session->projectStore().project.lastTaskResult->task, QuelboProjectTask::compile);
}
