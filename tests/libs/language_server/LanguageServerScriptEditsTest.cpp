#include "libs/language_server/QuelboLanguageServerPool.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The real request script in its serving mode, in front of a stand-in server
// that keeps each document the way the protocol says and tells what it holds.
class LanguageServerScriptEditsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        launch.nodePath = QStandardPaths::findExecutable(QStringLiteral("node"));
        ASSERT_FALSE(launch.nodePath.isEmpty()) << "the set-up installs node";
        launch.scriptPath = QStringLiteral(QUELBO_SOURCE_DIR "/apps/quelbo/resources/IDE-Toolchain/lsp-request.js");
        launch.projectPath = dir.path();
    }

    // What the server holds for the file after the request carried `text`.
    QJsonObject held(const QString &file, const QString &text)
    {
        const QJsonObject request{{QStringLiteral("projectPath"), dir.path()},
                                  {QStringLiteral("filePath"), dir.filePath(file)},
                                  {QStringLiteral("feature"), QStringLiteral("hover")},
                                  {QStringLiteral("serverPath"), QStringLiteral(QUELBO_TEST_DATA_DIR "/echo_language_server.js")},
                                  {QStringLiteral("pythonPath"), QStringLiteral("/usr/bin/python3")}};
        auto reply = pool.send(launch, request, text, 60s);
        if (!reply)
            return {};
        const QJsonObject answer = QJsonDocument::fromJson(*reply).object();
        return QJsonDocument::fromJson(answer[QStringLiteral("hover")].toString().toUtf8()).object();
    }

    QTemporaryDir dir;
    QuelboLanguageServerLaunch launch;
    QuelboLanguageServerPool pool;
};

TEST_F(LanguageServerScriptEditsTest, EditedTextsReachTheServerAsEditsAndReadAsTheWholeText)
{
    QString base;
    for (int i = 0; i < 5000; ++i)
        base += QStringLiteral("value_%1 = %1\n").arg(i);
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString middle = QStringLiteral("value_2500 = 2500\n");
    // Far longer than one read of the script's input, so that reads end
    // inside characters of two, three and four bytes.
    QString wide;
    for (int i = 0; i < 20000; ++i)
        wide += QStringLiteral("s = '\u00e9\u20ac") + smile + QStringLiteral("'\n");
    const qsizetype at = base.indexOf(middle);

    // Each text follows the one before as the user edits; `edits` says how
    // many ranged changes the server has been sent for the file by then.
    const struct {
        const char *what;
        const char *file;
        QString text;
        int edits;
        int opened;
    } steps[] = {
        {"the file opened", "a.py", base, 0, 1},
        {"a letter typed mid-file", "a.py", QString(base).insert(at + 5, u'x'), 1, 1},
        {"the same text asked about again", "a.py", QString(base).insert(at + 5, u'x'), 1, 1},
        {"a line removed", "a.py", QString(base).remove(at, middle.size()), 2, 1},
        {"a wide character and CRLF lines", "a.py", QString(base).insert(at, QStringLiteral("s = '") + smile + QStringLiteral("'\r\nt = 1\r\n")), 3, 1},
        {"a low surrogate changed", "a.py",
         QString(base).insert(at, QStringLiteral("s = '") + QString::fromUtf8("\xF0\x9F\x98\x81") + QStringLiteral("'\r\nt = 1\r\n")), 4, 1},
        {"a CRLF split by a lone CR", "a.py", QString(base).insert(at, QStringLiteral("s = 'x'\r\rt = 1\r\n")), 5, 1},
        {"typed on the line after a lone CR", "a.py", QString(base).insert(at, QStringLiteral("s = 'x'\r\rt = 12\r\n")), 6, 1},
        {"another file", "b.py", QStringLiteral("print(1)\n"), 0, 1},
        {"a long file of wide characters", "c.py", wide, 0, 1},
        {"back to the first file", "a.py", base, 0, 1},
        {"typed at the very end", "a.py", base + QStringLiteral("# end"), 1, 1},
    };
    for (const auto &step : steps) {
        const QJsonObject server = held(QString::fromLatin1(step.file), step.text);
        ASSERT_FALSE(server.isEmpty()) << step.what;
        EXPECT_EQ(server[QStringLiteral("text")].toString(), step.text) << step.what;
        EXPECT_EQ(server[QStringLiteral("ranged")].toInt(), step.edits) << step.what;
        EXPECT_EQ(server[QStringLiteral("whole")].toInt(), 0) << step.what;
        EXPECT_EQ(server[QStringLiteral("opened")].toInt(), step.opened) << step.what;
        if (step.edits > 0) {
            EXPECT_LT(server[QStringLiteral("lastChangeLength")].toInt(), 100) << step.what << ": only the edit is sent";
        }
    }
}

// Whether the project's environment changed is looked at while the server
// answers; a server started before the change is not believed, and a new one
// answers from the whole text.
TEST_F(LanguageServerScriptEditsTest, AServerStartedBeforeTheEnvironmentChangedIsNotBelieved)
{
    const QString text = QStringLiteral("value = 1\n");
    const QJsonObject first = held(QStringLiteral("a.py"), text);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(held(QStringLiteral("a.py"), text)[QStringLiteral("server")], first[QStringLiteral("server")]) << "kept warm";

    QJsonValue before = first[QStringLiteral("server")];
    QString edited = text;
    for (const char *settings : {"[tool.pyright]\n", "[tool.pyright]\ntypeCheckingMode = \"strict\"\n"}) {
        QFile config(dir.filePath(QStringLiteral("pyproject.toml")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write(settings);
        config.close();
        edited += QStringLiteral("other = 2\n");
        const QJsonObject after = held(QStringLiteral("a.py"), edited);
        ASSERT_FALSE(after.isEmpty()) << settings;
        EXPECT_NE(after[QStringLiteral("server")], before) << settings;
        EXPECT_EQ(after[QStringLiteral("text")].toString(), edited) << settings;
        EXPECT_EQ(after[QStringLiteral("opened")].toInt(), 1) << settings;
        EXPECT_EQ(after[QStringLiteral("ranged")].toInt(), 0) << settings << ": a new server is given the whole text";
        before = after[QStringLiteral("server")];
    }
    EXPECT_EQ(held(QStringLiteral("a.py"), edited)[QStringLiteral("server")], before) << "the new server is kept";
}

} // namespace
