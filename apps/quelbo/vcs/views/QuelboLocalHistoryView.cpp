/*
 * Shows a file's local history as a header over a body, which is a status panel or, once there are
 * saved versions, a splitter with the version list and a comparison. State comes in through
 * setState, which refreshes both parts; presses and keys go out through the actions and do not
 * alter the state here. rebuildBody makes the splitter when versions first appear, and rebuildRows
 * then updates it in place for later listings. The splitter, list and comparison pointers are set
 * and cleared together, so testing one tells which kind of body is showing.
 */
#include "QuelboLocalHistoryView.h"

#include "QuelboGitWorkingTreeDiffView.h"
#include "QuelboLocalHistorySnapshotDelegate.h"
#include "QuelboVcsStatusPanel.h"

#include "apps/quelbo/vcs/QuelboLocalHistorySnapshotsModel.h"

#include "apps/quelbo/foundation/QuelboIconName.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboRuledBar.h"
#include "apps/quelbo/workspace/chrome/QuelboToolIcon.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/viewkit/QuelboWindowIconButton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int headerHeight = 28;
// The list can be dragged between 180 and 280 wide and the comparison shrinks no further than 420,
// so with both showing the split needs at least 180 + 1 + 420 = 601 pixels, counting its handle.
constexpr int listMinimum = 180;
constexpr int listIdeal = 220;
constexpr int listMaximum = 280;
constexpr int comparisonMinimum = 420;

void setTextColour(QWidget *widget, const QColor &colour)
{
    // Edits a copy of the widget's own palette, so its other colour roles stay as they were.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace

QuelboLocalHistoryView::QuelboLocalHistoryView(const QuelboLocalHistoryState &state, const QuelboChromeColors &ink, Actions actions,
                                               QWidget *parent)
    : QWidget(parent)
    , state_(state)
    , ink_(ink)
    , actions_(std::move(actions))
    , snapshots_(new QuelboLocalHistorySnapshotsModel(this))
{
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);

    header_ = new QuelboRuledBar(this);
    header_->setFixedHeight(headerHeight);
    header_->setObjectName(QStringLiteral("historyHeader"));
    auto *row = new QHBoxLayout(header_);
    row->setContentsMargins(QuelboSpacing::medium, 0, QuelboSpacing::medium, QuelboSpacing::hairline);
    row->setSpacing(QuelboSpacing::regular);
    headerIcon_ = new QuelboToolIcon(QuelboIcon("clock.arrow.circlepath"), header_);
    row->addWidget(headerIcon_);
    headerTitle_ = new QLabel(QStringLiteral("Local History"), header_);
    headerTitle_->setObjectName(QStringLiteral("historyTitle"));
    headerTitle_->setFont(QuelboStyle::font(QuelboTextSize::callout, QFont::DemiBold));
    row->addWidget(headerTitle_);
    headerPath_ = new QuelboElidedLabel(Qt::ElideMiddle, header_);
    headerPath_->setFont(QuelboStyle::font(QuelboTextSize::body, QFont::Normal, true));
    headerPath_->setColour(ink_.colour(QuelboColourRole::muted));
    headerPath_->setObjectName(QStringLiteral("historyPath"));
    row->addWidget(headerPath_);
    row->addSpacing(QuelboSpacing::regular);
    row->addStretch(1);
    // Without a restore action there is no button at all, which is why later code tests the
    // pointer before using it.
    if (actions_.restoreSnapshot) {
        restoreButton_ = new QPushButton(QStringLiteral("Restore This Version"), header_);
        restoreButton_->setObjectName(QStringLiteral("restoreSnapshot"));
        restoreButton_->setFont(QuelboStyle::font(QuelboTextSize::footnote));
        restoreButton_->setFixedHeight(QuelboControlSize::rowButton);
        // Reached by Tab from the list and the comparison; a click leaves the focus where it is.
        restoreButton_->setFocusPolicy(Qt::TabFocus);
        restoreButton_->setToolTip(QStringLiteral("Replace the file with the selected saved version"));
        // The hash is worked out at the press rather than captured here, so the press restores
        // whichever version the state selects by then.
        connect(restoreButton_, &QPushButton::clicked, this, [this] {
            if (const auto hash = restorableSnapshot(state_))
                actions_.restoreSnapshot(*hash);
        });
        row->addWidget(restoreButton_);
    }
    closeButton_ = new QuelboWindowIconButton(QuelboIcon("xmark"), QSize(22, 20), 10, ink_, [this] {
        if (actions_.close)
            actions_.close();
    }, header_);
    closeButton_->setObjectName(QStringLiteral("closeHistory"));
    closeButton_->setHelp(QStringLiteral("Close Local History and return to the editor"));
    row->addWidget(closeButton_);
    column_->addWidget(header_);
    // This stretch stays last in the column. rebuildBody inserts at count() - 1, so with the
    // header and the stretch present (count 2) the body lands at index 1, between them.
    column_->addStretch(0);

    rebuildHeader();
    rebuildBody();
}

