#pragma once

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "libs/utilities/QuelboFuture.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

class QuelboWorkspaceModel;

// What every controller of a window's environment and services side shares:
// the window's model, its Helper client, the project folder and interpreter,
// the way a blocking Helper request is made, and changed(), emitted after
// each change of the controller's own state. Everything happens on the main
// thread; Helper requests run on the client's pool and their answers come
// back to the main thread, where nothing happens once the controller is gone.
class QuelboHelperBackedController : public QObject {
    Q_OBJECT
public:
    QuelboWorkspaceModel &model() const { return model_; }

Q_SIGNALS:
    void changed();

protected:
    QuelboHelperBackedController(QuelboWorkspaceModel &model, QObject *parent);

    QuelboHelperClient &client() const;
    QUrl projectURL() const;
    std::optional<QString> customInterpreterPath() const;
    void publish() { Q_EMIT changed(); }

    // Runs a blocking Helper request on the client's pool and hands its
    // answer to `done` on the main thread, unless this controller is gone.
    template <class Work, class Done>
    void request(Work work, Done done);
    // Hands the result of `future` to `done` on the main thread in the same
    // way: from the event loop, and not once this controller is gone.
    template <class T, class Done>
    void follow(const QFuture<T> &future, Done done);

    QuelboWorkspaceModel &model_;
};

template <class Work, class Done>
void QuelboHelperBackedController::request(Work work, Done done)
{
    QuelboHelperClient *helper = &client();
    follow(helper->async([helper, work = std::move(work)] { return work(*helper); }), std::move(done));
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
