#pragma once

#include <QString>

class QuelboWorkspaceModel;

// Puts a saved version of the file whose local history is showing back
// into that file. Unsaved edits in the editor are asked about first (or
// saved, when the window saves by itself); then the version is written over
// the file, the editor reloads it and the editor returns in place of the
// history. A version whose text has not been read yet is not restored.
class QuelboLocalHistoryRestore {
public:
    static void restore(QuelboWorkspaceModel &model, const QString &contentHash);
};
