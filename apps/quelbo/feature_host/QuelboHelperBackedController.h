#pragma once

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "libs/utilities/QuelboFuture.h"
#include "libs/utilities/QuelboLog.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>
#include <type_traits>

class QuelboWindowProject;

// What every controller of a window's environment and services side shares:
// the window's project, its Helper client, the project folder and interpreter,
// the way a blocking Helper request is made, and changed(), emitted after
// each change of the controller's own state. Everything happens on the main
// thread; Helper requests run on the client's pool and their answers come
// back to the main thread, where nothing happens once the controller is gone.
class QuelboHelperBackedController : public QObject {
    Q_OBJECT
public:
    QuelboWindowProject &project() const { return project_; }

Q_SIGNALS:
    void changed();

protected:
    QuelboHelperBackedController(QuelboWindowProject &project, QObject *parent);

    QuelboHelperClient &client() const;
    QUrl projectURL() const;
    std::optional<QString> customInterpreterPath() const;
    void publish() { Q_EMIT changed(); }

    // Runs a blocking Helper request on the client's pool and hands its
    // answer to `done` on the main thread, unless this controller is gone.
    template <class Work, class Done>
    void request(Work work, Done done);
    // The same, and a failed answer leaves its warning line in `log` (the
    // calling library's category): `what` names what ran ("git push").
    template <class Work, class Done>
    void request(const QLoggingCategory &log, const QString &what, Work work, Done done);
    // The warning line of a failed answer: a Helper error or a text.
    template <class Result>
    static void logIfFailed(const QLoggingCategory &log, const QString &what, const Result &result);
    // Hands the result of `future` to `done` on the main thread in the same
    // way: from the event loop, and not once this controller is gone.
    template <class T, class Done>
    void follow(const QFuture<T> &future, Done done);

    QuelboWindowProject &project_;
};

template <class Work, class Done>
void QuelboHelperBackedController::request(Work work, Done done)
{
    QuelboHelperClient *helper = &client();
    follow(helper->async([helper, work = std::move(work)] { return work(*helper); }), std::move(done));
}

template <class Work, class Done>
void QuelboHelperBackedController::request(const QLoggingCategory &log, const QString &what, Work work, Done done)
{
    request(std::move(work), [&log, what, done = std::move(done)](const auto &result) {
        logIfFailed(log, what, result);
        done(result);
    });
}

template <class Result>
void QuelboHelperBackedController::logIfFailed(const QLoggingCategory &log, const QString &what, const Result &result)
{
    if constexpr (requires { result.has_value(); result.error(); }) {
        if (result)
            return;
        using Error = std::decay_t<decltype(result.error())>;
        if constexpr (std::is_same_v<Error, QuelboExternalHelperError>)
            quelboLogHelperFailure(log, what, result.error());
        else if constexpr (std::is_convertible_v<Error, QString>)
            ALog(log).failure(what, std::nullopt, result.error());
    }
}

template <class T, class Done>
void QuelboHelperBackedController::follow(const QFuture<T> &future, Done done)
{
    const QPointer<QuelboHelperBackedController> self(this);
    QuelboFuture::then(future, this, [self, done = std::move(done)](const auto &result) {
        // Always from the event loop, never inside the call that asked: an
        // operation returns with its start published.
        QMetaObject::invokeMethod(
            self.get(), [self, done, result] {
                if (self)
                    done(result);
            },
            Qt::QueuedConnection);
    });
}
