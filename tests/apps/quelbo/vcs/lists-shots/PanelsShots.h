#pragma once

#include <QString>

class QuelboWorkspaceSession;

// The workspace panels' lists photographed: the structure of a file, the
// bookmarks, the find results and the navigation palette, each with a row
// chosen from the keyboard. `project` is the session's folder.
void shootPanels(QuelboWorkspaceSession &session, const QString &project, const QString &prefix);
