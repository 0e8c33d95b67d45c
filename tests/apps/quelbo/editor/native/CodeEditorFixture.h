#pragma once

#include "tests/apps/quelbo/workspace/model/WorkspaceModelFixture.h"

#include "apps/quelbo/editor/native/QuelboLineNumberRulerView.h"
#include "apps/quelbo/editor/native/QuelboCodeEditorView.h"
#include "apps/quelbo/editor/native/QuelboCodeEditorWidget.h"
#include "apps/quelbo/editor/common/QuelboBreakpointConditionController.h"

#include <QLineEdit>

#include "apps/quelbo/runtime/QuelboLanguageServerClient.h"
#include "tests/apps/quelbo/editor/EditorModelsOf.h"

#include <QScrollBar>
#include <QTest>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

// A workspace model over a temporary project and a native editor showing
// its selected file, the bridge routed to the native engine.
class NativeEditorTest : public WorkspaceModelTest {
protected:
    void SetUp() override
    {
        WorkspaceModelTest::SetUp();
        model = makeSession();
        workspaceParts(*model).editorBridge.activeEngine = QuelboEditorEngine::native;
    }
    void TearDown() override
    {
        editor.reset();
        model.reset();
        WorkspaceModelTest::TearDown();
    }
    QuelboCodeEditorWidget &makeEditor(std::shared_ptr<QuelboLanguageService> service = {})
    {
        editor = std::make_unique<QuelboCodeEditorWidget>(editorModelsOf(*model), nullptr, std::move(service));
        editor->resize(700, 400);
        editor->show();
        return *editor;
    }
    // Selects a file the way the window does and lets the editor show it;
    // typing in the file shown before is not saved ("Don't Save").
    void select(const QString &relative)
    {
        workspaceParts(*model).editorTabs.openFile(url(relative));
        workspaceParts(*model).editorTabs.discardUnsavedChangesAndContinue();
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    QuelboCodeEditorView &view() const { return *editor->textView(); }
    QuelboCodeEditorController &coordinator() const { return editor->coordinator(); }

    TestSession model;
    std::unique_ptr<QuelboCodeEditorWidget> editor;
};
