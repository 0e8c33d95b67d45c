/*
 * Builds the contents of a project window, with the toolbar on top, tool rails at the sides, the
 * centre area and right column between them and the status bar below, and keeps them in step with
 * the models. Model changes lead to refresh(), which lays out the right column again, opens or
 * removes the navigation palette, and syncs the confirmations. Panel widths live in sizes_ while a
 * splitter moves and reach the layout model only through commitPanelSizes(). The window's owner
 * drives the session: windowDidAppear() first, then activations seen through an event filter, and
 * windowWillClose() last.
 */
#include "QuelboWorkspaceView.h"

#include "QuelboEditorCard.h"
#include "QuelboLeftColumn.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"
#include "apps/quelbo/workspace/model/QuelboDocumentSavingModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"

#include "QuelboEvaluateExpressionDialog.h"
#include "QuelboGitActionsController.h"
#include "QuelboKeyboardEntry.h"
#include "QuelboResultsDock.h"
#include "QuelboRightColumn.h"
#include "QuelboStatusBar.h"
#include "QuelboToolRail.h"
#include "QuelboWorkspaceToolbar.h"
#include "QuelboRightToolRail.h"
#include "QuelboWorkspaceConfirmations.h"
#include "QuelboWorkspaceLayoutRules.h"
#include "apps/quelbo/workspace/run/QuelboRunController.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceOperations.h"

#include "apps/quelbo/workspace/viewkit/QuelboEditorEngineManager.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/workspace/chrome/QuelboSplitter.h"
#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/feature_host/QuelboWindowProject.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/run/QuelboDebugController.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

using namespace QuelboWorkspaceLayoutRules;

namespace {

// The dimmed layer behind the navigation palette; a click closes the palette.
class Dimmer : public QWidget {
public:
    Dimmer(std::function<void()> dismiss, QWidget *parent)
        : QWidget(parent)
        , dismiss_(std::move(dismiss))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QuelboStyle::colour(QuelboColourRole::scrim));
    }
    // Qt accepts a mouse press by default once it reaches this handler, so the click stops here
    // and does not also act on the part under the dimmed layer. An empty callback just swallows
    // the click.
    void mousePressEvent(QMouseEvent *) override
    {
        if (dismiss_)
            dismiss_();
    }

private:
    std::function<void()> dismiss_;
};

} // namespace

