/*
 * Keeps a main-thread copy of whether the updater can start a check, for menus to read and follow
 * by signal. The updater's own signal and the first reading are both queued to the event loop and
 * end in setCanCheckForUpdates, and checkForUpdates goes by the copied flag.
 */
#include "QuelboUpdaterController.h"

#include "libs/platform/QuelboSoftwareUpdater.h"

#include <QCoreApplication>
#include <QPointer>

QuelboUpdaterController &QuelboUpdaterController::shared()
{
    // Held by a plain pointer, so no destructor runs for it while the process's statics are torn
    // down.
    static QuelboUpdaterController *controller = new QuelboUpdaterController(std::make_unique<QuelboSoftwareUpdater>());
    return *controller;
}

QuelboUpdaterController::QuelboUpdaterController(std::unique_ptr<QuelboSoftwareUpdater> updater, QObject *parent)
    : QObject(parent)
    , updater_(std::move(updater))
{
    // Values reach the menu only through the event loop, whatever thread
    // the updater reports on; the first one too.
    connect(updater_.get(), &QuelboSoftwareUpdater::canCheckForUpdatesChanged, this,
            &QuelboUpdaterController::setCanCheckForUpdates, Qt::QueuedConnection);
    QPointer<QuelboUpdaterController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->setCanCheckForUpdates(self->updater_->canCheckForUpdates());
        },
        Qt::QueuedConnection);
}

QuelboUpdaterController::~QuelboUpdaterController() = default;

void QuelboUpdaterController::checkForUpdates()
{
    if (canCheckForUpdates_)
        updater_->checkForUpdates();
}

void QuelboUpdaterController::setCanCheckForUpdates(bool canCheck)
{
    // Repeated values stop here, so a first reading of false emits nothing.
    if (canCheck == canCheckForUpdates_)
        return;
    canCheckForUpdates_ = canCheck;
    Q_EMIT canCheckForUpdatesChanged(canCheck);
}
