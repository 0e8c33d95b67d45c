#pragma once

#include "QuelboCloudSurfaceContent.h"

#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"

#include <QWidget>

class QBoxLayout;
class QuelboCloudController;
class QuelboCloudErrorBanner;
class QuelboCloudResourceColumn;
class QuelboCloudSummaryCard;
class QuelboThemedScrollView;

// The connected state of a cloud pane, scrolling as one: the error banner
// while an error stands, the summary cards side by side, and the three
// resource columns side by side. Updated in place, so the scroll position
// and the open menus survive a refresh.
class QuelboCloudConnectedContent : public QWidget {
    Q_OBJECT
public:
    QuelboCloudConnectedContent(QuelboCloudController &cloud, const QuelboChromeColors &ink, QWidget *parent = nullptr);

    // The pane's cards, left to right.
    void addCard(QuelboCloudSummaryCard *card);
    void setError(const std::optional<QString> &error);
    void setLists(const QList<QuelboCloudSurfaceContent::ResourceList> &lists);

    QuelboCloudErrorBanner *errorBanner() const { return banner_; }
    QList<QuelboCloudSummaryCard *> cards() const { return cards_; }
    QList<QuelboCloudResourceColumn *> columns() const { return columns_; }
    QuelboThemedScrollView *scrollView() const { return scroll_; }
    // Whether the cards and the columns now sit side by side.
    bool cardsSideBySide() const;
    bool columnsSideBySide() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();

    QuelboThemedScrollView *scroll_;
    QuelboCloudErrorBanner *banner_;
    QBoxLayout *cardRow_;
    QBoxLayout *columnRow_;
    QList<QuelboCloudSummaryCard *> cards_;
    QList<QuelboCloudResourceColumn *> columns_;
};
