/*
 * Shows the project's files as a tree and keeps it in step with the models. Rows pass from the
 * file model through an identity proxy, which adds tooltips and accessible names, to a delegate
 * that paints them; both ask the panel for a row value joining the node with its Git change and
 * unsaved state. Model signals schedule a refresh, which copies that state into fields and
 * repaints only when something differs. Open folders come from a map filled by clicks and keys,
 * applied again when rows arrive or the search changes. With no rows, a message page takes the
 * tree's place.
 */
#include "QuelboProjectPanel.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/model/QuelboDocumentSavingModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"

#include "QuelboPanelRowPainting.h"
#include "QuelboProjectRow.h"
#include "QuelboProjectTreeView.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboKeymap.h"
#include "apps/quelbo/workspace/model/QuelboProjectTree.h"
#include "apps/quelbo/workspace/model/QuelboProjectTreeModel.h"
#include "apps/quelbo/workspace/model/QuelboLayoutModel.h"
#include "apps/quelbo/vcs/model/QuelboGitWorkingTreeController.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"

#include <QDialog>
#include <QIdentityProxyModel>
#include <QMenu>
#include <QPainter>
#include <QStackedLayout>
#include <QStyledItemDelegate>

// The tree's rows with the tooltips and accessible names of their Git and
// unsaved state, which the panel knows and the file model does not.
class QuelboProjectPanel::Rows : public QIdentityProxyModel {
public:
    explicit Rows(QuelboProjectPanel *panel) : QIdentityProxyModel(panel), panel_(panel) {}
    QVariant data(const QModelIndex &index, int role) const override
    {
        // A placeholder row has no node to describe, so its texts come from the file model like
        // those of the other roles.
        if ((role == Qt::ToolTipRole || role == Qt::AccessibleTextRole) && index.isValid()
            && !index.data(QuelboProjectTreeModel::IsPlaceholderRole).toBool()) {
            const QuelboProjectRow row = panel_->rowView(index);
            return role == Qt::ToolTipRole ? row.tooltip() : row.accessibilityLabel();
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    QuelboProjectPanel *panel_;
};

// Draws a row as the panel computes it: the chosen row in the selection's
// gold, the row under the pointer (or current, from the keyboard) in the hover fill.
class QuelboProjectPanel::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(QuelboProjectPanel *panel) : QStyledItemDelegate(panel), panel_(panel) {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), QuelboProjectRow::height};
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF rect = option.rect;
        const QuelboChromeColors &ink = panel_->ink();
        const bool selected = option.state & QStyle::State_Selected;
        if (!selected && (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)))
            QuelboChromePainting::fillRounded(*painter, rect.adjusted(5, 0, -5, 0), QuelboRadius::control, ink.colour(QuelboColourRole::hover));
        if (index.data(QuelboProjectTreeModel::IsPlaceholderRole).toBool()) {
            QuelboProjectEmptyFolderRow{index.data(QuelboProjectTreeModel::DepthRole).toInt(), ink}.paint(*painter, rect);
        } else {
            QuelboProjectRow row = panel_->rowView(index);
            // The option carries the state the view gives for this very draw, so it replaces what
            // rowView read from the view.
            row.isSelected = selected;
            row.isOpen = option.state & QStyle::State_Open;
            row.paint(*painter, rect, panel_->view_->viewport());
        }
        painter->restore();
    }

private:
    QuelboProjectPanel *panel_;
};

