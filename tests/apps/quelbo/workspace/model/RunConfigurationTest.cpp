// The toolbar's run configuration: what it is called, what it runs and
// whether it can run, as the selected file and the project's choice decide.
#include "WorkspaceModelFixture.h"

#include "apps/quelbo/project/QuelboProjectStore.h"
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

// Takes one window through the states the toolbar can show: following the selected tab, following
// nothing stored, and a script stored in the project.
TEST_F(WorkspaceModelTest, ToolbarRunConfigurations)
{
    write("notes.txt", "n");
    // The upper-case suffix makes the checks below cover letter case as well: tool.PY has to count
    // as a Python target.
    write("tool.PY", "print(1)\n");
    auto model = makeModel();
    auto &settings = workspaceParts(*model).projectSettingsModel;
    EXPECT_EQ(settings.activeRunConfigurationName(), QStringLiteral("Current Selected File"));
    workspaceParts(*model).editorTabs.openFile(url("notes.txt"));
    EXPECT_EQ(settings.runTargetName(), QStringLiteral("No Python target"));
    EXPECT_FALSE(settings.canRunActiveConfiguration());
    workspaceParts(*model).editorTabs.openFile(url("tool.PY"));
    EXPECT_EQ(settings.runTargetName(), QStringLiteral("tool.PY"));
    EXPECT_TRUE(settings.canRunActiveConfiguration());

    // With the flag off and no configuration stored, the name falls back to "Current File", which
    // is not the "Current Selected File" shown at the start.
    settings.setUsesCurrentSelectedFileRunConfiguration(false);
    EXPECT_EQ(settings.activeRunConfigurationName(), QStringLiteral("Current File"));
    // An id that matches nothing must not turn the flag on again.
    settings.selectRunConfiguration(QStringLiteral("nothing-like-this"));
    EXPECT_FALSE(model->run().usesCurrentSelectedFileRunConfiguration);

    QuelboRunConfiguration script;
    script.id = QStringLiteral("serve");
    script.name = QStringLiteral("Serve");
    script.scriptPath = file("app/serve.py");
    workspaceParts(*model).project.projectStore().setRunConfigurations({script}, QStringLiteral("serve"));
    // Turned on first so that the selection below has something to clear; with the flag already
    // off, the check after it would prove nothing.
    settings.setUsesCurrentSelectedFileRunConfiguration(true);
    settings.selectRunConfiguration(QStringLiteral("serve"));
    EXPECT_FALSE(model->run().usesCurrentSelectedFileRunConfiguration);
    EXPECT_EQ(settings.activeRunConfigurationName(), QStringLiteral("Serve"));
    EXPECT_EQ(settings.runTargetName(), QStringLiteral("serve.py"));
    // Builds the toolbar's list anew, now with the stored script in the project.
    settings.refreshToolbarRunConfigurations();
    for (const auto &configuration : model->run().toolbarRunConfigurations)
        EXPECT_NE(configuration.id, QStringLiteral("current-editor"));
}
