/*
 * Keeps a strip of tool buttons in step with the layout model and the project settings. Both
 * models' change signals are registered with refreshOn, and refresh filters two fixed tool groups
 * by hidden and detached panels, works out a state for each tool left, and rearranges the column
 * only when a key string or the colours differ from the last build. Clicks run the other way, from
 * a button into the layout model. The buttons are made once in the constructor and only shown,
 * hidden or moved later, while the More menu is filled again whenever it is about to open.
 */
#include "QuelboToolRail.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/viewkit/QuelboWindowIconButton.h"
#include "QuelboWorkspaceCard.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceOperations.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/workspace/chrome/QuelboRailButton.h"
#include "apps/quelbo/workspace/chrome/QuelboLayoutPlacement.h"
#include "apps/quelbo/workspace/chrome/QuelboRailDivider.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspacePanelVisibilityStore.h"
#include "apps/quelbo/workspace/model/QuelboLayoutModel.h"
#include "apps/quelbo/workspace/model/QuelboProjectSettingsModel.h"

#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {


} // namespace

// The order here is the order on the rail. The list is a function-local static, built at the first
// call, so the returned reference stays valid for callers such as refresh and the constructor.
const QList<QuelboToolWindowID> &QuelboToolRail::topGroup()
{
    static const QList<QuelboToolWindowID> group = {QuelboToolWindowID::project, QuelboToolWindowID::search,
                                                    QuelboToolWindowID::commit, QuelboToolWindowID::learn};
    return group;
}

const QList<QuelboToolWindowID> &QuelboToolRail::bottomGroup()
{
    // A tool belongs in one group only: the constructor makes a button for each entry of both
    // lists, and a repeated tool would overwrite its first button in buttons_.
    static const QList<QuelboToolWindowID> group = {QuelboToolWindowID::structure, QuelboToolWindowID::bookmarks};
    return group;
}

// Keeps the order of the group. For example {structure, bookmarks} with bookmarks in the hidden
// set gives {structure}, and an empty list comes back when both are hidden or detached.
QList<QuelboToolWindowID> QuelboToolRail::visibleToolWindows(const QList<QuelboToolWindowID> &group,
                                                                   const QSet<QuelboWorkspacePanelID> &hidden,
                                                                   const QSet<QuelboWorkspacePanelID> &detached)
{
    QList<QuelboToolWindowID> visible;
    for (QuelboToolWindowID tool : group) {
        const auto panel = QuelboWorkspacePanelIDs::fromLeftToolWindow(tool);
        // A tool without a matching panel is left out; the optional is tested first because the
        // two lookups dereference it.
        if (panel && !hidden.contains(*panel) && !detached.contains(*panel))
            visible << tool;
    }
    return visible;
}

// With project in the top slot, structure in the bottom slot and the bottom slot focused, project
// gets {open, not active} and structure {open, active}. With leftColumnShown false both get
// {false, false}.
QuelboToolRail::ButtonState QuelboToolRail::buttonState(QuelboToolWindowID tool, QuelboLeftSlot slot,
                                                                    QuelboToolWindowID leftTopTool,
                                                                    std::optional<QuelboToolWindowID> leftBottomTool,
                                                                    QuelboLeftSlot focusedSlot,
                                                                    bool leftColumnShown)
{
    // An empty leftBottomTool compares unequal to every tool, so an empty bottom slot leaves the
    // bottom buttons closed without a separate test.
    const bool open = leftColumnShown && (slot == QuelboLeftSlot::top ? leftTopTool == tool : leftBottomTool == tool);
    return {open, open && focusedSlot == slot};
}

