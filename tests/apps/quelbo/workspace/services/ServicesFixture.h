#pragma once

#include "tests/apps/quelbo/workspace/run/ExecutionFixture.h"

#include "apps/quelbo/helper_client/QuelboHelperPackageClient.h"
#include "apps/quelbo/helper_client/QuelboPyPIPackageIndex.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"

#include <QProcessEnvironment>
#include <QTest>

// A window model of a temporary project with its environment and services
// side attached from the start, against the real stand-in Helper (whose
// PATH and environment a test may set before opening) or no Helper at all.
// Two releases of a tiny package as wheels in a folder that pip reads
// instead of the package index.
inline QString makeWheels(const QString &folder)
{
    QDir().mkpath(folder);
    const QString script = QStringLiteral(R"(
import sys, zipfile, base64, hashlib
folder = sys.argv[1]
for version in ("1.0", "2.0"):
    info = f"quelbo_demo-{version}.dist-info"
    files = {
        "quelbo_demo/__init__.py": f"VERSION = '{version}'\n",
        f"{info}/METADATA": f"Metadata-Version: 2.1\nName: quelbo-demo\nVersion: {version}\nSummary: Demo\n",
        f"{info}/WHEEL": "Wheel-Version: 1.0\nGenerator: test\nRoot-Is-Purelib: true\nTag: py3-none-any\n",
    }
    record = []
    for name, text in files.items():
        digest = base64.urlsafe_b64encode(hashlib.sha256(text.encode()).digest()).rstrip(b"=").decode()
        record.append(f"{name},sha256={digest},{len(text.encode())}")
    record.append(f"{info}/RECORD,,")
    files[f"{info}/RECORD"] = "\n".join(record) + "\n"
    with zipfile.ZipFile(f"{folder}/quelbo_demo-{version}-py3-none-any.whl", "w") as wheel:
        for name, text in files.items():
            wheel.writestr(name, text)
)");
    EXPECT_EQ(runProgram(QStringLiteral("python3.11"), {QStringLiteral("-c"), script, folder}), 0);
    return folder;
}

// The process-wide package index starts empty for each test, and it and the
// test client's index address are put back however the test ends.
class PackageIndexKept {
public:
    PackageIndexKept()
        : saved_(QuelboPyPIPackageIndex::shared().contents()), url_(TestHelperClients::standIn().packages().packageIndexURL())
    {
        QuelboPyPIPackageIndex::shared().setContents({});
    }
    ~PackageIndexKept()
    {
        QuelboPyPIPackageIndex::shared().setContents(saved_);
        TestHelperClients::standIn().packages().setPackageIndexURL(url_);
    }
    PackageIndexKept(const PackageIndexKept &) = delete;
    PackageIndexKept &operator=(const PackageIndexKept &) = delete;

private:
    QuelboPyPIPackageIndex::Contents saved_;
    QUrl url_;
};

class ServicesTest : public ExecutionTest {
protected:
    PackageIndexKept packageIndex;

    QuelboServicesController &openServices(bool withHelper)
    {
        if (withHelper && !helperStarted) {
            EXPECT_TRUE(helper.start());
            helperStarted = true;
        }
        QuelboWorkspaceSession::Services s;
        s.model.helperClient = withHelper ? &TestHelperClients::standIn() : &TestHelperClients::offline();
        s.model.defaults = &defaults;
        s.model.autoSave = [] { return false; };
        s.registry = &registry;
        s.surfaces = surfaces;
        model.session = std::make_unique<QuelboWorkspaceSession>(QUrl::fromLocalFile(projectPath), s);
        auto &services = model.session->services();
        EXPECT_TRUE(spinUntil([this] { return model->helper().helperStatusChecked && !model->git().gitStatusRefreshing; }));
        EXPECT_EQ(model->helper().helperAvailable, withHelper);
        return services;
    }

    // The Helper's environment before it starts: extra variables, and PATH
    // replaced when one is given.
    void setHelperEnvironment(const QMap<QString, QString> &variables)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (auto it = variables.cbegin(); it != variables.cend(); ++it)
            environment.insert(it.key(), it.value());
        helper.process().setProcessEnvironment(environment);
    }

    // Runs git in the project (set-up and checks only).
    QString git(const QStringList &arguments, int *exitCode = nullptr) const
    {
        QString output;
        const int code = runProgram(QStringLiteral("git"), arguments, projectPath, &output);
        if (exitCode)
            *exitCode = code;
        return output;
    }

    // A repository with one commit of the given files.
    void makeRepository(const QMap<QString, QByteArray> &files)
    {
        git({QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
        git({QStringLiteral("config"), QStringLiteral("user.email"), QStringLiteral("dev@example.com")});
        git({QStringLiteral("config"), QStringLiteral("user.name"), QStringLiteral("Dev")});
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            write(it.key(), it.value());
        git({QStringLiteral("add"), QStringLiteral("-A")});
        git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("initial")});
    }
};
