/*
 * Shows an unfinished Git operation and passes the user's choices on to the repository controller.
 * The constructor builds the widgets and wires them up, and refresh() then derives every text,
 * colour and enabled state from the Git model and the working-tree controller. The button handlers
 * change no widget themselves: the banner follows the changed signals of those two objects and the
 * row signals of its conflicts model. Opening and resolving a file go through openConflict() and
 * markResolved(), whichever key, press or menu item asked for it.
 */
#include "QuelboConflictBanner.h"

#include "QuelboConflictRowDelegate.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/vcs/QuelboGitStatusRules.h"
#include "apps/quelbo/vcs/model/QuelboGitConflictsModel.h"
#include "apps/quelbo/vcs/model/QuelboGitController.h"
#include "apps/quelbo/vcs/model/QuelboGitWorkingTreeController.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"
#include "apps/quelbo/workspace/chrome/QuelboFlowLayout.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/model/QuelboDocumentSavingModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"
#include "apps/quelbo/vcs/model/QuelboGitModel.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int listMaximumHeight = 120;

void setTextColour(QWidget *widget, const QColor &colour)
{
    // Works on a copy of the palette, so the widget's other colours stay as they are. Labels draw
    // their text with WindowText and buttons with ButtonText, so setting all three roles lets one
    // helper serve different widgets.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}
} // namespace

QString QuelboConflictBanner::title(std::optional<QuelboGitConflictOperation> operation, bool conflicted)
{
    // With no known operation the merge name stands in, so conflicted files still get a heading. A
    // rebase without conflicts gives its operation name followed by " in progress".
    const QString name = QuelboGitConflict::operationName(operation.value_or(QuelboGitConflictOperation::merge));
    return name + (conflicted ? QStringLiteral(" conflicts") : QStringLiteral(" in progress"));
}

std::optional<QString> QuelboConflictBanner::abortTitle(std::optional<QuelboGitConflictOperation> operation)
{
    // An empty result makes refresh() hide the abort button.
    if (!operation)
        return std::nullopt;
    return QuelboGitConflict::abortTitle(*operation);
}

QString QuelboConflictBanner::continueTitle(QuelboGitConflictOperation operation)
{
    // A merge ends in a single commit, so its button says so; the other operations carry on with
    // their remaining steps.
    if (operation == QuelboGitConflictOperation::merge)
        return QStringLiteral("Commit Merge");
    return QStringLiteral("Continue ") + QuelboGitConflict::operationName(operation);
}

