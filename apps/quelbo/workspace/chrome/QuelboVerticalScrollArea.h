#pragma once

#include <QScrollArea>

// A scroll area that scrolls up and down only and fits its content to its
// width. It is never narrower than what its content needs across (its
// least width is the content's), so a window holding it takes its least
// width from the content instead of cutting it at the right.
class QuelboVerticalScrollArea : public QScrollArea {
public:
    explicit QuelboVerticalScrollArea(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    // A change in what the content needs is passed on to the area's own layout.
    bool eventFilter(QObject *watched, QEvent *event) override;
};
