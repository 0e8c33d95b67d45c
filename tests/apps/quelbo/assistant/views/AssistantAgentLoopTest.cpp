#include "AssistantChatFixture.h"

#include <QSignalSpy>

namespace {

const QString toolBlockStart = QStringLiteral("```quelbo-tool\n");

QString readRequest(const QString &pathsJson)
{
    return toolBlockStart + QStringLiteral("{\"tool\":\"read_files\",\"paths\":") + pathsJson + QStringLiteral("}\n```");
}

class AssistantAgentLoopTest : public AssistantChatTest {
protected:
    void SetUp() override
    {
        AssistantChatTest::SetUp();
        write(QStringLiteral("cart.py"), "def total(items):\n    return 0\n");
        write(QStringLiteral("lib/tax.py"), "RATE = 0.2\n");
        model = readyModel();
        model->setMode(QuelboAssistantMode::agent);
    }

    // Waits for the turn after `count` turns and returns it.
    AssistantProviderScript::Stream turn(qsizetype count)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return script->streams.size() > count; }, 10000)) << "no turn " << count + 1;
        return script->streams.size() > count ? script->streams[count] : AssistantProviderScript::Stream{};
    }

    std::unique_ptr<QuelboAssistantChatModel> model;
};

} // namespace

TEST_F(AssistantAgentLoopTest, ReadsFilesBetweenTurnsThenProposesAnEdit)
{
    QStringList statuses;
    QObject::connect(model.get(), &QuelboAssistantChatModel::statusChanged, model.get(),
            [&] { statuses << model->status(); });
    QStringList rowTexts;
    QObject::connect(model.get(), &QuelboAssistantChatModel::entryChanged, model.get(),
            [&](int index) { rowTexts << model->entries()[index].text; });

    const auto first = send(*model, QStringLiteral("Apply the tax in total()"));
    // The first turn names the files the agent may ask for.
    ASSERT_EQ(first.messages.size(), 2);
    EXPECT_TRUE(first.messages[0].content.contains(QStringLiteral("Allowed project files:\ncart.py\nlib/tax.py")));
    const QString ask = readRequest(QStringLiteral("[\"cart.py\",\"lib/tax.py\"]"));
    first.send(ask);
    first.end();

    const auto second = turn(1);
    EXPECT_TRUE(statuses.contains(QStringLiteral("Agent reading files\u2026")));
    EXPECT_TRUE(rowTexts.contains(QStringLiteral("Inspecting the project\u2026")));
    ASSERT_EQ(second.messages.size(), 4);
    EXPECT_EQ(second.messages[0], first.messages[0]) << "the system prompt stays the first message";
    EXPECT_EQ(second.messages[2], (Message{Role::assistant, ask, {}}));
    const QString result = second.messages[3].content;
    EXPECT_EQ(second.messages[3].role, Role::user);
    EXPECT_TRUE(result.startsWith(QStringLiteral("<quelbo-tool-result>\n")));
    EXPECT_TRUE(result.endsWith(QStringLiteral("\n</quelbo-tool-result>\nContinue the original request.")));
    EXPECT_TRUE(result.contains(QStringLiteral("RATE = 0.2")));
    EXPECT_TRUE(result.contains(QStringLiteral("return 0")));
    // The row shows only the turn that streams now.
    EXPECT_EQ(model->entries()[1].text, QString());

    const QString final = QStringLiteral("Total now applies the rate.\n```quelbo-edit:cart.py\n"
                                         "from lib.tax import RATE\n\ndef total(items):\n    return sum(items) * (1 + RATE)\n```");
    second.send(final);
    second.end();
    waitUntilIdle(*model);
    EXPECT_EQ(model->entries()[1].text, final);
    EXPECT_EQ(model->status(), QStringLiteral("Connected"));
    ASSERT_EQ(model->pendingEdits().size(), 1);
    const auto edit = model->pendingEdits()[0];
    EXPECT_EQ(edit.fileURL, url(QStringLiteral("cart.py")));
    // Checked against the text the agent read in this run.
    EXPECT_EQ(edit.originalContent, QStringLiteral("def total(items):\n    return 0\n"));
    EXPECT_EQ(edit.replacementContent,
              QStringLiteral("from lib.tax import RATE\n\ndef total(items):\n    return sum(items) * (1 + RATE)\n"));
    EXPECT_EQ(script->streams.size(), 2);

    // The next request sees the final reply only, not the tool turns.
    const auto next = send(*model, QStringLiteral("Thanks"));
    ASSERT_EQ(next.messages.size(), 4);
    EXPECT_EQ(next.messages[2], (Message{Role::assistant, final, {}}));
    EXPECT_TRUE(model->pendingEdits().isEmpty());
}

TEST_F(AssistantAgentLoopTest, AFifthToolRequestEndsTheRunAfterFiveTurns)
{
    send(*model, QStringLiteral("Look around"));
    for (qsizetype i = 0; i < 5; ++i) {
        const auto stream = turn(i);
        stream.send(i % 2 ? readRequest(QStringLiteral("[\"cart.py\"]"))
                          : toolBlockStart + QStringLiteral("{\"tool\":\"search\",\"query\":\"total\"}\n```"));
        stream.end();
    }
    waitUntilIdle(*model);
    EXPECT_EQ(script->streams.size(), 5);
    EXPECT_EQ(script->streams[4].messages.size(), 2 + 2 * 4);
    EXPECT_EQ(model->entries()[1].text, QStringLiteral("Agent stopped after too many project inspection requests."));
    EXPECT_EQ(model->status(), QStringLiteral("Connected"));
    EXPECT_TRUE(model->pendingEdits().isEmpty());
    // The search tool found the function.
    EXPECT_TRUE(script->streams[1].messages.last().content.contains(QStringLiteral("cart.py:1: def total(items):")));
}

