#include "QuelboProjectRunOverviewView.h"

#include "QuelboProjectOverviewButtonFace.h"
#include "apps/quelbo/foundation/QuelboStyle.h"

#include <QEvent>
#include <QHBoxLayout>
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
    buttons->addStretch(1);
    contentLayout()->addLayout(buttons);
    connect(run_, &QPushButton::clicked, this, [action = std::move(onRunConfiguration)] {
        if (action)
            action();
    });
    connect(stop_, &QPushButton::clicked, this, [action = std::move(onStopRunConfiguration)] {
        if (action)
            action();
    });
    setValue(std::nullopt, {});
}

void QuelboProjectRunOverviewView::setValue(const std::optional<QuelboProjectSnapshot> &snapshot, const QuelboProjectStatusActivity &activity)
{
    rows_->setRows(QuelboProjectOverviewContent::runRows(snapshot));
    QuelboProjectOverviewButtonFace::apply(run_, QuelboProjectOverviewContent::runButton(snapshot, activity));
    const auto stop = QuelboProjectOverviewContent::stopRunButton(activity);
    if (stop)
        QuelboProjectOverviewButtonFace::apply(stop_, *stop);
    stop_->setVisible(stop.has_value());
}

void QuelboProjectRunOverviewView::changeEvent(QEvent *event)
{
    QuelboProjectOverviewSection::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        QuelboProjectOverviewButtonFace::repaintIcon(run_);
        QuelboProjectOverviewButtonFace::repaintIcon(stop_);
    }
}
