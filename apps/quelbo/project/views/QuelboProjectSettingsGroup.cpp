/*
 * Builds a titled card whose rows share one grid, with labels in column 0 and contents in column
 * 1. Rows are appended at the bottom, and a labelled row is also recorded in a map from content to
 * label. The caller's content pointer is thus the key for hiding a row, asking whether it is
 * hidden and reading its title.
 */
#include "QuelboProjectSettingsGroup.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QGridLayout>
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
    column->setSpacing(QuelboSpacing::small);
    title_->setFont(QuelboStyle::font(QuelboTextSize::callout, QFont::DemiBold));
    title_->setContentsMargins(QuelboSpacing::narrow, 0, 0, 0);
    // A long title wraps in a narrow sheet rather than holding it wide.
    title_->setWordWrap(true);
    column->addWidget(title_);

    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("settingsCard"));
    card->setFrameShape(QFrame::StyledPanel);
    card->setAutoFillBackground(true);
    QPalette cardColours = card->palette();
    // The frame fills itself with its Window colour, so giving that role the Base colour paints
    // the card like the background of an input field.
    cardColours.setColor(QPalette::Window, cardColours.color(QPalette::Base));
    card->setPalette(cardColours);
    grid_ = new QGridLayout(card);
    grid_->setContentsMargins(QuelboSpacing::wider, QuelboSpacing::wide, QuelboSpacing::wider, QuelboSpacing::wide);
    grid_->setHorizontalSpacing(QuelboSpacing::wider);
    grid_->setVerticalSpacing(QuelboSpacing::regular);
    grid_->setColumnStretch(1, 1);
    column->addWidget(card);
}

QWidget *QuelboProjectSettingsGroup::addRow(const QString &title, QWidget *content, Qt::Alignment labelAlignment)
{
    auto *label = new QLabel(title);
    label->setFont(QuelboStyle::font(QuelboTextSize::callout));
    label->setBuddy(content);
    // An empty QGridLayout already reports one row, so the first row added lands in row 1 and row
    // 0 stays empty; later calls append below.
    const int row = grid_->rowCount();
    grid_->addWidget(label, row, 0, Qt::AlignRight | labelAlignment);
    grid_->addWidget(content, row, 1);
    labels_.insert(content, label);
    return content;
}

QWidget *QuelboProjectSettingsGroup::addWideRow(QWidget *content)
{
    grid_->addWidget(content, grid_->rowCount(), 0, 1, 2);
    return content;
}

QLineEdit *QuelboProjectSettingsGroup::makeTextField(const QString &placeholder, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setClearButtonEnabled(false);
    field->setMinimumWidth(QuelboStyle::textWidth(field, 26));
    return field;
}

QLineEdit *QuelboProjectSettingsGroup::addTextField(const QString &title, const QString &placeholder)
{
    QLineEdit *field = makeTextField(placeholder, this);
    addRow(title, field);
    return field;
}

// Label and content are hidden together, since the label is a separate grid item that would
// otherwise stay behind. A wide row has no entry in the map, so only its content changes.
void QuelboProjectSettingsGroup::setRowVisible(QWidget *content, bool visible)
{
    content->setVisible(visible);
    if (QLabel *label = labels_.value(content))
        label->setVisible(visible);
}

bool QuelboProjectSettingsGroup::isRowVisible(QWidget *content) const
{
    // Reads the row's own hidden flag; isVisible() would also be false while the window around it
    // has not been shown.
    return !content->isHidden();
}

QString QuelboProjectSettingsGroup::rowTitle(QWidget *content) const
{
    QLabel *label = labels_.value(content);
    return label ? label->text() : QString();
}
