#pragma once

#include "tests/apps/quelbo/workspace/model/WorkspaceModelFixture.h"

#include "apps/quelbo/runtime/QuelboProjectToolExecutor.h"
#include "apps/quelbo/runtime/QuelboEmbeddedPython.h"
#include "apps/quelbo/workspace/model/QuelboSavedFileAnalysis.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

// The workspace model fixture with the embedded interpreter running (the
// toolchain's Python tools run in it) and the project tools asking the
// fake Helper, which does not answer unless a test routes it.
class ModelActionsTest : public WorkspaceModelTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QUELBO_RESOURCES"))
            qputenv("QUELBO_RESOURCES", QByteArray(QUELBO_BINARY_DIR) + "/share/quelbo");
        WorkspaceModelTest::SetUp();
    }
    static void startInterpreter()
    {
        QuelboEmbeddedPython &runner = QuelboEmbeddedPython::shared();
        if (!runner.isInitialized())
            runner.initializePython();
        ASSERT_TRUE(runner.isInitialized()) << "the embedded interpreter did not start";
    }
    // A model with `relative` open and the in-memory web editor holding `text`.
    std::unique_ptr<QuelboWorkspaceModel> openWith(const QString &relative, const QString &text)
    {
        auto model = makeModel();
        workspaceParts(*model).editorTabs.openFile(url(relative));
        workspaceParts(*model).documentState.documentDidLoad(QString::fromUtf8(read(relative)), url(relative));
        attachEditor(*model, text);
        return model;
    }
    // The status an action ends with (the progress text "…" is not one).
    static QString finalStatus(QuelboWorkspaceModel &model)
    {
        EXPECT_TRUE(spin([&] { return !workspaceParts(model).editorActions.state().transformRunning; }));
        return workspaceParts(model).editorActions.state().status.value_or(QString());
    }
    // Runs the event loop until the condition holds or a generous limit passes.
    template <class F>
    static bool spin(F condition, int milliseconds = 120000)
    {
        QDeadlineTimer deadline(milliseconds);
        while (!condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return condition();
    }
};
