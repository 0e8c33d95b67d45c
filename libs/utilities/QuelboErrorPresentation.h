#pragma once

#include "libs/utilities/QuelboSystemError.h"

#include <QObject>

#include <optional>

// The error a view shows in an alert. Lives on the main thread; announces
// each change before it happens (objectWillChange) and after (changed).
class QuelboErrorPresentation : public QObject {
    Q_OBJECT
public:
    explicit QuelboErrorPresentation(QObject *parent = nullptr);

    const std::optional<QuelboError> &currentError() const { return currentError_; }
    void setCurrentError(std::optional<QuelboError> error);
    bool showErrorAlert() const { return showErrorAlert_; }
    void setShowErrorAlert(bool show);

    // "An unknown error occurred \n " followed by the error's description.
    QString errorMessage() const;

    // From any thread: logs the error and, later on the main thread, shows it
    // (unless this model is gone by then). No error: nothing happens.
    void handleError(const std::optional<QuelboError> &error);
    // Main thread: forgets the error and hides the alert at once.
    void clearError();

Q_SIGNALS:
    void objectWillChange();
    void currentErrorChanged();
    void showErrorAlertChanged(bool show);
    void changed();

private:
    std::optional<QuelboError> currentError_;
    bool showErrorAlert_ = false;
};