// collapseToken_ starts at the layout's present value, so a collapse-all asked for before the
// panel existed is not taken for a new one.
QuelboProjectPanel::QuelboProjectPanel(Models models, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , models_(models)
    , collapseToken_(models_.layout.state().treeCollapseToken)
{
    // The file model first, so it has taken a rescan or a new search before the panel looks.
    model_ = new QuelboProjectTreeModel(models_.tree, this);
    rows_ = new Rows(this);
    rows_->setSourceModel(model_);
    refreshOn(models_.tabs, &QuelboEditorTabsModel::selectedFileChanged);
    refreshOn(models_.documents, &QuelboDocumentStateModel::dirtyChanged);
    // The observer is optional, and calling an empty std::function would throw.
    if (models_.observeClipboard)
        models_.observeClipboard(this, [this] { scheduleRefresh(); });
    refreshOn(models_.layout, &QuelboLayoutModel::changed);
    refreshOn(models_.workingTree, &QuelboGitWorkingTreeController::changed);
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    view_ = new QuelboProjectTreeView(this);
    delegate_ = new Delegate(this);
    view_->setItemDelegate(delegate_);
    view_->setModel(rows_);
    view_->setVerticalPadding(3);
    stack_->addWidget(view_);

    connect(view_, &QuelboProjectTreeView::rowActivated, this, &QuelboProjectPanel::activate);
    connect(view_, &QuelboProjectTreeView::rowContextMenuRequested, this, [this](const QModelIndex &index, const QPoint &global) {
        const auto node = nodeAt(index);
        if (!node)
            return;
        QMenu *menu = contextMenu(*node, this);
        // Each request builds a new menu parented to the panel; without this they would pile up
        // until the panel goes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(global);
    });
    // Folders opened or closed from the keyboard are remembered as by a click.
    const auto remember = [this](bool open) {
        return [this, open](const QModelIndex &index) {
            // setExpanded sends the same signals as the user's keys. Without this check a folder
            // opened by a search would be stored as opened by hand, and would stay open once the
            // search is cleared.
            if (!applyingOpenState_)
                openState_.insert(index.data(QuelboProjectTreeModel::IdRole).toString(), open);
        };
    };
    connect(view_, &QTreeView::expanded, this, remember(true));
    // An unlisted folder is listed the first time it opens, however it was opened.
    connect(view_, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        if (rows_->canFetchMore(index))
            rows_->fetchMore(index);
    });
    connect(view_, &QTreeView::collapsed, this, remember(false));
    connect(rows_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        // New rows come in closed, so the remembered and default states are applied to just this
        // range. If no row is selected, the open file may be among the new ones and is chosen now;
        // a selection already made is left alone, and the view does not scroll.
        applyOpenState(parent, first, last);
        if (!view_->selectionModel()->hasSelection())
            followOpenFile(false);
        scheduleRefresh();
    });
    connect(rows_, &QAbstractItemModel::rowsRemoved, this, &QuelboProjectPanel::scheduleRefresh);
    connect(&models_.tree, &QuelboProjectTree::searchTextChanged, this, [this] {
        // The default for a folder depends on whether a search is on, so rows that stay in the
        // tree may still have to open or close.
        applyOpenState();
        scheduleRefresh();
    });
    // The folders open first, so the open file's row can be laid out. The refresh then fills
    // selectedKey_, without which followOpenFile would only clear the selection.
    applyOpenState();
    refreshNow();
    followOpenFile(true);
}

QuelboProjectPanel::~QuelboProjectPanel()
{
    // The dialog's parent is the top-level window, not the panel, so it would outlive the panel.
    // The pointer is already null if the dialog has closed and deleted itself.
    if (dialogWindow_)
        dialogWindow_->deleteLater();
}

std::optional<QuelboFileNode> QuelboProjectPanel::nodeAt(const QModelIndex &viewIndex) const
{
    // The view's indexes belong to the proxy, and the file model can only be asked with its own.
    return model_->node(rows_->mapToSource(viewIndex));
}

QModelIndex QuelboProjectPanel::viewIndexOf(const QUrl &url) const { return rows_->mapFromSource(model_->indexOf(url)); }

bool QuelboProjectPanel::isSelected(const QuelboFileNode &node) const
{
    if (node.isDirectory)
        return false;
    // The open file's URL is brought to the standardized path that node ids are compared with, so
    // another spelling of the same path still matches.
    const auto &selected = models_.tabs.selectedFileURL();
    return selected && QuelboTextUtil::standardizedPath(*selected) == node.id();
}

