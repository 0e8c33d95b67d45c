/*
 * Builds a header row whose title is shortened to the width the actions leave. The full title
 * stays in title_ and the label holds only the cut text, so a new title or a resize runs
 * elideTitle again from the full one. The actions sit in a container of their own, whose palette
 * applyColors sets for them to inherit.
 */
#include "QuelboPanelHeader.h"

#include "QuelboChromePainting.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

QuelboPanelHeader::QuelboPanelHeader(const QString &title, const QuelboChromeColors &ink, bool showsTitle, QWidget *parent)
    : QWidget(parent)
    , title_(title)
    , ink_(ink)
{
    setFixedHeight(QuelboControlSize::paneHeader);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(QuelboSpacing::regular, 0, QuelboSpacing::regular, 0);
    row->setSpacing(QuelboSpacing::small);
    titleLabel_ = new QLabel(this);
    titleLabel_->setFont(QuelboStyle::font(QuelboTextSize::body, QFont::DemiBold));
    // The title gives way to the actions: it is cut to one line, never wrapped.
    titleLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleLabel_->setMinimumWidth(0);
    titleLabel_->setVisible(showsTitle);
    row->addWidget(titleLabel_, 1);
    row->addSpacing(QuelboSpacing::small);
    // A hidden title takes no room, so this stretch then fills the row and keeps the actions on
    // the right.
    row->addStretch(showsTitle ? 0 : 1);
    actions_ = new QWidget(this);
    actionsLayout_ = new QHBoxLayout(actions_);
    actionsLayout_->setContentsMargins(0, 0, 0, 0);
    actionsLayout_->setSpacing(QuelboSpacing::regular);
    row->addWidget(actions_, 0, Qt::AlignVCenter);
    setAccessibleName(title);
    applyColors();
    elideTitle();
}

void QuelboPanelHeader::addAction(QWidget *control)
{
    actionsLayout_->addWidget(control, 0, Qt::AlignVCenter);
    applyColors();
}

void QuelboPanelHeader::setColors(const QuelboChromeColors &ink)
{
    ink_ = ink;
    applyColors();
    update();
}

void QuelboPanelHeader::setTitle(const QString &title)
{
    title_ = title;
    setAccessibleName(title);
    elideTitle();
}

void QuelboPanelHeader::applyColors()
{
    QPalette titlePalette = titleLabel_->palette();
    titlePalette.setColor(QPalette::WindowText, ink_.colour(QuelboColourRole::text));
    titleLabel_->setPalette(titlePalette);
    QPalette actionsPalette = actions_->palette();
    // Labels draw with WindowText, buttons with ButtonText and text fields with Text, so all three
    // are set.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        actionsPalette.setColor(role, ink_.colour(QuelboColourRole::faint));
    actions_->setPalette(actionsPalette);
}

void QuelboPanelHeader::elideTitle()
{
    const QFontMetrics metrics(titleLabel_->font());
    // The Ignored size policy keeps the cut text from feeding back into the label's width.
    titleLabel_->setText(metrics.elidedText(title_, Qt::ElideRight, std::max(0, titleLabel_->width())));
    // The tooltip is there only when the title was cut.
    titleLabel_->setToolTip(titleLabel_->text() == title_ ? QString() : title_);
}

void QuelboPanelHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Qt passes a resize to the layout before this handler, so the label already has its new
    // width.
    elideTitle();
}

void QuelboPanelHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QuelboChromePainting::drawBottomRule(painter, QRectF(rect()), ink_.colour(QuelboColourRole::hairline));
}
