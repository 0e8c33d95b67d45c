/*
 * Shows the project window's toolbar and keeps it in step with the models. The constructor builds
 * the chips and buttons once and subscribes to the models; refresh() then rewrites titles, colours
 * and enabled states from their current state, and a chip's apply() decides whether it has to be
 * measured and drawn again. The project, Git and run menus are filled just before they show, so
 * their items match that moment. Menu actions hold the models through QPointers, so an action
 * whose model has gone does nothing.
 */
#include "QuelboWorkspaceToolbar.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/model/QuelboDocumentSavingModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"

#include "QuelboGitActionsController.h"
#include "apps/quelbo/vcs/model/QuelboGitWorkingTreeController.h"
#include "QuelboWorkspaceWindowSurfaces.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/workspace/viewkit/QuelboWindowIconButton.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceOperations.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/project/QuelboRecentProjectStore.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/model/QuelboToolWindowID.h"
#include "apps/quelbo/feature_host/QuelboHelperStatusModel.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/vcs/model/QuelboGitModel.h"
#include "apps/quelbo/workspace/model/QuelboLayoutModel.h"
#include "apps/quelbo/workspace/model/QuelboProjectSettingsModel.h"
#include "apps/quelbo/workspace/model/QuelboRunModel.h"
#include "apps/quelbo/workspace/model/QuelboTerminalsModel.h"
#include "apps/quelbo/workspace/run/QuelboConsoleController.h"
#include "apps/quelbo/workspace/run/QuelboDebugController.h"
#include "apps/quelbo/workspace/run/QuelboRunController.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

namespace {

// The least a shrinking chip keeps of its title: a few letters each side of the ellipsis.
constexpr int kShrunkTitleWidth = 48;

// A menu chip: an optional symbol, the title, a small chevron, on a fill.
class MenuChip : public QuelboChromeButton {
public:
    MenuChip(const QuelboChromeColors &ink, QWidget *parent)
        : QuelboChromeButton(ink, {}, parent)
    {
        setFixedHeight(QuelboControlSize::iconButton);
        // The menu is looked up at the click, not at construction, so it can be assigned later, as
        // the toolbar does. A chip without one ignores the click.
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (menu)
                menu->popup(mapToGlobal(QPoint(0, height() + 2)));
        });
    }
    // Setting one of these fields does not by itself resize or redraw the chip: call apply() after
    // the last change.
    QString symbol;
    std::optional<QColor> fill;
    std::optional<QColor> dot;
    bool bareSymbol = false; // the Git menu outside a repository
    int maximumTitleWidth = 0; // 0: no limit
    bool shrinks = false; // gives up title width, truncated in the middle, when the toolbar is short of room
    QMenu *menu = nullptr;

    void apply()
    {
        // A chip that looks as it did is neither measured nor redrawn again.
        Look look{symbol, fill, dot, bareSymbol, maximumTitleWidth, shrinks, text(), ink()};
        // On the first call applied_ is empty and equals no look, so a new chip is measured at
        // least once.
        if (applied_ == look)
            return;
        applied_ = std::move(look);
        if (shrinks) {
            // The minimum is the full width with the title cut to 48. A 200 wide title with a
            // symbol gives a hint of 245 and a minimum of 245 - 200 + 48 = 93. A title of 30 is
            // under the limit, so minimum and maximum are both 75 and the chip cannot shrink.
            setMinimumWidth(sizeHint().width() - titleWidth() + std::min(titleWidth(), kShrunkTitleWidth));
            setMaximumWidth(sizeHint().width());
            // Preferred lets the layout go below the size hint down to that minimum; the maximum
            // set above stops it from growing into spare room.
            setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        } else {
            setFixedWidth(sizeHint().width());
        }
        update();
    }
    QSize sizeHint() const override
    {
        // The symbol-only form has one size, whatever text or dot is set.
        if (bareSymbol)
            return {26, 24};
        // Left padding 7, symbol 13 and gap 5, title, gap 5, chevron 8, right padding 7.
        // paintEvent steps through the same figures, so the two have to change together.
        int width = 7 + (symbol.isEmpty() ? 0 : 13 + 5) + titleWidth() + 5 + 8 + 7;
        if (dot)
            width += 3 + 5;
        return {width, 24};
    }