QString QuelboLocalHistoryView::savedAtText(const QDateTime &savedAt)
{
    return QuelboLocalHistorySnapshotsModel::savedAtText(savedAt);
}

std::optional<QString> QuelboLocalHistoryView::restorableSnapshot(const QuelboLocalHistoryState &state)
{
    const auto *listing = state.as<QuelboLocalHistoryListing>();
    // Restoring needs a selected version, its comparison and, below, its text. A version that is
    // selected while its diff is still absent gives none, so the button stays disabled until the
    // comparison is there.
    if (!listing || !listing->selectedID || !listing->diff)
        return std::nullopt;
    for (const auto &snapshot : listing->snapshots) {
        if (snapshot.contentHash == *listing->selectedID)
            return snapshot.content ? std::optional<QString>(snapshot.contentHash) : std::nullopt;
    }
    return std::nullopt;
}

void QuelboLocalHistoryView::setState(const QuelboLocalHistoryState &state)
{
    if (state == state_)
        return;
    state_ = state;
    rebuildHeader();
    rebuildBody();
}

void QuelboLocalHistoryView::setColors(const QuelboChromeColors &ink)
{
    if (ink == ink_)
        return;
    // Stored before the rebuilds below, which read their colours from here.
    ink_ = ink;
    closeButton_->setColors(ink_);
    rebuildHeader();
    if (split_) {
        // The list keeps its place and current row in the new colours.
        QPalette splitPalette = split_->palette();
        splitPalette.setColor(QPalette::Window, ink_.colour(QuelboColourRole::divider));
        split_->setPalette(splitPalette);
        // The delegate keeps its own copy of the colours and setInk repaints nothing, so the
        // viewport is updated by hand.
        delegate_->setInk(ink_);
        list_->viewport()->update();
        comparison_->setColors(ink_);
    } else {
        delete body_;
        rebuildBody();
    }
    update();
}

void QuelboLocalHistoryView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ink_.colour(QuelboColourRole::canvas));
}

void QuelboLocalHistoryView::rebuildHeader()
{
    header_->setRuleColour(ink_.colour(QuelboColourRole::hairline));
    setTextColour(headerIcon_, ink_.colour(QuelboColourRole::highlight));
    setTextColour(headerTitle_, ink_.colour(QuelboColourRole::text));
    closeButton_->setColour(ink_.colour(QuelboColourRole::muted));
    headerPath_->setColour(ink_.colour(QuelboColourRole::muted));
    headerPath_->setText(state_.isHidden() ? QString() : std::visit(
                                                             [](const auto &s) -> QString {
                                                                 // Decided at compile time for each kind of state:
                                                                 // one with a path shows it, and one without still
                                                                 // compiles and gives an empty label.
                                                                 if constexpr (requires { s.path; })
                                                                     return s.path;
                                                                 else
                                                                     return {};
                                                             },
                                                             state_.value));
    headerPath_->setVisible(!state_.isHidden());
    if (restoreButton_) {
        const auto *listing = state_.as<QuelboLocalHistoryListing>();
        // Visible as soon as there are versions but enabled only for a restorable one, so the
        // button keeps its place in the header while a comparison is being read.
        restoreButton_->setVisible(listing && !listing->snapshots.isEmpty());
        restoreButton_->setEnabled(restorableSnapshot(state_).has_value());
    }
}

