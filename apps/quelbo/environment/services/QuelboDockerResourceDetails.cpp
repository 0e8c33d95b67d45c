#include "QuelboDockerResourceDetails.h"

#include "QuelboDockerDetailCard.h"

#include "apps/quelbo/foundation/QuelboIcons.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedScrollView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
using QuelboChromePainting::setTextColour;
} // namespace

QuelboDockerResourceDetails::QuelboDockerResourceDetails(const QuelboDockerRules::ResourceCard &card, const QuelboChromeColors &ink,
                                                         QWidget *parent)
    : QWidget(parent)
    , card_(card)
{
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(14);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *icon = new QLabel(content);
    icon->setPixmap(QuelboIcons::pixmap(card.symbol, ink.palette.blue, 22, devicePixelRatioF()));
    icon->setFixedSize(24, 24);
    header->addWidget(icon, 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    title_ = new QLabel(card.title, content);
    title_->setFont(QuelboChromePainting::font(16, QFont::DemiBold));
    title_->setTextFormat(Qt::PlainText);
    title_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextColour(title_, ink.primaryText());
    subtitle_ = new QLabel(card.subtitle, content);
    subtitle_->setFont(QuelboChromePainting::font(10.5));
    subtitle_->setTextFormat(Qt::PlainText);
    setTextColour(subtitle_, ink.secondaryText());
    lines->addWidget(title_);
    lines->addWidget(subtitle_);
    header->addLayout(lines);
    header->addStretch(1);
    stack->addLayout(header);

    detailCard_ = new QuelboDockerDetailCard(card.rows, ink, content);
    stack->addWidget(detailCard_);
    stack->addStretch(1);

    auto *scroll = new QuelboThemedScrollView(Qt::Vertical, content, this);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(scroll);
}