protected:
    int titleWidth() const
    {
        // A point of slack: the advance is rounded, the drawn text is not.
        const int natural = QFontMetrics(QuelboStyle::font(QuelboTextSize::body)).horizontalAdvance(text()) + 2;
        // A limit of 0 falls through to the natural width; otherwise a longer title is capped here
        // and elided when drawn.
        return maximumTitleWidth ? std::min(natural, maximumTitleWidth) : natural;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor label = ink().colour(QuelboColourRole::text);
        if (bareSymbol) {
            if (hovering())
                QuelboChromePainting::fillRounded(p, rect(), QuelboRadius::control, ink().colour(QuelboColourRole::hover));
            QuelboChromePainting::drawSymbol(p, this, rect(), symbol, label, 13);
            return;
        }
        // The 8 that sizeHint adds for the dot, a gap of 3 and a diameter of 5, stay outside the
        // filled part, so the dot stands beside the chip.
        const int chipWidth = width() - (dot ? 8 : 0);
        const QRectF chip(0, 0, chipWidth, height());
        if (fill)
            QuelboChromePainting::fillRounded(p, chip, QuelboRadius::control, *fill);
        // Drawn after the fill, which would otherwise cover it.
        if (hovering())
            QuelboChromePainting::fillRounded(p, chip, QuelboRadius::control, ink().colour(QuelboColourRole::hover));
        int x = 7;
        if (!symbol.isEmpty()) {
            QuelboChromePainting::drawSymbol(p, this, QRectF(x, 0, 13, height()), symbol, label, 11);
            x += 13 + 5;
        }
        const QFont font = QuelboStyle::font(QuelboTextSize::body);
        p.setFont(font);
        p.setPen(label);
        // Width the layout took away comes off the title alone. With a title of 200, a hint of 245
        // and an actual width of 145, 200 + 145 - 245 leaves 100 for the text. The outer minimum
        // keeps the title at its own width if the chip is wider than its hint. this-> is needed
        // because the local variable hides the method.
        const int width = std::min(titleWidth(), titleWidth() + this->width() - sizeHint().width());
        p.drawText(QRect(x, 0, width, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(font).elidedText(text(), Qt::ElideMiddle, width));
        x += width + 5;
        QuelboChromePainting::drawSymbol(p, this, QRectF(x, 0, 8, height()), QuelboIcon("chevron.down"), ink().colour(QuelboColourRole::faint), 8);
        if (dot) {
            p.setPen(Qt::NoPen);
            p.setBrush(*dot);
            p.drawEllipse(QRectF(chipWidth + 3, height() / 2.0 - 2.5, 5, 5));
        }
    }

private:
    // The values that decide a chip's size and drawing. A new field that paintEvent or sizeHint
    // reads belongs here too, and in apply() at the same position, or a change to it alone would
    // pass for no change.
    struct Look {
        QString symbol;
        std::optional<QColor> fill;
        std::optional<QColor> dot;
        bool bareSymbol;
        int maximumTitleWidth;
        bool shrinks;
        QString text;
        QuelboChromeColors ink;
        bool operator==(const Look &) const = default;
    };
    std::optional<Look> applied_;
};

QWidget *toolbarDivider(const QuelboChromeColors &ink, QWidget *parent)
{
    // The holder takes up the divider's place in the row with space around the line; the line
    // itself is a child 1 wide, placed 3 in from the left.
    auto *holder = new QWidget(parent);
    holder->setFixedSize(QuelboSpacing::small + QuelboLine::hairline, QuelboControlSize::glyph);
    auto *line = new QWidget(holder);
    line->setGeometry(3, 0, 1, 16);
    // A child widget does not paint its palette's Window colour unless auto-fill is on, and the
    // line consists of nothing else.
    line->setAutoFillBackground(true);
    QPalette colours = line->palette();
    colours.setColor(QPalette::Window, ink.colour(QuelboColourRole::hairline));
    line->setPalette(colours);
    // refresh() finds the lines by this name to recolour them, so the two strings must stay equal.
    line->setObjectName(QStringLiteral("toolbarDividerLine"));
    return holder;
}

} // namespace

