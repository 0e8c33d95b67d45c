#pragma once

#include <QObject>

// Linux has no system review prompt: a request to show one is announced here
// and a host window shows its own prompt (or not) when it hears it.
class QuelboReviewPrompt : public QObject {
    Q_OBJECT
public:
    static QuelboReviewPrompt &shared();

    // Asks for the review prompt; main thread.
    void requestReview();
    int requestCount() const { return requestCount_; }

Q_SIGNALS:
    void reviewRequested();

private:
    int requestCount_ = 0;
};
