/*
 * Draws the services list beside the detail and turns clicks, keys and menus on its rows into
 * calls on the surface. The surface owns the view state: refreshRows() reads it into the model, a
 * delegate chosen by row kind draws each row, and the handlers change the state through the
 * surface, not in the model. The same look that a delegate gives for drawing also decides which
 * part of a row is a control, so drawing and hit testing agree. The header and footer take their
 * colours in refreshRows() too, which has to run before the sidebar looks right.
 */
#include "QuelboServicesSidebar.h"

#include "apps/quelbo/environment/services/model/QuelboDockerRules.h"
#include "QuelboServicesSurface.h"
#include "apps/quelbo/environment/services/model/QuelboServicesSurfaceRules.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboRowKindDelegate.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/environment/services/model/QuelboCloudController.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

QFont typeface(qreal points, QFont::Weight weight = QFont::Normal, bool monospaced = false)
{
    return QuelboStyle::font(points, weight, monospaced);
}
namespace Rules = QuelboServicesSurfaceRules;
namespace Docker = QuelboDockerRules;

// Sets both text roles, so that one call serves labels, which draw with WindowText, and buttons,
// which draw with ButtonText. The rest of the widget's palette is kept.
void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

QFont spaced(qreal points, QFont::Weight weight, qreal spacing)
{
    QFont f = typeface(points, weight);
    f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

using Entry = QuelboServicesSidebarEntry;

QWidget *hairline(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(QuelboLine::hairline);
    // A plain QWidget does not paint a style sheet background without this attribute. The line has
    // no colour yet; refreshRows() fills it.
    line->setAttribute(Qt::WA_StyledBackground);
    return line;
}

// The colour and pixel ratio are taken from the context widget at the moment of the call, so the
// icon does not follow a later change of either.
QIcon menuIcon(const QString &symbol, const QWidget *context)
{
    return QIcon(QuelboIcons::pixmap(symbol, context->palette().color(QPalette::WindowText), 14, context->devicePixelRatioF()));
}

} // namespace

QuelboServicesSidebar::QuelboServicesSidebar(QuelboServicesSurface &surface)
    : QWidget(&surface)
    , surface_(surface)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    header->setFixedHeight(QuelboControlSize::paneHeader);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(QuelboSpacing::medium, 0, QuelboSpacing::medium, 0);
    headerRow->setSpacing(QuelboSpacing::small);
    headerText_ = new QLabel(QStringLiteral("SERVICES"), header);
    headerText_->setFont(spaced(QuelboTextSize::caption, QFont::DemiBold, 0.7));
    headerRow->addWidget(headerText_);
    headerRow->addStretch(1);
    column->addWidget(header);
    headerLine_ = hairline(this);
    column->addWidget(headerLine_);

    list_ = new QuelboThemedListView(this);
    list_->setAccessibleName(QStringLiteral("Services"));
    list_->setVerticalPadding(3);
    // Rows of different kinds may differ in height, so the list must ask for each size and not
    // reuse the first.
    list_->setUniformItemSizes(false);
    dockerRoot_ = new QuelboDockerRootDelegate(list_);
    dockerGroup_ = new QuelboDockerGroupDelegate(list_);
    dockerResource_ = new QuelboDockerResourceDelegate(list_);
    cloudService_ = new QuelboCloudServiceDelegate(list_);
    sectionHeader_ = new QuelboServicesSectionHeaderDelegate(list_);
    projectLink_ = new QuelboProjectLinkDelegate(list_);
    // The list takes a single delegate, so this one passes each index on to delegateFor(). The
    // delegates by kind are children of the list and go with it.
    list_->setItemDelegate(new QuelboRowKindDelegate([this](const QModelIndex &index) -> QStyledItemDelegate * { return delegateFor(index); }, list_));
    list_->setModel(&model_);
    list_->isRowControl = [this](const QModelIndex &index, const QPoint &position) { return isControl(index, position); };
    connect(list_, &QuelboThemedListView::rowControlClicked, this, &QuelboServicesSidebar::controlClicked);
    connect(list_, &QuelboThemedListView::rowActivated, this, [this](const QModelIndex &index) { activate(index.row()); });
    // Toggling a row runs activate() as well, so on the Docker root it selects the overview.
    // Folding the root goes through toggle(), from the disclosure or the arrow keys.
    connect(list_, &QuelboThemedListView::rowToggled, this, [this](const QModelIndex &index) { activate(index.row()); });
    connect(list_, &QuelboThemedListView::rowContextMenuRequested, this,
            [this](const QModelIndex &index, const QPoint &at) { popup(makeMenu(index.row(), window()), at); });
    // The filter sees key presses before the list does, which is what lets Left and Right fold
    // rows.
    list_->installEventFilter(this);
    column->addWidget(list_, 1);

    footerLine_ = hairline(this);
    column->addWidget(footerLine_);
    auto *footer = new QWidget(this);
    footer->setFixedHeight(QuelboControlSize::footer);
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(QuelboSpacing::medium, 0, QuelboSpacing::medium, 0);
    footerRow->setSpacing(QuelboSpacing::small);
    badgeIcon_ = new QLabel(footer);
    badgeText_ = new QLabel(QStringLiteral("Helper socket"), footer);
    badgeText_->setFont(typeface(QuelboTextSize::footnote));
    footerRow->addWidget(badgeIcon_);
    footerRow->addWidget(badgeText_);
    footerRow->addStretch(1);
    column->addWidget(footer);
}

