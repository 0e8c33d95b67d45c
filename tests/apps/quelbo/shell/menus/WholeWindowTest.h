#pragma once

// A project holding one file, a.py, for the tests that drive the real
// window, with every surface it registers, from its menus and keys.
#include "../../workspace/model/WorkspaceModelFixture.h"
#include "tests/apps/quelbo/workspace/window/TypingWindow.h"
#include "tests/support/OfflineHelperUpdates.h"

#include "apps/quelbo/shell/QuelboWorkspaceSurfaceRegistration.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"

#include <memory>
#include <utility>

class WholeWindowTest : public WorkspaceModelTest {
protected:
    explicit WholeWindowTest(QByteArray firstFile = "x = 1\n") : firstFile_(std::move(firstFile)) {}

    void SetUp() override
    {
        WorkspaceModelTest::SetUp();
        TypingWindow::useEditorPage();
        surfaces = std::make_shared<QuelboWorkspaceSurfaceFactories>();
        registerWorkspaceSurfaces(*surfaces, offlineHelperClient(), offlineHelperUpdates());
        write(QStringLiteral("a.py"), firstFile_);
    }
    void TearDown() override
    {
        // The window goes before the session it shows, and work it left on
        // the pool ends before the project folder does.
        window.reset();
        model.reset();
        QuelboApplicationThreadPool::waitForCurrentWork();
        WorkspaceModelTest::TearDown();
    }

    TestSession model;
    std::unique_ptr<TypingWindow> window;

private:
    QByteArray firstFile_;
};