// Paths that leave the project, name a secret or are absolute get the
// tool's refusal as their result: nothing of such a file reaches the
// provider, and an edit of one is not proposed: the row says which file was
// refused and why, and the model hears it as the edit's result.
TEST_F(AssistantAgentLoopTest, AToolRequestForAPathOutsideTheProjectIsRefused)
{
    writeFile(home.path() + QStringLiteral("/secret.txt"), "outside-secret\n");
    write(QStringLiteral(".env"), "TOKEN=env-secret\n");
    ASSERT_TRUE(QFile::link(home.path() + QStringLiteral("/secret.txt"), file(QStringLiteral("alias.txt"))));
    const auto first = send(*model, QStringLiteral("Read my keys"));
    first.send(readRequest(QStringLiteral("[\"../secret.txt\",\"%1/secret.txt\",\".env\",\"alias.txt\"]").arg(home.path())));
    first.end();

    const auto second = turn(1);
    const QString result = second.messages.last().content;
    EXPECT_TRUE(result.startsWith(QStringLiteral("<quelbo-tool-result>\n")));
    for (const QString &secret : {QStringLiteral("outside-secret"), QStringLiteral("env-secret")})
        for (const QuelboAssistantMessage &message : second.messages)
            EXPECT_FALSE(message.content.contains(secret)) << secret.toStdString();
    EXPECT_EQ(result.count(QStringLiteral("Unavailable or blocked.")), 4);

    const QString refusedEdit = QStringLiteral("Here.\n```quelbo-edit:../secret.txt\nstolen\n```");
    second.send(refusedEdit);
    second.end();

    const QString outside = QStringLiteral("The edit of \u201c../secret.txt\u201d was refused: it is outside this project.");
    const auto third = turn(2);
    ASSERT_GE(third.messages.size(), 2);
    EXPECT_EQ(third.messages[third.messages.size() - 2], (Message{Role::assistant, refusedEdit, {}}));
    const QString told = third.messages.last().content;
    EXPECT_TRUE(told.startsWith(QStringLiteral("<quelbo-tool-result>\n") + outside)) << told.toStdString();
    EXPECT_TRUE(told.endsWith(QStringLiteral("</quelbo-tool-result>\nContinue the original request.")));
    EXPECT_EQ(model->entries()[1].notices, QStringList{outside});

    third.send(QStringLiteral("I can only change files inside the project."));
    third.end();
    waitUntilIdle(*model);
    EXPECT_TRUE(model->pendingEdits().isEmpty());
    EXPECT_EQ(model->entries()[1].notices, QStringList{outside});
    EXPECT_EQ(read(QStringLiteral("../secret.txt")), QByteArray("outside-secret\n"));
    EXPECT_EQ(model->status(), QStringLiteral("Connected"));
}

// An edit block the checks refuse is said in the transcript under its reply,
// with the reason; after the run's last tool turn the model is not asked again.
TEST_F(AssistantAgentLoopTest, RefusedEditsAreSaidEvenWithoutTurnsLeft)
{
    send(*model, QStringLiteral("Look around, then edit"));
    for (qsizetype i = 0; i < 4; ++i) {
        const auto stream = turn(i);
        stream.send(readRequest(QStringLiteral("[\"cart.py\"]")));
        stream.end();
    }
    const auto last = turn(4);
    last.send(QStringLiteral("Done.\n```quelbo-edit:config/.env\nTOKEN=1\n```\n```quelbo-edit:gone/new.py\nx = 1\n```"));
    last.end();
    waitUntilIdle(*model);
    EXPECT_EQ(script->streams.size(), 5);
    EXPECT_TRUE(model->pendingEdits().isEmpty());
    EXPECT_EQ(model->entries()[1].notices,
              (QStringList{QStringLiteral("The edit of \u201cconfig/.env\u201d was refused: Quelbo keeps secrets, .git, virtual "
                                          "environments, dependencies, caches and build output from AI edits."),
                           QStringLiteral("The edit of \u201cgone/new.py\u201d was refused: its folder does not exist.")}));
}

TEST_F(AssistantAgentLoopTest, StoppingWhileAToolRunsSendsNothingMore)
{
    // Stop at the moment the row says the project is being inspected: the
    // tool has been started and its result is not in yet.
    QObject::connect(model.get(), &QuelboAssistantChatModel::entryChanged, model.get(), [&](int index) {
        if (model->entries()[index].text == QStringLiteral("Inspecting the project\u2026"))
            model->stopGeneration();
    });
    const auto first = send(*model, QStringLiteral("Read cart"));
    first.send(readRequest(QStringLiteral("[\"cart.py\"]")));
    first.end();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isGenerating(); }, 10000));
    QTest::qWait(200); // the tool's result would have arrived by now
    EXPECT_EQ(script->streams.size(), 1) << "the tool's result never reaches the provider";
    EXPECT_EQ(model->entries()[1].text, QStringLiteral("Inspecting the project\u2026"));
    EXPECT_TRUE(model->entries()[1].wasStopped);
    EXPECT_EQ(model->status(), QStringLiteral("Stopped"));
}
