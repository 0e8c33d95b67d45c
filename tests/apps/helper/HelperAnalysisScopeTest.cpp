#include "StandInHelper.h"
#include "libs/platform/QuelboProjectTrust.h"

#include "apps/quelbo/helper_client/QuelboHelperRunClient.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace {

// Correct code of the data libraries that the checker's default strictness
// marks (ndarray has no "plot", "head" of None), beside real faults.
const QMap<QString, QString> files{
    {QStringLiteral("plot.py"), QStringLiteral("import matplotlib.pyplot as plt\n"
                                               "import numpy as np\n"
                                               "import pandas as pd\n"
                                               "fig, ax = plt.subplots()\n"
                                               "ax.plot(np.arange(3), np.arange(3), label='line')\n"
                                               "ax.legend()\n"
                                               "ax.set_title('t')\n"
                                               "fig.savefig('out.png')\n"
                                               "df = pd.DataFrame({'k': [1, 1, 2], 'v': [1.0, 2.0, 3.0]})\n"
                                               "print(df.groupby('k')['v'].agg(['sum', 'mean']).head())\n")},
    {QStringLiteral("faults.py"), QStringLiteral("import helpers\nimport mypkg\nimport no_such_module\n"
                                                 "print(helpers.twice(2), mypkg.VALUE, undefined_name)\n")},
    {QStringLiteral("broken.py"), QStringLiteral("def f(:\n")},
    {QStringLiteral("helpers.py"), QStringLiteral("def twice(x):\n    return 2 * x\n")},
    {QStringLiteral("src/mypkg/__init__.py"), QStringLiteral("VALUE = 1\n")},
};

class HelperAnalysisScopeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString toolchain = qEnvironmentVariable("QUELBO_RESOURCES", QStringLiteral(QUELBO_BINARY_DIR "/share/quelbo"))
                                  + QStringLiteral("/IDE-Toolchain");
        const QString node = toolchain + QStringLiteral("/bin/x86_64/node");
        const QString pyright = toolchain + QStringLiteral("/pyright/index.js");
        if (!QFileInfo::exists(pyright) || !QFileInfo::exists(node))
            GTEST_FAIL() << "the set-up installs this, yet: no node or Pyright in " << toolchain.toStdString();
        QString probe;
        if (runProgram(QStringLiteral("/usr/bin/python3.11"), {QStringLiteral("-c"), QStringLiteral("import matplotlib, pandas")}, {},
                       &probe)
            != 0)
            GTEST_SKIP() << "matplotlib and pandas are not installed for /usr/bin/python3.11";
        ASSERT_TRUE(helper.start());
        project = makeProject(helper.home.path(), QStringLiteral("proj"), files);
        ASSERT_TRUE(QuelboProjectTrust::trust(project).has_value());
        // The project's .venv sees the system's data libraries and has the
        // checker as its pip package has it: a module that runs the checker's
        // command line with the arguments it was given.
        const QString venv = project + QStringLiteral("/.venv");
        ASSERT_EQ(runProgram(QStringLiteral("/usr/bin/python3.11"),
                             {QStringLiteral("-m"), QStringLiteral("venv"), QStringLiteral("--system-site-packages"),
                              QStringLiteral("--without-pip"), venv}),
                  0);
        const QString module = venv + QStringLiteral("/lib/python3.11/site-packages/pyright");
        ASSERT_TRUE(QDir().mkpath(module));
        QFile(module + QStringLiteral("/__init__.py")).open(QIODevice::WriteOnly);
        QFile main(module + QStringLiteral("/__main__.py"));
        ASSERT_TRUE(main.open(QIODevice::WriteOnly));
        main.write(QStringLiteral("import os, sys\n"
                                  "os.environ['PATH'] = os.path.dirname(sys.executable) + os.pathsep + os.environ.get('PATH', '')\n"
                                  "os.execv('%1', ['node', '%2'] + sys.argv[1:])\n")
                       .arg(node, pyright)
                       .toUtf8());
    }

    // File name and rule (or the first words of the message when the
    // checker names no rule) of every problem the post-save analysis reports.
    QSet<QString> analyze(const QStringList &arguments)
    {
        auto result = helper.client().runs().runProjectTask(QStringLiteral("analyze"), QUrl::fromLocalFile(project), arguments,
                                                            false, std::nullopt);
        EXPECT_TRUE(result.has_value());
        if (!result)
            return {};
        const QJsonObject report = QJsonDocument::fromJson(result->stdoutText.toUtf8()).object();
        EXPECT_TRUE(report.contains(QStringLiteral("generalDiagnostics"))) << result->stdoutText.toStdString()
                                                                            << result->stderrText.toStdString();
        QSet<QString> found;
        for (const QJsonValue &value : report.value(QStringLiteral("generalDiagnostics")).toArray()) {
            const QJsonObject d = value.toObject();
            const QString rule = d.value(QStringLiteral("rule")).toString();
            found.insert(QFileInfo(d.value(QStringLiteral("file")).toString()).fileName() + u' '
                         + (rule.isEmpty() ? QStringLiteral("syntax") : rule));
        }
        return found;
    }

    StandInHelper helper;
    QString project;
};

TEST_F(HelperAnalysisScopeTest, WithoutTheProjectsOwnConfigurationOnlyCertainFaultsAreReported)
{
    QStringList found = analyze({}).values();
    found.sort();
    // Local and `src` modules resolve; the data libraries' code is not marked.
    EXPECT_EQ(found.join(u'\n').toStdString(),
              "broken.py syntax\nfaults.py reportMissingImports\nfaults.py reportUndefinedVariable");
    // The limiting configuration is written outside the project.
    EXPECT_EQ(QDir(project).entryList(QDir::Files | QDir::Hidden), (QStringList{QStringLiteral("broken.py"), QStringLiteral("faults.py"),
                                                                                QStringLiteral("helpers.py"), QStringLiteral("plot.py")}));
}

TEST_F(HelperAnalysisScopeTest, TheProjectsOwnConfigurationDecides)
{
    QFile configuration(project + QStringLiteral("/pyproject.toml"));
    ASSERT_TRUE(configuration.open(QIODevice::WriteOnly));
    configuration.write("[project]\nname = \"proj\"\n\n[tool.pyright]\ntypeCheckingMode = \"standard\"\n");
    configuration.close();
    const QSet<QString> found = analyze({QStringLiteral("plot.py")});
    EXPECT_TRUE(found.contains(QStringLiteral("plot.py reportAttributeAccessIssue")))
        << QStringList(found.values()).join(u'\n').toStdString();
    EXPECT_TRUE(found.contains(QStringLiteral("plot.py reportOptionalMemberAccess")));
}

} // namespace
