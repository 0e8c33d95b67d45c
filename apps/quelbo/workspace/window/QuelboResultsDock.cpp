/*
 * Builds the results panel: a header of tabs, a row of execution tabs, a gutter of action buttons
 * and the content widget of one surface. Model changes lead to refresh, which settles surface_
 * first and then brings each part in line with it. Tab clicks do not touch the parts; they ask the
 * layout model, whose change comes back as a refresh. Tabs and gutter buttons are kept and
 * updated, while the content widget is replaced when the surface, the helper's availability or the
 * colours change. builtInk_ holds the colours of the last pass and is what a colour change is
 * detected against.
 */
#include "QuelboResultsDock.h"

#include "apps/quelbo/workspace/chrome/QuelboThemedScrollView.h"

#include "apps/quelbo/workspace/chrome/QuelboNeededHeight.h"

#include "QuelboPanelOptionsMenu.h"
#include "QuelboWorkspaceWindowSurfaces.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/viewkit/QuelboWindowIconButton.h"
#include "QuelboWorkspaceCard.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceOperations.h"

#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboLayoutPlacement.h"
#include "apps/quelbo/workspace/chrome/QuelboUnderlineTabButton.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspacePanelVisibilityStore.h"
#include "apps/quelbo/workspace/model/QuelboDebugSessionModel.h"
#include "apps/quelbo/feature_host/QuelboHelperStatusModel.h"
#include "apps/quelbo/workspace/model/QuelboLayoutModel.h"
#include "apps/quelbo/workspace/model/QuelboRunModel.h"
#include "apps/quelbo/workspace/model/QuelboTerminalsModel.h"
#include "apps/quelbo/workspace/model/QuelboToolResultsModel.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/run/QuelboConsoleController.h"
#include "apps/quelbo/workspace/run/QuelboRunController.h"
#include "apps/quelbo/workspace/run/QuelboDebugController.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The title of a hovered tab or gutter button, floating over its neighbours.
class HoverLabel : public QLabel {
public:
    HoverLabel(const QString &text, const QuelboChromeColors &ink, QWidget *parent)
        : QLabel(text, parent)
        , ink_(ink)
    {
        // The label must not take the pointer: if it came to lie under it, the control would get a
        // Leave, hide the label, get an Enter again and flicker.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFont(QuelboStyle::font(QuelboTextSize::footnote, QFont::Medium));
        setContentsMargins(QuelboSpacing::small, QuelboSpacing::narrow, QuelboSpacing::small, QuelboSpacing::narrow);
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, ink.colour(QuelboColourRole::text));
        setPalette(colours);
        // No layout manages the label, so it takes its size from its text here. HoverTitle needs
        // that height to centre it beside a button.
        adjustSize();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QuelboChromePainting::fillRounded(p, rect(), QuelboRadius::control, ink_.colour(QuelboColourRole::panel));
        p.setPen(QPen(ink_.colour(QuelboColourRole::divider), 1));
        // The half-pixel inset puts the one-wide pen on pixel centres, so the border is sharp and
        // stays inside the widget. The radius shrinks by half a line to run parallel to the filled
        // edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), QuelboRadius::control - QuelboLine::hairline / 2.0, QuelboRadius::control - QuelboLine::hairline / 2.0);
        // The base class draws the text, and it has to come after the fill or it would be covered.
        QLabel::paintEvent(event);
    }

private:
    QuelboChromeColors ink_;
};

// Shows a floating label beside a control while the pointer is over it:
// the control's "hoverTitle" property, in the colours it stands in.
class HoverTitle : public QObject {
public:
    enum class Side { below, right };
    // The control owns this object as its parent, so callers create it and keep no pointer. The
    // title lives in a property of the control, where it can be changed later without reaching
    // this object.
    HoverTitle(QWidget *control, const QString &title, Side side)
        : QObject(control)
        , control_(control)
        , side_(side)
    {
        control->setProperty("hoverTitle", title);
        control->installEventFilter(this);
    }
    // The label is a child of the window and would outlive the control without this. If the window
    // deleted it first, the QPointer is null and the delete does nothing.
    ~HoverTitle() override { delete label_; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Hide counts as leaving, because a control can vanish under the pointer, as a gutter
        // button does when the surface changes. Its label belongs to the window and would
        // otherwise stay behind.
        if (event->type() == QEvent::Enter)
            show();
        else if (event->type() == QEvent::Leave || event->type() == QEvent::Hide)
            hide();
        // The events are only watched; the control still handles them itself.
        return false;
    }

private:
    void show()
    {
        // The label is placed in the window and not in the control's parent, so the narrow header
        // or gutter does not clip it.
        QWidget *host = control_->window();
        const QString title = control_->property("hoverTitle").toString();
        const QuelboChromeColors ink = QuelboChromeColors::current(control_);
        // Text and colours are fixed when a label is made, so a change of either needs a new one.
        // Deleting it sets the QPointer to null, which leads into the creation below.
        if (label_ && (label_->text() != title || !(ink == labelInk_)))
            delete label_;
        if (!label_) {
            label_ = new HoverLabel(title, ink, host);
            labelInk_ = ink;
        }
        // Beside a control the label starts 27 from its left edge, which is 5 past a gutter button
        // 22 wide. It is centred on the control's height: a button 20 high and a label 24 high
        // give an offset of -2.
        const QPoint at = side_ == Side::below ? control_->mapTo(host, QPoint(0, control_->height() + 2))
                                               : control_->mapTo(host, QPoint(27, (control_->height() - label_->height()) / 2));
        label_->move(at);
        label_->raise();
        label_->show();
    }
    void hide()
    {
        if (label_)
            label_->hide();
    }