// Compares the models' state with the copies taken last time and returns early when nothing
// differs, so it may be scheduled freely by signals that do not touch the tree.
void QuelboProjectPanel::refresh()
{
    // The collapse-all command forgets every folder opened by hand.
    if (models_.layout.state().treeCollapseToken != collapseToken_) {
        collapseToken_ = models_.layout.state().treeCollapseToken;
        openState_.clear();
        applyOpenState();
    }
    const bool searching = !models_.tree.searchText().isEmpty();
    QList<GitChange> gitChanges = models_.workingTree.gitChanges();
    const auto &selected = models_.tabs.selectedFileURL();
    const QString selectedKey = selected ? QuelboTextUtil::standardizedPath(*selected) : QString();
    const bool dirty = models_.documents.isDirty();
    // An empty tree never takes the early return below, since its message may have to change:
    // going from "ab" to "abc" with no match for either leaves the compared fields as they were.
    const bool empty = rows_->rowCount() == 0;
    // The rows as they are shown: nothing to redraw.
    if (!empty && stack_->currentWidget() == view_ && gitChanges == gitChanges_ && selectedKey == selectedKey_
        && dirty == dirty_ && listedInk_ == ink())
        return;
    // Worked out before selectedKey_ is overwritten. Only a change of open file moves the
    // selection, so a new Git status does not take it away from a row the user picked.
    const bool followed = selectedKey != selectedKey_;
    gitChanges_ = std::move(gitChanges);
    selectedKey_ = selectedKey;
    dirty_ = dirty;
    listedInk_ = ink();
    if (empty) {
        // The open file is not followed here, as there is no row to choose; the rowsInserted
        // handler does it when rows appear.
        showEmptyState(searching);
        return;
    }
    stack_->setCurrentWidget(view_);
    if (followed)
        followOpenFile(true);
    // Git and unsaved state live in the panel, so no model signal tells the view that they
    // changed; it has to be asked to repaint.
    view_->viewport()->update();
}

void QuelboProjectPanel::followOpenFile(bool scroll)
{
    const QModelIndex index = selectedKey_.isEmpty() ? QModelIndex() : rows_->mapFromSource(model_->indexOf(selectedKey_));
    if (!index.isValid()) {
        // The open file's row is not listed (yet: a renamed or saved-as file
        // waits for the tree's rescan). No other row stays highlighted, or
        // the next tree command would act on a file the user did not pick;
        // the row is chosen when it is listed.
        view_->selectionModel()->clearSelection();
        return;
    }
    view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // A row inside a closed folder has an empty rectangle. It is passed over because scrollTo
    // would open the folders above it, against the state kept in openState_.
    if (scroll && view_->visualRect(index).isValid())
        view_->scrollTo(index, QAbstractItemView::EnsureVisible);
}

void QuelboProjectPanel::applyOpenState()
{
    searching_ = !models_.tree.searchText().isEmpty();
    // An empty tree gives the range 0 to -1, and the loop does nothing.
    applyOpenState({}, 0, rows_->rowCount() - 1);
}

void QuelboProjectPanel::applyOpenState(const QModelIndex &parent, int first, int last)
{
    searching_ = !models_.tree.searchText().isEmpty();
    // The former value is put back at the end rather than false: this method calls itself and can
    // run again through rowsInserted, and an inner call that cleared the flag would leave the
    // outer one's remaining rows to be recorded as opened by hand.
    const bool wasApplying = std::exchange(applyingOpenState_, true);
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = rows_->index(row, 0, parent);
        if (!index.data(QuelboProjectTreeModel::IsDirectoryRole).toBool())
            continue;
        const auto explicitState = openState_.constFind(index.data(QuelboProjectTreeModel::IdRole).toString());
        // A state set by hand wins even in a search, so a folder the user closed stays closed
        // though it holds matches. Without one, a search opens the folders that have rows, and
        // otherwise only top-level rows open: the project folder does, a folder src within it does
        // not.
        bool open = false;
        if (explicitState != openState_.cend())
            open = *explicitState;
        else if (searching_)
            open = rows_->rowCount(index) > 0;
        else
            open = !parent.isValid();
        // Expanding comes before counting the children, because the expanded handler may list the
        // folder at this point. Children that arrive later get their state through rowsInserted.
        view_->setExpanded(index, open);
        if (open)
            applyOpenState(index, 0, rows_->rowCount(index) - 1);
    }
    applyingOpenState_ = wasApplying;
}

