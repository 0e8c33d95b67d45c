/*
 * Shows one resource list with its header, and either rows or a message below it. setList() marks
 * which rows are linked, passes them to the model and sets the message; the model's signals then
 * resize the list through fitListHeight(). Pointer, keyboard and context menu all lead to
 * openMenu(), which shows what makeMenu() builds for the row and nothing when there is no link.
 * The ink is kept because painting, menu icons and later calls to setList() use it after
 * setColors() has returned.
 */
#include "QuelboCloudResourceColumn.h"

#include "QuelboCloudResourceDelegate.h"
#include "QuelboCloudStatusViews.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/environment/services/model/QuelboCloudController.h"
#include "apps/quelbo/environment/services/model/QuelboCloudResourcesModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {
} // namespace
namespace content = QuelboCloudSurfaceContent;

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
    header->setFixedHeight(QuelboControlSize::listHeader);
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

    model_ = new QuelboCloudResourcesModel(this);
    view_ = new QuelboThemedListView(this);
    delegate_ = new QuelboCloudResourceDelegate(view_);
    view_->setModel(model_);
    view_->setItemDelegate(delegate_);
    // Every row has the same height, which fitListHeight() relies on too when it multiplies by
    // rowHeight.
    view_->setUniformItemSizes(true);
    view_->setAccessibleName(QStringLiteral("Resources"));
    // Tells the view whether a point in a row hits the actions glyph. A row without a link has no
    // such area, nor does any row when there is no controller.
    view_->isRowControl = [this](const QModelIndex &index, const QPoint &position) {
        return model_->rowAt(index.row()).link && cloud_
               && QuelboCloudResourceDelegate::actionsFrame(view_->visualRect(index)).contains(position);
    };
    connect(view_, &QuelboThemedListView::rowControlClicked, this, [this](const QModelIndex &index, const QPoint &) {
        const QRectF frame = QuelboCloudResourceDelegate::actionsFrame(view_->visualRect(index));
        // visualRect gives viewport coordinates, so the viewport and not the view must map them;
        // the menu then opens at the glyph's lower left corner.
        openMenu(index.row(), view_->viewport()->mapToGlobal(frame.bottomLeft().toPoint()));
    });
    // Rows do nothing when clicked; from the keyboard, Return and Space open
    // a linkable row's actions, as the glyph does for the pointer.
    connect(view_, &QuelboThemedListView::rowActivated, this, [this](const QModelIndex &index, const std::optional<QPoint> &position) {
        // A position is given for a pointer click and is absent for a key press, so only the
        // keyboard goes on to the menu.
        if (position)
            return;
        const QRectF frame = QuelboCloudResourceDelegate::actionsFrame(view_->visualRect(index));
        openMenu(index.row(), view_->viewport()->mapToGlobal(frame.bottomLeft().toPoint()));
    });
    connect(view_, &QuelboThemedListView::rowContextMenuRequested, this,
            [this](const QModelIndex &index, const QPoint &globalPosition) { openMenu(index.row(), globalPosition); });
    // The model may report a change as inserted rows, removed rows or a reset, and each can alter
    // the row count. Without all three the fixed height could cut rows off or leave a gap.
    connect(model_, &QAbstractItemModel::rowsInserted, this, &QuelboCloudResourceColumn::fitListHeight);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &QuelboCloudResourceColumn::fitListHeight);
    connect(model_, &QAbstractItemModel::modelReset, this, &QuelboCloudResourceColumn::fitListHeight);
    column->addWidget(view_);

    message_ = new QLabel(this);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setMinimumHeight(QuelboExtent::compact);
    message_->setContentsMargins(QuelboSpacing::medium, QuelboSpacing::medium, QuelboSpacing::medium, QuelboSpacing::medium);
    message_->hide();
    column->addWidget(message_);
    column->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The model has no rows yet, so this gives the list height 0 and hides it until the first rows
    // arrive.
    fitListHeight();
    // Comes last because it touches the delegate, the labels and the view, which must all exist by
    // then.
    setColors(ink);
}

void QuelboCloudResourceColumn::fitListHeight()
{
    // The column stands in a scrolling pane: the list shows all its rows.
    const int rows = model_->rowCount();
    // The height is the row count times rowHeight, so three rows take three row heights and the
    // list itself has nothing to scroll. With no rows it is hidden and the message can take its
    // place.
    view_->setFixedHeight(rows * QuelboCloudResourceDelegate::rowHeight);
    view_->setVisible(rows > 0);
}

