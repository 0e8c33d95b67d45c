/*
 * Wires one callback to the signals of several window models, so an editor refreshes from a single
 * place. The receiver is the context of each connection, so destroying it ends them all. Nothing
 * removes earlier connections: a second call with the same receiver makes each change run its
 * update twice.
 */
#include "QuelboEditorModels.h"

#include "QuelboActiveEditor.h"
#include "QuelboBookmarksModel.h"
#include "QuelboDebugSessionModel.h"
#include "QuelboDocumentStateModel.h"
#include "QuelboEditorTabsModel.h"
#include "QuelboRunModel.h"
#include "QuelboToolResultsModel.h"

void QuelboEditorModels::observeShown(QObject *receiver, const std::function<void()> &update) const
{
    QObject::connect(&tabs, &QuelboEditorTabsModel::selectedFileChanged, receiver, update);
    QObject::connect(&tabs, &QuelboEditorTabsModel::viewModeChanged, receiver, update);
    QObject::connect(&documents, &QuelboDocumentStateModel::readOnlyReasonChanged, receiver, update);
    QObject::connect(&bridge, &QuelboActiveEditor::engineChanged, receiver, update);
    QObject::connect(&debugger, &QuelboDebugSessionModel::stateChanged, receiver, update);
    QObject::connect(&run, &QuelboRunModel::changed, receiver, update);
    QObject::connect(&results, &QuelboToolResultsModel::changed, receiver, update);
    QObject::connect(&bookmarks, &QuelboBookmarksModel::changed, receiver, update);
}
