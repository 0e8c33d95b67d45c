#include "PanelsShots.h"

#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/model/QuelboBookmarksModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentSavingModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"
#include "apps/quelbo/workspace/model/QuelboProjectTree.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/panels/QuelboBookmarksPanel.h"
#include "apps/quelbo/workspace/panels/QuelboFindPanel.h"
#include "apps/quelbo/workspace/panels/QuelboNavigationPalette.h"
#include "apps/quelbo/workspace/panels/QuelboProjectSearch.h"
#include "apps/quelbo/workspace/panels/QuelboStructurePanel.h"
#include "apps/quelbo/workspace/panels/QuelboWorkspacePanels.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "tests/support/ShotSupport.h"

#include <QLineEdit>
#include <QSemaphore>
#include <QTest>

#include <limits>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

using ShotSupport::settle;
using ShotSupport::shot;

void shootPanels(QuelboWorkspaceSession &session, const QString &project, const QString &prefix)
{
    QuelboWorkspaceModel &model = session.model();
    ShotSupport::write(project + QStringLiteral("/src/orders.py"),
                       "class Order:\n    def __init__(self, items):\n        self.items = items\n\n    def total(self):\n"
                       "        return sum(item.price for item in self.items)\n\n    def discount(self, rate):\n        return self.total() * rate\n\n\n"
                       "class Customer:\n    def orders(self):\n        return []\n\n\ndef load_orders(path):\n    return []\n");
    model.refreshProjectTree();
    ShotSupport::waitFor([&] { return !workspaceParts(model).projectTree.isListing(); });
    workspaceParts(model).editorTabs.openFile(QUrl::fromLocalFile(project + QStringLiteral("/src/orders.py")));
    settle();

    QuelboStructurePanel structure({workspaceParts(model).editorTabs, workspaceParts(model).documentState, workspaceParts(model).documentSaving});
    structure.resize(280, 260);
    structure.show();
    structure.refreshNow();
    settle();
    structure.list()->setFocus();
    for (int k = 0; k < 3; ++k)
        QTest::keyClick(structure.list(), Qt::Key_Down);
    settle();
    shot(structure).save(prefix + QStringLiteral("structure.png"));
    structure.hide();

    workspaceParts(model).bookmarksModel.setBookmarks({{QStringLiteral("src/app.py"), 1, 1, QuelboBookmark::Kind::bookmark, std::nullopt},
                                         {QStringLiteral("src/orders.py"), 5, 9, QuelboBookmark::Kind::bookmark, std::nullopt},
                                         {QStringLiteral("src/orders.py"), 6, 9, QuelboBookmark::Kind::breakpoint, QStringLiteral("rate > 0.5")},
                                         {QStringLiteral("src/views.py"), 1, 1, QuelboBookmark::Kind::breakpoint, std::nullopt}});
    QuelboBookmarksPanel bookmarks({workspaceParts(model).bookmarksModel, workspaceParts(model).editorTabs, model.projectURL()});
    bookmarks.resize(300, 220);
    bookmarks.show();
    bookmarks.refreshNow();
    settle();
    bookmarks.list()->setFocus();
    QTest::keyClick(bookmarks.list(), Qt::Key_Down);
    QTest::keyClick(bookmarks.list(), Qt::Key_Down);
    settle();
    shot(bookmarks).save(prefix + QStringLiteral("bookmarks.png"));
    bookmarks.hide();

    QuelboFindPanel find(findPanelModels(session));
    find.resize(300, 360);
    find.show();
    workspaceParts(model).projectTree.setSearchText(QStringLiteral("order"));
    ShotSupport::waitFor([&] { return find.state() == QuelboFindPanel::State::results; });
    settle();
    find.list()->setFocus();
    for (int k = 0; k < 3; ++k)
        QTest::keyClick(find.list(), Qt::Key_Down);
    settle();
    shot(find).save(prefix + QStringLiteral("find.png"));
    find.hide();
    workspaceParts(model).projectTree.setSearchText(QString());

    QWidget window;
    window.resize(700, 460);
    auto *palette = new QuelboNavigationPalette(navigationPaletteModels(session), QuelboNavigationPaletteMode::file, QuelboChromeColors::current(&window), &window);
    palette->move(40, 20);
    window.show();
    ShotSupport::waitFor([&] { return !palette->loading(); });
    QTest::keyClicks(palette->field(), QStringLiteral("py"));
    QTest::keyClick(palette->field(), Qt::Key_Down);
    settle();
    shot(window).save(prefix + QStringLiteral("palette.png"));
    window.hide();

    // The palette while the project's files are still being listed: the
    // walk has handed on its first files and waits.
    QSemaphore walkGoesOn;
    const QuelboNavigationPalette::FileLister staged = [&walkGoesOn](const QUrl &root, const std::function<void(const QList<QUrl> &)> &found,
                                                                      const std::function<bool()> &cancelled) {
        QList<QUrl> first;
        for (int i = 0; i < 12345; ++i)
            first.append(QUrl::fromLocalFile(root.toLocalFile() + QStringLiteral("/generated/pkg%1/module%2.py").arg(i / 100).arg(i)));
        found(first);
        walkGoesOn.acquire();
        return QuelboProjectSearch::projectFiles(root, std::numeric_limits<qint64>::max(), cancelled);
    };
    QWidget indexing;
    indexing.resize(700, 460);
    auto *growing = new QuelboNavigationPalette(navigationPaletteModels(session), QuelboNavigationPaletteMode::file, QuelboChromeColors::current(&indexing), &indexing, staged);
    growing->move(40, 20);
    indexing.show();
    ShotSupport::waitFor([&] { return growing->indexedCount() > 0; });
    QTest::keyClicks(growing->field(), QStringLiteral("farthest"));
    ShotSupport::waitFor([&] { return !growing->filtering(); });
    settle();
    shot(indexing).save(prefix + QStringLiteral("palette-indexing.png"));
    walkGoesOn.release();
    ShotSupport::waitFor([&] { return !growing->loading(); });
}