QuelboConflictBanner::QuelboConflictBanner(Models models, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , models_(std::move(models))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(QuelboSpacing::regular, QuelboSpacing::regular, QuelboSpacing::regular, QuelboSpacing::medium); // the bottom hairline below the inset
    column->setSpacing(QuelboSpacing::small);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(QuelboSpacing::small);
    mark_ = new QLabel(this);
    titleRow->addWidget(mark_);
    title_ = new QuelboElidedLabel(Qt::ElideRight, this);
    title_->setFont(QuelboStyle::font(QuelboTextSize::body, QFont::DemiBold));
    // Neither the title nor the count has a stretch factor, so the count stays right behind the
    // title and the stretch after them takes the spare width.
    titleRow->addWidget(title_, 0);
    count_ = new QLabel(this);
    count_->setFont(QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true));
    titleRow->addWidget(count_);
    titleRow->addStretch(1);
    titleRow->addSpacing(QuelboSpacing::regular);
    column->addLayout(titleRow);

    // What to do next, or why the last step was refused: whole, wrapped and selectable.
    message_ = new QLabel(this);
    message_->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Status text may hold angle brackets or other markup characters. Plain text shows them
    // literally, where QLabel's default would guess at rich text.
    message_->setTextFormat(Qt::PlainText);
    column->addWidget(message_);

    // In a narrow panel the buttons wrap onto further rows, each whole.
    auto *buttons = new QuelboFlowLayout(Qt::AlignRight);
    buttons->setSpacing(QuelboSpacing::small);
    const QPointer<QuelboConflictBanner> self(this);
    // The action is a pointer to a member function of QuelboGitController. The click handler
    // copies it together with self, because both are locals of this constructor and are gone by
    // the time of a click.
    const auto button = [&](auto action) {
        auto *made = new QPushButton(this);
        made->setFont(QuelboStyle::font(QuelboTextSize::footnote));
        connect(made, &QPushButton::clicked, this, [self, action] {
            if (self)
                (self->models_.repository.*action)();
        });
        buttons->addWidget(made);
        return made;
    };
    // The order of these calls is the order of the buttons in the layout. Abort and continue get
    // their texts in refresh(), since those depend on the operation; the skip text is fixed.
    abort_ = button(&QuelboGitController::abortGitMergeOrRebase);
    skip_ = button(&QuelboGitController::skipGitOperation);
    skip_->setText(QStringLiteral("Skip Commit"));
    continue_ = button(&QuelboGitController::continueGitOperation);
    column->addLayout(buttons);

    conflicts_ = new QuelboGitConflictsModel(models_.git, this);
    list_ = new QuelboThemedListView(this);
    list_->setAccessibleName(QStringLiteral("Conflicted files"));
    delegate_ = new QuelboConflictRowDelegate(list_);
    list_->setItemDelegate(delegate_);
    list_->setUniformItemSizes(true);
    list_->setModel(conflicts_);
    // With neither the list nor its viewport filling its background, the tint painted by
    // paintEvent() shows through behind the rows.
    list_->viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);
    // Return and a press on the path open the file; Space and the button
    // mark it resolved, as Space stages a row of the changes.
    list_->isRowControl = [this](const QModelIndex &index, const QPoint &at) {
        // The delegate paints the button at this same rectangle, so the area that reacts to a
        // press matches what is drawn.
        return QuelboConflictRowDelegate::resolveButtonRect(list_->visualRect(index)).contains(at);
    };
    list_->setSpaceToggles(true);
    connect(list_, &QuelboThemedListView::rowControlClicked, this, [this](const QModelIndex &index) { markResolved(index.row()); });
    connect(list_, &QuelboThemedListView::rowToggled, this, [this](const QModelIndex &index) { markResolved(index.row()); });
    connect(list_, &QuelboThemedListView::rowActivated, this,
            [this](const QModelIndex &index, const std::optional<QPoint> &) { openConflict(index.row()); });
    connect(list_, &QuelboThemedListView::rowContextMenuRequested, this, [this](const QModelIndex &index, const QPoint &at) {
        auto *menu = new QMenu(this);
        // popup() returns at once, so the menu has to live on the heap; this attribute deletes it
        // once it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const int row = index.row();
        connect(menu->addAction(QStringLiteral("Open")), &QAction::triggered, this, [this, row] { openConflict(row); });
        // The key is shown, not installed: Space in the open menu picks its highlighted item.
        QAction *resolve = menu->addAction(QuelboConflictRowDelegate::resolveTitle + QStringLiteral("\tSpace"));
        resolve->setToolTip(QStringLiteral("Save this file and stage it as resolved"));
        // Read once, as the menu opens. An operation may start while the menu is up, so
        // markResolved() asks again when the item is chosen.
        resolve->setEnabled(!models_.git.state().gitOperationInProgress);
        connect(resolve, &QAction::triggered, this, [this, row] { markResolved(row); });
        menu->popup(at);
    });
    // Rows in and out change the list's height with them.
    connect(conflicts_, &QAbstractItemModel::rowsInserted, this, &QuelboConflictBanner::scheduleRefresh);
    connect(conflicts_, &QAbstractItemModel::rowsRemoved, this, &QuelboConflictBanner::scheduleRefresh);
    column->addWidget(list_);

    refreshOn(models_.git, &QuelboGitModel::changed);
    refreshOn(models_.workingTree, &QuelboGitWorkingTreeController::changed);
    // Comes last because refresh() uses the labels, buttons, delegate and list made above.
    refreshNow();
}

QRect QuelboConflictBanner::resolveButtonRect(int row) const
{
    return QuelboConflictRowDelegate::resolveButtonRect(list_->visualRect(conflicts_->index(row)));
}

