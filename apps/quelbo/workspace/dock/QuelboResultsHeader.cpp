#include "QuelboResultsHeader.h"

#include "QuelboDockStyle.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboUnderlineTabButton.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

QuelboResultsHeader::QuelboResultsHeader(const QuelboChromeColors &ink, const QString &resultsTitle,
                                         std::function<void(bool showOutput)> select, QWidget *parent)
    : QuelboLocalBar(ink, parent)
    , ink_(ink)
{
    resultsTab_ = new QuelboUnderlineTabButton(resultsTitle, QStringLiteral("0"), true, ink, [select] { select(false); }, this);
    outputTab_ = new QuelboUnderlineTabButton(QStringLiteral("Raw output"), std::nullopt, false, ink, [select] { select(true); },
                                              this);
    addWidget(resultsTab_);
    addWidget(outputTab_);
    gap_ = new QWidget(this);
    gap_->setMinimumWidth(QuelboSpacing::regular);
    gap_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(gap_);
    // The gap, not the bar's closing stretch, takes the spare width, so the
    // summary and buttons sit at the trailing edge.
    auto *row = static_cast<QBoxLayout *>(layout());
    row->setStretch(row->count() - 1, 0);
    row->setStretchFactor(gap_, 1);
    more_ = new QToolButton(this);
    more_->setText(QStringLiteral("\u22EF"));
    more_->setToolTip(QStringLiteral("More"));
    more_->setAccessibleName(QStringLiteral("More"));
    more_->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    more_->setFixedHeight(QuelboControlSize::rowButton);
    more_->setAutoRaise(true);
    more_->setPopupMode(QToolButton::InstantPopup);
    more_->setMenu(new QMenu(more_));
    connect(more_->menu(), &QMenu::aboutToShow, this, &QuelboResultsHeader::fillMoreMenu);
    more_->hide();
    addWidget(more_);
}

QuelboResultsHeader::RowFit QuelboResultsHeader::rowFit(int available, const RowMetrics &metrics)
{
    RowFit fit;
    for (int width : metrics.summaries)
        fit.summaries.append(width > 0);
    const auto width = [&metrics](const RowFit &candidate) {
        int total = metrics.fixed;
        for (qsizetype i = 0; i < metrics.summaries.size(); ++i)
            if (candidate.summaries[i])
                total += metrics.spacing + metrics.summaries[i];
        for (qsizetype i = candidate.buttonsInMenu; i < metrics.buttons.size(); ++i)
            total += metrics.spacing + metrics.buttons[i];
        if (candidate.buttonsInMenu > 0)
            total += metrics.spacing + metrics.more;
        return total;
    };
    if (width(fit) <= available)
        return fit;
    QList<int> order = metrics.dropOrder;
    if (order.isEmpty())
        for (qsizetype i = metrics.summaries.size() - 1; i >= 0; --i)
            order.append(int(i));
    for (int index : order) {
        if (index < 0 || index >= fit.summaries.size() || !fit.summaries[index])
            continue;
        fit.summaries[index] = false;
        if (width(fit) <= available)
            return fit;
    }
    while (fit.buttonsInMenu < metrics.buttons.size()) {
        ++fit.buttonsInMenu;
        if (width(fit) <= available)
            return fit;
    }
    return fit;
}

void QuelboResultsHeader::insertBeforeMore(QWidget *control)
{
    static_cast<QBoxLayout *>(layout())->insertWidget(layout()->indexOf(more_), control, 0, Qt::AlignVCenter);
}

void QuelboResultsHeader::setSummaryShown(QLabel *summary, bool shown)
{
    const qsizetype index = summaries_.indexOf(summary);
    if (index < 0 || summaryWanted_[index] == shown)
        return;
    summaryWanted_[index] = shown;
    fitRow();
}

void QuelboResultsHeader::setSummaryDropOrder(const QList<int> &order)
{
    dropOrder_ = order;
    fitRow();
}

bool QuelboResultsHeader::event(QEvent *event)
{
    // A summary's new text asks for a new layout: the row is fitted again first.
    if (event->type() == QEvent::LayoutRequest)
        fitRow();
    return QuelboLocalBar::event(event);
}

void QuelboResultsHeader::resizeEvent(QResizeEvent *event)
{
    QuelboLocalBar::resizeEvent(event);
    fitRow();
}

void QuelboResultsHeader::fitRow()
{
    if (fitting_)
        return;
    fitting_ = true;
    const auto *row = layout();
    const QMargins margins = row->contentsMargins();
    RowMetrics metrics;
    metrics.spacing = row->spacing();
    metrics.fixed = margins.left() + margins.right() + resultsTab_->sizeHint().width() + metrics.spacing
                    + outputTab_->sizeHint().width() + metrics.spacing + gap_->minimumWidth();
    for (qsizetype i = 0; i < summaries_.size(); ++i)
        metrics.summaries.append(summaryWanted_[i] ? std::max(summaries_[i]->sizeHint().width(), 1) : 0);
    metrics.dropOrder = dropOrder_;
    for (const QPushButton *button : buttons_)
        metrics.buttons.append(button->sizeHint().width());
    metrics.more = more_->sizeHint().width();
    // The row asks its dock only for the room of its tabs and the menu
    // button: everything else gives way, so the dock is never pushed wider
    // than it is and nothing in the row is cut off at its edge.
    setMinimumWidth(metrics.fixed + metrics.spacing + metrics.more);
    fit_ = rowFit(width(), metrics);
    for (qsizetype i = 0; i < summaries_.size(); ++i)
        summaries_[i]->setVisible(fit_.summaries[i]);
    for (qsizetype i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setVisible(i >= fit_.buttonsInMenu);
    more_->setVisible(fit_.buttonsInMenu > 0);
    fitting_ = false;
}

void QuelboResultsHeader::fillMoreMenu()
{
    QMenu *menu = more_->menu();
    menu->clear();
    for (qsizetype i = 0; i < std::min<qsizetype>(fit_.buttonsInMenu, buttons_.size()); ++i) {
        QPushButton *button = buttons_[i];
        QAction *action = menu->addAction(button->text());
        action->setToolTip(button->toolTip());
        action->setEnabled(button->isEnabled());
        connect(action, &QAction::triggered, button, &QPushButton::click);
    }
}

void QuelboResultsHeader::setShowOutput(bool showOutput)
{
    resultsTab_->setSelected(!showOutput);
    outputTab_->setSelected(showOutput);
}

void QuelboResultsHeader::setBadge(const QString &badge) { resultsTab_->setBadge(badge); }

void QuelboResultsHeader::applyColors(const QuelboChromeColors &ink)
{
    ink_ = ink;
    setColors(ink);
    resultsTab_->setColors(ink);
    outputTab_->setColors(ink);
}

QLabel *QuelboResultsHeader::addSummary()
{
    auto *label = QuelboDockStyle::label(QString(), QuelboStyle::font(QuelboTextSize::footnote), ink_.colour(QuelboColourRole::muted), this);
    insertBeforeMore(label);
    summaries_.append(label);
    summaryWanted_.append(true);
    return label;
}

QPushButton *QuelboResultsHeader::addButton(const QString &title, bool prominent)
{
    auto *button = new QPushButton(title, this);
    button->setDefault(prominent);
    button->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    button->setFixedHeight(QuelboControlSize::rowButton);
    insertBeforeMore(button);
    buttons_.append(button);
    return button;
}