void QuelboLocalHistoryView::rebuildBody()
{
    const auto *listing = state_.as<QuelboLocalHistoryListing>();
    // Updating the existing splitter keeps the list's focus and the divider where the user left
    // them; building a new one would lose both.
    if (listing && !listing->snapshots.isEmpty() && split_) {
        rebuildRows();
        return;
    }
    // The list, its delegate and the comparison are descendants of the splitter and are destroyed
    // with it, so the pointers are cleared before anything tests them. The delegate is used only
    // while the splitter exists.
    delete body_;
    split_ = nullptr;
    list_ = nullptr;
    comparison_ = nullptr;
    // A hidden state matches none of the branches below, so this stays null and no body is
    // inserted.
    QWidget *made = nullptr;
    using State = QuelboLocalHistoryState;
    const QColor idle = ink_.colour(QuelboColourRole::muted);
    if (const auto *loading = state_.as<State::Loading>()) {
        made = new QuelboVcsStatusPanel({true, QuelboIcon("clock.arrow.circlepath"), ink_.colour(QuelboColourRole::highlight),
                                         QStringLiteral("Loading local history\u2026"), loading->path},
                                        ink_, this);
    } else if (const auto *failed = state_.as<State::Failed>()) {
        made = new QuelboVcsStatusPanel({false, QuelboIcon("clock.badge.questionmark"), idle, QStringLiteral("Local History unavailable"),
                                         failed->path + QLatin1Char('\n') + failed->message},
                                        ink_, this);
    } else if (listing && listing->snapshots.isEmpty()) {
        made = new QuelboVcsStatusPanel({false, QuelboIcon("clock.badge.questionmark"), idle, QStringLiteral("No saved snapshots"),
                                         QStringLiteral("Save ") + listing->path + QStringLiteral(" to start its local history.")},
                                        ink_, this);
    } else if (listing) {
        split_ = new QSplitter(Qt::Horizontal, this);
        split_->setObjectName(QStringLiteral("historySplit"));
        split_->setChildrenCollapsible(false);
        split_->setHandleWidth(1);
        QPalette splitPalette = split_->palette();
        splitPalette.setColor(QPalette::Window, ink_.colour(QuelboColourRole::divider));
        split_->setPalette(splitPalette);

        list_ = new QuelboThemedListView(split_);
        list_->setObjectName(QStringLiteral("snapshotList"));
        list_->setAccessibleName(QStringLiteral("Saved versions"));
        list_->setVerticalPadding(QuelboLocalHistorySnapshotDelegate::inset);
        delegate_ = new QuelboLocalHistorySnapshotDelegate(ink_, list_);
        list_->setItemDelegate(delegate_);
        list_->setUniformItemSizes(true);
        // The model belongs to this view and not to the list, so it outlives the splitter when a
        // status panel takes over.
        list_->setModel(snapshots_);
        list_->viewport()->setCursor(Qt::PointingHandCursor);
        // The arrows, Home, End and type-ahead choose a version as a press does.
        connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
            // Nothing is asked for when rebuildRows itself moved the row, when the new current row
            // is not selected, or when the state already selects that version. Otherwise, moving
            // from row 0 to row 2 asks for the version in row 2.
            const auto *listing = state_.as<QuelboLocalHistoryListing>();
            const auto snapshot = snapshotAt(current.row());
            if (!followingSelection_ && snapshot && list_->selectionModel()->isSelected(current)
                && !(listing && listing->selectedID == snapshot->contentHash))
                chooseSnapshot(current.row());
        });
        connect(list_, &QuelboThemedListView::rowActivated, this,
                [this](const QModelIndex &index, const std::optional<QPoint> &) { chooseSnapshot(index.row()); });
        list_->setMinimumWidth(listMinimum);
        list_->setMaximumWidth(listMaximum);
        split_->addWidget(list_);

        // Starts hidden and gets its diff from rebuildRows. Its own header is turned off because
        // this view has one, so the close action can be empty.
        comparison_ = new QuelboGitWorkingTreeDiffView(QuelboGitWorkingTreeDiffState::hidden(), ink_, [] {},
                                                       {QStringLiteral("Local History"), QStringLiteral("Saved Version"),
                                                        QStringLiteral("Current")},
                                                       false, split_);
        comparison_->setObjectName(QStringLiteral("historyComparison"));
        comparison_->setMinimumWidth(comparisonMinimum);
        split_->addWidget(comparison_);
        // Extra width goes to the comparison as the window grows, while the list keeps its width.
        split_->setStretchFactor(0, 0);
        split_->setStretchFactor(1, 1);
        split_->setSizes({listIdeal, 100000});
        made = split_;
        // Must follow the creation of the list and the comparison, since it uses both without
        // testing them.
        rebuildRows();
        // The list of versions is what the user came for: it takes the
        // keyboard once its layout shows it, whatever held the keyboard while
        // the versions were read (the editor card, a closing menu).
        list_->installEventFilter(this);
    }
    body_ = made;
    if (made)
        column_->insertWidget(column_->count() - 1, made, 1);
}

