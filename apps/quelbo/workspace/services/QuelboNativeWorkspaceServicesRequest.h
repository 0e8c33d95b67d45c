#pragma once

#include "QuelboNativeWorkspaceServices.h"

#include "libs/utilities/QuelboFuture.h"

// Helper requests block, so they run on the client's pool; the answer
// comes back to the main thread through this side, which is the model's
// child: once the window's model is gone, `done` never runs.
template <class Work, class Done>
void QuelboNativeWorkspaceServices::request(Work work, Done done)
{
    QuelboExternalHelperClient *helper = &client();
    QuelboFuture::then(helper->async([helper, work = std::move(work)] { return work(*helper); }), this, std::move(done));
}

// The user-facing text of a Helper client error.
inline QString describe(const QuelboExternalHelperError &error)
{
    return quelboExternalHelperErrorMessage(error);
}
