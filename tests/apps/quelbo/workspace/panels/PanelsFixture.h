#pragma once

#include "apps/quelbo/workspace/model/WorkspaceModelFixture.h"

#include "apps/quelbo/workspace/model/QuelboProjectTree.h"

#include <QSignalSpy>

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
        for (int i = 0; i < 1000 && (model.projectTree().isListing() || model.projectTree().roots().isEmpty()); ++i)
            QTest::qWait(5);
        QCoreApplication::processEvents();
    }
    void mkdir(const QString &relative) const { QDir().mkpath(file(relative)); }
};
