#include "QuelboErrorPresentation.h"

#include "libs/utilities/QuelboLog.h"

#include <QCoreApplication>
#include <QPointer>

ZoErrorVM::ZoErrorVM(QObject *parent) : QObject(parent) {}

void ZoErrorVM::setCurrentError(std::optional<ZoError> error)
{
    Q_EMIT objectWillChange();
    currentError_ = std::move(error);
    Q_EMIT currentErrorChanged();
    Q_EMIT changed();
}

void ZoErrorVM::setShowErrorAlert(bool show)
{
    Q_EMIT objectWillChange();
    showErrorAlert_ = show;
    Q_EMIT showErrorAlertChanged(show);
    Q_EMIT changed();
}

QString ZoErrorVM::errorMessage() const
{
    return QStringLiteral("An unknown error occurred \n ")
        + (currentError_ ? zo_error_localized_description(*currentError_) : QString());
}

void ZoErrorVM::handleError(const std::optional<ZoError> &error)
{
    if (!error)
        return;
    QPointer<ZoErrorVM> weak(this);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak, error] {
            ALog().generic_log(QStringLiteral("handleError ") + zo_error_description(*error), zolog_level::error);
            if (!weak)
                return;
            weak->setCurrentError(error);
            weak->setShowErrorAlert(weak->currentError_.has_value());
        },
        Qt::QueuedConnection);
}

void ZoErrorVM::clearError()
{
    setCurrentError(std::nullopt);
    setShowErrorAlert(false);
}