QuelboToolRail::QuelboToolRail(Models models, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , models_(models)
{
    refreshOn(models_.layout, &QuelboLayoutModel::changed);
    refreshOn(models_.projectSettings, &QuelboProjectSettingsModel::changed);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, QuelboSpacing::small, 0, QuelboSpacing::small);
    column_->setSpacing(QuelboSpacing::small);
    column_->setAlignment(Qt::AlignHCenter);
    // Every tool of both groups gets its button now, also those whose panel is hidden. They are
    // not in the column yet; refresh puts the visible ones there.
    for (QuelboToolWindowID tool : topGroup() + bottomGroup()) {
        auto *button = new QuelboRailButton(QuelboToolWindowIDs::systemImageName(tool), QuelboToolWindowIDs::title(tool), ink(),
                                            false, false, false, [this, tool] {
                                                // While the column gave way a click shows the
                                                // tool; a second click closes only what shows.
                                                if (leftColumnShown_)
                                                    models_.layout.selectToolWindow(tool);
                                                else
                                                    models_.layout.showToolWindow(tool);
                                                Q_EMIT toolWindowChosen(tool);
                                            }, this);
        buttons_.insert(tool, button);
    }
    // Kept as plain QWidget pointers, divider_ and moreButton_ are cast back with static_cast in
    // refresh, so the classes made here and the casts there must change together.
    divider_ = new QuelboRailDivider(ink(), this);
    more_ = new QMenu(this);
    auto *more = new QuelboWindowIconButton(QuelboIcon("ellipsis"), QSize(32, 32), 14, ink(), {}, this);
    more->setMenu(more_);
    more->setHelp(QStringLiteral("More Tool Windows"));
    moreButton_ = more;
    settings_ = new QuelboRailButton(QuelboIcon("wrench.and.screwdriver"), QStringLiteral("Project Settings"), ink(), false, false,
                                     false, [this] { QuelboWorkspaceOperations::showProjectSettings(models_.projectSettings); }, this);
    // The menu starts empty and is filled just before it opens, so its ticks follow the panel
    // visibility of that moment.
    connect(more_, &QMenu::aboutToShow, this, &QuelboToolRail::rebuildMenu);
    // The tool buttons, the divider and the More button go above these;
    // Project Settings stays at the foot.
    column_->addStretch(1);
    column_->addSpacing(QuelboSpacing::regular);
    column_->addWidget(settings_, 0, Qt::AlignHCenter);
    // Last, because refresh uses the column, the divider, the More button and the settings button.
    // The first pass cannot be skipped: builtKey_ is still empty while a new key begins with 0 or
    // 1.
    refreshNow();
}

// Null for a tool that is not on the rail now, even though its button still exists in buttons_, so
// callers must test the result.
QuelboRailButton *QuelboToolRail::button(QuelboToolWindowID tool) const
{
    return shown_.contains(tool) ? buttons_.value(tool) : nullptr;
}

void QuelboToolRail::setLeftColumnShown(bool shown)
{
    if (shown == leftColumnShown_)
        return;
    // The flag lives here and not in a model, so no model signal reports its change and the
    // refresh has to be asked for directly.
    leftColumnShown_ = shown;
    refreshNow();
}

void QuelboToolRail::refresh()
{
    const auto &layout = models_.layout.state();
    const auto hidden = QuelboWorkspacePanelVisibilityStore::shared().hiddenPanels();
    const auto top = visibleToolWindows(topGroup(), hidden, layout.detachedPanels);
    const auto bottom = visibleToolWindows(bottomGroup(), hidden, layout.detachedPanels);
    const bool settingsShown = models_.projectSettings.state().projectSettingsPresented;
    // Rebuilt only when what it shows changed: the window refreshes on every
    // run output chunk, and hiding and showing the buttons each time made the
    // rail flicker under the web editor.
    QString key = QString::number(int(settingsShown));
    // With the settings closed, a tool numbered 0 open and active and a tool numbered 1 closed,
    // the key reads "0,0:11,1:00". The separators keep a tool's number apart from its state
    // digits, and the sequence makes a change of order count as a change too.
    for (QuelboToolWindowID tool : top + bottom) {
        const ButtonState state = buttonState(tool, top.contains(tool) ? QuelboLeftSlot::top : QuelboLeftSlot::bottom,
                                              layout.leftTopTool, layout.leftBottomTool, layout.focusedLeftSlot,
                                              leftColumnShown_);
        key += u',' + QString::number(int(tool)) + u':' + QString::number(int(state.isOpen)) + QString::number(int(state.isActive));
    }
    // The colours are compared apart from the key, since the key holds only tools and states; a
    // theme change alone must still get through to the setColors calls below.
    if (key == builtKey_ && builtInk_ == ink())
        return;
    builtKey_ = key;
    builtInk_ = ink();
    // Set before the loop below, which takes the buttons missing from this list out of the column.
    shown_ = top + bottom;

    // The buttons stay and move into place, so the one the user stands on
    // keeps the keyboard.
    for (auto [tool, button] : buttons_.asKeyValueRange())
        if (!shown_.contains(tool)) {
            // The button leaves the layout but keeps its parent and its entry in buttons_, so it
            // can come back later. On the first pass it is in no layout yet, and removeWidget then
            // has nothing to do.
            column_->removeWidget(button);
            button->hide();
        }
    QList<QWidget *> column;
    // Brings one button up to date and appends it to the list, so the order of the calls below is
    // the order on the rail: top group, divider, bottom group, More button.
    auto take = [&](QuelboToolWindowID tool, QuelboLeftSlot slot) {
        auto *button = buttons_.value(tool);
        const ButtonState state = buttonState(tool, slot, layout.leftTopTool, layout.leftBottomTool, layout.focusedLeftSlot,
                                              leftColumnShown_);
        button->setColors(ink());
        button->setOpen(state.isOpen);
        button->setActive(state.isActive);
        column << button;
    };
    for (QuelboToolWindowID tool : top)
        take(tool, QuelboLeftSlot::top);
    static_cast<QuelboRailDivider *>(divider_)->setColors(ink());
    column << divider_;
    for (QuelboToolWindowID tool : bottom)
        take(tool, QuelboLeftSlot::bottom);
    static_cast<QuelboWindowIconButton *>(moreButton_)->setColors(ink());
    static_cast<QuelboWindowIconButton *>(moreButton_)->setColour(ink().colour(QuelboColourRole::muted));
    column << moreButton_;
    // Placement starts at index 0, the head of the column; the stretch, the spacing and the
    // settings button added by the constructor belong after these widgets.
    QuelboLayoutPlacement::place(*column_, 0, column, Qt::AlignHCenter);
    settings_->setColors(ink());
    settings_->setOpen(settingsShown);
    settings_->setActive(settingsShown);
    // The card behind the buttons is painted by this widget itself with ink(), so new colours need
    // a repaint here as well.
    update();
}

