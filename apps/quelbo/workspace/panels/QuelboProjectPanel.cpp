#include "QuelboProjectPanel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentSavingModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"

#include "QuelboPanelListView.h"
#include "QuelboProjectRow.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboKeymap.h"
#include "apps/quelbo/workspace/model/QuelboProjectTree.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/vcs/model/QuelboGitWorkingTreeController.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceOperations.h"

#include <QDialog>
#include <QMenu>
#include <QPainter>
#include <QStackedLayout>

QuelboProjectPanel::QuelboProjectPanel(Models models, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , models_(models)
    , collapseToken_(models_.workspace.layout().treeCollapseToken)
{
    QuelboWorkspaceModel &model = models_.workspace;
    refreshOn(model.editorTabs(), &QuelboEditorTabsModel::selectedFileChanged);
    refreshOn(model.documentState(), &QuelboDocumentStateModel::dirtyChanged);
    refreshOn(model, &QuelboWorkspaceModel::rootsChanged);
    refreshOn(model.projectTree(), &QuelboProjectTree::searchTextChanged);
    refreshOn(model, &QuelboWorkspaceModel::clipboardChanged);
    refreshOn(model.layoutModel(), &QuelboLayoutModel::changed);
    refreshOn(models_.workingTree, &QuelboGitWorkingTreeController::changed);
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    list_ = new QuelboPanelListView(QuelboProjectRow::height,
                                    [this](QPainter &painter, const QRect &rect, int row, bool hovered) {
                                        paintRow(painter, rect, row, hovered);
                                    },
                                    this);
    list_->setVerticalPadding(3);
    list_->setTooltips([this](int row, const QPoint &) { return rowTooltip(row); });
    list_->setAccessibleTexts([this](int row) { return rowAccessibleText(row); });
    stack_->addWidget(list_);
    connect(list_, &QuelboPanelListView::rowClicked, this, [this](int row, const QPoint &) {
        if (row < 0 || row >= rows_.size() || rows_[row].kind != QuelboProjectTreeRow::Kind::node)
            return;
        const QuelboProjectTreeRow clicked = rows_[row];
        activate(clicked.node, clicked.isOpen);
    });
    connect(list_, &QuelboPanelListView::rowContextMenuRequested, this, [this](int row, const QPoint &global) {
        if (row < 0 || row >= rows_.size() || rows_[row].kind != QuelboProjectTreeRow::Kind::node)
            return;
        QMenu *menu = contextMenu(rows_[row].node, this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(global);
    });
    connect(&model.projectTree(), &QuelboProjectTree::rootsChanged, this, &QuelboProjectPanel::rootsDidChange);
    connect(&model.projectTree(), &QuelboProjectTree::childrenLoaded, this, &QuelboProjectPanel::childrenDidLoad);
    refreshNow();
}

QuelboProjectPanel::~QuelboProjectPanel()
{
    if (dialogWindow_)
        dialogWindow_->deleteLater();
}

bool QuelboProjectPanel::isSelected(const QuelboFileNode &node) const
{
    if (node.isDirectory)
        return false;
    const auto &selected = models_.workspace.editorTabs().selectedFileURL();
    return selected && QuelboTextUtil::standardizedPath(*selected) == node.id();
}

void QuelboProjectPanel::refresh()
{
    auto &model = models_.workspace;
    // The collapse-all command forgets every open folder and listed content.
    if (model.layout().treeCollapseToken != collapseToken_) {
        collapseToken_ = model.layout().treeCollapseToken;
        openState_.clear();
        lazyChildren_.clear();
        lazyRequested_.clear();
    }
    const bool searching = !model.projectTree().searchText().isEmpty();
    const QuelboProjectTreeRows flattening{openState_, lazyChildren_, searching};
    QList<QuelboProjectTreeRow> rows = flattening.rows(model.projectTree().filteredRoots());
    QList<GitChange> gitChanges = models_.workingTree.gitChanges();
    const auto &selected = model.editorTabs().selectedFileURL();
    const QString selectedKey = selected ? QuelboTextUtil::standardizedPath(*selected) : QString();
    const bool dirty = model.documentState().isDirty();
    // The rows as they are shown: nothing to lay out or redraw.
    if (!rows.isEmpty() && stack_->currentWidget() == list_ && rows == rows_ && gitChanges == gitChanges_
        && selectedKey == selectedKey_ && dirty == dirty_ && listedInk_ == ink())
        return;
    rows_ = std::move(rows);
    gitChanges_ = std::move(gitChanges);
    selectedKey_ = selectedKey;
    dirty_ = dirty;
    listedInk_ = ink();
    if (rows_.isEmpty()) {
        showEmptyState(searching);
        return;
    }
    list_->setRowCount(int(rows_.size()));
    stack_->setCurrentWidget(list_);
}

void QuelboProjectPanel::showEmptyState(bool searching)
{
    const QString text = models_.workspace.projectTree().searchText();
    const QString message = searching ? QStringLiteral("No files match \u201C") + text + QStringLiteral("\u201D.")
                                      : QStringLiteral("This project has no files yet.");
    list_->setRowCount(0);
    if (emptyState_ && emptyMessage_ == message) {
        stack_->setCurrentWidget(emptyState_);
        return;
    }
    if (emptyState_) {
        stack_->removeWidget(emptyState_);
        emptyState_->deleteLater();
    }
    const QPointer<QuelboWorkspaceModel> weak(&models_.workspace);
    const auto reload = QuelboActionEmptyState::Action(QStringLiteral("Reload the tree"), std::nullopt, [weak] {
        if (weak)
            weak->refreshProjectTree();
    });
    QList<QuelboActionEmptyState::Action> actions;
    std::optional<QString> footnote;
    if (searching) {
        actions << QuelboActionEmptyState::Action(QStringLiteral("Clear the search"), std::nullopt, [weak] {
            if (weak)
                weak->projectTree().setSearchText(QString());
        });
    } else {
        const QString shortcut = QuelboKeymap::text(QuelboShortcutID::hintNewPythonFile);
        actions << QuelboActionEmptyState::Action(QStringLiteral("New Python file"),
                                                  shortcut.isEmpty() ? std::nullopt : std::optional(shortcut), [weak] {
                                                      if (weak)
                                                          QuelboWorkspaceOperations::createPythonFile(*weak);
                                                  });
        footnote = QStringLiteral("Files you add on disk appear here as soon as the tree is reloaded.");
    }
    actions << reload;
    emptyState_ = new QuelboActionEmptyState(ink(), message, actions, footnote, this);
    emptyMessage_ = message;
    stack_->addWidget(emptyState_);
    stack_->setCurrentWidget(emptyState_);
}

void QuelboProjectPanel::activate(const QuelboFileNode &node, bool isOpen)
{
    if (node.isDirectory) {
        const QString key = node.id();
        openState_.insert(key, !isOpen);
        if (!isOpen && !node.children && !lazyChildren_.contains(key)) {
            lazyRequested_.insert(key);
            // At hand when listed since the last rebuild; else childrenLoaded brings it.
            if (auto children = models_.workspace.projectTree().loadChildren(node.url))
                lazyChildren_.insert(key, *children);
        }
        refreshNow();
        return;
    }
    // The model's open guards itself: the diff and history panes close, the
    // selection generation moves on, and unsaved changes are resolved first
    // unless the dirty file is the one clicked.
    models_.workspace.editorTabs().openFile(node.url);
}

void QuelboProjectPanel::rootsDidChange()
{
    // A rebuilt tree drops what was listed lazily; folders still open are listed afresh.
    lazyChildren_.clear();
    const QSet<QString> requested = std::exchange(lazyRequested_, {});
    for (const QString &key : requested) {
        if (!openState_.value(key, false))
            continue;
        lazyRequested_.insert(key);
        if (auto children = models_.workspace.projectTree().loadChildren(QUrl::fromLocalFile(key)))
            lazyChildren_.insert(key, *children);
    }
    scheduleRefresh();
}

void QuelboProjectPanel::childrenDidLoad(const QUrl &folder)
{
    const QString key = QuelboTextUtil::standardizedPath(folder);
    if (!lazyRequested_.contains(key))
        return;
    if (auto children = models_.workspace.projectTree().loadedChildren(folder))
        lazyChildren_.insert(key, *children);
    scheduleRefresh();
}

QuelboProjectRow QuelboProjectPanel::rowView(const QuelboProjectTreeRow &item) const
{
    const bool selected = !item.node.isDirectory && item.node.id() == selectedKey_;
    return QuelboProjectRow{item.node,
                            item.depth,
                            ink(),
                            selected,
                            item.isOpen,
                            QuelboProjectGit::change(gitChanges_, models_.workspace.projectURL(), item.node.url),
                            selected && dirty_,
                            {}};
}

void QuelboProjectPanel::paintRow(QPainter &painter, const QRect &rect, int row, bool) const
{
    if (row < 0 || row >= rows_.size())
        return;
    const QuelboProjectTreeRow &item = rows_[row];
    if (item.kind == QuelboProjectTreeRow::Kind::empty)
        QuelboProjectEmptyFolderRow{item.depth, ink()}.paint(painter, rect);
    else
        rowView(item).paint(painter, rect, list_->viewport());
}

QString QuelboProjectPanel::rowTooltip(int row) const
{
    if (row < 0 || row >= rows_.size() || rows_[row].kind != QuelboProjectTreeRow::Kind::node)
        return {};
    return rowView(rows_[row]).tooltip();
}

QString QuelboProjectPanel::rowAccessibleText(int row) const
{
    if (row < 0 || row >= rows_.size())
        return {};
    if (rows_[row].kind == QuelboProjectTreeRow::Kind::empty)
        return QuelboProjectEmptyFolderRow::accessibilityLabel();
    return rowView(rows_[row]).accessibilityLabel();
}
