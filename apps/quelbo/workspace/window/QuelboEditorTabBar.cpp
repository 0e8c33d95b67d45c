/*
 * Shows the open files as a scrolling strip of tabs, with view-mode buttons, a compare button and
 * an options menu to its right. A refresh copies the models' state into the widgets, rebuilding
 * the tabs only when the list of open files changes, and then placeTabs measures them and applies
 * the scroll position and list button chosen by QuelboTabStripLayout. User actions go the other
 * way, as calls on the models, and the models' signals are what the refreshes are tied to. The
 * lists shownURLs_, tabs_ and tabFolders_ run parallel by index and must change together.
 */
#include "QuelboEditorTabBar.h"

#include "libs/utilities/QuelboDistinguishingFolders.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/model/QuelboDocumentSavingModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"

#include "QuelboEditorAreaContent.h"
#include "QuelboTabStripLayout.h"
#include "apps/quelbo/vcs/model/QuelboGitWorkingTreeController.h"
#include "apps/quelbo/workspace/viewkit/QuelboWindowIconButton.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceOperations.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"

#include "apps/quelbo/foundation/widgets/QuelboAppStyle.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboKeymap.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceProject.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

QFont titleFont() { return QuelboStyle::font(QuelboTextSize::body); }
QFont folderFont() { return QuelboStyle::font(QuelboTextSize::footnote); }

// "termui.py" or, where two tabs share the name, "termui.py — click".
QString tabTitle(const QUrl &url, const QString &folder)
{
    const QString name = QFileInfo(url.path()).fileName();
    return folder.isEmpty() ? name : name + QStringLiteral(" \u2014 ") + folder;
}

// One document tab: the file's symbol and name, the folder that tells it
// from a tab of the same name, the dirty marker on the selected tab, and
// the close button.
class EditorTab : public QWidget {
public:
    EditorTab(QuelboEditorTabBar *bar, const QUrl &url, const QString &folder)
        : QWidget(bar)
        , bar_(bar)
        , url_(url)
        , title_(QFileInfo(url.path()).fileName())
        , folder_(folder)
    {
        setFixedHeight(QuelboControlSize::field);
        // A tab keeps its full title: the strip scrolls instead of squeezing
        // every tab down to a few letters when many files are open.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Without tracking, move events arrive only while a button is held, and the close symbol
        // would not react to hovering.
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(tabTitle(url, folder));
        setToolTip(url.toLocalFile());
    }

    void setState(bool selected, bool dirty, const QuelboChromeColors &ink)
    {
        if (selected_ == selected && dirty_ == dirty && ink_ == ink)
            return;
        selected_ = selected;
        dirty_ = dirty;
        ink_ = ink;
        // The dirty marker is part of the width, so a change of state can make the tab 10 pixels
        // wider or narrower and the layout has to ask again.
        updateGeometry();
        update();
    }
    bool selected() const { return selected_; }
    bool dirty() const { return dirty_; }
    QUrl url() const { return url_; }
    // Measured from the right edge, a margin of 9 and then a symbol 10 wide: in a tab 120 wide it
    // starts at x 101.
    QRect closeRect() const { return QRect(width() - 9 - 10, 0, 10, height()); }

