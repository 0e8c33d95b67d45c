/*
 * Turns whatever setValue receives into rows, two button faces and a line of text, with
 * QuelboProjectOverviewContent deciding what they say. The inputs are not kept, so each call has
 * to pass the full current state. Clicks go to the callbacks given at construction and change
 * nothing here; the display moves on with the next setValue. A palette change repaints icons and
 * text colour without new data.
 */
#include "QuelboProjectRunOverviewView.h"

#include "QuelboProjectOverviewButtonFace.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QuelboProjectRunOverviewView::QuelboProjectRunOverviewView(std::function<void()> onRunConfiguration,
                                                           std::function<void()> onStopRunConfiguration, QWidget *parent)
    : QuelboProjectOverviewSection(QStringLiteral("Run Configuration"), parent)
    , rows_(new QuelboProjectOverviewRows(this))
{
    contentLayout()->addWidget(rows_);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(QuelboSpacing::regular);
    run_ = QuelboProjectOverviewButtonFace::make(this);
    stop_ = QuelboProjectOverviewButtonFace::make(this);
    buttons->addWidget(run_, 0, Qt::AlignVCenter);
    buttons->addWidget(stop_, 0, Qt::AlignVCenter);
    refusal_ = new QLabel(this);
    refusal_->setWordWrap(true);
    // Plain text keeps a "<" in the message literal; a QLabel left to guess could read it as
    // markup.
    refusal_->setTextFormat(Qt::PlainText);
    refusal_->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    refusal_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    buttons->addWidget(refusal_, 1, Qt::AlignVCenter);
    contentLayout()->addLayout(buttons);
    // The callback is moved into the slot and checked there, since calling an empty std::function
    // throws.
    connect(run_, &QPushButton::clicked, this, [action = std::move(onRunConfiguration)] {
        if (action)
            action();
    });
    connect(stop_, &QPushButton::clicked, this, [action = std::move(onStopRunConfiguration)] {
        if (action)
            action();
    });
    // Has to come last: it writes to the rows, both buttons and the label built above.
    setValue(std::nullopt, {});
}

void QuelboProjectRunOverviewView::setValue(const std::optional<QuelboProjectSnapshot> &snapshot, const QuelboProjectStatusActivity &activity,
                                            const std::optional<QuelboProjectNeedCheck> &needs)
{
    rows_->setRows(QuelboProjectOverviewContent::runRows(snapshot));
    const QuelboProjectOverviewButton run = QuelboProjectOverviewContent::runButton(snapshot, activity, needs);
    QuelboProjectOverviewButtonFace::apply(run_, run);
    // While it runs, Running and Stop say enough; while the status loads there is nothing to explain.
    const bool explains = snapshot && !run.enabled && !activity.isRunningRunConfiguration;
    // A disabled Run with a snapshot and no run in progress shows its help text; without a
    // snapshot the label is cleared.
    refusal_->setText(explains ? run.help.value_or(QString()) : QString());
    paintRefusal();
    const auto stop = QuelboProjectOverviewContent::stopRunButton(activity);
    if (stop)
        QuelboProjectOverviewButtonFace::apply(stop_, *stop);
    // Without a stop button value, Stop is hidden and keeps its previous face unseen.
    stop_->setVisible(stop.has_value());
}

QString QuelboProjectRunOverviewView::refusalText() const
{
    return refusal_->text();
}

void QuelboProjectRunOverviewView::paintRefusal()
{
    QPalette palette = refusal_->palette();
    // The colour is resolved now and stored as a fixed value, so it must be set again after a
    // palette change.
    palette.setColor(QPalette::WindowText, QuelboStyle::colour(QuelboColourRole::muted, this));
    refusal_->setPalette(palette);
}

void QuelboProjectRunOverviewView::changeEvent(QEvent *event)
{
    QuelboProjectOverviewSection::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        QuelboProjectOverviewButtonFace::repaintIcon(run_);
        QuelboProjectOverviewButtonFace::repaintIcon(stop_);
        paintRefusal();
    }
}
