#include "QuelboServicesSidebar.h"

#include "QuelboDockerRules.h"
#include "QuelboServicesSidebarRow.h"
#include "QuelboServicesSurface.h"
#include "QuelboServicesSurfaceRules.h"

#include "apps/quelbo/foundation/QuelboIcons.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedScrollView.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/services/QuelboCloudController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFont typeface(qreal points, QFont::Weight weight = QFont::Normal, bool monospaced = false)
{
    return QuelboChromePainting::font(points, weight, monospaced);
}
namespace Rules = QuelboServicesSurfaceRules;
namespace Docker = QuelboDockerRules;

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

QWidget *hairline(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    return line;
}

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
    header->setFixedHeight(32);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(10, 0, 10, 0);
    headerRow->setSpacing(6);
    headerText_ = new QLabel(QStringLiteral("SERVICES"), header);
    headerText_->setFont(spaced(9.5, QFont::DemiBold, 0.7));
    headerRow->addWidget(headerText_);
    headerRow->addStretch(1);
    column->addWidget(header);
    headerLine_ = hairline(this);
    column->addWidget(headerLine_);

    listContent_ = new QWidget;
    listLayout_ = new QVBoxLayout(listContent_);
    listLayout_->setContentsMargins(5, 5, 5, 5);
    listLayout_->setSpacing(2);
    scroll_ = new QuelboThemedScrollView(Qt::Vertical, listContent_, this);
    column->addWidget(scroll_, 1);

    footerLine_ = hairline(this);
    column->addWidget(footerLine_);
    auto *footer = new QWidget(this);
    footer->setFixedHeight(25);
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(10, 0, 10, 0);
    footerRow->setSpacing(6);
    badgeIcon_ = new QLabel(footer);
    badgeText_ = new QLabel(QStringLiteral("Helper XPC"), footer);
    badgeText_->setFont(typeface(10.5));
    footerRow->addWidget(badgeIcon_);
    footerRow->addWidget(badgeText_);
    footerRow->addStretch(1);
    column->addWidget(footer);
}

void QuelboServicesSidebar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QuelboChromeColors::withOpacity(surface_.ink().palette.panel, 0.22));
}

QList<QuelboServicesSidebarRow *> QuelboServicesSidebar::rows() const { return rows_; }

QuelboServicesSidebarRow *QuelboServicesSidebar::row(const QString &title) const
{
    for (QuelboServicesSidebarRow *candidate : rows_)
        if (candidate->look().title == title)
            return candidate;
    return nullptr;
}

QStringList QuelboServicesSidebar::sectionHeaders() const { return headers_; }

void QuelboServicesSidebar::rebuild()
{
    const QuelboChromeColors &ink = surface_.ink();
    setTextColour(headerText_, ink.tertiaryText());
    for (QWidget *line : {headerLine_, footerLine_})
        line->setStyleSheet(QStringLiteral("background: %1;").arg(ink.hairline().name(QColor::HexArgb)));
    const bool helper = surface_.model().helper().helperAvailable;
    const QColor badge = helper ? Rules::successGreen() : ink.tertiaryText();
    setTextColour(badgeText_, badge);
    badgeIcon_->setPixmap(QuelboIcons::pixmap(QStringLiteral("checkmark.shield"), badge, 12, devicePixelRatioF()));

    // Keep the scroll position across the redraw.
    const int scrolled = scroll_->verticalScrollBar() ? scroll_->verticalScrollBar()->value() : 0;
    QuelboWorkspaceViewBase::clearLayout(listLayout_);
    rows_.clear();
    headers_.clear();
    addDockerTree();
    addSectionHeader(QStringLiteral("CLOUD"));
    addCloudRows();
    if (!surface_.cloud().cloudServiceLinks().isEmpty())
        addProjectLinks();
    listLayout_->addStretch(1);
    listContent_->adjustSize();
    if (scroll_->verticalScrollBar())
        scroll_->verticalScrollBar()->setValue(scrolled);
}

QuelboServicesSidebarRow *QuelboServicesSidebar::addRow(QuelboServicesSidebarRow *row, qreal indent)
{
    if (indent > 0) {
        auto *holder = new QWidget(listContent_);
        auto *line = new QHBoxLayout(holder);
        line->setContentsMargins(int(indent), 0, 0, 0);
        line->setSpacing(0);
        line->addWidget(row);
        listLayout_->addWidget(holder);
    } else {
        listLayout_->addWidget(row);
    }
    rows_.append(row);
    return row;
}

void QuelboServicesSidebar::addSectionHeader(const QString &title)
{
    auto *label = new QLabel(title, listContent_);
    label->setFont(spaced(9, QFont::DemiBold, 0.65));
    label->setFixedHeight(25);
    label->setContentsMargins(8, 0, 8, 0);
    setTextColour(label, surface_.ink().tertiaryText());
    listLayout_->addWidget(label);
    headers_.append(title);
}