    // The symbol, the gaps, the folder, the dirty marker and the close
    // button: all of the tab but its title.
    int besideTitle() const
    {
        const int folder = folder_.isEmpty() ? 0 : 5 + QFontMetrics(folderFont()).horizontalAdvance(folder_);
        const int dirty = (selected_ && dirty_) ? 5 + 5 : 0;
        // The sum must match the positions used in paintEvent. A bare tab needs 51, the dirty
        // marker makes it 61, and a folder label 30 wide adds 35 more.
        return 9 + 12 + 5 + folder + dirty + 6 + 10 + 9;
    }
    QSize sizeHint() const override
    {
        const int whole = besideTitle() + QFontMetrics(titleFont()).horizontalAdvance(title_);
        // The size policy is fixed, so the layout takes this width as it is. A tab that needs 300
        // under a limit of 240 reports 240, and painting then has to shorten the title.
        return {std::min(whole, mostWidth_), 22};
    }
    // A tab wider than the strip's whole room is cut to it, its name
    // elided in the middle (the tooltip and accessible name keep it whole),
    // so its close button stays in sight.
    void setMostWidth(int width)
    {
        if (width == mostWidth_)
            return;
        mostWidth_ = width;
        updateGeometry();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), QuelboRadius::row, QuelboRadius::row);
        // The underline below is a plain rectangle; the clip keeps its ends inside the rounded
        // corners.
        p.setClipPath(shape);
        if (selected_) {
            p.fillPath(shape, QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::highlight), 0.14));
            p.fillRect(QRectF(0, height() - 2, width(), 2), ink_.colour(QuelboColourRole::highlight));
        }
        const QColor content = selected_ ? ink_.colour(QuelboColourRole::text) : ink_.colour(QuelboColourRole::muted);
        QuelboChromePainting::drawSymbol(p, this, QRectF(9, 0, 12, height()),
                                         QuelboIcon("chevron.left.forwardslash.chevron.right"), content, 10);
        p.setFont(titleFont());
        p.setPen(content);
        const int titleX = 9 + 12 + 5;
        const QFontMetrics metrics(titleFont());
        // The title gets what besideTitle leaves over. For a tab that was not cut this is exactly
        // the title's own width, because sizeHint adds up the same parts.
        const QString title = QuelboTabStripLayout::shownTitle(title_, metrics, width() - besideTitle());
        const int titleWidth = metrics.horizontalAdvance(title);
        p.drawText(QRect(titleX, 0, titleWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, title);
        // From here end is the right edge of what has been drawn. With a title 60 wide it is 86; a
        // folder 30 wide is drawn at 91 and moves it to 121, and the dirty dot then starts at 126.
        int end = titleX + titleWidth;
        if (!folder_.isEmpty()) {
            const int folderWidth = QFontMetrics(folderFont()).horizontalAdvance(folder_);
            p.setFont(folderFont());
            p.setPen(ink_.colour(QuelboColourRole::faint));
            p.drawText(QRect(end + 5, 0, folderWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, folder_);
            end += 5 + folderWidth;
        }
        if (selected_ && dirty_) {
            p.setPen(Qt::NoPen);
            p.setBrush(ink_.colour(QuelboColourRole::highlight));
            p.drawEllipse(QRectF(end + 5, height() / 2.0 - 2.5, 5, 5));
        }
        const QColor close = closeHover_ ? ink_.colour(QuelboColourRole::muted) : ink_.colour(QuelboColourRole::faint);
        QuelboChromePainting::drawSymbol(p, this, closeRect(), QuelboIcon("xmark"), close, 8);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        // The sensitive area reaches 3 pixels past the symbol on both sides, 16 in all. The
        // release handler tests the same area, so the highlight tells what a click will do.
        const bool over = closeRect().adjusted(-3, 0, 3, 0).contains(event->position().toPoint());
        if (over != closeHover_) {
            closeHover_ = over;
            setToolTip(over ? QStringLiteral("Close tab") : url_.toLocalFile());
            update();
        }
    }
    void leaveEvent(QEvent *) override
    {
        closeHover_ = false;
        update();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::MiddleButton) {
            bar_->closeTab(url_);
            return;
        }
        // A press inside the tab that is released outside it does nothing, so the user can still
        // back out by dragging away.
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
            return;
        if (closeRect().adjusted(-3, 0, 3, 0).contains(event->position().toPoint()))
            bar_->closeTab(url_);
        else
            bar_->selectTab(url_);
    }
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        QMenu menu(this);
        // The menu runs its own event loop, during which the models may change. The actions
        // therefore hold a guarded pointer to the bar and their own copy of the URL instead of
        // reading the tab's members.
        const QPointer<QuelboEditorTabBar> bar(bar_);
        const QUrl url = url_;
        // The history pane is offered only once a view is there to show it;
        // otherwise the item would leave an empty editor area behind.
        if (bar_->canShowLocalHistory()) {
            QAction *history = menu.addAction(QStringLiteral("Show Local History"), this, [bar, url] {
                if (bar)
                    bar->showLocalHistory(url);
            });
            history->setIcon(QuelboWindowIconButton::menuIcon(QuelboIcon("clock.arrow.circlepath"), &menu));
            menu.addSeparator();
        }
        QAction *close = menu.addAction(QStringLiteral("Close Tab"), this, [bar, url] {
            if (bar)
                bar->closeTab(url);
        });
        close->setIcon(QuelboWindowIconButton::menuIcon(QuelboIcon("xmark"), &menu));
        menu.exec(event->globalPos());
    }

