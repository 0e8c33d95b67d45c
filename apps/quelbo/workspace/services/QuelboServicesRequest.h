#pragma once

#include "QuelboServicesController.h"

#include "libs/utilities/QuelboFuture.h"

#include <QPointer>

// Helper requests block, so they run on the client's pool; the answer
// comes back to the main thread through this side, which is the model's
// child: once the window's model is gone, `done` never runs.
template <class Work, class Done>
void QuelboServicesController::request(Work work, Done done)
{
    QuelboHelperClient *helper = &client();
    const QPointer<QuelboServicesController> self(this);
    QuelboFuture::then(helper->async([helper, work = std::move(work)] { return work(*helper); }), this,
                       [self, done = std::move(done)](const auto &result) {
                           // Always from the event loop, never inside the call that
                           // asked: an operation returns with its start published.
                           QMetaObject::invokeMethod(
                               self.get(), [self, done, result] {
                                   if (self)
                                       done(result);
                               },
                               Qt::QueuedConnection);
                       });
}

// The user-facing text of a Helper client error.
inline QString describe(const QuelboExternalHelperError &error)
{
    return quelboExternalHelperErrorMessage(error);
}
