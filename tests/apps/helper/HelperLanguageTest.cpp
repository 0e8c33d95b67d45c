#include "StandInHelper.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

class HelperLanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Where the Helper looks too: the resources beside its bin folder.
        const QString toolchain = qEnvironmentVariable("QUELBO_RESOURCES", QStringLiteral(QUELBO_BINARY_DIR "/share/quelbo"))
                                  + QStringLiteral("/IDE-Toolchain");
        if (!QFileInfo::exists(toolchain + QStringLiteral("/lsp-request.js"))
            || !QFileInfo::exists(toolchain + QStringLiteral("/pyright/langserver.index.js")))
            GTEST_SKIP() << "the language server toolchain is not in " << toolchain.toStdString();
        ASSERT_TRUE(helper.start());
        project = makeProject(helper.home.path(), QStringLiteral("proj"),
                              {{QStringLiteral("shapes.py"), QStringLiteral("def area(width, height):\n"
                                                                            "    return width * height\n")},
                               {QStringLiteral("main.py"), content}});
    }

    QuelboHelperWire::LanguageFeatureRequest request(const QString &feature, qint64 line, qint64 column) const
    {
        QuelboHelperWire::LanguageFeatureRequest r;
        r.projectPath = project;
        r.filePath = QDir(project).filePath(QStringLiteral("main.py"));
        r.content = content;
        r.line = line;
        r.column = column;
        r.feature = feature;
        return r;
    }

    const QString content = QStringLiteral("from shapes import area\n"
                                           "print(area(2, 3))\n"
                                           "print(undefined_name)\n");
    StandInHelper helper;
    QString project;
};

TEST_F(HelperLanguageTest, AnUndefinedNameIsReportedWhereItStands)
{
    QJsonObject body = request(QStringLiteral("diagnostics"), 0, 0).toJson();
    body.insert(QStringLiteral("feature"), QStringLiteral("diagnostics"));
    const auto reply = helper.post(QStringLiteral("v1/project/language-feature"), body, 40);
    ASSERT_EQ(reply.status, 200);
    ASSERT_TRUE(reply.body.value(QStringLiteral("ok")).toBool()) << reply.body.value(QStringLiteral("stderr")).toString().toStdString();
    const QJsonArray diagnostics = reply.body.value(QStringLiteral("diagnostics")).toArray();
    ASSERT_EQ(diagnostics.size(), 1) << QJsonDocument(reply.body).toJson().toStdString();
    const QJsonObject found = diagnostics.first().toObject();
    EXPECT_EQ(found.value(QStringLiteral("line")).toInt(), 3);
    EXPECT_EQ(found.value(QStringLiteral("column")).toInt(), 7);
    EXPECT_TRUE(found.value(QStringLiteral("message")).toString().contains(QStringLiteral("undefined_name")));
    EXPECT_FALSE(reply.body.value(QStringLiteral("pythonExecutable")).toString().isEmpty());
}

TEST_F(HelperLanguageTest, DefinitionAcrossFilesDecodesForTheEditors)
{
    // "area" in the call on the second line (0-based positions).
    auto result = QuelboExternalHelperClient::languageFeatureResult(
        helper.client().send(helper.client().languageFeatureRequest(request(QStringLiteral("definition"), 1, 7))));
    ASSERT_TRUE(result.has_value()) << quelboExternalHelperErrorMessage(result.error()).toStdString();
    ASSERT_TRUE(result->ok) << result->stderrText.toStdString();
    ASSERT_FALSE(result->definitions.isEmpty());
    EXPECT_EQ(QFileInfo(result->definitions.first().filePath).fileName(), QStringLiteral("shapes.py"));
    EXPECT_EQ(result->definitions.first().line, 1);
}

TEST_F(HelperLanguageTest, AFileOutsideTheProjectIsRefused)
{
    QJsonObject body = request(QStringLiteral("rename"), 0, 0).toJson();
    body.insert(QStringLiteral("filePath"), QStringLiteral("../elsewhere.py"));
    body.insert(QStringLiteral("newName"), QStringLiteral("other"));
    const auto reply = helper.post(QStringLiteral("v1/project/language-feature"), body, 40);
    ASSERT_EQ(reply.status, 200);
    EXPECT_FALSE(reply.body.value(QStringLiteral("ok")).toBool());
    EXPECT_FALSE(reply.body.value(QStringLiteral("stderr")).toString().isEmpty());
}

} // namespace
