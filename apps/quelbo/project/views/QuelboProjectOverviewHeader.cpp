/*
 * Shows a fixed title over the project's name, with a spinner beside them that is visible while
 * the caller reports work. The whole name stays in projectName_, and the label gets a shortened
 * form made from it when the content is set or the header is resized. The name's colour follows
 * the header's palette.
 */
#include "QuelboProjectOverviewHeader.h"

#include "QuelboProjectSettingsValueRow.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboSpinner.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

QuelboProjectOverviewHeader::QuelboProjectOverviewHeader(QWidget *parent)
    : QWidget(parent)
    , title_(new QLabel(QStringLiteral("Project Overview"), this))
    , name_(new QLabel(this))
    , busy_(new QuelboSpinner(16, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(QuelboSpacing::section, QuelboSpacing::broad, QuelboSpacing::section, QuelboSpacing::wide);
    row->setSpacing(QuelboSpacing::medium);
    auto *column = new QVBoxLayout;
    column->setSpacing(QuelboSpacing::tight);
    title_->setFont(QuelboStyle::font(QuelboTextSize::headline, QFont::DemiBold));
    name_->setFont(QuelboStyle::font(QuelboTextSize::title));
    name_->setTextFormat(Qt::PlainText);
    // A long name must not set the header's minimum width; the label takes what the column gives
    // and fitName shortens the text to that.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(title_);
    column->addWidget(name_);
    row->addLayout(column, 1);
    row->addWidget(busy_, 0, Qt::AlignTop);
    busy_->hide();
    applyColours();
}

void QuelboProjectOverviewHeader::setContent(const QString &projectName, bool isBusy)
{
    // Stored before fitName, which reads it. The tooltip carries the whole name even when the
    // label shows it cut.
    projectName_ = projectName;
    name_->setToolTip(projectName);
    fitName();
    busy_->setVisible(isBusy);
}

bool QuelboProjectOverviewHeader::isBusy() const
{
    // Reads the spinner's own hidden flag, so the result matches the last setContent even before
    // the header is on screen.
    return !busy_->isHidden();
}

void QuelboProjectOverviewHeader::fitName()
{
    // Cutting in the middle keeps both the start and the end of the name readable. The width
    // passed on is at least 1, also when the label has none yet.
    name_->setText(name_->fontMetrics().elidedText(projectName_, Qt::ElideMiddle, std::max(name_->width(), 1)));
}

void QuelboProjectOverviewHeader::applyColours()
{
    QPalette colours = name_->palette();
    colours.setColor(QPalette::WindowText, quelboSettingsToneColor(QuelboSettingsTone::secondary, palette()));
    name_->setPalette(colours);
}

void QuelboProjectOverviewHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Qt lets the layout handle a resize before this handler runs, so name_ already has its new
    // width here.
    fitName();
}

void QuelboProjectOverviewHeader::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}
