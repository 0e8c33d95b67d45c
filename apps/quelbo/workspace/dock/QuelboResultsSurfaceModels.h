#pragma once

#include <QUrl>

#include <memory>

class QuelboEditorTabsModel;
class QuelboHelperStatusModel;
class QuelboRecoveryCardModel;
class QuelboRunController;
class QuelboToolResultsModel;
class QuelboToolRunController;

// What the tests, coverage and profiler surfaces show and drive: the tool
// results, the Helper's status (a project need depends on it), the documents
// a result opens, the run side that tells a project need and starts the tool,
// and the recovery cards' link back to the window.
struct QuelboResultsSurfaceModels {
    QuelboToolResultsModel &results;
    QuelboHelperStatusModel &helper;
    QuelboEditorTabsModel &documents;
    QuelboRunController &execution;
    QuelboToolRunController &tools;
    QUrl projectURL;
    std::shared_ptr<QuelboRecoveryCardModel> recovery;
};
