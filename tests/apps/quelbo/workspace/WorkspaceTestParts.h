#pragma once

// A test that makes a workspace model by hand composes its window itself:
// it takes the model's parts as the window's composition does.
#include "apps/quelbo/feature_host/QuelboWindowProject.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"

struct QuelboWorkspaceTestParts : private QuelboWorkspaceComposition {
    static QuelboWorkspaceModelParts of(QuelboWorkspaceModel &model) { return model.parts(partsKey()); }
    static std::shared_ptr<const QuelboEditorModels> editorModels(QuelboWorkspaceModel &model, std::shared_ptr<QuelboLanguageService> language)
    {
        return model.editorModels(partsKey(), std::move(language));
    }
};

inline QuelboWorkspaceModelParts workspaceParts(QuelboWorkspaceModel &model) { return QuelboWorkspaceTestParts::of(model); }
