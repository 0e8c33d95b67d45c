/*
 * Connects the bookmarks model to a list with two commands above it and an empty page in its place
 * when there is nothing to list. Changes are made through the model, whose changed signal leads
 * back to refresh(), where the enabled commands, the colours and the visible page are worked out
 * anew. The list tells a click on the remove button from one on the row by asking isRowControl, so
 * one leads to removal and the other to openBookmark().
 */
#include "QuelboBookmarksPanel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentSavingModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"

#include "QuelboBookmarkDelegate.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedScrollView.h"
#include "apps/quelbo/workspace/chrome/QuelboKeymap.h"
#include "apps/quelbo/workspace/chrome/QuelboLocalBar.h"
#include "apps/quelbo/workspace/chrome/QuelboLocalCommand.h"
#include "apps/quelbo/workspace/model/QuelboBookmarksListModel.h"
#include "apps/quelbo/workspace/model/QuelboBookmarksModel.h"

#include <QFileInfo>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Adds the shortcut behind a middle dot, or returns the text unchanged when the keymap has no text
// for the key.
QString tooltipWithKey(const QString &text, QuelboShortcutID key)
{
    const QString shortcut = QuelboKeymap::text(key);
    return shortcut.isEmpty() ? text : text + QStringLiteral(" \u00B7 ") + shortcut;
}
} // namespace

QString QuelboBookmarksPanel::breakpointLabel(const QuelboBookmark &entry)
{
    if (entry.kind != QuelboBookmark::Kind::breakpoint)
        return {};
    return entry.condition ? QStringLiteral("if ") + *entry.condition : QStringLiteral("Breakpoint");
}

QuelboBookmarksPanel::QuelboBookmarksPanel(Models models, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , models_(std::move(models))
{
    // The selected file decides which commands are enabled, and the entries decide between the
    // list and the empty page, so both signals have to reach refresh().
    refreshOn(models_.tabs, &QuelboEditorTabsModel::selectedFileChanged);
    refreshOn(models_.bookmarks, &QuelboBookmarksModel::changed);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new QuelboLocalBar(ink(), this, QuelboLocalBar::Rows::wrap);
    // The command callbacks hold the model weakly and do nothing once it is gone.
    const QPointer<QuelboBookmarksModel> weak(&models_.bookmarks);
    add_ = new QuelboLocalCommand(QStringLiteral("Add bookmark"), QuelboIcon("plus"), ink(), false, std::nullopt, [weak] {
        if (weak)
            weak->addBookmarkAtCursor();
    }, bar);
    add_->setToolTip(tooltipWithKey(QStringLiteral("Add bookmark at the current cursor"), QuelboShortcutID::hintAddBookmark));
    breakpoint_ = new QuelboLocalCommand(QStringLiteral("Breakpoint"), QuelboIcon("circle.fill"), ink(), false, breakpointColour(), [weak] {
        if (weak)
            weak->toggleBreakpointAtCursor();
    }, bar);
    breakpoint_->setToolTip(tooltipWithKey(QStringLiteral("Toggle breakpoint at the current line"), QuelboShortcutID::hintToggleBreakpoint));
    bar->addWidget(add_);
    bar->addWidget(breakpoint_);
    column->addWidget(bar);

    auto *body = new QWidget(this);
    stack_ = new QStackedLayout(body);
    entries_ = new QuelboBookmarksListModel(models_.bookmarks, this);
    list_ = new QuelboThemedListView(body);
    list_->setVerticalPadding(4);
    // Tells the view that the rows share one size, so it needn't measure each of them; a delegate
    // with rows of different heights would break this.
    list_->setUniformItemSizes(true);
    list_->setAccessibleName(QStringLiteral("Bookmarks"));
    delegate_ = new QuelboBookmarkDelegate(list_);
    list_->setItemDelegate(delegate_);
    list_->setModel(entries_);
    // The remove button is a control of its own: a click there neither
    // chooses the row nor opens its place.
    list_->isRowControl = [this](const QModelIndex &index, const QPoint &position) {
        // The row's rectangle and the click position are both in viewport coordinates, so they can
        // be compared directly.
        return QuelboBookmarkDelegate::removeRect(list_->visualRect(index)).contains(position);
    };
    connect(list_, &QuelboThemedListView::rowControlClicked, this, [this](const QModelIndex &index, const QPoint &) {
        if (!index.isValid())
            return;
        // A copy: removing the entry takes its row out of the list.
        const QuelboBookmark entry = entries_->rowAt(index.row());
        models_.bookmarks.removeBookmark(entry);
    });
    // A click, Return or Space opens the entry's file at its line.
    connect(list_, &QuelboThemedListView::rowActivated, this, [this](const QModelIndex &index, const std::optional<QPoint> &) {
        if (index.isValid())
            openBookmark(entries_->rowAt(index.row()));
    });
    stack_->addWidget(list_);
    const QString shortcut = QuelboKeymap::text(QuelboShortcutID::hintAddBookmark);
    empty_ = new QuelboActionEmptyState(ink(), QStringLiteral("No bookmarks in this project."),
                                        {QuelboActionEmptyState::Action(QStringLiteral("Add at cursor"),
                                                                        shortcut.isEmpty() ? std::nullopt : std::optional(shortcut),
                                                                        [weak] {
                                                                            if (weak)
                                                                                weak->addBookmarkAtCursor();
                                                                        })},
                                        QStringLiteral("Bookmarks appear here with their file:line reference."), body);
    // A short panel scrolls its help rather than cutting it.
    emptyPage_ = new QuelboThemedScrollView(Qt::Vertical, empty_, body);
    stack_->addWidget(emptyPage_);
    column->addWidget(body, 1);
    // Comes last because refresh() uses the commands, the delegate, the list and both pages made
    // above.
    refreshNow();
}

QRect QuelboBookmarksPanel::removeRect(int row) const
{
    return QuelboBookmarkDelegate::removeRect(list_->visualRect(entries_->index(row)));
}

void QuelboBookmarksPanel::refresh()
{
    const auto &selected = models_.tabs.selectedFileURL();
    add_->setEnabled(selected.has_value());
    // Breakpoints are offered for Python files only. The suffix is lowered first, so "MAIN.PY"
    // counts too, while a file without a suffix leaves the command disabled.
    breakpoint_->setEnabled(selected && QFileInfo(selected->path()).suffix().toLower() == QStringLiteral("py"));
    // The delegate gets the current colours before the repaint is requested, so the rows are drawn
    // with them.
    delegate_->setInk(ink());
    list_->viewport()->update();
    const auto &entries = models_.bookmarks.bookmarks();
    // The cast gives both branches of the conditional the common type QWidget pointer.
    stack_->setCurrentWidget(entries.isEmpty() ? emptyPage_ : static_cast<QWidget *>(list_));
}

void QuelboBookmarksPanel::openBookmark(const QuelboBookmark &entry)
{
    // The entry's path is joined to the project's folder: "/work/demo" and "src/a.py" give
    // "/work/demo/src/a.py". Only the line is handed on, not the column.
    models_.tabs.openFile(QUrl::fromLocalFile(models_.projectURL.toLocalFile() + u'/' + entry.relativePath), entry.line);
}
