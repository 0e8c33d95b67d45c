/*
 * Turns a short description of a situation into the snapshot a real project store makes of it. A
 * test writes a small folder with the base fixture's helpers, then names a mode, whether a Helper
 * answers and what state the .venv is in. Those choices become optional replies, which are passed
 * to a store built for that one call. The store looks at the folder as it is then, so files must
 * be written before the snapshot is requested. The printers above the fixture turn rows and
 * buttons into text when a comparison fails.
 */
#pragma once

#include "tests/apps/quelbo/project/ProjectStoreFixture.h"

#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/project/views/QuelboProjectOverviewContent.h"

#include <ostream>

// Readable failures for the overview's values.
inline void PrintTo(const QuelboProjectOverviewRow &row, std::ostream *os)
{
    *os << "{\"" << row.title.toStdString() << "\", \"" << row.value.toStdString() << "\", tone " << int(row.tone) << ", help "
        << (row.help ? "\"" + row.help->toStdString() + "\"" : std::string("none")) << "}";
}

// GoogleTest finds PrintTo by argument-dependent lookup, so the function has to stay in the
// namespace of the button type.
inline void PrintTo(const QuelboProjectOverviewButton &button, std::ostream *os)
{
    *os << "{\"" << button.title.toStdString() << "\", " << button.symbol.toStdString() << ", help "
        << (button.help ? "\"" + button.help->toStdString() + "\"" : std::string("none")) << (button.enabled ? ", enabled}" : ", disabled}");
}

// Snapshots of real project folders, built by the project store from the
// answers a Helper would give, for the overview's tests.
class OverviewProjectTest : public ProjectStoreTest {
protected:
    using Mode = QuelboInterpreterMode;
    using HelperStatus = QuelboProjectStore::HelperStatus;
    using ProjectEnvironment = QuelboProjectStore::ProjectEnvironment;

    // What the embedded interpreter reports.
    const QuelboProjectStore::EmbeddedRuntime embedded{[] { return QStringList{"pytest", "requests"}; },
                                                       [] { return QString("Python 3.11.2"); }};

    // A folder with a requirements.txt and a script.
    QString requirementsProject(const QString &name = "app")
    {
        const QString root = makeFolder("code/" + name);
        // These are the two names venvReply reports by default, so a present .venv counts as 2/2
        // installed.
        writeFile(root + "/requirements.txt", "requests>=2\nrich==13.0\n");
        writeFile(root + "/main.py", "print('x')\n");
        return root;
    }

    static HelperStatus connectedHelper()
    {
        HelperStatus status;
        status.ok = true;
        status.authenticated = true;
        status.version = QString("1.4.0");
        return status;
    }

    // The Helper's reply for the project's .venv, present or missing.
    static ProjectEnvironment venvReply(const QString &root, bool exists, const QStringList &packages = {"requests", "rich"})
    {
        ProjectEnvironment e;
        e.ok = true;
        e.projectPath = root;
        e.pythonExecutable = root + "/.venv/bin/python";
        e.virtualEnvironment = root + "/.venv";
        e.venvExists = exists;
        // A missing .venv still gets its paths, but no version and no packages.
        if (exists) {
            e.pythonVersion = QString("3.12.1");
            e.installedPackages = packages;
        }
        return e;
    }

    enum class Helper { off, connected };
    enum class Venv { none, missing, present };

    QuelboProjectSnapshot snapshotOf(const QString &root, Mode mode, Helper helper, Venv venv = Venv::none,
                                     const QMap<QString, QString> &runEnvironment = {})
    {
        QuelboProjectStore store(root, false);
        store.project.interpreterMode = mode;
        if (mode == Mode::custom)
            store.project.customInterpreterPath = QString("/bin/sh");
        std::optional<HelperStatus> status;
        if (helper == Helper::connected)
            status = connectedHelper();
        std::optional<ProjectEnvironment> environment;
        // Venv::none passes no reply at all, which differs from a reply saying that the .venv is
        // missing. Run variables travel in the reply, so they are dropped with it.
        if (venv != Venv::none) {
            environment = venvReply(root, venv == Venv::present);
            if (!runEnvironment.isEmpty())
                environment->runEnvironmentVariables = runEnvironment;
        }
        return store.snapshot(status, environment, embedded);
    }
};
