/*
 * Asks the window's model for the Helper client, project folder and interpreter at each call and
 * caches nothing; the model is held by reference and must outlive the controller.
 */
#include "QuelboHelperBackedController.h"

#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"

QuelboHelperBackedController::QuelboHelperBackedController(QuelboWorkspaceModel &model, QObject *parent)
    : QObject(parent)
    , model_(model)
{
}

QuelboHelperClient &QuelboHelperBackedController::client() const { return model_.helperClient(); }
QUrl QuelboHelperBackedController::projectURL() const { return model_.projectURL(); }

std::optional<QString> QuelboHelperBackedController::customInterpreterPath() const
{
    return model_.projectStore().validatedCustomInterpreterPath();
}
