#include "QuelboCloudResourceColumn.h"

#include "QuelboCloudStatusViews.h"

#include "apps/quelbo/foundation/QuelboIcons.h"
#include "apps/quelbo/foundation/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"
#include "apps/quelbo/workspace/services/QuelboCloudController.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
} // namespace
namespace content = QuelboCloudSurfaceContent;

// ---- Row ---------------------------------------------------------------------------------------

QuelboCloudResourceRow::QuelboCloudResourceRow(const content::ResourceRow &row, bool linked, QuelboCloudController *cloud,
                                               const QuelboChromeColors &ink, QWidget *parent)
    : QWidget(parent)
    , row_(row)
    , linked_(linked)
    , cloud_(cloud)
    , ink_(ink)
    , dot_(row.good ? content::healthyGreen(ink) : ink.tertiaryText())
{
    setFixedHeight(40);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(QuelboSpacing::regular + QuelboSpacing::small + QuelboSpacing::small, 0, QuelboSpacing::regular, QuelboSpacing::hairline); // the dot is painted in the leading margin
    line->setSpacing(QuelboSpacing::small);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(QuelboSpacing::tight);
    title_ = new QuelboElidedLabel(Qt::ElideRight, this);
    title_->setFont(QuelboStyle::font(QuelboTextSize::footnote, QFont::Medium));
    title_->setColour(ink.primaryText());
    title_->setText(row.title);
    title_->setToolTip(row.title);
    detail_ = new QuelboElidedLabel(Qt::ElideMiddle, this);
    detail_->setFont(QuelboStyle::font(QuelboTextSize::caption, QFont::Normal, true));
    detail_->setColour(ink.tertiaryText());
    detail_->setText(row.detail);
    detail_->setToolTip(row.detail);
    texts->addStretch(1);
    texts->addWidget(title_);
    texts->addWidget(detail_);
    texts->addStretch(1);
    line->addLayout(texts, 1);
    line->addSpacing(QuelboSpacing::narrow);
    state_ = new QLabel(row.stateWord, this);
    state_->setFont(QuelboStyle::font(QuelboTextSize::caption));
    QuelboChromePainting::setTextAndButtonColour(state_, row.good ? content::healthyGreen(ink) : ink.secondaryText());
    line->addWidget(state_);
    if (row.link && cloud_) {
        actions_ = new QToolButton(this);
        actions_->setAutoRaise(true);
        actions_->setFixedSize(18, 24);
        actions_->setIconSize(QSize(14, 14));
        actions_->setPopupMode(QToolButton::InstantPopup);
        actions_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"
                                               "QToolButton::menu-indicator { image: none; width: 0; }"));
        const QString symbol = linked ? QuelboIcon("link.circle.fill") : QuelboIcon("ellipsis");
        const QColor colour = linked ? content::healthyGreen(ink) : ink.secondaryText();
        actions_->setIcon(QIcon(QuelboIcons::pixmap(symbol, colour, 14, devicePixelRatioF())));
        const QString tip = linked ? QStringLiteral("Linked service actions") : QStringLiteral("Service actions");
        actions_->setToolTip(tip);
        actions_->setAccessibleName(tip);
        actions_->setMenu(makeMenu(actions_));
        line->addWidget(actions_);
    }
}

QMenu *QuelboCloudResourceRow::makeMenu(QWidget *parent)
{
    if (!row_.link || !cloud_)
        return nullptr;
    auto *menu = new QMenu(parent);
    const QuelboCloudServiceLink link = *row_.link;
    const QPointer<QuelboCloudController> cloud(cloud_);
    const QColor iconColour = ink_.primaryText();
    if (linked_) {
        QAction *unlink = menu->addAction(QIcon(QuelboIcons::pixmap(QuelboIcon("link.badge.minus"), iconColour, 14, devicePixelRatioF())),
                                          QStringLiteral("Unlink from This Project"));
        connect(unlink, &QAction::triggered, menu, [cloud, link] {
            if (cloud)
                cloud->unlinkCloudService(link.id());
        });
    } else {
        QAction *add = menu->addAction(QIcon(QuelboIcons::pixmap(QuelboIcon("link.badge.plus"), iconColour, 14, devicePixelRatioF())),
                                       QStringLiteral("Link to This Project"));
        connect(add, &QAction::triggered, menu, [cloud, link] {
            if (cloud)
                cloud->linkCloudService(link);
        });
    }
    return menu;
}