QList<QUrl> QuelboWorkspaceToolbar::recentProjects(const QList<QUrl> &recent, const QUrl &projectURL)
{
    QList<QUrl> shown;
    // Both sides are compared as standardised paths, so two spellings that standardise alike count
    // as the same project.
    const QString own = QuelboTextUtil::standardizedPath(projectURL);
    for (const QUrl &url : recent) {
        // The open project is skipped before the count is checked, so it does not use up a place.
        // With eight entries and the open one second, the first and the third to seventh are
        // shown, and the eighth is left out.
        if (QuelboTextUtil::standardizedPath(url) == own)
            continue;
        shown << url;
        if (shown.size() == 6)
            break;
    }
    return shown;
}

QuelboWorkspaceToolbar::QuelboWorkspaceToolbar(Models models, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , models_(models)
    , execution_(models.execution)
    , workingTree_(models.workingTree)
    , git_(models.git)
    , surfaces_(models.surfaces)
{
    refreshesWhile(models_.tabs);
    // refresh() reads from these models. A value newly shown there needs its change signal
    // connected here as well, or the toolbar keeps the old one until some other signal arrives.
    refreshOn(models_.tabs, &QuelboEditorTabsModel::selectedFileChanged);
    refreshOn(models_.terminals, &QuelboTerminalsModel::revisionChanged);
    refreshOn(models_.run, &QuelboRunModel::changed);
    refreshOn(models_.gitModel, &QuelboGitModel::changed);
    refreshOn(workingTree_, &QuelboGitWorkingTreeController::changed);
    refreshOn(models_.helper, &QuelboHelperStatusModel::changed);
    setFixedHeight(QuelboControlSize::toolbar);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(QuelboSpacing::medium, 0, QuelboSpacing::medium, QuelboSpacing::hairline);
    row->setSpacing(QuelboSpacing::regular);

    auto *project = new MenuChip(ink(), this);
    project->symbol = QuelboIcon("folder");
    // Title, tooltip and accessible name are set once: refresh() recolours this chip but does not
    // rename it.
    project->setText(QFileInfo(models_.projectURL.toLocalFile()).fileName());
    project->setToolTip(QStringLiteral("Project actions"));
    project->setAccessibleName(QStringLiteral("Project actions for ") + project->text());
    // A long folder name gives way to the run controls instead of running under them.
    project->shrinks = true;
    // The toolbar owns the menu; the chip only borrows the pointer to pop it up.
    projectMenu_ = new QMenu(this);
    project->menu = projectMenu_;
    // aboutToShow is emitted before the menu appears, so the items are in place when it is laid
    // out.
    connect(projectMenu_, &QMenu::aboutToShow, this, &QuelboWorkspaceToolbar::fillProjectMenu);
    projectChip_ = project;
    row->addWidget(project);

    auto *gitChip = new MenuChip(ink(), this);
    gitChip->symbol = QuelboIcon("arrow.triangle.branch");
    gitMenu_ = new QMenu(this);
    gitChip->menu = gitMenu_;
    connect(gitMenu_, &QMenu::aboutToShow, this, [this] { git_.fill(gitMenu_); });
    gitChip_ = gitChip;
    row->addWidget(gitChip);

    // The stretch pushes the run controls to the right edge. It can shrink to nothing in a narrow
    // window, and the fixed spacing after it then still parts them from the chips on the left.
    row->addStretch(1);
    row->addSpacing(QuelboSpacing::page);

    auto *runControls = new QHBoxLayout;
    runControls->setSpacing(QuelboSpacing::narrow);
    auto *runChip = new MenuChip(ink(), this);
    runChip->symbol = QuelboIcon("chevron.left.forwardslash.chevron.right");
    // What remains of a 180 wide chip after its paddings, symbol, gaps and chevron: 135. sizeHint
    // adds the same 45 back, so the longest name gives exactly 180.
    runChip->maximumTitleWidth = 180 - 7 - 13 - 5 - 5 - 8 - 7;
    runChip->setToolTip(QStringLiteral("Select run configuration"));
    runMenu_ = new QMenu(this);
    runChip->menu = runMenu_;
    connect(runMenu_, &QMenu::aboutToShow, this, [this] { fillRunMenu(runMenu_); });
    runChip_ = runChip;
    runControls->addWidget(runChip);
    runControls->addWidget(toolbarDivider(ink(), this));
    // The symbol is only a starting value; refresh() swaps it between play and stop. The callback
    // may hold this because the button is a child of the toolbar and does not outlive it.
    runButton_ = new QuelboWindowIconButton(QuelboIcon("play.fill"), QSize(25, 24), 13, ink(), [this] { runOrStop(); }, this);
    runControls->addWidget(runButton_);
    debugButton_ = new QuelboWindowIconButton(QuelboIcon("ladybug.fill"), QSize(25, 24), 13, ink(), [this] { debug(); }, this);
    debugButton_->setColour(ink().colour(QuelboColourRole::success));
    debugButton_->setHelp(QStringLiteral("Debug active configuration"));
    runControls->addWidget(debugButton_);
    row->addLayout(runControls);
    row->addWidget(toolbarDivider(ink(), this));
    settingsButton_ = new QuelboWindowIconButton(QuelboIcon("gearshape"), QSize(25, 24), 13, ink(),
                                                 [this] { surfaces_.showApplicationSettings(); }, this);
    settingsButton_->setHelp(QStringLiteral("Application Settings"));
    row->addWidget(settingsButton_);
    // Comes last because refresh() uses the chips and buttons without checking that they exist.
    refreshNow();
}

void QuelboWorkspaceToolbar::refresh()
{
    // The cast holds because the constructor puts nothing but a MenuChip in the three chip
    // members. The class is local to this source, so other code cannot name the type.
    auto *project = static_cast<MenuChip *>(projectChip_);
    project->setColors(ink());
    project->fill = QuelboChromeColors::withOpacity(ink().colour(QuelboColourRole::accent), 0.2);
    project->apply();

    auto *gitChip = static_cast<MenuChip *>(gitChip_);
    gitChip->setColors(ink());
    const QString branch = models_.gitModel.state().gitBranch;
    // Both branches set the form, title, dot, tooltip and accessible name, so nothing of the
    // previous state stays when a repository appears or goes away.
    if (git_.hasRepository()) {
        gitChip->bareSymbol = false;
        gitChip->setText(branch);
        // A status that still waits for a refresh counts as changed, so the dot can show while the
        // list of changes is empty.
        const bool changes = models_.gitModel.state().gitStatusNeedsRefresh || !workingTree_.gitChanges().isEmpty();
        gitChip->dot = changes ? std::optional(ink().colour(QuelboColourRole::highlight)) : std::nullopt;
        gitChip->setToolTip(QStringLiteral("Git actions \u2014 current branch: ") + branch);
        gitChip->setAccessibleName(QStringLiteral("Git actions for branch ") + branch);
    } else {
        gitChip->bareSymbol = true;
        gitChip->dot.reset();
        gitChip->setText(QString());
        gitChip->setToolTip(QStringLiteral("Create a local Git repository"));
        gitChip->setAccessibleName(QStringLiteral("Create a local Git repository"));
    }
    // Called after the colours, title and dot are all set, so one refresh measures and redraws the
    // chip at most once.
    gitChip->apply();

    auto *runChip = static_cast<MenuChip *>(runChip_);
    runChip->setColors(ink());
    runChip->setText(models_.projectSettings.activeRunConfigurationName());
    runChip->fill = QuelboStyle::textTone(0.04, ink().isDark);
    runChip->apply();

    const bool active = execution_.hasActiveExecution();
    // Used for the debug button alone; the run button does not depend on it.
    const bool canRun = models_.projectSettings.canRunActiveConfiguration();
    runButton_->setColors(ink());
    runButton_->setSymbol(active ? QuelboIcon("stop.fill") : QuelboIcon("play.fill"));
    runButton_->setColour(ink().colour(active ? QuelboColourRole::stop : QuelboColourRole::success));
    // Run stays pressable: a run that cannot start says why when pressed.
    runButton_->setEnabled(true);
    runButton_->setHelp(active ? QStringLiteral("Stop active execution") : QStringLiteral("Run active configuration"));
    debugButton_->setColors(ink());
    // Debugging needs something to run, the Helper, and no execution under way. Unlike the run
    // button, this one does not turn into a stop button, so it is off while something runs.
    debugButton_->setEnabled(canRun && models_.helper.state().helperAvailable && !active);
    settingsButton_->setColors(ink());
    settingsButton_->setColour(ink().colour(QuelboColourRole::text));
    settingsButton_->setEnabled(surfaces_.canShowApplicationSettings());
    // The dividers are not kept as members; the search goes through all descendants and finds the
    // line inside each holder.
    for (QWidget *line : findChildren<QWidget *>(QStringLiteral("toolbarDividerLine"))) {
        QPalette colours = line->palette();
        colours.setColor(QPalette::Window, ink().colour(QuelboColourRole::hairline));
        line->setPalette(colours);
    }
    // The toolbar itself paints only its background and bottom line, which depend on the ink
    // alone. Other changes are left to the chips and buttons.
    if (!(paintedInk_ == ink())) {
        paintedInk_ = ink();
        update();
    }
}

void QuelboWorkspaceToolbar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ink().colour(QuelboColourRole::panel));
    // Drawn over the panel colour in the last row of pixels, so it has to come second.
    painter.fillRect(QRectF(0, height() - 1, width(), 1), ink().colour(QuelboColourRole::hairline));
}

