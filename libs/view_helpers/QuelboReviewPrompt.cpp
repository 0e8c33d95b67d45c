/*
 * Announces each review request by signal, after counting it, from one shared object.
 */
#include "QuelboReviewPrompt.h"

QuelboReviewPrompt &QuelboReviewPrompt::shared()
{
    static QuelboReviewPrompt *prompt = new QuelboReviewPrompt;
    return *prompt;
}

void QuelboReviewPrompt::requestReview()
{
    ++requestCount_;
    Q_EMIT reviewRequested();
}
