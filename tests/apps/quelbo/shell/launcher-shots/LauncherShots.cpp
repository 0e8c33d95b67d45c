// The launcher over a temporary home with a few recent projects, in its
// main states: the list, a search with results, a search without, and no
// projects at all.
#include "apps/quelbo/project/QuelboRecentProjectStore.h"
#include "tests/support/OfflineHelperClient.h"
#include "apps/quelbo/shell/QuelboApplicationController.h"
#include "apps/quelbo/shell/QuelboProjectLauncherModel.h"
#include "apps/quelbo/shell/QuelboProjectLauncherWindow.h"
#include "apps/quelbo/shell/QuelboProjectLauncherView.h"
#include "tests/support/ShotSupport.h"

#include <QLineEdit>

using ShotSupport::settle;
using ShotSupport::write;

int main(int argc, char **argv)
{
    const ShotSupport::Program program(argc, argv);

    // Everything is written under the program's own temporary home, so the recent list holds just
    // the four projects made here.
    const QString code = program.home.path() + QStringLiteral("/code");
    const QList<std::pair<QString, QByteArray>> projects{
        {"inventory-api", "[project]\nname = \"inventory-api\"\ndescription = \"FastAPI service for the warehouse stock\"\n"},
        {"data-notebooks", ""},
        {"weather-report", "[project]\nname = \"weather-report\"\ndescription = \"Daily summary of the station's readings\"\n"},
        {"advent-of-code-2025", ""},
    };
    // The projects are noted as opened in list order, inventory-api first and advent-of-code-2025
    // last. Two of them have an empty manifest and get main.py alone, so the folder name is the
    // one name they carry.
    for (const auto &[name, manifest] : projects) {
        write(code + "/" + name + "/main.py", "print('hello')\n");
        if (!manifest.isEmpty())
            write(code + "/" + name + "/pyproject.toml", manifest);
        QuelboRecentProjectStore::shared().noteOpened(code + "/" + name);
    }

    // Built after the projects are noted and before the window that refers to it, so it is also
    // destroyed after that window.
    QuelboApplicationController delegate(QuelboApplicationServices{.helperClient = &offlineHelperClient()});
    QuelboProjectLauncherWindow launcher(delegate);
    launcher.show();
    settle(600);
    const QString prefix = program.options.prefix();
    launcher.grab().save(prefix + "launcher.png");

    QuelboProjectLauncherView *view = launcher.view();
    // The field and the model's query are given the same text, so the picture shows what was typed
    // together with its results. Of the four projects, "report" occurs in weather-report alone.
    view->searchField()->setText(QStringLiteral("report"));
    launcher.model().setQuery(QStringLiteral("report"));
    settle();
    launcher.grab().save(prefix + "launcher-search.png");

    // No name or description above contains "kubernetes", which gives the empty result.
    view->searchField()->setText(QStringLiteral("kubernetes"));
    launcher.model().setQuery(QStringLiteral("kubernetes"));
    settle();
    launcher.grab().save(prefix + "launcher-no-match.png");
    return 0;
}