    QWidget *control_;
    Side side_;
    QPointer<QLabel> label_;
    QuelboChromeColors labelInk_;
};

// A results tab of the dock's header: icon, the title when selected, a badge.
class DockTab : public QuelboChromeButton {
public:
    DockTab(QuelboResultsSurface surface, bool selected, std::optional<QString> badge, const QuelboChromeColors &ink,
            std::function<void()> action, QWidget *parent)
        : QuelboChromeButton(ink, std::move(action), parent)
        , surface_(surface)
        , selected_(selected)
        , badge_(std::move(badge))
    {
        setFixedHeight(QuelboControlSize::tile);
        setToolTip(QuelboResultsSurfaces::title(surface));
        setAccessibleName(QuelboResultsSurfaces::title(surface));
        setFixedWidth(sizeHint().width());
    }
    // What the name adds to a selected tab.
    int labelWidth() const
    {
        // Answers the same whether or not the name is showing at the moment, so the header can
        // reckon what it would cost to bring it back. The 5 is the gap between icon and name.
        return selected_ ? 5 + QFontMetrics(QuelboStyle::font(QuelboTextSize::body, QFont::Medium)).horizontalAdvance(QuelboResultsSurfaces::title(surface_))
                         : 0;
    }
    bool showsLabel() const { return showsLabel_; }
    void setSelected(bool selected) { change(selected_, selected); }
    void setBadge(const std::optional<QString> &badge) { change(badge_, badge); }
    void setShowsLabel(bool shows) { change(showsLabel_, shows); }
    QSize sizeHint() const override
    {
        // Adds up the same steps that paintEvent walks through with x, so the two must change
        // together. An unselected tab without a badge is 5 * 2 + 16 = 26 wide; a selected one
        // showing a name 40 wide is 8 * 2 + 16 + 5 + 40 = 77.
        int width = (selected_ ? 8 : 5) * 2 + 16;
        if (selected_ && showsLabel_)
            width += labelWidth();
        if (badge_)
            width += 5 + QFontMetrics(QuelboStyle::font(QuelboTextSize::caption, QFont::Normal, true)).horizontalAdvance(*badge_);
        return {width, 28};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (hovering())
            QuelboChromePainting::fillRounded(p, rect(), QuelboRadius::control,
                                              selected_ ? QuelboChromeColors::withOpacity(ink().colour(QuelboColourRole::highlight), 0.12) : ink().colour(QuelboColourRole::hover));
        const QColor colour = selected_ ? ink().colour(QuelboColourRole::highlight) : ink().colour(QuelboColourRole::muted);
        int x = selected_ ? 8 : 5;
        QuelboChromePainting::drawSymbol(p, this, QRectF(x, 6, 16, 16), QuelboResultsSurfaces::systemImageName(surface_), colour, 13);
        x += 16;
        if (selected_ && showsLabel_) {
            // x moves on past the name, so the badge follows it when it is drawn and sits right
            // after the icon when it is not.
            x += 5;
            const QFont font = QuelboStyle::font(QuelboTextSize::body, QFont::Medium);
            p.setFont(font);
            p.setPen(colour);
            const QString title = QuelboResultsSurfaces::title(surface_);
            p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, title);
            x += QFontMetrics(font).horizontalAdvance(title);
        }
        if (badge_) {
            x += 5;
            p.setFont(QuelboStyle::font(QuelboTextSize::caption, QFont::Normal, true));
            p.setPen(ink().colour(QuelboColourRole::muted));
            p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, *badge_);
        }
        if (selected_)
            p.fillRect(QRectF(0, height() - 2, width(), 2), ink().colour(QuelboColourRole::highlight));
    }