void QuelboWorkspaceToolbar::runOrStop()
{
    // The state is asked again at the press and not taken from the symbol on the button, which
    // dates from the last refresh.
    if (execution_.hasActiveExecution())
        execution_.stopExecution();
    else
        execution_.runActiveConfiguration();
}

void QuelboWorkspaceToolbar::debug()
{
    // The debug tool window is selected before the start, so it is already the chosen one when the
    // session begins.
    models_.layout.selectToolWindow(QuelboToolWindowID::debug);
    execution_.debugging().startDebugging();
}

// Takes the menu as an argument so that runMenuTitles() can run the same code on a menu of its
// own.
void QuelboWorkspaceToolbar::fillRunMenu(QMenu *menu) const
{
    // Also deletes the actions of the previous filling, which the menu owns, and with them their
    // connections.
    menu->clear();
    // QMenu does not show its actions' tooltips by default, and the configurations below carry
    // their target in one.
    menu->setToolTipsVisible(true);
    const QPointer<QuelboProjectSettingsModel> settings(&models_.projectSettings);
    const QPointer<QuelboRunController> execution(&execution_);
    const QPointer<QuelboConsoleController> console(&execution_.console());
    const bool currentFile = models_.run.state().usesCurrentSelectedFileRunConfiguration;
    QAction *current = menu->addAction(QStringLiteral("Current Selected File"), menu, [settings] {
        if (settings)
            settings->setUsesCurrentSelectedFileRunConfiguration(true);
    });
    // Only the choice is disabled. If this mode is already on while another kind of file is
    // selected, the item is grey and still ticked.
    current->setEnabled(models_.tabs.isSelectedFilePython());
    if (currentFile)
        current->setIcon(QuelboWindowIconButton::menuIcon(QuelboIcon("checkmark"), menu));
    const auto &configurations = models_.run.state().toolbarRunConfigurations;
    if (!configurations.isEmpty())
        menu->addSeparator();
    const auto last = models_.projectStore.project.lastRunConfigurationID;
    for (const auto &configuration : configurations) {
        // The action keeps a copy of the id, not a reference to the configuration, because the
        // list may have changed by the time it is triggered.
        const QString id = configuration.id;
        QAction *item = menu->addAction(configuration.name, menu, [settings, id] {
            if (settings)
                settings->selectRunConfiguration(id);
        });
        // What it runs: a module's command line, else its script.
        item->setToolTip(configuration.targetText());
        // The last used configuration stays stored while the current file mode is on, so that mode
        // is checked first. Otherwise two items would carry a tick.
        if (!currentFile && last == configuration.id)
            item->setIcon(QuelboWindowIconButton::menuIcon(QuelboIcon("checkmark"), menu));
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("Run in Python Console"), menu, [console] {
        if (console)
            console->runActiveConfigurationInConsole();
    })->setEnabled(models_.helper.state().helperAvailable);
    menu->addAction(QStringLiteral("Edit Configurations\u2026"), menu, [settings] {
        if (settings)
            settings->editRunConfigurations();
    });
    // Decided while filling: a menu already open does not gain or lose this item when a run starts
    // or ends.
    if (execution->hasActiveExecution()) {
        menu->addSeparator();
        menu->addAction(QStringLiteral("Stop"), menu, [execution] {
            if (execution)
                execution->stopExecution();
        });
    }
}

