/*
 * Keeps one chat model per workspace model in a process-wide table and creates it on the first
 * request. The chat model learns about its window through the callbacks windowOf builds, which
 * hold a guarded pointer and give an empty answer once the workspace is gone. An entry leaves the
 * table when its chat model is destroyed.
 */
#include "QuelboAssistantWindowChat.h"

#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "libs/utilities/QuelboFuture.h"

#include <QHash>
#include <QPointer>

namespace {

// The assistants of the open windows, by workspace model.
QHash<const QuelboWorkspaceModel *, QuelboAssistantChatModel *> &windowAssistants()
{
    static QHash<const QuelboWorkspaceModel *, QuelboAssistantChatModel *> assistants;
    return assistants;
}

} // namespace

QuelboAssistantChatModel &QuelboAssistantWindowChat::of(QuelboWorkspaceModel &workspace)
{
    auto &assistants = windowAssistants();
    if (QuelboAssistantChatModel *made = assistants.value(&workspace))
        return *made;
    QuelboAssistantChatModel::Services services;
    services.defaults = &workspace.defaults();
    auto *made = new QuelboAssistantChatModel(windowOf(workspace), std::move(services), &workspace);
    assistants.insert(&workspace, made);
    const QuelboWorkspaceModel *key = &workspace;
    // The key is captured as a plain address and used just for the lookup, so it need not point to
    // a live object. Without the removal, a later workspace at the same address would be given a
    // dangling model.
    QObject::connect(made, &QObject::destroyed, [key] { windowAssistants().remove(key); });
    return *made;
}

QuelboAssistantChatModel::Window QuelboAssistantWindowChat::windowOf(QuelboWorkspaceModel &workspace)
{
    QPointer<QuelboWorkspaceModel> guarded(&workspace);
    QuelboAssistantChatModel::Window window;
    // Copied once here, while the two callbacks below read the workspace at each call.
    window.projectURL = workspace.projectURL();
    window.selectedFileURL = [guarded]() -> std::optional<QUrl> {
        return guarded ? guarded->editorTabs().selectedFileURL() : std::nullopt;
    };
    window.editorText = [guarded]() -> QFuture<std::optional<QString>> {
        if (!guarded) {
            auto none = QuelboFuture::promised<std::optional<QString>>();
            none.fulfil(std::nullopt);
            return none.future;
        }
        return QuelboFuture::then(guarded->editorBridge().currentText(), guarded.data(),
                                  [](const QuelboEditorResult<QString> &text) -> std::optional<QString> {
                                      return text ? std::optional<QString>(*text) : std::nullopt;
                                  });
    };
    return window;
}
