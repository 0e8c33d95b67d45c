#include "QuelboCommitPanelRegistration.h"

#include "QuelboCommitPanel.h"

#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"

void registerCommitPanel(QuelboWorkspaceSurfaceFactories &factories)
{
    // The window shows its Helper-required notice instead while the Helper is missing.
    factories.leftPanels[QuelboToolWindowID::commit] = [](QuelboWorkspaceSession &session, const QuelboChromeColors &,
                                                          QWidget *parent) -> QWidget * { return new QuelboCommitPanel(session, parent); };
}