void QuelboServicesSidebar::addDockerTree()
{
    const QuelboChromeColors &ink = surface_.ink();
    const QuelboServicesSurfaceState &state = surface_.viewState();
    const auto &docker = surface_.cloud().docker();
    const bool busy = Docker::isBusy(docker);
    const bool dockerShown = state.selectedService() == QuelboServiceKind::docker;
    QuelboServicesSurface *surface = &surface_;

    QuelboServicesSidebarRow::Look root;
    root.symbol = QStringLiteral("shippingbox.fill");
    root.symbolColour = dockerShown ? ink.palette.blue : ink.secondaryText();
    root.title = QStringLiteral("Docker");
    root.titleFont = typeface(12, QFont::DemiBold);
    root.titleColour = ink.primaryText();
    root.dot = Rules::statusColor(Rules::glance(docker), ink.tertiaryText());
    root.background = dockerShown ? QuelboChromeColors::withOpacity(ink.palette.blue, 0.18) : QColor(Qt::transparent);
    root.hover = ink.hoverFill();
    root.disclosure = state.dockerRootExpanded();
    root.height = 32;
    auto *rootRow = addRow(new QuelboServicesSidebarRow(root, [surface] { surface->selectDockerOverview(); }, listContent_));
    rootRow->setAccessibleName(QStringLiteral("Docker services"));
    rootRow->setDisclosureAction([surface, open = state.dockerRootExpanded()] { surface->setDockerRootExpanded(!open); });
    const auto rowForMenus = Docker::Row{};
    rootRow->setMenuBuilder([surface, launching = state.dockerLaunching(), busy, rowForMenus](QWidget *parent) {
        auto *menu = new QMenu(parent);
        for (const auto &item : Docker::rootMenu(launching, busy)) {
            QAction *action = menu->addAction(menuIcon(item.symbol, menu), item.title);
            action->setEnabled(item.enabled);
            QObject::connect(action, &QAction::triggered, surface, [surface, item, rowForMenus] { surface->runDockerMenuItem(item, rowForMenus); });
        }
        return menu;
    });
    if (!state.dockerRootExpanded())
        return;

    const auto &lists = docker.lists;
    for (QuelboDockerGroup group : Docker::allGroups()) {
        const bool open = state.isGroupExpanded(group);
        QuelboServicesSidebarRow::Look label;
        label.symbol = Docker::groupSymbol(group);
        label.symbolColour = ink.primaryText();
        label.symbolWidth = 15;
        label.title = Docker::groupTitle(group);
        label.titleFont = typeface(11.5, QFont::Medium);
        label.titleColour = ink.primaryText();
        label.trailingText = QString::number(Docker::groupCount(group, lists));
        label.trailingFont = typeface(9.5, QFont::Normal, true);
        label.trailingColour = ink.tertiaryText();
        label.hover = ink.hoverFill();
        label.disclosure = open;
        label.spacing = 7;
        label.height = 27;
        auto *groupRow = addRow(new QuelboServicesSidebarRow(label, [surface, group] { surface->toggleDockerGroup(group); }, listContent_), 10);
        groupRow->setDisclosureAction([surface, group] { surface->toggleDockerGroup(group); });
        groupRow->setMenuBuilder([surface, group, open, busy](QWidget *parent) {
            auto *menu = new QMenu(parent);
            for (const auto &item : Docker::groupMenu(group, open, busy)) {
                QAction *action = menu->addAction(menuIcon(item.symbol, menu), item.title);
                action->setEnabled(item.enabled);
                QObject::connect(action, &QAction::triggered, surface, [surface, item, group] {
                    if (item.action == Docker::MenuItem::Action::toggleGroup)
                        surface->toggleDockerGroup(group);
                    else
                        surface->runDockerMenuItem(item, {});
                });
            }
            return menu;
        });
        if (!open)
            continue;
        for (const Docker::Row &resource : Docker::rows(group, lists)) {
            const bool selected = state.dockerSelection() == resource.selection;
            QuelboServicesSidebarRow::Look look;
            look.symbol = resource.symbol;
            look.symbolColour = resource.running ? Rules::successGreen() : ink.secondaryText();
            look.symbolWidth = 14;
            look.symbolPoints = 12;
            look.title = resource.title;
            look.titleFont = typeface(11);
            look.titleColour = ink.primaryText();
            look.subtitle = resource.subtitle;
            look.subtitleFont = typeface(9.5, QFont::Normal, true);
            look.subtitleColour = ink.tertiaryText();
            look.background = selected ? QuelboChromeColors::withOpacity(ink.palette.blue, 0.22) : QColor(Qt::transparent);
            look.hover = ink.hoverFill();
            look.spacing = 7;
            look.height = resource.subtitle.isEmpty() ? 27 : 36;
            auto *row = addRow(new QuelboServicesSidebarRow(look, [surface, resource] { surface->selectDockerItem(resource.selection); },
                                                            listContent_),
                               23);
            row->setToolTip(resource.title);
            row->setMenuBuilder([surface, resource, busy](QWidget *parent) {
                auto *menu = new QMenu(parent);
                for (const auto &item : Docker::resourceMenu(resource.selection.kind, resource.running, busy)) {
                    if (item.action == Docker::MenuItem::Action::separator) {
                        menu->addSeparator();
                        continue;
                    }
                    QAction *action = menu->addAction(menuIcon(item.symbol, menu), item.title);
                    action->setEnabled(item.enabled);
                    QObject::connect(action, &QAction::triggered, surface, [surface, item, resource] { surface->runDockerMenuItem(item, resource); });
                }
                return menu;
            });
        }
    }
}

