#pragma once

// A project window's real workspace model in a temporary home, with the
// editor page's folder set, for the web editor's tests.
#include "tests/apps/quelbo/workspace/model/WorkspaceModelFixture.h"

#include "apps/quelbo/editor/web/QuelboACEEditorCoordinator.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "libs/platform/QuelboResources.h"

#include <QSignalSpy>
#include <QTest>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

template <typename T>
T await(QFuture<T> future)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 30000));
    return future.result();
}

inline void await(QFuture<void> future) { EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 30000)); }

class EditorModelTest : public WorkspaceModelTest {
protected:
    void SetUp() override
    {
        WorkspaceModelTest::SetUp();
        QuelboAppFolders::aceFolderURL = QUrl::fromLocalFile(QuelboResources::path(QStringLiteral("ace")));
        ASSERT_TRUE(QFileInfo::exists(QuelboResources::path(QStringLiteral("ace/index.html"))));
        model = makeModel();
    }
    void TearDown() override
    {
        model.reset();
        WorkspaceModelTest::TearDown();
    }

    // Writes a project file and gives its URL.
    QUrl put(const QString &relative, const QByteArray &bytes)
    {
        write(relative, bytes);
        return url(relative);
    }
    // Opens the file in the window as the user would and waits until it is selected.
    void openInModel(const QUrl &fileURL)
    {
        workspaceParts(*model).editorTabs.openFile(fileURL);
        ASSERT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).editorTabs.selectedFileURL() == fileURL; }, 10000));
    }

    std::unique_ptr<QuelboWorkspaceModel> model;
};