void QuelboProjectPanel::showEmptyState(bool searching)
{
    const QString text = models_.tree.searchText();
    const QString message = searching ? QStringLiteral("No files match \u201C") + text + QStringLiteral("\u201D.")
                                      : QStringLiteral("This project has no files yet.");
    // The message holds the search text, so another text builds a new page, while a repeated
    // refresh with the same one keeps the page and the focus of its buttons.
    if (emptyState_ && emptyMessage_ == message) {
        stack_->setCurrentWidget(emptyState_);
        return;
    }
    if (emptyState_) {
        stack_->removeWidget(emptyState_);
        // Deleted only back in the event loop, so a page whose button is still handling a click is
        // not destroyed under it.
        emptyState_->deleteLater();
    }
    const QPointer<QuelboProjectTree> weak(&models_.tree);
    // The action holds its own copy of the callback, and runs it only while the tree lives; an
    // empty callback makes the button do nothing.
    const auto reload = QuelboActionEmptyState::Action(QStringLiteral("Reload the tree"), std::nullopt, [weak, reloadTree = models_.reloadTree] {
        if (weak && reloadTree)
            reloadTree();
    });
    QList<QuelboActionEmptyState::Action> actions;
    std::optional<QString> footnote;
    if (searching) {
        actions << QuelboActionEmptyState::Action(QStringLiteral("Clear the search"), std::nullopt, [weak] {
            if (weak)
                weak->setSearchText(QString());
        });
    } else {
        // An empty text means there is no shortcut to show, and is passed on as none.
        const QString shortcut = QuelboKeymap::text(QuelboShortcutID::hintNewPythonFile);
        const QPointer<QuelboProjectPanel> panel(this);
        actions << QuelboActionEmptyState::Action(QStringLiteral("New Python file"),
                                                  shortcut.isEmpty() ? std::nullopt : std::optional(shortcut), [panel] {
                                                      if (panel)
                                                          panel->askForNewPythonFile();
                                                  });
        footnote = QStringLiteral("Files you add on disk appear here as soon as the tree is reloaded.");
    }
    actions << reload;
    emptyState_ = new QuelboActionEmptyState(ink(), message, actions, footnote, this);
    emptyMessage_ = message;
    stack_->addWidget(emptyState_);
    stack_->setCurrentWidget(emptyState_);
}

void QuelboProjectPanel::activate(const QModelIndex &viewIndex)
{
    const auto node = nodeAt(viewIndex);
    if (!node)
        return;
    if (node->isDirectory) {
        const bool open = !view_->isExpanded(viewIndex);
        // Stored here because the flag set next keeps the expanded and collapsed handlers from
        // storing it.
        openState_.insert(node->id(), open);
        const bool wasApplying = std::exchange(applyingOpenState_, true);
        view_->setExpanded(viewIndex, open);
        applyingOpenState_ = wasApplying;
        // Folders inside get their own state back: with src/lib opened by hand, closing and
        // reopening src shows lib open again.
        if (open)
            applyOpenState(viewIndex, 0, rows_->rowCount(viewIndex) - 1);
        return;
    }
    // The model's open guards itself: the diff and history panes close, the
    // selection generation moves on, and unsaved changes are resolved first
    // unless the dirty file is the one clicked.
    models_.tabs.openFile(node->url);
}

// Reads the copies made by the last refresh, not the live models, so the rows painted agree with
// the state refresh compares against. A row without a node gives a default one.
QuelboProjectRow QuelboProjectPanel::rowView(const QModelIndex &viewIndex) const
{
    const QuelboFileNode node = nodeAt(viewIndex).value_or(QuelboFileNode{});
    // The unsaved flag concerns the file open in the editor, so no other row, and no folder, may
    // show it.
    const bool open = !node.isDirectory && node.id() == selectedKey_;
    // The values are given by position and must keep the order of the fields of QuelboProjectRow.
    return QuelboProjectRow{node,
                            viewIndex.data(QuelboProjectTreeModel::DepthRole).toInt(),
                            ink(),
                            view_->selectionModel()->isSelected(viewIndex),
                            view_->isExpanded(viewIndex),
                            QuelboProjectGit::change(gitChanges_, models_.projectURL, node.url),
                            open && dirty_,
                            {}};
}