void QuelboCloudResourceRow::contextMenuEvent(QContextMenuEvent *event)
{
    // A row without a link opens no menu at all.
    QMenu *menu = makeMenu(this);
    if (!menu) {
        event->ignore();
        return;
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

void QuelboCloudResourceRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot_);
    painter.drawEllipse(QRectF(9, height() / 2.0 - 3, 6, 6));
    QuelboChromePainting::drawBottomRule(painter, QRectF(rect()), QuelboChromeColors::withOpacity(ink_.hairline(), 0.7));
}

// ---- Column ------------------------------------------------------------------------------------

QuelboCloudResourceColumn::QuelboCloudResourceColumn(QuelboCloudController *cloud, const QuelboChromeColors &ink, QWidget *parent)
    : QWidget(parent)
    , cloud_(cloud)
    , ink_(ink)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QWidget(this);
    header->setFixedHeight(30);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(QuelboSpacing::regular, 0, QuelboSpacing::regular, 0);
    headerRow->setSpacing(QuelboSpacing::small);
    symbol_ = new QuelboCloudSymbol(header);
    title_ = new QLabel(header);
    title_->setFont(QuelboStyle::font(QuelboTextSize::caption, QFont::DemiBold));
    count_ = new QLabel(QStringLiteral("0"), header);
    count_->setFont(QuelboStyle::font(QuelboTextSize::caption, QFont::DemiBold, true));
    headerRow->addWidget(symbol_);
    headerRow->addWidget(title_);
    headerRow->addStretch(1);
    headerRow->addSpacing(QuelboSpacing::narrow);
    headerRow->addWidget(count_);
    column->addWidget(header);
    column->addWidget(makeCloudHairline(ink, this));
    body_ = new QVBoxLayout;
    body_->setSpacing(0);
    column->addLayout(body_);
    column->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setColors(ink);
}

QList<bool> QuelboCloudResourceColumn::linkedFlags() const
{
    QList<bool> flags;
    if (!list_)
        return flags;
    for (const auto &row : list_->rows)
        flags.append(cloud_ && row.link && cloud_->isCloudServiceLinked(*row.link));
    return flags;
}

void QuelboCloudResourceColumn::setList(const content::ResourceList &list)
{
    const bool same = list_ && *list_ == list;
    list_ = list;
    const QList<bool> linked = linkedFlags();
    if (same && linked == linked_)
        return;
    linked_ = linked;
    rebuild();
}

void QuelboCloudResourceColumn::rebuild()
{
    while (QLayoutItem *item = body_->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    rows_.clear();
    message_ = nullptr;
    if (!list_)
        return;
    symbol_->setSymbol(list_->symbol, ink_.tertiaryText(), 11);
    title_->setText(list_->title);
    count_->setText(QString::number(list_->rows.size()));
    const auto showMessage = [this](const QString &text, bool error) {
        message_ = new QLabel(text, this);
        message_->setAlignment(Qt::AlignCenter);
        message_->setWordWrap(true);
        message_->setMinimumHeight(90);
        message_->setContentsMargins(QuelboSpacing::medium, QuelboSpacing::medium, QuelboSpacing::medium, QuelboSpacing::medium);
        message_->setFont(QuelboStyle::font(error ? QuelboTextSize::caption : QuelboTextSize::footnote));
        message_->setTextInteractionFlags(error ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
        QuelboChromePainting::setTextAndButtonColour(message_, error ? content::errorRed(ink_) : ink_.tertiaryText());
        body_->addWidget(message_);
    };
    if (list_->error) {
        showMessage(*list_->error, true);
    } else if (list_->rows.isEmpty()) {
        showMessage(QStringLiteral("No resources"), false);
    } else {
        for (int i = 0; i < list_->rows.size(); ++i) {
            auto *row = new QuelboCloudResourceRow(list_->rows[i], linked_.value(i), cloud_, ink_, this);
            rows_.append(row);
            body_->addWidget(row);
        }
    }
}

void QuelboCloudResourceColumn::setColors(const QuelboChromeColors &ink)
{
    const bool changed = !(ink == ink_);
    ink_ = ink;
    QuelboChromePainting::setTextAndButtonColour(title_, ink.tertiaryText());
    QuelboChromePainting::setTextAndButtonColour(count_, ink.tertiaryText());
    if (list_)
        symbol_->setSymbol(list_->symbol, ink.tertiaryText(), 11);
    if (changed)
        rebuild();
    update();
}

void QuelboCloudResourceColumn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink_.hairline(), 1));
    painter.setBrush(QuelboChromeColors::withOpacity(ink_.palette.panel, 0.35));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
}