void QuelboConflictBanner::openConflict(int row)
{
    // Turns away -1 and rows that have since left the model.
    if (row < 0 || row >= conflicts_->rowCount())
        return;
    // Conflict paths are resolved against the project folder: with a project at /work/app, the row
    // src/a.cpp opens /work/app/src/a.cpp.
    const QUrl url = QUrl::fromLocalFile(QDir(models_.projectURL.toLocalFile()).filePath(conflicts_->rowAt(row)));
    models_.documents.openFile(url, 1);
}

void QuelboConflictBanner::markResolved(int row)
{
    // The delegate only draws the button dimmed while Git is busy. This check is what stops a
    // press or the Space key from starting a second operation.
    if (row < 0 || row >= conflicts_->rowCount() || models_.git.state().gitOperationInProgress)
        return;
    models_.repository.markGitConflictResolved(conflicts_->rowAt(row));
}

void QuelboConflictBanner::refresh()
{
    const auto &git = models_.git.state();
    // The operation comes from the working-tree controller, but the conflicted paths and the busy
    // flag come from the Git model. Either can change without the other, which is why the
    // constructor listens to both.
    const auto operation = models_.workingTree.gitConflictOperation();
    const bool busy = git.gitOperationInProgress;

    // The pixmap is made anew each time because its colour and its pixel density are fixed once it
    // is rendered.
    mark_->setPixmap(QuelboIcons::pixmap(QuelboIcon("exclamationmark.triangle.fill"), ink().colour(QuelboColourRole::highlight), 12, devicePixelRatioF()));
    // This number steers the rest. With 2 conflicted paths the title ends in " conflicts", the
    // count reads 2 and the continue button is disabled; with 0 the title ends in " in progress",
    // the count is empty and continuing is possible unless Git is busy.
    const qsizetype conflicted = git.gitConflictPaths.size();
    title_->setText(title(operation, conflicted > 0));
    title_->setColour(ink().colour(QuelboColourRole::text));
    count_->setText(conflicted > 0 ? QString::number(conflicted) : QString());
    setTextColour(count_, ink().colour(QuelboColourRole::muted));
    // The latest word of the repository, or what the operation waits for.
    message_->setText(git.gitStatus.isEmpty() && operation ? QuelboGitStatusRules::gitOperationHint(*operation, conflicted)
                                                           : git.gitStatus);
    setTextColour(message_, ink().colour(QuelboColourRole::muted));
    const auto abort = abortTitle(operation);
    abort_->setVisible(abort.has_value());
    abort_->setText(abort.value_or(QString()));
    abort_->setEnabled(!busy);
    // Conflicts can be listed while the operation is unknown. There is then nothing to continue,
    // so the button is hidden and its text emptied.
    continue_->setVisible(operation.has_value());
    continue_->setText(operation ? continueTitle(*operation) : QString());
    // Git refuses to go on while a file is conflicted; the message above says so.
    continue_->setEnabled(!busy && conflicted == 0);
    continue_->setDefault(operation.has_value() && conflicted == 0);
    // A merge has no separate commit to skip. The operation is tested first, so an empty optional
    // is not dereferenced.
    skip_->setVisible(operation && *operation != QuelboGitConflictOperation::merge);
    skip_->setEnabled(!busy);

    // The delegate paints from its own copies of the colours and the busy flag, so they must be
    // handed over before the viewport is repainted.
    delegate_->setLook(ink(), busy);
    list_->viewport()->update();
    const int rowsHeight = conflicts_->rowCount() * QuelboConflictRowDelegate::rowHeight;
    // The list is as high as its rows up to the limit: 3 rows of 24 make 72, while 6 rows would
    // make 144 and are held to 120, so five show at once. No rows give height 0.
    list_->setFixedHeight(qMin(listMaximumHeight, rowsHeight));
    update();
}

void QuelboConflictBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The tint goes down first, so the divider at the bottom edge is drawn over it.
    painter.fillRect(rect(), QuelboChromeColors::withOpacity(ink().colour(QuelboColourRole::highlight), 0.08));
    QuelboChromePainting::drawBottomRule(painter, rect(), ink().colour(QuelboColourRole::divider));
}