void QuelboCloudResourceColumn::setList(const content::ResourceList &list)
{
    list_ = list;
    symbol_->setSymbol(list.symbol, ink_.colour(QuelboColourRole::faint), 11);
    title_->setText(list.title);
    count_->setText(QString::number(list.rows.size()));
    QList<QuelboCloudResource> rows = list.rows;
    // The marks are set on a copy, from the controller's links at this moment; list_ keeps the
    // rows as they came. A row without a link, or a column without a controller, is marked as not
    // linked.
    for (auto &row : rows)
        row.linked = cloud_ && row.link && cloud_->isCloudServiceLinked(*row.link);
    // An error takes the place of the rows, so the model is emptied even when the list still
    // carries some.
    model_->setResources(list.error ? QList<QuelboCloudResource>{} : rows);

    // Kept in a member because setColors() must choose between the error colour and the faint one
    // again when the ink changes.
    messageIsError_ = list.error.has_value();
    // An error shows its own text and an empty list shows "No resources". With four rows and no
    // error the label still receives that text but stays hidden.
    const bool showMessage = list.error || list.rows.isEmpty();
    message_->setText(list.error.value_or(QStringLiteral("No resources")));
    message_->setFont(QuelboStyle::font(messageIsError_ ? QuelboTextSize::caption : QuelboTextSize::footnote));
    // Error text can be selected with the mouse, so the user can copy it.
    message_->setTextInteractionFlags(messageIsError_ ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
    QuelboChromePainting::setTextAndButtonColour(message_, messageIsError_ ? content::errorRed(ink_) : ink_.colour(QuelboColourRole::faint));
    message_->setVisible(showMessage);
}

// isHidden() asks whether the label itself was hidden. isVisible() would also be false while the
// column's window is not on screen, and the message would seem to be missing.
QLabel *QuelboCloudResourceColumn::messageLabel() const { return message_->isHidden() ? nullptr : message_; }

QMenu *QuelboCloudResourceColumn::makeMenu(int row, QWidget *parent)
{
    // An invalid index has row -1, so this test also covers calls that point at no row.
    if (row < 0 || row >= model_->rowCount() || !cloud_)
        return nullptr;
    const QuelboCloudResource &resource = model_->rowAt(row);
    if (!resource.link)
        return nullptr;
    auto *menu = new QMenu(parent);
    // Copied because resource refers to a row in the model, which a refresh may change or remove
    // while the menu is open.
    const QuelboCloudServiceLink link = *resource.link;
    // The menu can outlast the controller, so the handlers use a guarded pointer and do nothing
    // once it is gone.
    const QPointer<QuelboCloudController> cloud(cloud_);
    const QColor iconColour = ink_.colour(QuelboColourRole::text);
    if (resource.linked) {
        QAction *unlink = menu->addAction(QIcon(QuelboIcons::pixmap(QuelboIcon("link.badge.minus"), iconColour, 14, devicePixelRatioF())),
                                          QStringLiteral("Unlink from This Project"));
        // The menu is the context of the connection, so the handler is dropped when the menu is
        // deleted.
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

void QuelboCloudResourceColumn::openMenu(int row, const QPoint &globalPosition)
{
    // A row without a link opens no menu at all.
    QMenu *menu = makeMenu(row, this);
    if (!menu)
        return;
    // popup() returns at once, so the menu cannot be deleted here. Deleting it on close keeps used
    // menus from piling up as children of the column.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
}

void QuelboCloudResourceColumn::setColors(const QuelboChromeColors &ink)
{
    ink_ = ink;
    delegate_->setInk(ink);
    QuelboChromePainting::setTextAndButtonColour(title_, ink.colour(QuelboColourRole::faint));
    QuelboChromePainting::setTextAndButtonColour(count_, ink.colour(QuelboColourRole::faint));
    QuelboChromePainting::setTextAndButtonColour(message_, messageIsError_ ? content::errorRed(ink) : ink.colour(QuelboColourRole::faint));
    // Before the first setList() there is no symbol to recolour.
    if (list_)
        symbol_->setSymbol(list_->symbol, ink.colour(QuelboColourRole::faint), 11);
    // The rows are painted by the delegate, and giving it a new ink does not repaint them by
    // itself; the update() after this one redraws the outline.
    view_->viewport()->update();
    update();
}

void QuelboCloudResourceColumn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink_.colour(QuelboColourRole::hairline), 1));
    painter.setBrush(QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::panel), 0.35));
    // The pen is 1 wide and centred on the path. Inset by half, a column 200 wide has its edges at
    // 0.5 and 199.5, so the line fills whole pixels at a scale of 1 and is not clipped at the
    // widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), QuelboRadius::card, QuelboRadius::card);
}
