#include "QuelboProjectStatusStripView.h"

#include "QuelboProjectStatusActionSection.h"
#include "QuelboProjectStatusInfoSection.h"
#include "apps/quelbo/project/status/QuelboProjectStatusStripContent.h"

#include <QHBoxLayout>
#include <QPainter>

namespace StripLayout = QuelboProjectStatusStripLayout;

QuelboProjectStatusStripView::QuelboProjectStatusStripView(const QuelboProjectStatusCallbacks &callbacks, QWidget *parent)
    : QWidget(parent)
    , info_(new QuelboProjectStatusInfoSection(this))
    , actions_(new QuelboProjectStatusActionSection(callbacks, this))
{
    setFixedHeight(StripLayout::height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(StripLayout::horizontalPadding, 0, StripLayout::horizontalPadding, 0);
    row->setSpacing(StripLayout::itemSpacing);
    // The labels get what the actions leave; the actions never shrink.
    row->addWidget(info_, 1, Qt::AlignVCenter);
    // The gap is the spacer with the row's spacing on both sides; a layout
    // puts no spacing next to an empty item, so one of the two is added here.
    row->addSpacing(StripLayout::minimumSpacer + StripLayout::itemSpacing);
    row->addWidget(actions_, 0, Qt::AlignVCenter);
}

void QuelboProjectStatusStripView::setContent(const std::optional<QuelboProjectSnapshot> &snapshot,
                                              const QuelboProjectStatusActivity &activity,
                                              const QuelboToolchainFacts &toolchain)
{
    info_->setContent(snapshot, toolchain);
    actions_->setContent(snapshot, activity, toolchain);
}

void QuelboProjectStatusStripView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
}