void QuelboServicesSidebar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QuelboChromeColors::withOpacity(surface_.ink().colour(QuelboColourRole::panel), 0.22));
}

QuelboServicesSidebarDelegate *QuelboServicesSidebar::delegateFor(const QModelIndex &index) const
{
    switch (model_.rowAt(index.row()).kind) {
    case Entry::Kind::dockerRoot:
        return dockerRoot_;
    case Entry::Kind::dockerGroup:
        return dockerGroup_;
    case Entry::Kind::dockerResource:
        return dockerResource_;
    case Entry::Kind::cloudService:
        return cloudService_;
    case Entry::Kind::sectionHeader:
        return sectionHeader_;
    case Entry::Kind::projectLink:
        return projectLink_;
    }
    // Reached only by a kind without a case above; such a row still gets a delegate, which look()
    // calls without a check.
    return cloudService_;
}

QStringList QuelboServicesSidebar::rowTitles() const
{
    QStringList titles;
    for (const Entry &entry : model_.rows())
        if (!entry.isHeader())
            titles.append(entry.title);
    return titles;
}

QStringList QuelboServicesSidebar::sectionHeaders() const
{
    QStringList titles;
    for (const Entry &entry : model_.rows())
        if (entry.isHeader())
            titles.append(entry.title);
    return titles;
}

// Gives the first match from the top. Headers are passed over, so a section that shares its title
// with a service is not taken for it.
std::optional<int> QuelboServicesSidebar::rowOf(const QString &title) const
{
    for (int row = 0; row < model_.rowCount(); ++row)
        if (model_.rowAt(row).title == title && !model_.rowAt(row).isHeader())
            return row;
    return std::nullopt;
}

QuelboServicesSidebarLook QuelboServicesSidebar::look(int row) const { return delegateFor(model_.index(row))->look(model_.rowAt(row)); }

void QuelboServicesSidebar::refreshRows()
{
    const QuelboChromeColors &ink = surface_.ink();
    setTextColour(headerText_, ink.colour(QuelboColourRole::faint));
    for (QWidget *line : {headerLine_, footerLine_})
        QuelboChromePainting::setFill(line, ink.colour(QuelboColourRole::hairline));
    const bool helper = surface_.helperAvailable();
    const QColor badge = helper ? ink.colour(QuelboColourRole::success) : ink.colour(QuelboColourRole::faint);
    setTextColour(badgeText_, badge);
    badgeIcon_->setPixmap(QuelboIcons::pixmap(QStringLiteral("checkmark.shield"), badge, 12, devicePixelRatioF()));
    // The delegates hold their own ink, so all six must get it before the repaint at the end.
    for (QuelboServicesSidebarDelegate *delegate : std::initializer_list<QuelboServicesSidebarDelegate *>{
             dockerRoot_, dockerGroup_, dockerResource_, cloudService_, sectionHeader_, projectLink_})
        delegate->setInk(ink);

    // Taken before the update, as the comparison further down needs the rows as they were.
    const QList<Entry> before = model_.rows();
    model_.update(surface_.viewState(), surface_.cloud());
    // The keyboard starts on what is shown; after that the current row is the user's.
    if (!filled_) {
        // Set even when no row is selected, so the current row is placed on the first pass or not
        // at all.
        filled_ = true;
        if (const auto shown = model_.selectedRow())
            list_->setCurrentRow(*shown);
    }
    // After a reload (a row came, went, moved or changed state) the row of
    // what the detail shows is in sight again; a group the user opened or
    // closed leaves the list where the user put it.
    const int opened = openedGroups();
    // Both conditions are needed. Opening a group changes the rows but also the mask, so the list
    // stays put; a container that stops changes the rows alone, so the shown row is brought back
    // into sight.
    if (model_.rows() != before && opened == openedGroups_)
        if (const auto shown = model_.selectedRow())
            list_->scrollTo(model_.index(*shown), QAbstractItemView::EnsureVisible);
    openedGroups_ = opened;
    // New ink changes no model data, so the view has to be told to paint again.
    list_->viewport()->update();
}

