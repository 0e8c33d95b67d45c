#include "QuelboProjectSettingsFooter.h"

#include "apps/quelbo/foundation/QuelboStyle.h"

#include <QHBoxLayout>
#include <QPushButton>

QuelboProjectSettingsFooter::QuelboProjectSettingsFooter(std::function<void()> onCancel, std::function<void()> onSave, QWidget *parent)
    : QWidget(parent)
    , cancel_(new QPushButton(QStringLiteral("Cancel"), this))
    , save_(new QPushButton(QStringLiteral("Save"), this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(QuelboSpacing::wide, QuelboSpacing::wide, QuelboSpacing::wide, QuelboSpacing::wide);
    row->addStretch(1);
    row->addWidget(cancel_);
    row->addWidget(save_);
    cancel_->setAutoDefault(false);
    save_->setDefault(true);
    save_->setToolTip(QStringLiteral("Save project settings"));
    connect(cancel_, &QPushButton::clicked, this, [action = std::move(onCancel)] {
        if (action)
            action();
    });
    connect(save_, &QPushButton::clicked, this, [action = std::move(onSave)] {
        if (action)
            action();
    });
}

void QuelboProjectSettingsFooter::setSaveState(bool isSaveDisabled, const std::optional<QString> &saveHelp)
{
    save_->setEnabled(!isSaveDisabled);
    save_->setToolTip(saveHelp.value_or(QStringLiteral("Save project settings")));
}