bool QuelboLocalHistoryView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == list_ && event->type() == QEvent::Show) {
        // Only the first showing matters; with the filter gone, later ones do not pull the
        // keyboard back to the list.
        list_->removeEventFilter(this);
        // After the events already queued: a menu that chose the command
        // gives the keyboard back to where it was as it closes.
        QTimer::singleShot(0, list_, [list = list_] {
            if (!QApplication::activeModalWidget())
                list->setFocus(Qt::OtherFocusReason);
        });
    }
    return QWidget::eventFilter(watched, event);
}

// The widgets Tab visits, in order, without those that are absent, hidden or disabled. While no
// comparison is loaded the list is the only stop, because its panes do not exist and Restore is
// disabled.
QList<QWidget *> QuelboLocalHistoryView::keyboardStops() const
{
    QList<QWidget *> stops;
    for (QWidget *stop : {static_cast<QWidget *>(list_), comparison_ ? comparison_->panes() : nullptr,
                          static_cast<QWidget *>(restoreButton_)})
        if (stop && stop->isVisibleTo(this) && stop->isEnabled())
            stops << stop;
    return stops;
}

bool QuelboLocalHistoryView::focusNextPrevChild(bool next)
{
    // Tab and Shift+Tab go round the list, the comparison and Restore, and
    // stay in the pane.
    const QList<QWidget *> stops = keyboardStops();
    QWidget *focused = QApplication::focusWidget();
    for (qsizetype i = 0; i < stops.size(); ++i) {
        // The focus may sit on a child inside a stop, such as one of the comparison's inner
        // widgets, so an ancestor counts as the current stop too.
        if (stops[i] == focused || stops[i]->isAncestorOf(focused)) {
            // Going back adds size - 1 instead of subtracting 1, which keeps the index from
            // turning negative. With three stops, back from the first is (0 + 2) % 3 = 2 and
            // forward from the last is (2 + 1) % 3 = 0.
            stops[(i + (next ? 1 : stops.size() - 1)) % stops.size()]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    // Reached when the focus is on none of the stops, as with no stops at all; Qt's usual order
    // then applies.
    return QWidget::focusNextPrevChild(next);
}

void QuelboLocalHistoryView::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the pane as its close button does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && actions_.close) {
        // Returning without the base call leaves the event accepted, so no parent widget acts on
        // the same Escape.
        actions_.close();
        return;
    }
    QWidget::keyPressEvent(event);
}

std::optional<QuelboLocalHistorySnapshot> QuelboLocalHistoryView::snapshotAt(int row) const
{
    // An invalid index has row -1, so it gives none here, as does a row past the end or a body
    // without a list.
    if (!list_ || row < 0 || row >= snapshots_->rowCount())
        return std::nullopt;
    return snapshots_->rowAt(row);
}

void QuelboLocalHistoryView::chooseSnapshot(int row)
{
    // A press on the selected version asks again: its comparison is read afresh.
    const auto snapshot = snapshotAt(row);
    // This only sends the request. The selection in the state changes when setState brings a new
    // one.
    if (snapshot && actions_.selectSnapshot)
        actions_.selectSnapshot(snapshot->contentHash);
}

void QuelboLocalHistoryView::rebuildRows()
{
    // Callers make sure that the state is a listing and that the splitter exists; neither is
    // tested here.
    const auto &listing = *state_.as<QuelboLocalHistoryListing>();
    // Only the versions that came or went change rows; the current row is the state's selection.
    followingSelection_ = true;
    // New rows, like the calls below, can move the current row. The flag keeps the list's handler
    // from answering such a move with a request for a version the user did not choose.
    snapshots_->setRows(listing.snapshots);
    // If the state selects the version in row 3 while the list stands on row 1, row 3 becomes
    // current and no request goes out. A selected hash that is not among the rows is treated as no
    // selection.
    if (const auto row = listing.selectedID ? snapshots_->rowOf(*listing.selectedID) : std::nullopt) {
        if (list_->currentRow() != *row || !list_->selectionModel()->isRowSelected(*row))
            list_->setCurrentRow(*row);
    } else {
        // Drops the highlight but keeps the current index, so the arrow keys carry on from that
        // row.
        list_->selectionModel()->clearSelection();
    }
    followingSelection_ = false;
    // The comparison shows only once it is ready; until then the list stands alone.
    comparison_->setVisible(listing.diff.has_value());
    // Without a diff the comparison is set to hidden as well as made invisible, so the previous
    // version's lines are not kept while another is read.
    comparison_->setState(listing.diff ? QuelboGitWorkingTreeDiffState::loaded(*listing.diff) : QuelboGitWorkingTreeDiffState::hidden());
}