// Packs what is open into one number that refreshRows() can compare. Bit 0 is the Docker root and
// a group of value n takes bit n + 1: with the root and the groups of value 0 and 2 open, the
// result is 1 | 2 | 8 = 11.
int QuelboServicesSidebar::openedGroups() const
{
    const QuelboServicesSurfaceState &state = surface_.viewState();
    int opened = state.dockerRootExpanded() ? 1 : 0;
    for (const QuelboDockerGroup group : Docker::allGroups())
        opened |= state.isGroupExpanded(group) ? 2 << int(group) : 0;
    return opened;
}

void QuelboServicesSidebar::activate(int row)
{
    if (row < 0 || row >= model_.rowCount())
        return;
    // A copy, because the surface calls below can lead to new rows in the model while the entry is
    // still in use.
    const Entry entry = model_.rowAt(row);
    list_->setCurrentRow(row);
    switch (entry.kind) {
    case Entry::Kind::dockerRoot:
        surface_.selectDockerOverview();
        break;
    case Entry::Kind::dockerGroup:
        surface_.toggleDockerGroup(entry.group);
        break;
    case Entry::Kind::dockerResource:
        surface_.selectDockerItem(entry.resource.selection);
        break;
    case Entry::Kind::cloudService:
    case Entry::Kind::projectLink:
        surface_.selectService(entry.service);
        break;
    case Entry::Kind::sectionHeader:
        break;
    }
}

// Folds or unfolds without moving the current row or choosing anything in the detail. Rows other
// than the Docker root and the groups are ignored.
void QuelboServicesSidebar::toggle(int row)
{
    if (row < 0 || row >= model_.rowCount())
        return;
    const Entry entry = model_.rowAt(row);
    if (entry.kind == Entry::Kind::dockerRoot)
        surface_.setDockerRootExpanded(!surface_.viewState().dockerRootExpanded());
    else if (entry.kind == Entry::Kind::dockerGroup)
        surface_.toggleDockerGroup(entry.group);
}

bool QuelboServicesSidebar::isControl(const QModelIndex &index, const QPoint &position) const
{
    const QuelboServicesSidebarLook look = this->look(index.row());
    const QRect rect = list_->visualRect(index);
    // The whole strip left of the content counts, whatever the height of the click. With the
    // shape's left edge at 4 and the content starting 20 further in, x = 23 folds the row and x =
    // 24 activates it.
    if (look.disclosure)
        return position.x() < look.shape(rect).left() + look.contentStart();
    if (look.ellipsis)
        return look.ellipsisFrame(rect).contains(position);
    return false;
}

void QuelboServicesSidebar::controlClicked(const QModelIndex &index, const QPoint &position)
{
    const QuelboServicesSidebarLook look = this->look(index.row());
    // The same order as in isControl(): a row with a disclosure folds, and only a row without one
    // opens its menu from the ellipsis.
    if (look.disclosure) {
        toggle(index.row());
        return;
    }
    const QRectF frame = look.ellipsisFrame(list_->visualRect(index));
    // visualRect() is in viewport coordinates, so the viewport does the mapping; the menu hangs
    // from the lower left corner of the ellipsis.
    popup(makeMenu(index.row(), window()), list_->viewport()->mapToGlobal(QPoint(int(frame.left()), int(frame.bottom()))));
    Q_UNUSED(position);
}

