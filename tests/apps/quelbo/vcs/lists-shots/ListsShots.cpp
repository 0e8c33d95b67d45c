// The installed packages and the commit panel's changes photographed as a
// user sees them: rows with versions and an update, a selected row, the
// keyboard's current row, included and conflicted changes.
#include "apps/quelbo/environment/packages/QuelboPackagesSurface.h"
#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_client/QuelboHelperSocketTransport.h"
#include "apps/quelbo/vcs/views/QuelboCommitPanel.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/services/QuelboGitWorkingTreeController.h"
#include "apps/quelbo/workspace/services/QuelboServicesController.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceRegistry.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "tests/support/ShotSupport.h"

#include <QTest>

using ShotSupport::settle;
using ShotSupport::shot;

int main(int argc, char **argv)
{
    ShotSupport::Program program(argc, argv);
    const QString home = program.home.path();
    const QString project = home + QStringLiteral("/Projects/shop-api");
    QDir().mkpath(project + QStringLiteral("/src"));
    for (const char *name : {"src/app.py", "src/models.py", "README.md", "pyproject.toml", "src/views.py"})
        ShotSupport::write(project + u'/' + QString::fromLatin1(name), "x = 1\n");

    // No Helper: what the lists show is handed to the models directly.
    QuelboHelperClient client(std::make_shared<QuelboHelperSocketTransport>([home] {
        QuelboHelperEndpoint endpoint;
        endpoint.socketPath = home + QStringLiteral("/no-helper");
        endpoint.startOnDemand = false;
        return endpoint;
    }));
    QuelboWorkspaceRegistry registry;
    QuelboSettingsStore defaults(home + QStringLiteral("/defaults.json"));
    QuelboWorkspaceSession::Services services;
    services.model.helperClient = &client;
    services.model.defaults = &defaults;
    services.model.autoSave = [] { return false; };
    services.registry = &registry;
    QuelboWorkspaceSession session(QUrl::fromLocalFile(project), services);

    QList<QuelboHelperWire::PythonPackage> packages;
    const char *names[][3] = {{"certifi", "2024.2.2", "2024.2.2"}, {"charset-normalizer", "3.3.2", "3.3.2"},
                              {"fastapi", "0.109.0", "0.110.1"},   {"idna", "3.6", "3.6"},
                              {"pydantic", "2.6.1", "2.6.4"},      {"requests", "2.31.0", "2.31.0"},
                              {"starlette", "0.36.3", "0.36.3"},   {"typing_extensions", "4.10.0", "4.10.0"},
                              {"urllib3", "2.2.1", "2.2.1"},       {"uvicorn", "0.27.1", "0.27.1"}};
    for (const auto &name : names)
        packages.append({QString::fromLatin1(name[0]), QString::fromLatin1(name[1]), QString::fromLatin1(name[2])});
    session.model().helperStatus().setPackages(packages);

    QuelboPackagesSurface surface(session);
    surface.setSelectedTab(QuelboPackagesTab::installed);
    surface.resize(980, 340);
    surface.show();
    settle();
    shot(surface).save(program.options.prefix() + QStringLiteral("packages-installed.png"));
    // The keyboard moved to "pydantic": selected, with its details loading.
    surface.installedList()->setFocus();
    for (int k = 0; k < 5; ++k)
        QTest::keyClick(surface.installedList(), Qt::Key_Down);
    settle();
    shot(surface).save(program.options.prefix() + QStringLiteral("packages-keyboard.png"));

    auto &workingTree = session.services().workingTree();
    workingTree.applyGitStatus({{QStringLiteral(" M"), QStringLiteral("src/app.py"), {}},
                                {QStringLiteral(" M"), QStringLiteral("src/models.py"), {}},
                                {QStringLiteral("??"), QStringLiteral("src/views.py"), {}},
                                {QStringLiteral("UU"), QStringLiteral("pyproject.toml"), {}},
                                {QStringLiteral(" D"), QStringLiteral("setup.cfg"), {}},
                                {QStringLiteral("R "), QStringLiteral("README.md"), QStringLiteral("README.rst")}});
    workingTree.setGitPathSelected(QStringLiteral("src/app.py"), true);
    workingTree.setGitPathSelected(QStringLiteral("README.md"), true);
    QuelboCommitPanel panel(session);
    panel.resize(320, 420);
    panel.show();
    panel.changeList()->setFocus();
    QTest::keyClick(panel.changeList(), Qt::Key_Down);
    QTest::keyClick(panel.changeList(), Qt::Key_Down);
    settle();
    shot(panel).save(program.options.prefix() + QStringLiteral("commit-changes.png"));
    return 0;
}
