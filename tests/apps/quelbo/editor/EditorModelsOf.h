#pragma once

// What a project window hands its editors, as the window does: its models,
// language requests going to its own Helper client.
#include "apps/quelbo/editor/language/QuelboLanguageService.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

inline std::shared_ptr<const QuelboEditorModels> editorModelsOf(QuelboWorkspaceModel &model)
{
    return QuelboWorkspaceTestParts::editorModels(model, std::make_shared<QuelboLanguageService>(&workspaceParts(model).project.helperClient()));
}