private:
    QuelboEditorTabBar *bar_;
    QUrl url_;
    QString title_;
    QString folder_;
    QuelboChromeColors ink_;
    bool selected_ = false;
    bool dirty_ = false;
    bool closeHover_ = false;
    int mostWidth_ = QWIDGETSIZE_MAX;
};

QuelboShortcutID shortcutOf(QuelboEditorViewMode mode)
{
    switch (mode) {
    case QuelboEditorViewMode::editor:
        return QuelboShortcutID::editorOnly;
    case QuelboEditorViewMode::split:
        return QuelboShortcutID::editorAndPreview;
    case QuelboEditorViewMode::preview:
        // Leaves the switch for the return at the end, so that every path yields a value; the
        // title and symbol lookups are built the same way.
        break;
    }
    return QuelboShortcutID::previewOnly;
}

} // namespace

bool QuelboEditorTabBar::hasPreview(const std::optional<QUrl> &selectedFileURL)
{
    return selectedFileURL && QuelboEditorTabsModel::isPreviewable(*selectedFileURL);
}

bool QuelboEditorTabBar::viewModeEnabled(QuelboEditorViewMode mode, const std::optional<QUrl> &selectedFileURL)
{
    // The editor mode is available even with nothing selected, while split and preview need a file
    // that can be previewed.
    return mode == QuelboEditorViewMode::editor || hasPreview(selectedFileURL);
}

QString QuelboEditorTabBar::viewModeTitle(QuelboEditorViewMode mode)
{
    switch (mode) {
    case QuelboEditorViewMode::editor:
        return QStringLiteral("Editor only");
    case QuelboEditorViewMode::split:
        return QStringLiteral("Editor and preview");
    case QuelboEditorViewMode::preview:
        break;
    }
    return QStringLiteral("Preview only");
}

QString QuelboEditorTabBar::viewModeSymbol(QuelboEditorViewMode mode)
{
    switch (mode) {
    case QuelboEditorViewMode::editor:
        return QuelboIcon("doc.plaintext");
    case QuelboEditorViewMode::split:
        return QuelboIcon("rectangle.split.2x1");
    case QuelboEditorViewMode::preview:
        break;
    }
    return QuelboIcon("doc.richtext");
}

QString QuelboEditorTabBar::viewModeHelp(QuelboEditorViewMode mode)
{
    return viewModeTitle(mode) + QStringLiteral("  ") + QuelboKeymap::text(shortcutOf(mode));
}