private:
    // Takes a new value of what the tab shows, refitting its width.
    template <typename T>
    void change(T &field, const T &value)
    {
        // Each refresh sets these values again, mostly unchanged; stopping here spares a new
        // layout and a repaint.
        if (field == value)
            return;
        field = value;
        // The width is fixed, so the row does not pick up a new size hint by itself.
        setFixedWidth(sizeHint().width());
        update();
    }

    QuelboResultsSurface surface_;
    bool selected_;
    std::optional<QString> badge_;
    bool showsLabel_ = true;
};

// A rule of the hairline tone; a zero length stretches along its axis.
QWidget *hairline(QSize size, const QuelboChromeColors &ink, QWidget *parent)
{
    auto *line = new QWidget(parent);
    // recolour finds the rules by this name; one without it would keep its old colour.
    line->setObjectName(QStringLiteral("dockHairline"));
    if (size.width() > 0)
        line->setFixedWidth(size.width());
    if (size.height() > 0)
        line->setFixedHeight(size.height());
    // A plain child widget does not paint its palette's window colour unless told to.
    line->setAutoFillBackground(true);
    QPalette colours = line->palette();
    colours.setColor(QPalette::Window, ink.colour(QuelboColourRole::hairline));
    line->setPalette(colours);
    return line;
}

// The rule between groups of gutter buttons, with the room around it.
class GutterDivider : public QWidget {
public:
    explicit GutterDivider(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(QuelboControlSize::glyph, QuelboControlSize::captionGlyph);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The colour is looked up at each painting, so recolour has nothing to do for these
        // dividers.
        p.fillRect(QRect(0, 5, width(), 1), QuelboChromeColors::current(this).colour(QuelboColourRole::hairline));
    }
};

QColor tintColour(QuelboResultsGutter::Tint tint, const QuelboChromeColors &ink)
{
    // There is no default case, so the compiler can warn when a new tint is not handled. Grey
    // leaves the switch and takes the muted colour below.
    switch (tint) {
    case QuelboResultsGutter::Tint::green:
        return ink.colour(QuelboColourRole::success);
    case QuelboResultsGutter::Tint::red:
        return ink.colour(QuelboColourRole::stop);
    case QuelboResultsGutter::Tint::gold:
        return ink.colour(QuelboColourRole::highlight);
    case QuelboResultsGutter::Tint::blue:
        return ink.colour(QuelboColourRole::accent);
    case QuelboResultsGutter::Tint::grey:
        break;
    }
    return ink.colour(QuelboColourRole::muted);
}

} // namespace

// ---- Rules ---------------------------------------------------------------------------

QList<QuelboResultsSurface> QuelboResultsDock::visibleSurfaces(const QSet<QuelboWorkspacePanelID> &hidden,
                                                                     const QSet<QuelboWorkspacePanelID> &detached)
{
    // The order of allCases is kept. A panel in either set drops out, so one that has a window of
    // its own does not also have a tab here.
    QList<QuelboResultsSurface> visible;
    for (QuelboResultsSurface surface : QuelboResultsSurfaces::allCases()) {
        const QuelboWorkspacePanelID panel = QuelboWorkspacePanelIDs::fromResultsSurface(surface);
        if (!hidden.contains(panel) && !detached.contains(panel))
            visible << surface;
    }
    return visible;
}

QuelboResultsDock::TabGroups QuelboResultsDock::tabSurfaces(const QList<QuelboResultsSurface> &visible)
{
    TabGroups groups;
    for (QuelboResultsSurface surface : visible) {
        switch (surface) {
        // Debug and console are reached through the execution row under the header, so they get no
        // tab of their own here, and neither do services and ollama. A surface not named in this
        // switch lands among the others.
        case QuelboResultsSurface::services:
        case QuelboResultsSurface::ollama:
        case QuelboResultsSurface::debug:
        case QuelboResultsSurface::console:
            break;
        case QuelboResultsSurface::run:
            groups.execution << surface;
            break;
        default:
            groups.others << surface;
        }
    }
    return groups;
}

bool QuelboResultsDock::isHelperSurface(QuelboResultsSurface surface)
{
    using S = QuelboResultsSurface;
    // While the helper is unavailable, these surfaces show the helper-required state in place of
    // their content. Run is not in the list, so its own view is built either way.
    return surface == S::debug || surface == S::profiler || surface == S::terminal || surface == S::console ||
           surface == S::packages || surface == S::services || surface == S::gitLog;
}

