/*
 * Shows two buttons and one message fed from two sources. setSaveState and setSaveFailure each
 * store their own part, and showMessage() picks the one to display. Neither setter clears the
 * other's value, so a disabled reason hidden by a failure reappears once the failure is set to
 * nullopt.
 */
#include "QuelboProjectSettingsFooter.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

QuelboProjectSettingsFooter::QuelboProjectSettingsFooter(std::function<void()> onCancel, std::function<void()> onSave, QWidget *parent)
    : QWidget(parent)
    , message_(new QLabel(this))
    , cancel_(new QPushButton(QStringLiteral("Cancel"), this))
    , save_(new QPushButton(QStringLiteral("Save"), this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(QuelboSpacing::wide, QuelboSpacing::wide, QuelboSpacing::wide, QuelboSpacing::wide);
    row->setSpacing(QuelboSpacing::regular);
    message_->setWordWrap(true);
    message_->setTextFormat(Qt::PlainText);
    message_->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    // Always in the row, empty when there is nothing to say: it keeps the
    // buttons at the trailing edge.
    message_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(message_, 1);
    row->addWidget(cancel_);
    row->addWidget(save_);
    // In a dialog, a focused auto-default button takes over Return; switching that off leaves
    // Return with Save.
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
    // Help for an enabled Save is only a tooltip. With (true, "Name missing") the text goes to
    // tooltip and label; with (false, "Name missing") the label gets no reason.
    disabledReason_ = isSaveDisabled ? saveHelp : std::nullopt;
    showMessage();
}

void QuelboProjectSettingsFooter::setSaveFailure(const std::optional<QString> &failure)
{
    failure_ = failure;
    showMessage();
}

QString QuelboProjectSettingsFooter::messageText() const
{
    return message_->text();
}

void QuelboProjectSettingsFooter::showMessage()
{
    // A failed write matters more than a field still to fill in.
    const std::optional<QString> text = failure_ ? failure_ : disabledReason_;
    message_->setText(text.value_or(QString()));
    QPalette palette = message_->palette();
    // Error colour for a failure, muted otherwise, resolved from the current theme on each call.
    palette.setColor(QPalette::WindowText,
                     QuelboStyle::colour(failure_ ? QuelboColourRole::error : QuelboColourRole::muted, this));
    message_->setPalette(palette);
}

void QuelboProjectSettingsFooter::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The label holds a fixed colour, so the message is rebuilt from the stored values when the
    // palette changes.
    if (event->type() == QEvent::PaletteChange)
        showMessage();
}
