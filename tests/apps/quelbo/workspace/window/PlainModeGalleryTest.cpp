// Pictures of a window showing a file with one very long line in the native
// editor's plain mode, its notice over the text, light and dark; written
// only when QUELBO_GALLERY_DIR names a folder.
#include "tests/apps/quelbo/workspace/model/WorkspaceModelFixture.h"

#include "apps/quelbo/editor/native/QuelboCodeEditorView.h"
#include "apps/quelbo/editor/native/QuelboCodeEditorWidget.h"
#include "apps/quelbo/foundation/widgets/QuelboTheme.h"
#include "apps/quelbo/workspace/window/QuelboEditorCard.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceCentreArea.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceView.h"
#include "support/EventLoopProbe.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

// Opens a file of one very long line in the native editor and saves a picture of the window in
// dark and then in light colours. The fixture reads the target folder first and skips the test
// when there is none. Each pass makes a new session and window, waits for the editor to reach its
// plain mode, checks that the notice is shown, and takes the picture with the caret on a cut in
// the text.
class PlainModeGalleryTest : public WorkspaceModelTest {
protected:
    void SetUp() override
    {
        folder = qEnvironmentVariable("QUELBO_GALLERY_DIR");
        if (folder.isEmpty())
            GTEST_SKIP() << "set QUELBO_GALLERY_DIR to write the pictures";
        WorkspaceModelTest::SetUp();
    }
    QString folder;
};

TEST_F(PlainModeGalleryTest, AOneLineFileInThePlainMode)
{
    write("data.json", oneLineJson(200'000));
    for (const bool dark : {true, false}) {
        if (dark)
            QuelboThemeManager::applyDarkAppearance();
        else
            QApplication::setPalette(QStyleFactory::create(QStringLiteral("Fusion"))->standardPalette());
        auto model = makeSession();
        // The engine is chosen before the view is made and the file opened, so the card has the
        // native editor from the start.
        workspaceParts(*model).editorBridge.activeEngine = QuelboEditorEngine::native;
        QuelboWorkspaceView view(QuelboWorkspaceWindowParts::fromSession(model));
        view.resize(1100, 640);
        view.show();
        auto *card = view.centreArea()->editorCard();
        workspaceParts(*model).editorTabs.openFile(url("data.json"));
        // Serves as the wait's condition and afterwards as the getter: the pointer is null until
        // the editor is visible and in plain mode.
        const auto shownEditor = [&] {
            auto *editor = qobject_cast<QuelboCodeEditorWidget *>(card->contentWidget());
            return editor && editor->isVisible() && editor->coordinator().isPlainMode() ? editor : nullptr;
        };
        ASSERT_TRUE(QTest::qWaitFor(shownEditor, 30000));
        card->refreshNow();
        EXPECT_FALSE(card->documentNotice()->isHidden());
        // Around the second cut, caret on it.
        QuelboCodeEditorView *text = shownEditor()->textView();
        text->setFocus();
        // Index 1 is the second cut, and a length of 0 makes the range a bare caret.
        text->setSelectedRange({text->pieceMap().cuts().value(1), 0});
        text->centerCursor();
        // Gives the event loop time to scroll and paint before the grab.
        QTest::qWait(300);
        view.grab().save(folder + QStringLiteral("/plain-mode") + (dark ? QStringLiteral("-dark") : QStringLiteral("-light"))
                         + QStringLiteral(".png"));
    }
}

} // namespace
