#pragma once

#include "tests/apps/quelbo/workspace/model/WorkspaceModelFixture.h"

#include "apps/quelbo/workspace/model/QuelboProjectTree.h"

#include <QAbstractItemView>
#include <QSignalSpy>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

// A workspace model over a temporary project whose tree has been listed.
class PanelsTest : public WorkspaceModelTest {
protected:
    TestSession makeListedModel()
    {
        auto model = makeSession();
        waitForTree(*model);
        return model;
    }
    // The tree lists off the main thread; wait for the listing in flight.
    static void waitForTree(QuelboWorkspaceModel &model)
    {
        for (int i = 0; i < 1000 && (workspaceParts(model).projectTree.isListing() || workspaceParts(model).projectTree.roots().isEmpty()); ++i)
            QTest::qWait(5);
        QCoreApplication::processEvents();
    }
    void mkdir(const QString &relative) const { QDir().mkpath(file(relative)); }
    // A top-level row's rectangle in the view's viewport.
    static QRect rowRect(const QAbstractItemView *view, int row) { return view->visualRect(view->model()->index(row, 0)); }
    // Counts the resets of a view's model: a list brought up to date row by
    // row never resets, so it keeps its scroll position and current row.
    static std::unique_ptr<QSignalSpy> resets(const QAbstractItemView *view)
    {
        return std::make_unique<QSignalSpy>(view->model(), &QAbstractItemModel::modelReset);
    }
};