// The order of construction matters: the Git controller is passed to the toolbar by reference and
// must exist first, and refresh() uses the right column, its splitter and the confirmations
// without null checks, so refreshNow() comes last.
QuelboWorkspaceView::QuelboWorkspaceView(Models models, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , model_(models.workspace)
    , parts_(models.workspaceParts)
    , execution_(models.execution)
    , surfaces_(models.surfaces)
{
    QuelboWorkspaceModel &model = models.workspace;
    refreshesWhile(model);
    QuelboServicesController &services = models.services;
    QuelboWorkspaceWindowSurfaces &surfaces = *surfaces_;
    refreshOn(parts_.editorTabs, &QuelboEditorTabsModel::selectedFileChanged);
    refreshOn(parts_.layoutModel, &QuelboLayoutModel::changed);
    refreshOn(parts_.helperStatus, &QuelboHelperStatusModel::changed);
    refreshOn(parts_.navigationModel, &QuelboNavigationModel::changed);
    const auto &layout = model.layout();
    // A working copy of the stored sizes. The right splitter changes this copy as it moves, and
    // the model sees the result only on a commit.
    sizes_ = {layout.leftColumnWidth, layout.leftSlotSplit, layout.dockHeight, layout.aiColumnWidth};
    git_ = new QuelboGitActionsController({model.gitWindow(), parts_.layoutModel, services.git(), services.workingTree()}, this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    toolbar_ = new QuelboWorkspaceToolbar({model.projectURL(), parts_.editorTabs, parts_.runModel, parts_.terminalsModel, parts_.gitModel,
                                           parts_.helperStatus, parts_.projectSettingsModel, parts_.layoutModel, parts_.project.projectStore(),
                                           execution_, services.workingTree(), *git_, surfaces},
                                          this);
    outer->addWidget(toolbar_);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    rail_ = new QuelboToolRail({parts_.layoutModel, parts_.projectSettingsModel}, this);
    // The holder below adds kGap on the left, so the rail and its margin together take up
    // kRailWidth.
    rail_->setFixedWidth(int(kRailWidth - kGap));
    // A button that opens a panel with a field (Search, the commit message)
    // puts the caret in it, once the column has shown the panel.
    connect(rail_, &QuelboToolRail::toolWindowChosen, this, [this](QuelboToolWindowID tool) {
        const bool top = QuelboToolRail::topGroup().contains(tool);
        // The panel is looked up now, when the button is chosen, but used a turn of the event loop
        // later. The QPointer covers a column destroyed in between, and passing this as context
        // drops the call if the view goes first.
        QTimer::singleShot(0, this, [column = QPointer<QuelboLeftColumn>(top ? centre_->topPanel() : centre_->bottomPanel())] {
            if (column)
                column->focusFirstField();
        });
    });
    auto *railHolder = new QVBoxLayout;
    railHolder->setContentsMargins(int(kGap), int(kGap), 0, int(kGap));
    railHolder->addWidget(rail_);
    row->addLayout(railHolder);

    auto *mainColumn = new QVBoxLayout;
    mainColumn->setContentsMargins(int(kGap), 0, int(kGap), 0);
    mainColumn->setSpacing(0);
    workRow_ = new QHBoxLayout;
    workRow_->setContentsMargins(0, int(kGap), 0, 0);
    workRow_->setSpacing(0);
    // The centre gets the same commit callback as the right splitter, so a commit from either one
    // stores all four sizes together.
    centre_ = new QuelboWorkspaceCentreArea(models, sizes_, [this] { commitPanelSizes(); }, this);
    workRow_->addWidget(centre_, 1);
    rightSplitter_ = new QuelboSplitter(QuelboSplitter::Axis::columns, ink(), sizes_.aiColumnWidth,
                                        {kRightColumnLower, kRightColumnUpper}, true, kRightColumnReset, [this] { commitPanelSizes(); },
                                        this);
    // Keeps the dragged width as the live one, then lays the column out by the window's rules,
    // which may show it narrower than asked.
    connect(rightSplitter_, &QuelboSplitter::valueChanged, this, [this](double value) {
        sizes_.aiColumnWidth = value;
        arrangeRightColumn();
    });
    workRow_->addWidget(rightSplitter_);
    rightColumn_ = new QuelboRightColumn({parts_.layoutModel, parts_.helperStatus, surfaces}, this);
    workRow_->addWidget(rightColumn_);
    rightRail_ = new QuelboRightToolRail(parts_.layoutModel, surfaces.factories().showFeedback, this);
    rightRail_->setFixedWidth(int(kRailWidth - kGap));
    workRow_->addSpacing(int(kGap));
    workRow_->addWidget(rightRail_);
    mainColumn->addLayout(workRow_, 1);
    statusBar_ = new QuelboStatusBar({model.projectURL(), parts_.editorTabs, parts_.documentState, parts_.editorActions,
                                      parts_.runModel, parts_.checkerActivity, parts_.helperStatus, parts_.layoutModel,
                                      parts_.projectSettingsModel, services.packages(), surfaces},
                                     this);
    auto *statusHolder = new QVBoxLayout;
    statusHolder->setContentsMargins(0, int(kGap), 0, int(kGap));
    statusHolder->addWidget(statusBar_);
    mainColumn->addLayout(statusHolder);
    row->addLayout(mainColumn, 1);
    outer->addLayout(row, 1);

    confirmations_ = new QuelboWorkspaceConfirmations({parts_.project, model, parts_.editorTabs, parts_.documentSaving, parts_.fileOperations,
                                                       parts_.gitModel, parts_.helperStatus, parts_.projectSettingsModel, execution_,
                                                       services.git(), services.packages(), surfaces_},
                                                      this);

    // The editor bridge follows the engine setting at once.
    connect(&QuelboEditorEngineManager::shared(), &QuelboEditorEngineManager::changed, this, [editor = QPointer(&parts_.editorBridge)] {
        // The engine manager is shared and can signal after the bridge has gone, hence the guarded
        // pointer. The connection itself ends with this view.
        if (!editor)
            return;
        editor->setActiveEngine(QuelboEditorEngineManager::shared().selectedEngine());
    });

    refreshNow();
}

namespace {

// Puts the keyboard into `area` once it shows a stop: a part just built
// shows its widgets a turn of the loop later. The part's own content comes
// first (a panel's list, not its header's menu button), then the rest of it.
void enterWhenShown(QObject *context, QPointer<QWidget> area, std::function<QWidget *()> content, int turnsLeft = 8)
{
    // Every try waits one turn of the event loop, which gives a newly built part time to show its
    // widgets. Destroying the context cancels a pending try, and a destroyed area ends the
    // retries.
    QTimer::singleShot(0, context, [context, area, content = std::move(content), turnsLeft] {
        if (!area)
            return;
        QWidget *entry = QuelboKeyboardEntry::entryOf(content ? content() : nullptr);
        if (!entry)
            entry = QuelboKeyboardEntry::entryOf(area);
        if (entry) {
            // Chosen from the keyboard's menu: the ring shows where it went.
            entry->window()->setAttribute(Qt::WA_KeyboardFocusChange);
            entry->setFocus(Qt::ShortcutFocusReason);
            return;
        }
        // The count bounds the wait: starting from 8, the tries run with 8, 7 and so on down to 0,
        // nine in all, and then the focus is left where it was.
        if (turnsLeft > 0)
            enterWhenShown(context, area, content, turnsLeft - 1);
    });
}

} // namespace

// Panels that have a tool window ID are looked for in the two left columns; the others belong to
// the results dock. The focus itself moves later, through enterWhenShown().
void QuelboWorkspaceView::enterToolWindow(QuelboWorkspacePanelID panel)
{
    // The window and the column or dock show the new panel now, so that the
    // keyboard goes into it and not into the one it replaces.
    refreshNow();
    centre_->refreshNow();
    if (const auto tool = QuelboWorkspacePanelIDs::toolWindowID(panel)) {
        // Either column may be absent, and only one that now displays this tool is entered. That
        // is why the refreshes above must come first: before them a column could still report the
        // tool it showed earlier.
        for (QuelboLeftColumn *column : {centre_->topPanel(), centre_->bottomPanel()})
            if (column && column->displayedTool() == tool) {
                column->refreshNow();
                enterWhenShown(this, column, [column = QPointer<QuelboLeftColumn>(column)] { return column ? column->content() : nullptr; });
            }
        // Returns even when neither column shows the tool, so a tool panel never sends the
        // keyboard to the dock.
        return;
    }
    QuelboResultsDock *dock = centre_->dock();
    dock->refreshNow();
    enterWhenShown(this, dock, [dock = QPointer<QuelboResultsDock>(dock)] { return dock ? dock->surfaceContent() : nullptr; });
}

// The view refreshes before the column does, because its refresh is what makes the column visible
// and gives it its width.
void QuelboWorkspaceView::enterRightColumn()
{
    refreshNow();
    rightColumn_->refreshNow();
    enterWhenShown(this, rightColumn_,
                   [column = QPointer<QuelboRightColumn>(rightColumn_)] { return column ? column->surfaceView() : nullptr; });
}

// Undoes the filter installed in windowDidAppear(). Qt ignores the removal of a filter that was
// never installed, so a view that never appeared needs no special case.
QuelboWorkspaceView::~QuelboWorkspaceView()
{
    if (window())
        window()->removeEventFilter(this);
}

void QuelboWorkspaceView::commitPanelSizes()
{
    // The live sizes as they are, not the clamped heights the centre shows.
    parts_.layoutModel.setPanelSizes(sizes_.leftColumnWidth, sizes_.leftSlotSplit, sizes_.dockHeight, sizes_.aiColumnWidth);
    parts_.layoutModel.savePanelSizes();
}

// Runs for many unrelated model changes, so its steps must bear repeating: the palette is rebuilt
// only for a new mode, and the background is repainted only when the colours differ from those
// last painted.
void QuelboWorkspaceView::refresh()
{
    rightSplitter_->setColors(ink());
    arrangeRightColumn();
    updatePalette();
    confirmations_->sync();
    if (!(paintedInk_ == ink())) {
        paintedInk_ = ink();
        update();
    }
}

// Called on refresh, on resize and while the splitter moves. A column that is switched off goes
// into the rules as no width at all. The result is never written back to sizes_: if 400 is stored
// and the rules allow 300, the column shows 300 and can return to 400 once the window widens.
void QuelboWorkspaceView::arrangeRightColumn()
{
    // In a narrow window the right column narrows first and then gives way,
    // so the editor keeps a usable width; the live width is kept for later.
    const auto &layout = model().layout();
    const Columns columns = QuelboWorkspaceLayoutRules::columns(
        workRowWidth(width()), layout.sidebarVisible ? std::optional(sizes_.leftColumnWidth) : std::nullopt,
        layout.aiVisible ? std::optional(sizes_.aiColumnWidth) : std::nullopt, layout.rightAskedLast);
    const bool shown = columns.right.has_value();
    // The rails say what shows.
    if (rail_ && rightRail_) {
        // Done before the early return below, so the rails also learn that the right column has
        // given way.
        rail_->setLeftColumnShown(columns.left.has_value());
        rightRail_->setColumnShown(shown);
    }
    rightSplitter_->setVisible(shown);
    rightColumn_->setVisible(shown);
    if (!shown)
        return;
    // The lower bound drops to the width shown when that is under the usual minimum, so the value
    // set next lies within the range. With a minimum of 300 and a column squeezed to 260, the
    // range starts at 260.
    rightSplitter_->setRange({std::min(kRightColumnLower, *columns.right), columns.rightUpper});
    rightSplitter_->setValue(*columns.right);
    rightColumn_->setFixedWidth(int(*columns.right));
}

void QuelboWorkspaceView::updatePalette()
{
    const auto mode = parts_.navigationModel.state().paletteMode;
    const std::optional<int> key = mode ? std::optional(int(*mode)) : std::nullopt;
    // An unchanged mode leaves the open palette alone. Without this test every refresh would
    // destroy it, along with its focus and whatever was typed.
    if (key == paletteMode_)
        return;
    paletteMode_ = key;
    // Both pointers are cleared after deletion because resizeEvent() tests them, and because no
    // new widgets follow when the mode is empty.
    delete palette_;
    palette_ = nullptr;
    delete dimmer_;
    dimmer_ = nullptr;
    if (!mode)
        return;
    // A click only clears the mode in the navigation model. The widgets go when a later refresh
    // brings updatePalette() here with an empty mode.
    dimmer_ = new Dimmer([navigation = QPointer(&parts_.navigationModel)] {
        if (navigation)
            navigation->setPaletteMode(std::nullopt);
    }, this);
    dimmer_->setGeometry(rect());
    dimmer_->show();
    dimmer_->raise();
    // A fresh palette for each mode.
    palette_ = surfaces_->navigationPalette(ink(), *mode, this);
    if (palette_) {
        palette_->adjustSize();
        // The size must be settled first, since the centring uses it: in a view 1200 wide, a
        // palette 600 wide starts at x = 300. resizeEvent() repeats this placement, so change the
        // two together.
        palette_->move((width() - palette_->width()) / 2, 82);
        palette_->show();
        palette_->raise();
        palette_->setFocus();
    }
}

void QuelboWorkspaceView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrangeRightColumn();
    // The dimmed layer and the palette float above the layouts, which do not move them, so they
    // are placed by hand on each resize.
    if (dimmer_)
        dimmer_->setGeometry(rect());
    if (palette_)
        palette_->move((width() - palette_->width()) / 2, 82);
}

// Paints what shows in the gaps that the layouts leave between the parts.
void QuelboWorkspaceView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ink().colour(QuelboColourRole::canvas));
}

