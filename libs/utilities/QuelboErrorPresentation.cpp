/*
 * Keeps the error an alert shows and announces each change to its listeners. A report is queued to
 * the application object's thread, logged there, and stored before the alert flag is set, so a
 * listener on the flag already finds the error.
 */
#include "QuelboErrorPresentation.h"

#include "libs/utilities/QuelboLog.h"

#include <QCoreApplication>
#include <QPointer>

QuelboErrorPresentation::QuelboErrorPresentation(QObject *parent) : QObject(parent) {}

void QuelboErrorPresentation::setCurrentError(std::optional<QuelboError> error)
{
    // The signals go out even when the new value equals the old one.
    Q_EMIT objectWillChange();
    currentError_ = std::move(error);
    Q_EMIT currentErrorChanged();
    Q_EMIT changed();
}

void QuelboErrorPresentation::setShowErrorAlert(bool show)
{
    Q_EMIT objectWillChange();
    showErrorAlert_ = show;
    Q_EMIT showErrorAlertChanged(show);
    Q_EMIT changed();
}

QString QuelboErrorPresentation::errorMessage() const
{
    return QStringLiteral("An unknown error occurred \n ")
        + (currentError_ ? localizedErrorDescription(*currentError_) : QString());
}

void QuelboErrorPresentation::handleError(const std::optional<QuelboError> &error)
{
    if (!error)
        return;
    // The queued call may run after this object is gone, so it holds a guarded pointer and its own
    // copy of the error; the log entry is written either way.
    QPointer<QuelboErrorPresentation> weak(this);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak, error] {
            ALog().log(QStringLiteral("handleError ") + errorDescription(*error), QuelboLogLevel::error);
            if (!weak)
                return;
            weak->setCurrentError(error);
            weak->setShowErrorAlert(weak->currentError_.has_value());
        },
        Qt::QueuedConnection);
}

void QuelboErrorPresentation::clearError()
{
    setCurrentError(std::nullopt);
    setShowErrorAlert(false);
}
