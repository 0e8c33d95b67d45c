#pragma once

#include "apps/quelbo/workspace/chrome/QuelboChromeButton.h"

// The strip above the composer while the assistant holds proposed project
// edits: "Review 1 change" (or "Review N changes") on the accent; pressing
// it opens the review of their diffs.
class QuelboAssistantReviewStrip : public QuelboChromeButton {
    Q_OBJECT
public:
    QuelboAssistantReviewStrip(const QuelboChromeColors &ink, std::function<void()> review, QWidget *parent = nullptr);

    void setCount(qsizetype count);
    QString title() const { return title_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString title_;
};
