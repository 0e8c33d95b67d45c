/*
 * Reads client, folder and interpreter from the window's project at each call and keeps no copies,
 * so a controller must not outlive the project it refers to.
 */
#include "QuelboHelperBackedController.h"

#include "QuelboWindowProject.h"
#include "apps/quelbo/project/QuelboProjectStore.h"

QuelboHelperBackedController::QuelboHelperBackedController(QuelboWindowProject &project, QObject *parent)
    : QObject(parent)
    , project_(project)
{
}

QuelboHelperClient &QuelboHelperBackedController::client() const { return project_.helperClient(); }
QUrl QuelboHelperBackedController::projectURL() const { return project_.projectURL(); }

std::optional<QString> QuelboHelperBackedController::customInterpreterPath() const
{
    // Passes on only what the project store's validation returns; callers must handle an empty
    // optional.
    return project_.projectStore().validatedCustomInterpreterPath();
}
