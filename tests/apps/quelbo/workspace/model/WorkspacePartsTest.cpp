#include "apps/quelbo/feature_host/QuelboWindowProject.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// Whatever holds the workspace model reads its sub-models; only the window's
// composition, holding a parts key, changes them. A mutable accessor coming
// back, or a key anyone can make, fails the build of this test.
#define QUELBO_LENDS_MUTABLE(name)                                                                                     \
    requires(QuelboWorkspaceModel &model) { requires !std::is_const_v<std::remove_reference_t<decltype(model.name())>>; }

static_assert(!QUELBO_LENDS_MUTABLE(editorTabs));
static_assert(!QUELBO_LENDS_MUTABLE(documentState));
static_assert(!QUELBO_LENDS_MUTABLE(documentSaving));
static_assert(!QUELBO_LENDS_MUTABLE(editorBridge));
static_assert(!QUELBO_LENDS_MUTABLE(layoutModel));
static_assert(!QUELBO_LENDS_MUTABLE(helperStatus));
static_assert(!QUELBO_LENDS_MUTABLE(gitModel));
static_assert(!QUELBO_LENDS_MUTABLE(projectSettingsModel));
static_assert(!QUELBO_LENDS_MUTABLE(debugger));
static_assert(!QUELBO_LENDS_MUTABLE(runModel));
static_assert(!QUELBO_LENDS_MUTABLE(toolResults));
static_assert(!QUELBO_LENDS_MUTABLE(bookmarksModel));
static_assert(!QUELBO_LENDS_MUTABLE(terminalsModel));
static_assert(!QUELBO_LENDS_MUTABLE(editorActions));
static_assert(!QUELBO_LENDS_MUTABLE(localHistoryStore));
static_assert(!QUELBO_LENDS_MUTABLE(workspaceState));
static_assert(!QUELBO_LENDS_MUTABLE(projectTree));
static_assert(!QUELBO_LENDS_MUTABLE(fileOperations));
static_assert(!QUELBO_LENDS_MUTABLE(navigationModel));
static_assert(!QUELBO_LENDS_MUTABLE(savedFileAnalysis));
static_assert(!QUELBO_LENDS_MUTABLE(checkerActivity));
static_assert(!QUELBO_LENDS_MUTABLE(assistantEditsModel));
static_assert(!QUELBO_LENDS_MUTABLE(projectReplaceModel));
// The project record, the Helper client and the user defaults are changed
// only through the window's project, which the composition hands out; the
// model is no project itself, or a cast would lend them out again.
static_assert(!QUELBO_LENDS_MUTABLE(projectStore));
static_assert(!QUELBO_LENDS_MUTABLE(helperClient));
static_assert(!QUELBO_LENDS_MUTABLE(defaults));
static_assert(!std::is_convertible_v<QuelboWorkspaceModel &, QuelboWindowProject &>);
static_assert(!std::is_default_constructible_v<QuelboWorkspacePartsKey>);
// Only what composes a window reaches the key.
template <class Model>
concept QuelboOpensPartsFromOutside = requires(Model &model) { model.parts(QuelboWorkspaceComposition::partsKey()); };
static_assert(!QuelboOpensPartsFromOutside<QuelboWorkspaceModel>);
// What the editors are given holds the same sub-models, so it needs the key too.
template <class Model>
concept QuelboLendsEditorModels = requires(Model &model, std::shared_ptr<QuelboLanguageService> language) { model.editorModels(language); };
static_assert(!QuelboLendsEditorModels<QuelboWorkspaceModel>);

#undef QUELBO_LENDS_MUTABLE

} // namespace
