#include "QuelboProjectSettingsGroup.h"

#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

QuelboProjectSettingsGroup::QuelboProjectSettingsGroup(const QString &title, QWidget *parent)
    : QWidget(parent)
    , title_(new QLabel(title, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    title_->setFont(QuelboChromePainting::font(12, QFont::DemiBold));
    title_->setContentsMargins(4, 0, 0, 0);
    column->addWidget(title_);

    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("settingsCard"));
    card->setFrameShape(QFrame::StyledPanel);
    card->setAutoFillBackground(true);
    QPalette cardColours = card->palette();
    cardColours.setColor(QPalette::Window, cardColours.color(QPalette::Base));
    card->setPalette(cardColours);
    form_ = new QFormLayout(card);
    form_->setContentsMargins(14, 12, 14, 12);
    form_->setHorizontalSpacing(14);
    form_->setVerticalSpacing(9);
    form_->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form_->setRowWrapPolicy(QFormLayout::DontWrapRows);
    column->addWidget(card);
}

QWidget *QuelboProjectSettingsGroup::addRow(const QString &title, QWidget *content)
{
    auto *label = new QLabel(title);
    label->setFont(QuelboChromePainting::font(12));
    label->setBuddy(content);
    form_->addRow(label, content);
    return content;
}

QWidget *QuelboProjectSettingsGroup::addWideRow(QWidget *content)
{
    form_->addRow(content);
    return content;
}

QLineEdit *QuelboProjectSettingsGroup::makeTextField(const QString &placeholder, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setClearButtonEnabled(false);
    field->setMinimumWidth(160);
    return field;
}

QLineEdit *QuelboProjectSettingsGroup::addTextField(const QString &title, const QString &placeholder)
{
    QLineEdit *field = makeTextField(placeholder, this);
    addRow(title, field);
    return field;
}

void QuelboProjectSettingsGroup::setRowVisible(QWidget *content, bool visible)
{
    form_->setRowVisible(content, visible);
}

bool QuelboProjectSettingsGroup::isRowVisible(QWidget *content) const
{
    return !content->isHidden();
}

QString QuelboProjectSettingsGroup::rowTitle(QWidget *content) const
{
    auto *label = qobject_cast<QLabel *>(form_->labelForField(content));
    return label ? label->text() : QString();
}