void QuelboToolRail::rebuildMenu()
{
    more_->clear();
    // The actions run later than this method. The guarded pointer turns null when the layout model
    // is destroyed, and the action then does nothing.
    const QPointer<QuelboLayoutModel> layout(&models_.layout);
    auto reveal = [layout](QuelboWorkspacePanelID panel) {
        return [layout, panel] {
            if (layout)
                layout->revealPanel(panel);
        };
    };
    // The rail is given as the receiver of each action, so the connections end with the rail.
    auto addPanels = [&](QMenu *menu, const QList<QuelboWorkspacePanelID> &panels) {
        for (QuelboWorkspacePanelID panel : panels)
            menu->addAction(QuelboWindowIconButton::menuIcon(QuelboWorkspacePanelIDs::systemImageName(panel), this), QuelboWorkspacePanelIDs::title(panel),
                            this, reveal(panel));
    };
    using P = QuelboWorkspacePanelID;
    addPanels(more_->addMenu(QStringLiteral("Left Panels")), {P::project, P::search, P::commit, P::learn, P::structure, P::bookmarks});
    addPanels(more_->addMenu(QStringLiteral("Results Panels")),
              {P::execution, P::tests, P::coverage, P::profiler, P::terminal, P::problems, P::packages, P::gitLog});
    QMenu *right = more_->addMenu(QStringLiteral("Right Panels"));
    right->addAction(QuelboWindowIconButton::menuIcon(QuelboIcon("wand.and.stars"), this), QStringLiteral("AI Assistant"), this, [layout] {
        if (layout)
            layout->showRightColumn(QuelboRightColumnSurface::assistant);
    });
    addPanels(right, {P::services, P::ollama});
    more_->addSeparator();
    QMenu *configure = more_->addMenu(QStringLiteral("Configure Visible Tool Windows"));
    const auto hidden = QuelboWorkspacePanelVisibilityStore::shared().hiddenPanels();
    for (QuelboWorkspacePanelID panel : QuelboWorkspacePanelIDs::allCases()) {
        const bool isHidden = hidden.contains(panel);
        QAction *action = configure->addAction(
            QuelboWindowIconButton::menuIcon(isHidden ? QuelboWorkspacePanelIDs::systemImageName(panel) : QuelboIcon("checkmark"), this),
            QuelboWorkspacePanelIDs::title(panel), this, [this, panel] { toggleVisibility(panel); });
        // The project panel is listed but greyed out, so it cannot be switched off from this menu.
        action->setEnabled(panel != QuelboWorkspacePanelID::project);
    }
    configure->addSeparator();
    // The number in the label is taken from allCases(), so it follows the list when a panel is
    // added.
    configure->addAction(QStringLiteral("Restore All %1 Panels").arg(QuelboWorkspacePanelIDs::allCases().size()), this,
                         [this] { restoreAllPanels(); });
}

// The two directions take different paths: hiding goes through the layout model, while showing
// again edits the shared visibility store directly.
void QuelboToolRail::toggleVisibility(QuelboWorkspacePanelID panel)
{
    auto &store = QuelboWorkspacePanelVisibilityStore::shared();
    if (!store.isHidden(panel)) {
        models_.layout.removePanelFromToolbar(panel);
        return;
    }
    // This is a copy, as auto drops any reference. The change counts only once setHiddenPanels
    // hands it back, and save comes after that so the new set is what gets saved.
    auto hidden = store.hiddenPanels();
    hidden.remove(panel);
    store.setHiddenPanels(hidden);
    store.save();
}

void QuelboToolRail::restoreAllPanels()
{
    auto &store = QuelboWorkspacePanelVisibilityStore::shared();
    // The empty set means that no panel is hidden. Detached panels still stay off the rail,
    // because visibleToolWindows tests them separately.
    store.setHiddenPanels({});
    store.save();
}

void QuelboToolRail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Uses the shared static painter, so the rail looks like the other cards without being a
    // QuelboWorkspaceCard.
    QuelboWorkspaceCard::paintCard(painter, rect(), ink());
}
