/*
 * Counts and announces review requests through one shared prompt that is never destroyed.
 */
#include "QuelboReviewPrompt.h"

ZoReviewPrompt &ZoReviewPrompt::shared()
{
    static ZoReviewPrompt *prompt = new ZoReviewPrompt;
    return *prompt;
}

void ZoReviewPrompt::requestReview()
{
    ++requestCount_;
    Q_EMIT reviewRequested();
}
