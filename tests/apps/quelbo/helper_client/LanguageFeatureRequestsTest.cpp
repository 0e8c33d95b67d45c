/*
 * Pins down the JSON exchanged for language features, first on the value types alone and then
 * through a client talking to the fake Helper. The first tests decode and encode literals to fix
 * which keys may be absent and which types are refused. The last one follows a request from
 * featureRequest() through send() to featureResult(), comparing the body the fake received and the
 * error each bad reply turns into.
 */
#include "HelperClientFixture.h"

#include "apps/quelbo/helper_client/QuelboHelperLanguageClient.h"

#include <QJsonDocument>

namespace {

TEST(LanguageFeatureWire, MissingKeysTakeDefaultsWrongTypesFail)
{
    // An empty object decodes to the same value as a default-constructed result, so no top-level
    // key is required.
    auto empty = QuelboHelperLanguageClient::LanguageFeatureResult::fromJson({});
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(*empty, QuelboHelperLanguageClient::LanguageFeatureResult{});
    // An explicit null counts as an absent key, not as a wrong type.
    auto nulls = QuelboHelperLanguageClient::LanguageFeatureResult::fromJson(json(R"({"ok":null,"definitions":null,"hover":null})"));
    ASSERT_TRUE(nulls.has_value());
    EXPECT_EQ(*nulls, QuelboHelperLanguageClient::LanguageFeatureResult{});

    // In order: text for a boolean, a definition without a column, a second reference without a
    // file path, a completion without a label, a fractional count, and an object where a list
    // belongs. The references case shows that one bad element fails the whole result even though
    // its neighbour is valid.
    const char *undecodable[] = {
        R"({"ok":"true"})",
        R"({"definitions":[{"filePath":"/p/a.py","line":3}]})",
        R"({"references":[{"filePath":"/p/a.py","line":1,"column":2},{"line":1,"column":2}]})",
        R"({"completions":[{"detail":"str"}]})",
        R"({"changedFiles":[{"filePath":"/p/a.py","editCount":1.5}]})",
        R"({"completions":{"label":"x"}})",
    };
    for (const char *body : undecodable)
        EXPECT_FALSE(QuelboHelperLanguageClient::LanguageFeatureResult::fromJson(json(body)).has_value()) << body;

    // The second file has no relativePath and there is an unknown "extra" key; neither may fail
    // the decoding.
    auto rename = QuelboHelperLanguageClient::LanguageFeatureResult::fromJson(json(R"({"ok":true,"feature":"rename",
        "changedFiles":[{"filePath":"/p/a.py","relativePath":"a.py","editCount":2},{"filePath":"/p/b.py","editCount":1}],
        "pythonExecutable":"/p/.venv/bin/python","extra":[1]})"));
    ASSERT_TRUE(rename.has_value());
    ASSERT_EQ(rename->changedFiles.size(), 2);
    EXPECT_EQ(rename->changedFiles[0], (QuelboHelperLanguageClient::LanguageChangedFile{"/p/a.py", QString("a.py"), 2}));
    EXPECT_FALSE(rename->changedFiles[1].relativePath.has_value());
    EXPECT_EQ(rename->pythonExecutable, QString("/p/.venv/bin/python"));
}

TEST(LanguageFeatureWire, CompletionWritesOnlyWhatItHas)
{
    struct Case {
        QuelboHelperLanguageClient::LanguageCompletion completion;
        const char *json;
    };
    // Absent optional fields must be left out, not written as null. The second case guards against
    // treating zero as absent: a kind of 0 is still written.
    const Case cases[] = {
        {{"print", {}, {}, {}}, R"({"label":"print"})"},
        {{"x", {}, 0, {}}, R"({"label":"x","kind":0})"},
        {{"append", QString("(object) -> None"), 2, QString("append()")},
         R"j({"label":"append","detail":"(object) -> None","kind":2,"insertText":"append()"})j"},
    };
    // Checks both directions, so a key spelled differently by the writer and the reader cannot
    // slip through.
    for (const Case &c : cases) {
        EXPECT_EQ(c.completion.toJson(), json(c.json)) << c.json;
        EXPECT_EQ(QuelboHelperLanguageClient::LanguageCompletion::fromJson(json(c.json)), c.completion) << c.json;
    }
}

TEST_F(HelperClientTest, LanguageFeatureRoundTrip)
{
    fake.route("POST", "/v1/project/language-feature", FakeHelper::Response{200, R"({"ok":true,"feature":"definition",
        "definitions":[{"filePath":"/p/lib.py","relativePath":"lib.py","line":12,"column":4}],"stderr":""})"});
    // A new name is set although the feature is "definition", to show that it is held back from
    // the body. The absent interpreter path must not appear there either.
    QuelboHelperLanguageClient::LanguageFeatureRequest request{"/p", "/p/main.py", "import lib\nlib.f()\n", 2, 5, "definition",
                                           QString("ignored"), std::nullopt};
    const QuelboHelperRequest built = client->language().featureRequest(request);
    // The time-out is chosen by featureRequest(), since the request value carries none.
    EXPECT_EQ(built.timeoutInterval, 35);
    auto result = QuelboHelperLanguageClient::featureResult(client->send(built));
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->definitions.size(), 1);
    EXPECT_EQ(result->definitions[0], (QuelboHelperLanguageClient::LanguageDefinition{"/p/lib.py", QString("lib.py"), 12, 4}));
    // Looks at what reached the fake, after the transport, not at the request as built.
    const auto sent = fake.requests().last();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.headers.value("Content-Type"), "application/json");
    // "newName" belongs to a rename only.
    EXPECT_EQ(json(sent.body), (QJsonObject{{"projectPath", "/p"}, {"filePath", "/p/main.py"},
                                            {"content", "import lib\nlib.f()\n"}, {"line", 2}, {"column", 5},
                                            {"feature", "definition"}}));

    // Changing the feature is what lets newName through; the interpreter path is sent as soon as
    // it is set.
    request.feature = "rename";
    request.newName = "g";
    request.customInterpreterPath = "/opt/py";
    (void)client->send(client->language().featureRequest(request));
    const QJsonObject renameBody = json(fake.requests().last().body);
    EXPECT_EQ(renameBody.value("newName"), "g");
    EXPECT_EQ(renameBody.value("customInterpreterPath"), "/opt/py");

    struct Case {
        FakeHelper::Response response;
        Code error;
    };
    // The status is judged before the body: 401 and 404 get their own codes although the body is
    // empty. Only a 200 reaches the decoder, where the number 1 is not accepted as a boolean.
    const Case cases[] = {
        {{401, ""}, Code::unauthorized},
        {{404, ""}, Code::invalidResponse},
        {{200, R"({"ok":1})"}, Code::decodingFailed},
    };
    for (const Case &c : cases) {
        // Setting the same route again replaces the previous answer, so each case sees its own
        // response.
        fake.route("POST", "/v1/project/language-feature", c.response);
        auto failed = QuelboHelperLanguageClient::featureResult(client->send(client->language().featureRequest(request)));
        ASSERT_FALSE(failed.has_value());
        EXPECT_EQ(failed.error().code, c.error);
    }
}

} // namespace