QuelboEditorTabBar::QuelboEditorTabBar(Models models, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , models_(std::move(models))
{
    refreshOn(models_.tabs, &QuelboEditorTabsModel::tabsChanged);
    refreshOn(models_.tabs, &QuelboEditorTabsModel::selectedFileChanged);
    refreshOn(models_.tabs, &QuelboEditorTabsModel::viewModeChanged);
    refreshOn(models_.documents, &QuelboDocumentStateModel::dirtyChanged);
    refreshOn(models_.git, &QuelboGitModel::changed);
    refreshOn(models_.workingTree, &QuelboGitWorkingTreeController::changed);
    setFixedHeight(QuelboControlSize::tile);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, QuelboSpacing::small, 0);
    row->setSpacing(0);

    // Created without a parent because the scroll area takes ownership in setWidget.
    strip_ = new QWidget;
    strip_->setAutoFillBackground(false);
    stripLayout_ = new QHBoxLayout(strip_);
    stripLayout_->setContentsMargins(QuelboSpacing::tight, QuelboSpacing::tight, QuelboSpacing::tight, QuelboSpacing::tight);
    stripLayout_->setSpacing(QuelboSpacing::tight);
    // This stretch stays the last item. It pushes the tabs to the left, and refresh inserts each
    // new tab just before it.
    stripLayout_->addStretch(1);
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(strip_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QuelboAppStyle::setSeeThrough(scroll_);
    // Wheel events go to the viewport and not to the scroll area or the bar, so that is where they
    // have to be caught.
    scroll_->viewport()->installEventFilter(this);
    row->addWidget(scroll_, 1);
    tabList_ = new QMenu(this);
    // Filling the menu as it opens means that refresh need not keep its entries up to date.
    connect(tabList_, &QMenu::aboutToShow, this, &QuelboEditorTabBar::fillTabList);
    listButton_ = new QuelboWindowIconButton(QuelboIcon("chevron.down"), QSize(22, 20), 11, ink(), {}, this);
    listButton_->setMenu(tabList_);
    listButton_->setHelp(QStringLiteral("All open tabs"));
    listButton_->hide();
    row->addWidget(listButton_);
    row->addSpacing(QuelboSpacing::small);

    auto *trailing = new QHBoxLayout;
    trailing->setSpacing(QuelboSpacing::hairline);
    options_ = new QMenu(this);
    // Buttons and actions are later looked up by int(mode), so the order of allCases() has to
    // follow the numeric values of the modes.
    for (QuelboEditorViewMode mode : QuelboEditorViewModes::allCases()) {
        auto *button = new QuelboWindowIconButton(viewModeSymbol(mode), QSize(22, 20), 11, ink(), [this, mode] { setViewMode(mode); }, this);
        button->setHelp(viewModeHelp(mode));
        modeButtons_ << button;
        trailing->addWidget(button);
        QAction *action = options_->addAction(viewModeTitle(mode), this, [this, mode] { setViewMode(mode); });
        action->setShortcut(QuelboKeymap::sequence(shortcutOf(mode)));
        action->setShortcutContext(Qt::WindowShortcut);
        // Added to the bar as well as the menu, so that the shortcut works in the window while the
        // menu is closed.
        addAction(action);
        modeActions_ << action;
    }
    compare_ = new QuelboWindowIconButton(QuelboIcon("arrow.left.arrow.right"), QSize(22, 20), 11, ink(), [this] {
        // The change is looked up at the click and not captured, because the selection and the
        // list of changes move on after the button is made.
        if (auto change = selectedChange())
            models_.workingTree.showWorkingTreeDiff(*change);
    }, this);
    compare_->setToolTip(QStringLiteral("Compare with HEAD"));
    trailing->addWidget(compare_);
    trailing->addSpacing(QuelboSpacing::tight);
    auto *separator = new QWidget(this);
    // The name is how refresh finds this widget again to colour it; no member points to it.
    separator->setObjectName(QStringLiteral("tabBarSeparator"));
    separator->setFixedSize(QuelboLine::hairline, QuelboControlSize::divider);
    trailing->addWidget(separator);
    trailing->addSpacing(QuelboSpacing::tight);
    options_->addSeparator();
    options_->addAction(QStringLiteral("Close All Tabs"), this, [this] { closeAllTabs(); });
    optionsButton_ = new QuelboWindowIconButton(QuelboIcon("ellipsis"), QSize(22, 20), 11, ink(), {}, this);
    optionsButton_->setMenu(options_);
    optionsButton_->setHelp(QStringLiteral("Tab options"));
    trailing->addWidget(optionsButton_);
    row->addLayout(trailing);
    // Must stay last: refresh uses the mode buttons, the compare button and the options button
    // without checking them.
    refreshNow();
}

QList<QUrl> QuelboEditorTabBar::tabURLs() const { return shownURLs_; }

// An index out of range gives a null pointer, as value() does for a list of pointers;
// viewModeButton relies on the same.
QWidget *QuelboEditorTabBar::tabWidget(int index) const { return tabs_.value(index); }

QuelboWindowIconButton *QuelboEditorTabBar::viewModeButton(QuelboEditorViewMode mode) const
{
    return modeButtons_.value(int(mode));
}

std::optional<QuelboHelperWire::GitChange> QuelboEditorTabBar::selectedChange() const
{
    const auto &selected = models_.tabs.selectedFileURL();
    if (!selected)
        return std::nullopt;
    // The changes carry paths relative to the project, so the selected URL is converted before
    // comparing. A file without a change ends in nullopt, which hides the compare button.
    const QString relative = QuelboWorkspaceProject::relativePath(*selected, models_.projectURL);
    for (const auto &change : models_.workingTree.gitChanges())
        if (change.path == relative)
            return change;
    return std::nullopt;
}

void QuelboEditorTabBar::refresh()
{
    const auto &documents = models_.tabs;
    QList<QUrl> urls = documents.openFiles();
    // All tabs are rebuilt even if one was added, since the folder labels depend on the whole
    // list: opening a second file of the same name gives the first one a label too.
    if (urls != shownURLs_) {
        for (QWidget *tab : std::as_const(tabs_))
            delete tab;
        tabs_.clear();
        QList<QString> paths;
        for (const QUrl &url : urls)
            paths.append(url.path());
        tabFolders_ = QuelboDistinguishingFolders::folders(paths);
        for (qsizetype i = 0; i < urls.size(); ++i) {
            const QUrl &url = urls[i];
            auto *tab = new EditorTab(this, url, tabFolders_[i]);
            tab->setParent(strip_);
            // Deleting the old tabs also took them out of the layout, leaving only the stretch.
            // The first tab goes in at 0, the next at 1, and so on, each before the stretch.
            stripLayout_->insertWidget(stripLayout_->count() - 1, tab);
            tabs_ << tab;
        }
        shownURLs_ = urls;
    }
    for (QWidget *widget : std::as_const(tabs_)) {
        // The cast holds because refresh is the only place that fills tabs_, and it adds nothing
        // but EditorTab objects.
        auto *tab = static_cast<EditorTab *>(widget);
        const bool selected = QuelboEditorAreaContent::sameFile(tab->url(), documents.selectedFileURL());
        // isDirty() takes no file and is applied to the selected document, so the other tabs are
        // passed false.
        tab->setState(selected, selected && models_.documents.isDirty(), ink());
    }
    // Placed after the states are set, because the dirty marker changes the width of the selected
    // tab.
    placeTabs();
    listButton_->setColors(ink());
    listButton_->setColour(ink().colour(QuelboColourRole::muted));
    const QuelboEditorViewMode current = models_.tabs.viewMode(documents.selectedFileURL());
    for (QuelboEditorViewMode mode : QuelboEditorViewModes::allCases()) {
        auto *button = modeButtons_[int(mode)];
        button->setColors(ink());
        const bool active = mode == current;
        button->setColour(active ? ink().colour(QuelboColourRole::highlight) : ink().colour(QuelboColourRole::muted));
        button->setFill(active ? std::optional(QuelboChromeColors::withOpacity(ink().colour(QuelboColourRole::highlight), 0.16)) : std::nullopt);
        const bool enabled = viewModeEnabled(mode, documents.selectedFileURL());
        button->setEnabled(enabled);
        // Disabling the action also turns off its shortcut, which would otherwise still fire with
        // the button greyed out.
        modeActions_[int(mode)]->setEnabled(enabled);
    }
    // Like the history pane, the comparison is offered only with a view to show it.
    const auto change = models_.surfaces.workingTreeDiff ? selectedChange() : std::nullopt;
    compare_->setVisible(change.has_value());
    if (change) {
        const bool comparing = QuelboEditorAreaContent::sameFile(models_.git.state().gitWorkingTreeDiffState.fileURL(),
                                                                 documents.selectedFileURL());
        compare_->setColors(ink());
        compare_->setColour(comparing ? ink().colour(QuelboColourRole::highlight) : ink().colour(QuelboColourRole::muted));
        compare_->setFill(comparing ? std::optional(QuelboChromeColors::withOpacity(ink().colour(QuelboColourRole::highlight), 0.16)) : std::nullopt);
        // A change is found only when a file is selected, so the URL is present here.
        compare_->setAccessibleName(QStringLiteral("Compare ") + QFileInfo(documents.selectedFileURL()->path()).fileName() +
                                    QStringLiteral(" with HEAD"));
    }
    optionsButton_->setColors(ink());
    optionsButton_->setColour(ink().colour(QuelboColourRole::muted));
    if (auto *separator = findChild<QWidget *>(QStringLiteral("tabBarSeparator"))) {
        QPalette colours = separator->palette();
        colours.setColor(QPalette::Window, ink().colour(QuelboColourRole::hairline));
        separator->setPalette(colours);
        // A plain widget does not paint its window colour by itself; without this the separator
        // would be invisible.
        separator->setAutoFillBackground(true);
    }
    if (!(paintedInk_ == ink())) {
        paintedInk_ = ink();
        update();
    }
}

void QuelboEditorTabBar::placeTabs()
{
    // Showing the list button and activating the layouts may resize the bar and lead back here
    // through resizeEvent. The flag ends such a nested call at once.
    if (placing_)
        return;
    placing_ = true;
    QuelboTabStripLayout::Input input;
    input.spacing = stripLayout_->spacing();
    input.margin = stripLayout_->contentsMargins().left();
    input.listButtonWidth = listButton_->sizeHint().width();
    // The room is counted as if the list button were hidden, so the outcome does not depend on its
    // present state. With a button 22 wide, a strip of 600 counts as 600 when it is hidden and as
    // 578 + 22 when it is shown; otherwise the button could flicker on and off.
    input.room = scroll_->width() + (listButton_->isVisible() ? input.listButtonWidth : 0);
    const int mostTab = QuelboTabStripLayout::mostTabWidth(input);
    const auto &selected = models_.tabs.selectedFileURL();
    for (int i = 0; i < tabs_.size(); ++i) {
        auto *tab = static_cast<EditorTab *>(tabs_[i]);
        // The limit has to be set before the hint is read, because sizeHint cuts the width to it.
        tab->setMostWidth(mostTab);
        input.tabWidths.append(tab->sizeHint().width());
        if (QuelboEditorAreaContent::sameFile(tab->url(), selected))
            input.selected = i;
    }
    input.scroll = scroll_->horizontalScrollBar()->value();
    const QuelboTabStripLayout::Placement placement = QuelboTabStripLayout::place(input);
    if (listButton_->isVisible() != placement.showsList) {
        listButton_->setVisible(placement.showsList);
        // The strip takes its new width now, not at the next layout pass.
        layout()->activate();
    }
    // New tabs have no place until the strip is laid out.
    stripLayout_->activate();
    // The strip fills the viewport when the tabs are few and grows to their full width when they
    // are many, which is what gives the scroll bar its range.
    strip_->resize(std::max(scroll_->viewport()->width(), strip_->minimumSizeHint().width()), strip_->height());
    // A scroll bar clamps its value to its range, so this comes after the resize; set earlier, a
    // position for a newly added tab at the far end would be cut short.
    scroll_->horizontalScrollBar()->setValue(placement.scroll);
    placing_ = false;
}

void QuelboEditorTabBar::fillTabList()
{
    tabList_->clear();
    const auto &selected = models_.tabs.selectedFileURL();
    for (qsizetype i = 0; i < shownURLs_.size(); ++i) {
        const QUrl url = shownURLs_[i];
        // Takes the URL by value, since the lists can be replaced while the menu is open. The
        // folder comes from the same index, so the entry reads like its tab.
        QAction *action = tabList_->addAction(tabTitle(url, tabFolders_.value(i)), this, [this, url] { selectTab(url); });
        action->setToolTip(url.toLocalFile());
        action->setCheckable(true);
        action->setChecked(QuelboEditorAreaContent::sameFile(url, selected));
    }
}

void QuelboEditorTabBar::resizeEvent(QResizeEvent *event)
{
    QuelboWorkspaceViewBase::resizeEvent(event);
    // The row lays out its children first: place the tabs once it has.
    layout()->activate();
    placeTabs();
}

bool QuelboEditorTabBar::eventFilter(QObject *watched, QEvent *event)
{
    // The strip has no scroll bar; an ordinary mouse wheel turns vertically,
    // so either direction moves the tabs sideways.
    if (watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint delta = wheel->angleDelta();
        // The stronger direction wins, and on a tie the vertical one.
        const int steps = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
        QScrollBar *bar = scroll_->horizontalScrollBar();
        // One notch is 120 units and moves three single steps: with a step of 20, a delta of -120
        // adds 60 and scrolls right. Multiplying before dividing keeps small touchpad deltas, so
        // 30 units still move 15 and are not rounded to nothing.
        bar->setValue(bar->value() - steps * bar->singleStep() * 3 / 120);
        // The event is consumed, so the scroll area does not act on it a second time.
        return true;
    }
    return QuelboWorkspaceViewBase::eventFilter(watched, event);
}

void QuelboEditorTabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRectF(0, height() - 1, width(), 1), ink().colour(QuelboColourRole::hairline));
}