void QuelboServicesSidebar::popup(QMenu *menu, const QPoint &globalPosition) const
{
    // The menu belongs to the window, not to the list: rows may change while it is open.
    if (!menu)
        return;
    // popup() returns while the menu is still open, so no caller can delete it afterwards; it
    // deletes itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
}

bool QuelboServicesSidebar::eventFilter(QObject *watched, QEvent *event)
{
    // Left and Right close and open the Docker label and the groups, as in a tree.
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const int row = list_->currentRow();
        if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) && key->modifiers() == Qt::NoModifier && row >= 0) {
            const std::optional<bool> open = model_.rowAt(row).expanded;
            // Left acts on an open row and Right on a closed one. Right on an open group compares
            // true with false and changes nothing.
            if (open && *open == (key->key() == Qt::Key_Left))
                toggle(row);
            // On a row that can fold, the key is used up even when nothing changed; on other rows
            // it goes on to the list.
            return open.has_value();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Builds the menu for a row, or gives null for a row that has none, which popup() accepts. The
// handlers hold copies of the entry's data, so they act on the row the menu was opened for even if
// the list has changed since.
QMenu *QuelboServicesSidebar::makeMenu(int row, QWidget *parent) const
{
    if (row < 0 || row >= model_.rowCount())
        return nullptr;
    const Entry entry = model_.rowAt(row);
    QuelboServicesSurface *surface = &surface_;
    // Read once as the menu is made; an open menu does not follow later changes.
    const bool busy = Docker::isBusy(surface_.cloud().docker());
    const auto addItems = [&](QMenu *menu, const QList<Docker::MenuItem> &items, const std::function<void(const Docker::MenuItem &)> &run) {
        for (const auto &item : items) {
            if (item.action == Docker::MenuItem::Action::separator) {
                menu->addSeparator();
                continue;
            }
            QAction *action = menu->addAction(menuIcon(item.symbol, menu), item.title);
            action->setEnabled(item.enabled);
            // The run function is copied into the connection, as the reference ends with this
            // call. With the surface as context, the connection ends when the surface is
            // destroyed.
            QObject::connect(action, &QAction::triggered, surface, [run, item] { run(item); });
        }
    };
    switch (entry.kind) {
    case Entry::Kind::dockerRoot: {
        auto *menu = new QMenu(parent);
        addItems(menu, Docker::rootMenu(surface_.viewState().dockerLaunching(), busy, Docker::isConnected(surface_.cloud().docker())),
                 [surface](const Docker::MenuItem &item) { surface->runDockerMenuItem(item, Docker::Row{}); });
        return menu;
    }
    case Entry::Kind::dockerGroup: {
        auto *menu = new QMenu(parent);
        const QuelboDockerGroup group = entry.group;
        addItems(menu, Docker::groupMenu(group, entry.expanded.value_or(false), busy), [surface, group](const Docker::MenuItem &item) {
            // Folding is view state and needs the group, so it is handled here; the other actions
            // go to the surface with an empty row, as they concern no single resource.
            if (item.action == Docker::MenuItem::Action::toggleGroup)
                surface->toggleDockerGroup(group);
            else
                surface->runDockerMenuItem(item, {});
        });
        return menu;
    }
    case Entry::Kind::dockerResource: {
        auto *menu = new QMenu(parent);
        const Docker::Row resource = entry.resource;
        addItems(menu, Docker::resourceMenu(resource.selection.kind, resource.state, busy),
                 [surface, resource](const Docker::MenuItem &item) { surface->runDockerMenuItem(item, resource); });
        return menu;
    }
    case Entry::Kind::projectLink: {
        auto *menu = new QMenu(parent);
        // A projectLink row must carry its link, which is read here without a check.
        const QuelboCloudServiceLink link = *entry.link;
        QAction *unlink = menu->addAction(menuIcon(QStringLiteral("link.badge.minus"), menu), QStringLiteral("Unlink from This Project"));
        QObject::connect(unlink, &QAction::triggered, surface, [surface, link] { surface->unlinkCloudService(link); });
        return menu;
    }
    case Entry::Kind::cloudService:
    case Entry::Kind::sectionHeader:
        return nullptr;
    }
    return nullptr;
}
