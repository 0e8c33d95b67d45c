#include "QuelboLocalBar.h"

#include "QuelboChromePainting.h"

#include <QHBoxLayout>
#include <QPainter>

QuelboLocalBar::QuelboLocalBar(const QuelboChromeColors &ink, QWidget *parent)
    : QWidget(parent)
    , ink_(ink)
{
    setFixedHeight(27);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(7, 0, 7, 0);
    row_->setSpacing(5);
    row_->addStretch(1);
}

void QuelboLocalBar::addWidget(QWidget *control)
{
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
    QuelboChromePainting::drawBottomRule(painter, QRectF(rect()), ink_.hairline());
}