QStringList QuelboWorkspaceToolbar::runMenuTitles() const
{
    // A throwaway menu filled by the code the real one uses. It takes its actions with it at the
    // end, and the titles returned are copies.
    QMenu menu;
    fillRunMenu(&menu);
    QStringList titles;
    // A separator becomes an empty string, and an icon is read as the tick because fillRunMenu()
    // gives icons to ticked items only. With the current file chosen and one configuration named
    // main, the list begins with the ticked "Current Selected File", an empty string and "main".
    // Another use of icons in that menu would show up here as ticks.
    for (QAction *action : menu.actions())
        titles << (action->isSeparator() ? QString() : (action->icon().isNull() ? QString() : QStringLiteral("\u2713 ")) + action->text());
    return titles;
}

void QuelboWorkspaceToolbar::fillProjectMenu()
{
    QMenu *menu = projectMenu_;
    menu->clear();
    const QPointer<QuelboProjectSettingsModel> settings(&models_.projectSettings);
    const QPointer<QuelboLayoutModel> layout(&models_.layout);
    // A bare pointer, unlike the two above, so the surfaces have to outlive the toolbar. The
    // actions that use it have the toolbar as their context and stop firing once it is gone.
    QuelboWorkspaceWindowSurfaces *surfaces = &surfaces_;
    menu->addAction(QuelboWindowIconButton::menuIcon(QuelboIcon("wrench.and.screwdriver"), menu), QStringLiteral("Project Settings\u2026"), this, [settings] {
        if (settings)
            QuelboWorkspaceOperations::showProjectSettings(*settings);
    });
    menu->addAction(QuelboWindowIconButton::menuIcon(QuelboIcon("sidebar.left"), menu), QStringLiteral("Show Project Tool Window"), this, [layout] {
        if (layout)
            layout->selectToolWindow(QuelboToolWindowID::project);
    });
    menu->addSeparator();
    menu->addAction(QuelboWindowIconButton::menuIcon(QuelboIcon("folder"), menu), QStringLiteral("Open Project\u2026"), this,
                    [surfaces] { surfaces->openProjectPanel(); })
        ->setEnabled(surfaces->canOpenProjectPanel());
    menu->addAction(QuelboWindowIconButton::menuIcon(QuelboIcon("square.and.arrow.down"), menu), QStringLiteral("Clone Repository\u2026"), this, [settings] {
        if (settings)
            settings->presentCloneRepository();
    });
    menu->addAction(QuelboWindowIconButton::menuIcon(QuelboIcon("plus"), menu), QStringLiteral("New Python Project\u2026"), this,
                    [surfaces] { surfaces->showLauncher(); })
        ->setEnabled(surfaces->canShowLauncher());
    menu->addSeparator();
    // Copied into the action below, so opening the folder does not depend on the models.
    const QUrl projectURL = models_.projectURL;
    menu->addAction(QuelboWindowIconButton::menuIcon(QuelboIcon("finder"), menu), QStringLiteral("Show in File Manager"), this,
                    [projectURL] { QDesktopServices::openUrl(projectURL); });
    QList<QUrl> recent;
    // The store's entries hold local paths, while recentProjects() and openProject() work with
    // URLs.
    for (const auto &entry : QuelboRecentProjectStore::shared().recentProjects())
        recent << QUrl::fromLocalFile(entry.url);
    const QList<QUrl> shown = recentProjects(recent, projectURL);
    // Returning before the separator and heading are added keeps an empty section off the end of
    // the menu.
    if (shown.isEmpty())
        return;
    menu->addSeparator();
    menu->addSection(QStringLiteral("Recent Projects"));
    // The label is only the folder's name, but the action keeps the whole URL, so two projects in
    // folders of the same name look alike and still open their own.
    for (const QUrl &url : shown)
        menu->addAction(QFileInfo(url.toLocalFile()).fileName(), this, [surfaces, url] { surfaces->openProject(url); });
}