bool QuelboResultsDock::isTabSelected(QuelboResultsSurface tab, QuelboResultsSurface shown)
{
    // The run tab stands for the whole execution group and stays lit while another member of it is
    // shown.
    if (tab == QuelboResultsSurface::run)
        return QuelboResultsSurfaces::isExecutionSurface(shown);
    return tab == shown;
}

std::optional<QString> QuelboResultsDock::tabBadge(QuelboResultsSurface surface, qsizetype diagnosticsCount)
{
    // Only the problems tab carries a count, and zero gives no badge at all instead of a "0".
    if (surface != QuelboResultsSurface::problems || diagnosticsCount == 0)
        return std::nullopt;
    return QString::number(diagnosticsCount);
}

// ---- The dock ------------------------------------------------------------------------

QuelboResultsDock::Models QuelboResultsDock::Models::of(const QuelboWorkspaceWindowParts &parts)
{
    const QuelboWorkspaceModelParts &models = parts.workspaceParts;
    // The values are matched to the members by position, so a change in the order of Models has to
    // be repeated here. The surfaces pointer is dereferenced and must be set by now.
    return {models.layoutModel,    models.helperStatus, models.runModel, models.toolResults,
            models.terminalsModel, models.debugger,     models.gitModel, models.bookmarksModel,
            parts.execution,       parts.services,      *parts.surfaces};
}