void QuelboWorkspaceView::registerActive()
{
    surfaces_->activateSession();
    QuelboAppFolders::writeMCPState(model().projectURL(), parts_.editorTabs.selectedFileURL());
}

// Returns null unless the debugger is paused. There is at most one dialog for the view: a second
// call brings the open one forward and puts the caret back in its field.
QuelboEvaluateExpressionDialog *QuelboWorkspaceView::presentEvaluateExpression()
{
    QuelboDebugController &debugging = execution_.debugging();
    if (!debugging.isDebuggerPaused())
        return nullptr;
    auto *dialog = evaluateExpressionDialog();
    if (!dialog) {
        dialog = new QuelboEvaluateExpressionDialog(debugging, ink(), this);
        // Closing destroys the dialog instead of hiding it, so the next request builds a new one
        // with the colours of that moment.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::WindowModal);
        evaluateDialog_ = dialog;
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    dialog->expressionField()->setFocus();
    return dialog;
}

QuelboEvaluateExpressionDialog *QuelboWorkspaceView::evaluateExpressionDialog() const
{
    // The cast holds because presentEvaluateExpression() is where the pointer is set, and it
    // stores this dialog type. A null pointer stays null.
    return static_cast<QuelboEvaluateExpressionDialog *>(evaluateDialog_.data());
}

// Takes effect once, however often the window is shown. It registers the session itself, because
// the filter that reports activations is installed only here and would miss an earlier one.
void QuelboWorkspaceView::windowDidAppear()
{
    if (appeared_)
        return;
    appeared_ = true;
    if (window())
        window()->installEventFilter(this);
    // The keyboard starts in the editor area (its card hands it to the editor
    // once one shows), not in whichever control comes first in the window.
    if (window() && !window()->focusWidget())
        centre_->editorCard()->setFocus(Qt::OtherFocusReason);
    parts_.editorBridge.activeEngine = QuelboEditorEngineManager::shared().selectedEngine();
    registerActive();
    parts_.helperStatus.invalidateStatus();
    parts_.helperStatus.refreshDependentState();
}

// Ignored before the first appearance and after closing, so a late activation cannot start a
// session again once it has been torn down.
void QuelboWorkspaceView::windowDidBecomeKey()
{
    if (appeared_ && !closed_)
        registerActive();
}

void QuelboWorkspaceView::windowWillClose()
{
    if (closed_)
        return;
    // Set before the teardown, so an activation or a second close arriving during it does nothing.
    closed_ = true;
    surfaces_->teardownSession();
}

// Only observes the activation: the event still goes on to the base class, whose answer decides
// whether it is consumed.
bool QuelboWorkspaceView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window() && event->type() == QEvent::WindowActivate)
        windowDidBecomeKey();
    return QuelboWorkspaceViewBase::eventFilter(watched, event);
}
