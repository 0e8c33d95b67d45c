/*
 * Lays out a bar's controls in one of two layouts fixed at construction and paints the rule below
 * them. Exactly one of row_ and rows_ is set, and addWidget picks its path by testing rows_. The
 * colours are a copy, so a new palette has to come in through setColors.
 */
#include "QuelboLocalBar.h"

#include "QuelboChromePainting.h"
#include "QuelboFlowLayout.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QHBoxLayout>
#include <QPainter>

QuelboLocalBar::QuelboLocalBar(const QuelboChromeColors &ink, QWidget *parent, Rows rows)
    : QWidget(parent)
    , ink_(ink)
{
    if (rows == Rows::wrap) {
        rows_ = new QuelboFlowLayout(Qt::AlignLeft, this);
        // Each row 27 points high around commands of 21: a tight gap and a
        // border's line above and below.
        constexpr int rowMargin = QuelboSpacing::tight + QuelboSpacing::hairline;
        rows_->setContentsMargins(QuelboSpacing::small, rowMargin, QuelboSpacing::small, rowMargin);
        rows_->setSpacing(QuelboSpacing::narrow);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The height depends on how many rows the width forces, so a parent layout has to ask for
        // it by width.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        return;
    }
    setFixedHeight(QuelboControlSize::header + QuelboLine::hairline);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(QuelboSpacing::small, 0, QuelboSpacing::small, 0);
    row_->setSpacing(QuelboSpacing::narrow);
    // This stretch has to stay the last item: addWidget inserts at count() - 1, just before it.
    row_->addStretch(1);
}

void QuelboLocalBar::addWidget(QWidget *control)
{
    if (rows_) {
        rows_->addWidget(control);
        return;
    }
    // Controls go before the closing stretch, so they sit on the left.
    row_->insertWidget(row_->count() - 1, control, 0, Qt::AlignVCenter);
}

void QuelboLocalBar::setColors(const QuelboChromeColors &ink)
{
    ink_ = ink;
    update();
}

void QuelboLocalBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QuelboChromePainting::drawBottomRule(painter, QRectF(rect()), ink_.colour(QuelboColourRole::hairline));
}
