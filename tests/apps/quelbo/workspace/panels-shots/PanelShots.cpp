// A project window over a temporary project with the workspace panels in
// place, photographed in their main states: the project tree beside the
// structure, the find panel with results and its replace row, the
// navigation palette, bookmarks, and the problems surface.
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "tests/support/OfflineHelperClient.h"
#include "apps/quelbo/foundation/QuelboFolderBookmarks.h"
#include "apps/quelbo/foundation/widgets/QuelboTheme.h"
#include "apps/quelbo/workspace/model/QuelboProjectTree.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/panels/QuelboProjectTreeView.h"
#include "apps/quelbo/workspace/panels/QuelboWorkspacePanels.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"
#include "apps/quelbo/workspace/window/QuelboProjectWindow.h"
#include "libs/platform/QuelboSettingsStore.h"
#include "tests/support/ShotSupport.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QThread>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

using ShotSupport::settle;
using ShotSupport::write;

// The panels settle a little longer than the other programs wait.
QPixmap shot(QWidget &window) { return ShotSupport::shot(window, 200); }

int main(int argc, char **argv)
{
    // Made first and kept to the end of main: the temporary home that holds the project and the
    // prefix of the picture names both come from it, and main makes no QApplication of its own for
    // the widgets below.
    const ShotSupport::Program program(argc, argv);
    // The places of the window this program makes, as the application fills them.
    const auto surfaces = std::make_shared<QuelboWorkspaceSurfaceFactories>();
    // The factories are filled before the session and its window are made, so the panels are there
    // to be placed when the window is built.
    registerWorkspacePanels(*surfaces);

    const QString project = program.home.path() + QStringLiteral("/Projects/weather-report");
    // The word "summary" occurs in several of these files, which gives the search further down
    // results from more than one file.
    write(project + "/main.py", "from report import summary\n\nif __name__ == \"__main__\":\n    print(summary([12, 15, 9]))\n");
    write(project + "/report.py",
          "class Report:\n    def __init__(self, values):\n        self.values = values\n\n    def summary(self):\n"
          "        return f\"mean {sum(self.values) / len(self.values):.1f}\"\n\n\ndef summary(values):\n    return Report(values).summary()\n");
    write(project + "/README.md", "# Weather report\n\nA small example that prints a summary.\n");
    write(project + "/data/readings.csv", "day,value\n1,12\n");
    write(project + "/tests/test_report.py", "from report import summary\n\n\ndef test_summary():\n    assert summary([2, 4]) == \"mean 3.0\"\n");
    write(project + "/pyproject.toml", "[project]\nname = \"weather-report\"\n");
    QDir().mkpath(project + "/docs");

    // Only the Helper client and the surfaces are given; the other services keep their default
    // values.
    auto session = std::make_shared<QuelboWorkspaceSession>(QUrl::fromLocalFile(project), QuelboWorkspaceSession::Services{.model = {.helperClient = &offlineHelperClient()}, .surfaces = surfaces});
    // Borrowed from the session, which is declared before the window and so outlives each use of
    // this pointer.
    QuelboWorkspaceModel *model = &session->model();
    QuelboProjectWindow window(session);
    window.resize(1200, 780);
    window.show();
    settle(800);
    // The prefix is joined to the picture names as it stands, with no separator added.
    const QString prefix = program.options.prefix();

    const QUrl report = QUrl::fromLocalFile(project + "/report.py");
    workspaceParts(*model).editorTabs.openFile(report);
    settle(4000); // the editor page loads in the web engine
    shot(window).save(prefix + "tree-structure.png");

    // Two folders opened, the keyboard on a row of one of them.
    if (auto *panel = window.findChild<QuelboProjectPanel *>()) {
        panel->activate(panel->viewIndexOf(QUrl::fromLocalFile(project + "/data")));
        panel->activate(panel->viewIndexOf(QUrl::fromLocalFile(project + "/tests")));
        panel->tree()->setFocus();
        // The row inside data is looked up after that folder has been opened above. NoUpdate moves
        // only the current row, so the selection stays where it was and the picture shows the
        // keyboard's row apart from it.
        panel->tree()->selectionModel()->setCurrentIndex(panel->viewIndexOf(QUrl::fromLocalFile(project + "/data/readings.csv")),
                                                         QItemSelectionModel::NoUpdate);
        settle(300);
        shot(window).save(prefix + "tree-open.png");
    }

    workspaceParts(*model).layoutModel.selectToolWindow(QuelboToolWindowID::search);
    workspaceParts(*model).projectTree.setSearchText(QStringLiteral("summary"));
    // The search starts only after a pause in typing and then runs on a worker, so the wait must
    // cover both before the results are photographed.
    settle(1200);
    shot(window).save(prefix + "find-results.png");

    workspaceParts(*model).navigationModel.setPaletteMode(QuelboNavigationPaletteMode::file);
    settle(800);
    shot(window).save(prefix + "palette.png");
    // The widgets as drawn, beside what the screen shows of them.
    window.grab().save(prefix + "palette-widgets.png");
    // No mode closes the palette, and an empty search text brings the find panel back to its idle
    // state for the next picture.
    workspaceParts(*model).navigationModel.setPaletteMode(std::nullopt);
    workspaceParts(*model).projectTree.setSearchText(QString());
    settle(300);
    shot(window).save(prefix + "find-idle.png");

    workspaceParts(*model).layoutModel.selectToolWindow(QuelboToolWindowID::project);
    workspaceParts(*model).bookmarksModel.setBookmarks({{QStringLiteral("report.py"), 5, 5, QuelboBookmark::Kind::bookmark, std::nullopt},
                         {QStringLiteral("report.py"), 6, 1, QuelboBookmark::Kind::breakpoint, QStringLiteral("len(self.values) > 2")}});
    workspaceParts(*model).bookmarksModel.showPanel();
    // The problems are written by hand, so the picture does not depend on a checker being
    // installed or on when it answers.
    QuelboProjectDiagnostic first;
    first.id = "1";
    first.filePath = project + "/report.py";
    first.relativePath = QStringLiteral("report.py");
    first.line = 6;
    first.column = 16;
    first.severity = QStringLiteral("error");
    first.message = QStringLiteral("Operator \"/\" not supported for \"None\"");
    first.rule = QStringLiteral("reportOptionalOperand");
    QuelboProjectDiagnostic second = first;
    second.id = "2";
    second.filePath = project + "/main.py";
    second.relativePath = QStringLiteral("main.py");
    second.line = 1;
    second.column = 1;
    second.severity = QStringLiteral("warning");
    second.message = QStringLiteral("Import \"report\" could not be resolved from source");
    workspaceParts(*model).toolResults.setDiagnostics({first, second});
    // Docked once the diagnostics are set, so the surface has its rows when the picture is taken.
    workspaceParts(*model).layoutModel.dockPanel(QuelboResultsSurface::problems);
    settle(800);
    shot(window).save(prefix + "bookmarks-problems.png");
    return 0;
}