QuelboResultsDock::QuelboResultsDock(Models models, QuelboResultsSurface surface, QuelboPanelDisplayMode displayMode,
                                     std::function<void()> closeDetached, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , models_(models)
    , execution_(models.execution)
    , services_(models.services)
    , surfaces_(models.surfaces)
    , alive_(&models.layout)
    , surface_(surface)
    , displayMode_(displayMode)
    , closeDetached_(std::move(closeDetached))
{
    refreshesWhile(models_.layout);
    // These are the models refresh reads from: the layout gives the surface and the detached
    // panels, the results give the problem count, the helper decides whether content can be shown,
    // and debugger, terminals and run feed the gutter's state.
    refreshOn(models_.debugger, &QuelboDebugSessionModel::stateChanged);
    refreshOn(models_.layout, &QuelboLayoutModel::changed);
    refreshOn(models_.terminals, &QuelboTerminalsModel::revisionChanged);
    refreshOn(models_.run, &QuelboRunModel::changed);
    refreshOn(models_.results, &QuelboToolResultsModel::changed);
    refreshOn(models_.helper, &QuelboHelperStatusModel::changed);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(QuelboSpacing::hairline, QuelboSpacing::hairline, QuelboSpacing::hairline, QuelboSpacing::hairline);
    column->setSpacing(0);
    header_ = new QWidget(this);
    header_->setFixedHeight(QuelboControlSize::paneHeader);
    headerRow_ = new QHBoxLayout(header_);
    headerRow_->setContentsMargins(QuelboSpacing::medium, 0, QuelboSpacing::medium, 0);
    headerRow_->setSpacing(QuelboSpacing::small);
    column->addWidget(header_);
    column->addWidget(hairline(QSize(0, 1), ink(), this));
    executionRow_ = new QWidget(this);
    executionLayout_ = new QHBoxLayout(executionRow_);
    executionLayout_->setContentsMargins(QuelboSpacing::wide, 0, QuelboSpacing::wide, 0);
    executionLayout_->setSpacing(QuelboSpacing::wider);
    column->addWidget(executionRow_);
    auto *body = new QHBoxLayout;
    body->setSpacing(0);
    gutterColumn_ = new QWidget;
    gutterLayout_ = new QVBoxLayout(gutterColumn_);
    gutterLayout_->setContentsMargins(0, QuelboSpacing::narrow, 0, QuelboSpacing::narrow);
    gutterLayout_->setSpacing(QuelboSpacing::tight);
    gutterLayout_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // A dock shorter than its buttons scrolls them rather than piling them
    // onto each other; Tab brings the one it reaches into sight.
    auto *gutterScroll = new QuelboThemedScrollView(Qt::Vertical, gutterColumn_, this);
    gutterScroll->setFrameShape(QFrame::NoFrame);
    gutterScroll->setFixedWidth(QuelboControlSize::listHeader);
    body->addWidget(gutterScroll);
    body->addWidget(hairline(QSize(1, 0), ink(), this));
    contentHolder_ = new QVBoxLayout;
    contentHolder_->setContentsMargins(0, 0, 0, 0);
    body->addLayout(contentHolder_, 1);
    column->addLayout(body, 1);
    buildHeader();
    // The execution tabs stay; only which one is selected changes.
    const QPointer<QuelboLayoutModel> weak(&models_.layout);
    for (QuelboResultsSurface tab : {QuelboResultsSurface::run, QuelboResultsSurface::debug, QuelboResultsSurface::console}) {
        // A click only asks the layout model for the surface; the selection moves with the refresh
        // that follows. The model is held weakly, so a late click does nothing.
        auto *button = new QuelboUnderlineTabButton(QuelboResultsSurfaces::title(tab), std::nullopt, tab == surface_, ink(),
                                                    [weak, tab] {
                                                        if (weak)
                                                            weak->dockPanel(tab);
                                                    },
                                                    executionRow_);
        // Lets updateExecutionRow tell which surface a button stands for.
        button->setProperty("surface", int(tab));
        executionLayout_->addWidget(button);
        executionTabs_ << button;
    }
    executionLayout_->addStretch(1);
    // The widgets were just made in these colours, so the first refresh finds no colour change and
    // skips recolour. The content is still built, because there is none yet.
    builtInk_ = ink();
    refreshNow();
}

// Has a lasting effect in a detached dock. In a docked one the refresh below puts the layout
// model's surface back whenever the model names one.
void QuelboResultsDock::setSurface(QuelboResultsSurface surface)
{
    if (surface_ == surface)
        return;
    surface_ = surface;
    refreshNow();
}

bool QuelboResultsDock::helperMissing() const
{
    return isHelperSurface(surface_) && !models_.helper.state().helperAvailable;
}

QuelboResultsGutter::State QuelboResultsDock::gutterState() const
{
    QuelboResultsGutter::State state;
    state.helperMissing = helperMissing();
    state.softWrapOutput = models_.run.state().softWrapOutput;
    state.profilerRunning = models_.results.state().profilerRunning;
    state.debugConsoleRunning = models_.terminals.isRunning(QuelboResultsSurface::debug);
    using Kind = QuelboDebugSessionModel::State::Kind;
    const Kind debugger = models_.debugger.state().kind;
    // A session counts as active from its start on, and stays so while it is paused.
    state.debuggerActive = debugger == Kind::starting || debugger == Kind::running || debugger == Kind::paused;
    state.debuggerPaused = execution_.debugging().isDebuggerPaused();
    state.pythonConsoleRunning = execution_.console().isPythonConsoleRunning();
    state.debuggerAvailable = true;
    return state;
}

void QuelboResultsDock::refresh()
{
    // Docked, the dock shows the model's surface; detached, its own.
    if (displayMode_ == QuelboPanelDisplayMode::docked && models_.layout.state().resultsSurface)
        surface_ = *models_.layout.state().resultsSurface;
    // Compared before the parts are updated, because recolour empties gutter_, and that is what
    // makes updateGutter go through its buttons again below.
    const bool recoloured = !(builtInk_ == ink());
    if (recoloured)
        recolour();
    updateHeader();
    updateExecutionRow();
    updateGutter();
    rebuildContent();
    // Stored only after rebuildContent, which compares against the old colours to see that the
    // content has to be made again.
    builtInk_ = ink();
    // What the dock paints itself follows its colours only.
    if (recoloured)
        update();
}

void QuelboResultsDock::recolour()
{
    // The search goes through all descendants, so the parent check keeps it to the dock's own
    // buttons. Those inside the content belong to its view, which rebuildContent replaces on a
    // colour change.
    for (QuelboChromeButton *button : findChildren<QuelboChromeButton *>())
        if (button->parentWidget() == header_ || button->parentWidget() == executionRow_ || button->parentWidget() == gutterColumn_)
            button->setColors(ink());
    for (QWidget *line : findChildren<QWidget *>(QStringLiteral("dockHairline"))) {
        QPalette colours = line->palette();
        colours.setColor(QPalette::Window, ink().colour(QuelboColourRole::hairline));
        line->setPalette(colours);
    }
    if (headerTitle_) {
        QPalette colours = headerTitle_->palette();
        colours.setColor(QPalette::WindowText, ink().colour(QuelboColourRole::text));
        headerTitle_->setPalette(colours);
    }
    gutter_.clear(); // the tints follow the colours

}

void QuelboResultsDock::buildHeader()
{
    // A docked dock names its tabs; a detached one shows only its options.
    if (displayMode_ == QuelboPanelDisplayMode::docked) {
        auto *title = new QLabel(QStringLiteral("Results"), header_);
        headerTitle_ = title;
        title->setFont(QuelboStyle::font(QuelboTextSize::body, QFont::DemiBold));
        QPalette colours = title->palette();
        colours.setColor(QPalette::WindowText, ink().colour(QuelboColourRole::text));
        title->setPalette(colours);
        headerRow_->addWidget(title);
        // Tabs are made here for all surfaces that can have one, not just the visible ones.
        // updateHeader then only shows, hides and updates them, so a tab keeps its focus and hover
        // across refreshes.
        const TabGroups groups = tabSurfaces(QuelboResultsSurfaces::allCases());
        auto addTabs = [&](const QList<QuelboResultsSurface> &tabs) {
            for (QuelboResultsSurface tab : tabs) {
                auto *button = new DockTab(tab, false, std::nullopt, ink(), [this, tab] { selectTab(tab); }, header_);
                new HoverTitle(button, QuelboResultsSurfaces::title(tab), HoverTitle::Side::below);
                // Stays hidden until updateHeader has decided which tabs belong in the row.
                button->hide();
                headerRow_->addWidget(button);
                tabs_.insert(tab, button);
            }
        };
        addTabs(groups.execution);
        headerRow_->addWidget(hairline(QSize(1, 14), ink(), header_));
        addTabs(groups.others);
    }
    // Pushes the options button to the right end, also in a detached dock, where it stands alone.
    headerRow_->addStretch(1);
    QuelboPanelOptionsMenu::Actions actions;
    // Capturing the dock itself is enough here: the menu is a child of the header and goes away
    // with the dock. collapseAll stays unset, so that item does not appear.
    actions.move = [this] { movePanel(); };
    actions.minimize = [this] { minimizePanel(); };
    actions.remove = [this] { removePanel(); };
    actions.canRemove = true;
    options_ = new QuelboPanelOptionsMenu(ink(), displayMode_, actions, header_);
    headerRow_->addWidget(options_);
}

void QuelboResultsDock::updateHeader()
{
    const auto hidden = QuelboWorkspacePanelVisibilityStore::shared().hiddenPanels();
    const TabGroups groups = tabSurfaces(visibleSurfaces(hidden, models_.layout.state().detachedPanels));
    const qsizetype diagnostics = models_.results.state().diagnostics.size();
    QList<QuelboResultsSurface> shown;
    // Starts from null each time, since the tab selected before may be hidden by now. When the
    // shown surface has no visible tab it stays null, and fitHeader reckons without a name.
    selectedTab_ = nullptr;
    if (displayMode_ == QuelboPanelDisplayMode::docked)
        shown = groups.execution + groups.others;
    for (auto it = tabs_.cbegin(); it != tabs_.cend(); ++it) {
        auto *tab = static_cast<DockTab *>(it.value());
        const bool visible = shown.contains(it.key());
        const bool selected = isTabSelected(it.key(), surface_);
        tab->setSelected(selected);
        tab->setBadge(tabBadge(it.key(), diagnostics));
        tab->setVisible(visible);
        if (visible && selected)
            selectedTab_ = tab;
    }
    shownTabs_ = shown;
    // Comes last because it measures the tabs, whose widths depend on the selection, badges and
    // visibility set above.
    fitHeader();
}

int QuelboResultsDock::headerWidth(const HeaderMetrics &metrics, HeaderFit fit)
{
    const int margins = 2 * 10;
    // metrics.items leaves out the selected tab's name and the title, which are added only when
    // the fit shows them. With items of 200 in 4 widgets, a name of 50, a title of 60 and a
    // spacing of 7 the sum is 20 + 200 + 21 = 241, then 291 with the name, then 358 with the title
    // and its gap. The max keeps an empty header from counting a negative gap.
    int width = margins + metrics.items + std::max(metrics.count - 1, 0) * fit.spacing;
    if (fit.selectedLabel)
        width += metrics.selectedLabel;
    if (fit.title)
        width += metrics.title + fit.spacing;
    return width;
}

QuelboResultsDock::HeaderFit QuelboResultsDock::headerFit(int available, const HeaderMetrics &metrics)
{
    // Ordered from roomiest to tightest, and the first that fits is taken: both texts, one, none,
    // then none with the spacing cut from 7 to 2. For items of 200 in 4 widgets, a name of 50 and
    // a title of 60, 358 available takes the first, 250 the third at 241, and 230 the last at 226.
    const HeaderFit steps[] = {{true, true, 7}, {false, true, 7}, {false, false, 7}, {false, false, 2}};
    for (const HeaderFit &fit : steps)
        if (headerWidth(metrics, fit) <= available)
            return fit;
    // Even when nothing fits, the tightest step is returned, so the caller has a fit to apply at
    // every width.
    return steps[std::size(steps) - 1];
}

void QuelboResultsDock::fitHeader()
{
    auto *selected = static_cast<DockTab *>(selectedTab_);
    HeaderMetrics metrics;
    for (int i = 0; i < headerRow_->count(); ++i) {
        QWidget *widget = headerRow_->itemAt(i)->widget();
        // The stretch has no widget. The title is measured on its own below, because an earlier
        // fit may have hidden it and it must still be considered for coming back.
        if (!widget || widget == headerTitle_ || widget->isHidden())
            continue;
        ++metrics.count;
        metrics.items += widget->sizeHint().width();
    }
    if (selected) {
        metrics.selectedLabel = selected->labelWidth();
        // A tab showing its name has it in its size hint. Taking it out gives the same metrics
        // whether the name shows or not, so the choice does not depend on the previous one and
        // cannot flip back and forth. A tab of 77 with a name part of 45 counts as 32 here.
        if (selected->showsLabel())
            metrics.items -= metrics.selectedLabel;
    }
    if (headerTitle_)
        metrics.title = headerTitle_->sizeHint().width();
    // The header spans the dock inside its one-point border.
    headerFit_ = headerFit(width() - 2, metrics);
    if (headerTitle_)
        headerTitle_->setVisible(headerFit_.title);
    if (selected)
        selected->setShowsLabel(headerFit_.selectedLabel);
    if (headerRow_->spacing() != headerFit_.spacing)
        headerRow_->setSpacing(headerFit_.spacing);
    // Laid out again now, not on the next pass of the event loop, so the row
    // never shows its items over each other in between.
    headerRow_->activate();
}

void QuelboResultsDock::resizeEvent(QResizeEvent *event)
{
    QuelboWorkspaceViewBase::resizeEvent(event);
    // A new width changes only how much the header can show, so no full refresh is needed.
    fitHeader();
}

void QuelboResultsDock::updateExecutionRow()
{
    const bool shown = QuelboResultsSurfaces::isExecutionSurface(surface_);
    executionRow_->setVisible(shown);
    // The cast reads back the number stored in the property when the tab was made.
    for (QuelboUnderlineTabButton *tab : std::as_const(executionTabs_))
        tab->setSelected(QuelboResultsSurface(tab->property("surface").toInt()) == surface_);
}

QuelboWindowIconButton *QuelboResultsDock::gutterButton(QuelboResultsGutter::Action action)
{
    // One button is made per action, at its first use, and then kept for all surfaces that offer
    // that action.
    if (QuelboWindowIconButton *made = gutterButtons_.value(int(action)))
        return made;
    const QPointer<QuelboLayoutModel> alive = alive_;
    // surface_ is read at the press, not when the button is made, so a reused button acts on the
    // surface shown at that moment. The layout model's weak pointer is checked first because the
    // models are held as plain references.
    auto *button = new QuelboWindowIconButton(QString(), QSize(22, 20), 11, ink(), [this, alive, action] {
        if (alive)
            QuelboResultsGutter::perform(action,
                                         {models_.helper, models_.run, models_.terminals, models_.layout, models_.gitModel,
                                          models_.bookmarks, execution_, services_},
                                         surface_);
    }, gutterColumn_);
    // Begins without a title; updateGutter sets it through the property, and the label reads it
    // anew each time the pointer enters.
    new HoverTitle(button, QString(), HoverTitle::Side::right);
    gutterButtons_.insert(int(action), button);
    return button;
}

void QuelboResultsDock::updateGutter()
{
    const auto buttons = QuelboResultsGutter::buttons(surface_, gutterState());
    // Most model changes leave the buttons as they are and stop here. After a colour change
    // gutter_ is empty, so the list differs and the tints are set again.
    if (buttons == gutter_)
        return;
    gutter_ = buttons;
    // The same buttons, updated and put in this surface's order: the button
    // the user stands on keeps the keyboard, the one under the pointer its
    // hover, and nothing is made again.
    QList<QWidget *> shown;
    // Dividers have no identity, so they are handed out from a pool by position. A surface with
    // two makes a second one if only one exists; a later surface with one takes the first again.
    int dividers = 0;
    for (const auto &spec : buttons) {
        if (spec.isDivider()) {
            if (dividers == gutterDividers_.size())
                gutterDividers_ << new GutterDivider(gutterColumn_);
            shown << gutterDividers_.at(dividers++);
            continue;
        }
        QuelboWindowIconButton *button = gutterButton(spec.action);
        button->setSymbol(spec.symbol);
        button->setColour(tintColour(spec.tint, ink()));
        button->setEnabled(!spec.disabled);
        button->setHelp(spec.title);
        // The floating title beside the button takes the place of the ordinary tooltip, so both do
        // not appear for the same hover.
        button->setToolTip(QString());
        button->setProperty("hoverTitle", spec.title);
        shown << button;
    }
    QuelboLayoutPlacement::place(*gutterLayout_, 0, shown, Qt::AlignHCenter);
    // Only what this surface does without leaves.
    for (QWidget *widget : gutterColumn_->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (!shown.contains(widget)) {
            // Only taken out and hidden, not deleted: the button stays in gutterButtons_ or the
            // divider pool for the next surface that needs it.
            gutterLayout_->removeWidget(widget);
            widget->hide();
        }
}

void QuelboResultsDock::rebuildContent()
{
    const Shown shown{surface_, helperMissing()};
    // Refreshes come with every model change, so an unchanged surface keeps its widget and with it
    // whatever state the view holds. A change of colours alone is enough to make it anew.
    if (shownContent_ == shown && content_ && builtInk_ == ink())
        return;
    shownContent_ = shown;
    if (content_) {
        // Deletion waits for the event loop, since this refresh may have been started from inside
        // the old widget. Hiding it at once keeps it from showing or taking room next to the new
        // one until then.
        content_->hide();
        content_->deleteLater();
    }
    // The missing helper comes first: the surface's own view is not even made until the helper is
    // there.
    content_ = shown.helperMissing ? surfaces_.helperRequiredState(QuelboResultsSurfaces::title(surface_), this)
                                   : surfaces_.resultsSurface(surface_, ink(), QuelboToolSurfaceLayout::horizontal, this);
    if (!content_) // an empty place until the surface is there
        content_ = new QWidget(this);
    contentHolder_->addWidget(content_);
}

void QuelboResultsDock::selectTab(QuelboResultsSurface surface)
{
    // The run tab is already lit while debug or console is shown. Without this check a click on it
    // would throw the user out of that surface and back to run.
    if (surface == QuelboResultsSurface::run && QuelboResultsSurfaces::isExecutionSurface(surface_))
        return;
    models_.layout.dockPanel(surface);
}

void QuelboResultsDock::movePanel()
{
    // Taken before anything moves, because a refresh set off by the calls below can change
    // surface_.
    const QuelboWorkspacePanelID panel = QuelboWorkspacePanelIDs::fromResultsSurface(surface_);
    if (displayMode_ == QuelboPanelDisplayMode::docked) {
        surfaces_.openDetached(panel);
        models_.layout.detachPanel(panel);
        return;
    }
    // closeDetached_ may destroy this dock along with its window. Only the local panel and this
    // guarded pointer are used after it, no member.
    const QPointer<QuelboLayoutModel> layout(&models_.layout);
    if (closeDetached_)
        closeDetached_();
    if (layout)
        layout->revealPanel(panel);
}

void QuelboResultsDock::minimizePanel()
{
    // A detached dock has a window to minimize; a docked one has none, so the layout model puts
    // the surface away instead.
    if (displayMode_ == QuelboPanelDisplayMode::detached) {
        QuelboPanelOptionsMenu::minimizeKeyWindow();
        return;
    }
    models_.layout.minimizeResultsSurface();
}

void QuelboResultsDock::removePanel()
{
    // Fixed in a local for the same reason as in movePanel: removing the panel changes the model
    // that surface_ follows.
    const QuelboWorkspacePanelID panel = QuelboWorkspacePanelIDs::fromResultsSurface(surface_);
    const QPointer<QuelboLayoutModel> layout(&models_.layout);
    layout->removePanelFromToolbar(panel);
    if (displayMode_ == QuelboPanelDisplayMode::detached) {
        // The layout model is told first that the panel's window is closed, and closing comes
        // last, because the dock may not exist after it.
        if (layout)
            layout->panelWindowDidClose(panel);
        if (closeDetached_)
            closeDetached_();
    }
}

int QuelboResultsDock::neededHeight() const
{
    // Only content that implements QuelboNeededHeight can state a need; for any other the answer
    // is 0, meaning no wish.
    const auto *surface = dynamic_cast<const QuelboNeededHeight *>(content_);
    const int need = surface ? surface->neededHeight() : 0;
    // The dock's own header and margins around the surface come on top.
    return need > 0 ? height() - content_->height() + need : 0;
}

void QuelboResultsDock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QuelboWorkspaceCard::paintCard(painter, rect(), ink());
}