void QuelboServicesSidebar::addCloudRows()
{
    const QuelboChromeColors &ink = surface_.ink();
    QuelboServicesSurface *surface = &surface_;
    for (QuelboServiceKind service : Rules::allServices()) {
        if (service == QuelboServiceKind::docker)
            continue;
        const bool selected = surface_.viewState().selectedService() == service;
        QuelboServicesSidebarRow::Look look;
        look.symbol = Rules::symbol(service);
        look.symbolColour = selected ? ink.palette.gold : ink.secondaryText();
        look.title = Rules::title(service);
        look.titleFont = typeface(11.5, QFont::Medium);
        look.titleColour = ink.primaryText();
        look.dot = Rules::statusColor(Rules::glance(service, surface_.cloud()), ink.tertiaryText());
        look.background = selected ? QuelboChromeColors::withOpacity(ink.palette.gold, 0.12) : QColor(Qt::transparent);
        look.hover = ink.hoverFill();
        look.height = 30;
        auto *row = addRow(new QuelboServicesSidebarRow(look, [surface, service] { surface->selectService(service); }, listContent_));
        row->setToolTip(QStringLiteral("Open ") + look.title);
    }
}

void QuelboServicesSidebar::addProjectLinks()
{
    const QuelboChromeColors &ink = surface_.ink();
    QuelboServicesSurface *surface = &surface_;
    addSectionHeader(QStringLiteral("THIS PROJECT"));
    for (const QuelboCloudServiceLink &link : surface_.cloud().cloudServiceLinks()) {
        QuelboServicesSidebarRow::Look look;
        look.symbol = QStringLiteral("link.circle.fill");
        look.symbolColour = Rules::successGreen();
        look.symbolWidth = 15;
        look.title = Rules::linkTitle(link);
        look.titleFont = typeface(11, QFont::Medium);
        look.titleColour = ink.primaryText();
        look.subtitle = Rules::linkSubtitle(link);
        look.subtitleFont = typeface(9.5);
        look.subtitleColour = ink.tertiaryText();
        look.subtitleElide = Qt::ElideMiddle;
        look.background = QuelboChromeColors::withOpacity(Rules::successGreen(), 0.08);
        look.leadingPadding = 8;
        look.trailingPadding = 4;
        look.spacing = 7;
        look.height = 40;
        const QuelboServiceKind service = Rules::serviceFor(link.provider);
        auto *row = addRow(new QuelboServicesSidebarRow(look, [surface, service] { surface->selectService(service); }, listContent_));
        row->setToolTip(QStringLiteral("Open ") + link.displayName);
        const auto buildMenu = [surface, link](QWidget *parent) {
            auto *menu = new QMenu(parent);
            QAction *unlink = menu->addAction(menuIcon(QStringLiteral("link.badge.minus"), menu), QStringLiteral("Unlink from This Project"));
            QObject::connect(unlink, &QAction::triggered, surface, [surface, link] { surface->unlinkCloudService(link); });
            return menu;
        };
        row->setMenuBuilder(buildMenu);

        auto *actions = new QToolButton;
        actions->setAutoRaise(true);
        actions->setFixedSize(20, 24);
        actions->setCursor(Qt::PointingHandCursor);
        actions->setIcon(QIcon(QuelboIcons::pixmap(QStringLiteral("ellipsis"), ink.secondaryText(), 14, devicePixelRatioF())));
        actions->setIconSize(QSize(14, 14));
        actions->setToolTip(QStringLiteral("Linked service actions"));
        actions->setAccessibleName(QStringLiteral("Linked service actions"));
        actions->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
        // A menu button without an indicator; its menu, like the row's, is
        // made when asked for and belongs to the window.
        QObject::connect(actions, &QToolButton::clicked, actions, [actions, buildMenu] {
            QMenu *menu = buildMenu(actions->window());
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(actions->mapToGlobal(QPoint(0, actions->height())));
        });
        row->setTrailingWidget(actions);
    }
}
