#pragma once

#include <functional>

class QuelboGitModel;
class QuelboHelperStatusModel;
class QuelboLocalHistoryStore;
class QuelboWindowDocuments;
class QuelboWindowProject;

// What the Git controllers of a project window see of it: its project and
// documents through their small interfaces, the window's Git model they
// publish into, its Helper status and local history, and the one layout
// step a conflict takes.
struct QuelboGitWindow {
    QuelboWindowProject &project;
    QuelboWindowDocuments &documents;
    QuelboGitModel &git;
    QuelboHelperStatusModel &helper;
    QuelboLocalHistoryStore &localHistory;
    // Brings the commit panel forward, where conflicts are resolved.
    std::function<void()> showCommitPanel;
};
