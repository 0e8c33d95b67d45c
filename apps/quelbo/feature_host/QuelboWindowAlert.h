#pragma once

#include <QMetaObject>
#include <QString>

#include <functional>
#include <optional>

class QObject;

// What a part of a project window sees of the window's error alert: the
// message it shows, if any, and how to show or dismiss one. The window
// implements it.
class QuelboWindowAlert {
public:
    virtual ~QuelboWindowAlert() = default;

    // The message of the alert while it shows.
    virtual const std::optional<QString> &errorMessage() const = 0;
    // Shows `message`, or dismisses the alert with none.
    virtual void setErrorMessage(const std::optional<QString> &message) = 0;
    // `changed` runs on `context`'s thread each time the message changes,
    // until `context` or the window goes.
    virtual QMetaObject::Connection onErrorMessageChanged(QObject *context, std::function<void()> changed) = 0;
};