void QuelboEditorTabBar::selectTab(const QUrl &fileURL)
{
    // Opening goes through the model: it closes the comparison panes, takes
    // a fresh selection generation and asks about unsaved changes first.
    models_.tabs.openFile(fileURL);
}

// Only asks whether the factory is there; nothing is created.
bool QuelboEditorTabBar::canShowLocalHistory() const { return bool(models_.surfaces.localHistory); }

void QuelboEditorTabBar::closeTab(const QUrl &fileURL) { models_.tabs.closeFile(fileURL); }

void QuelboEditorTabBar::showLocalHistory(const QUrl &fileURL)
{
    const QUrl url = QUrl::fromLocalFile(QuelboTextUtil::standardizedPath(fileURL));
    // The callback below may run later, once the question about unsaved changes is settled, and by
    // then either model may be gone.
    const QPointer<QuelboEditorTabsModel> documents(&models_.tabs);
    const QPointer<QuelboGitWorkingTreeController> workingTree(&models_.workingTree);
    // The file being edited compares its saved versions with the unsaved
    // text as it stands: nothing is saved or asked about.
    if (models_.tabs.isSelected(url)) {
        models_.workingTree.showLocalHistory(url);
        return;
    }
    models_.tabs.resolveUnsavedChanges(url, [documents, workingTree, url] {
        if (!documents || !workingTree)
            return;
        // The file is opened first because opening closes the comparison panes and would take the
        // history with it. The history also shows only while its file is the selected one.
        documents->openFile(url);
        workingTree->showLocalHistory(url);
    });
}

void QuelboEditorTabBar::closeAllTabs()
{
    // Iterates over a copy, because each close can shorten the model's own list.
    const QList<QUrl> urls = models_.tabs.openFiles();
    for (const QUrl &url : urls)
        models_.tabs.closeFile(url);
}

void QuelboEditorTabBar::setViewMode(QuelboEditorViewMode mode)
{
    const auto &selected = models_.tabs.selectedFileURL();
    // Checked again here although refresh disables the controls, since the selection is read anew
    // and other callers do not pass through a button.
    if (!viewModeEnabled(mode, selected))
        return;
    // The mode is set together with the selected file, and refresh reads it back by file. In
    // editor mode the selection may be empty.
    models_.tabs.setEditorViewMode(mode, selected);
}
