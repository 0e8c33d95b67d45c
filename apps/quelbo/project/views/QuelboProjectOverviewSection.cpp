/*
 * Provides a titled section with a column for content, and a list of detail rows that reuses its
 * widgets between updates. The section colours its title from its own palette again when that
 * changes. In the row list, shown_ marks how many leading widgets hold current data, and the
 * lookups read no further than that.
 */
#include "QuelboProjectOverviewSection.h"

#include "QuelboProjectOverviewDetailRow.h"
#include "QuelboProjectSettingsValueRow.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

QuelboProjectOverviewSection::QuelboProjectOverviewSection(const QString &title, QWidget *parent)
    : QWidget(parent)
    , title_(new QLabel(title, this))
    , content_(new QVBoxLayout)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(QuelboSpacing::regular);
    title_->setFont(QuelboStyle::font(QuelboTextSize::body));
    title_->setTextFormat(Qt::PlainText);
    column->addWidget(title_);
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(QuelboSpacing::small);
    // content_ was made without a parent; adding it here gives it to the outer column, which then
    // owns it.
    column->addLayout(content_);
    applyColours();
}

void QuelboProjectOverviewSection::applyColours()
{
    QPalette colours = title_->palette();
    colours.setColor(QPalette::WindowText, quelboSettingsToneColor(QuelboSettingsTone::secondary, palette()));
    title_->setPalette(colours);
}

void QuelboProjectOverviewSection::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

QuelboProjectOverviewRows::QuelboProjectOverviewRows(QWidget *parent)
    : QWidget(parent)
    , column_(new QVBoxLayout(this))
{
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(QuelboSpacing::small);
}

// Widgets are added when there are too few and never removed; the surplus is hidden for later use.
// Going from five rows to two leaves five widgets, three of them hidden, and shown_ at 2.
void QuelboProjectOverviewRows::setRows(const QList<QuelboProjectOverviewRow> &rows)
{
    while (widgets_.size() < rows.size()) {
        auto *row = new QuelboProjectOverviewDetailRow(this);
        column_->addWidget(row);
        widgets_.append(row);
    }
    for (qsizetype i = 0; i < widgets_.size(); ++i) {
        if (i < rows.size())
            widgets_[i]->setRow(rows[i]);
        widgets_[i]->setVisible(i < rows.size());
    }
    shown_ = int(rows.size());
}

QList<QuelboProjectOverviewRow> QuelboProjectOverviewRows::rows() const
{
    QList<QuelboProjectOverviewRow> shown;
    // Stops at shown_ because hidden widgets still hold the rows of an earlier, longer list.
    for (int i = 0; i < shown_; ++i)
        shown.append(widgets_[i]->row());
    return shown;
}

// Compares the whole title kept in the row, not the label's possibly shortened text. The first
// match wins, and the result is null when no current row has the title. The widget stays owned by
// this list and may show another row after the next setRows.
QuelboProjectOverviewDetailRow *QuelboProjectOverviewRows::findRow(const QString &title) const
{
    for (int i = 0; i < shown_; ++i)
        if (widgets_[i]->row().title == title)
            return widgets_[i];
    return nullptr;
}
