/*
 * Builds the assistant column once and then keeps it in step with the chat model through signals:
 * user actions become calls on the model, and its signals bring the result back to the screen.
 * Transcript rows run parallel to the model's entries, with the same index in both. Row heights
 * come from a deferred fit that changes of text, layout and width share. Colours are handed out in
 * refresh, and only when they differ from the last ones. The review of edits works through
 * callbacks that hold guarded pointers instead of the view.
 */
#include "QuelboAssistantChatView.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/model/QuelboDocumentSavingModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"

#include "apps/quelbo/assistant/model/QuelboAssistantChatContent.h"
#include "apps/quelbo/assistant/model/QuelboAssistantChatModel.h"
#include "apps/quelbo/assistant/model/QuelboAssistantTranscriptModel.h"
#include "QuelboAssistantChip.h"
#include "QuelboAssistantComposer.h"
#include "QuelboAssistantReviewStrip.h"
#include "QuelboAssistantTranscriptRow.h"
#include "QuelboEditReviewDialog.h"

#include "apps/quelbo/foundation/QuelboIconName.h"
#include "apps/quelbo/preferences/model/QuelboAIProviderSettingsRequests.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"
#include "apps/quelbo/workspace/chrome/QuelboLocalCommand.h"
#include "apps/quelbo/workspace/chrome/QuelboPanelHeader.h"
#include "apps/quelbo/workspace/chrome/QuelboRuledBar.h"
#include "apps/quelbo/workspace/chrome/QuelboStatusDot.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedScrollView.h"
#include "apps/quelbo/workspace/model/QuelboAssistantEditsModel.h"
#include "apps/quelbo/workspace/model/QuelboLayoutModel.h"
#include "apps/quelbo/workspace/viewkit/QuelboWindowIconButton.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using namespace QuelboAssistantChatContent;

} // namespace

// The order of construction matters: the update methods use the header, transcript, strip and
// composer without null checks, so all of these exist before the first update call. buildHeader in
// turn reads chat_, which the initialiser list has already set.
QuelboAssistantChatView::QuelboAssistantChatView(Models models, bool showsTitle, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , chat_(&models.chat)
    , documents_(&models.documents)
    , layout_(&models.layout)
    , edits_(&models.edits)
    , showError_(std::move(models.showError))
    , showsTitle_(showsTitle)
{
    setObjectName(QStringLiteral("assistantChat"));
    QuelboAssistantChatModel &chat = models.chat;
    // The composer gets the selected file's name in refresh, so a change of file has to lead
    // there.
    refreshOn(models.documents, &QuelboEditorTabsModel::selectedFileChanged);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (showsTitle_)
        column->addWidget(new QuelboPanelHeader(QStringLiteral("AI Assistant"), ink(), true, this));
    header_ = buildHeader();
    column->addWidget(header_);

    // The transcript: rows top down, or the empty state in the middle.
    rowsContent_ = new QWidget;
    rowsContent_->setObjectName(QStringLiteral("transcriptRows"));
    rowsColumn_ = new QVBoxLayout(rowsContent_);
    rowsColumn_->setContentsMargins(QuelboSpacing::regular, QuelboSpacing::regular, QuelboSpacing::regular, QuelboSpacing::regular);
    rowsColumn_->setSpacing(QuelboSpacing::small);
    emptyState_ = new QWidget(rowsContent_);
    emptyState_->setObjectName(QStringLiteral("emptyState"));
    auto *empty = new QVBoxLayout(emptyState_);
    empty->setContentsMargins(QuelboSpacing::small, QuelboSpacing::wider, QuelboSpacing::small, QuelboSpacing::wider);
    empty->setSpacing(QuelboSpacing::tight);
    empty->addStretch(1);
    emptyTitle_ = new QLabel(emptyState_);
    emptyTitle_->setObjectName(QStringLiteral("emptyTitle"));
    emptyTitle_->setFont(QuelboStyle::font(QuelboTextSize::body, QFont::DemiBold));
    emptyTitle_->setAlignment(Qt::AlignCenter);
    emptyTitle_->setWordWrap(true);
    empty->addWidget(emptyTitle_);
    emptyDetail_ = new QLabel(emptyState_);
    emptyDetail_->setObjectName(QStringLiteral("emptyDetail"));
    emptyDetail_->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    emptyDetail_->setAlignment(Qt::AlignCenter);
    emptyDetail_->setWordWrap(true);
    empty->addWidget(emptyDetail_);
    setupRow_ = new QHBoxLayout;
    // Two stretches with nothing between them yet: updateEmptyState inserts the set-up command at
    // index 1, which centres it.
    setupRow_->addStretch(1);
    setupRow_->addStretch(1);
    empty->addSpacing(QuelboSpacing::small);
    empty->addLayout(setupRow_);
    empty->addStretch(1);
    // With a stretch of 1 the empty state fills the height fitRows gives the content, and the
    // stretches at its own two ends keep the text in the middle.
    rowsColumn_->addWidget(emptyState_, 1);
    // This item has to stay last, because appendRow inserts at count() - 1. With no rows the count
    // is 2, so the first row goes to index 1, after the empty state.
    rowsColumn_->addStretch(0);
    transcript_ = new QuelboThemedScrollView(Qt::Vertical, rowsContent_, this);
    transcript_->setObjectName(QStringLiteral("transcript"));
    column->addWidget(transcript_, 1);
    // The rows are exactly as tall as their text at the transcript's width.
    // Left to the scroll area, they would be at least as tall as their
    // wrapping labels ask for at no particular width, which is far taller
    // and ends the transcript in a blank band; so the view sizes them.
    transcript_->setWidgetResizable(false);
    // The content's size comes from fitRows; the layout is told to put no limits of its own on the
    // widget.
    rowsColumn_->setSizeConstraint(QLayout::SetNoConstraint);
    // Both filters lead to scheduleFit: a layout request here means that a row may need another
    // height, and a resize of the viewport changes where the labels wrap. eventFilter reads
    // transcript_, so it must be set before the first filter is installed.
    rowsContent_->installEventFilter(this);
    transcript_->viewport()->installEventFilter(this);
    // The transcript follows the conversation while it is scrolled to its end:
    // a sent request and every streamed piece keep the last line in view. Once
    // the user scrolls up it stays where it was put.
    QScrollBar *bar = transcript_->verticalScrollBar();
    // Scrolling by the user and by code both arrive here. At 400 of a maximum of 400 the flag is
    // true; at 399 it is false, and later growth leaves the bar alone.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { followsEnd_ = value >= bar->maximum(); });
    // A growing range does not move the value, so the flag still tells whether the end was in view
    // before the growth. Setting the value to the new maximum then keeps it true.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (followsEnd_)
            bar->setValue(maximum);
    });

    reviewStrip_ = new QuelboAssistantReviewStrip(ink(), [this] { reviewPendingEdits(); }, this);
    column->addWidget(reviewStrip_);

    composer_ = new QuelboAssistantComposer(ink(), this);
    column->addWidget(composer_);
    // The prompt travels both ways: an edit goes to the model here, and promptChanged, connected
    // below, writes the model's text into the composer.
    connect(composer_, &QuelboAssistantComposer::promptEdited, chat_, &QuelboAssistantChatModel::setPrompt);
    connect(composer_, &QuelboAssistantComposer::sendRequested, chat_, &QuelboAssistantChatModel::send);
    connect(composer_, &QuelboAssistantComposer::stopRequested, chat_, &QuelboAssistantChatModel::stopGeneration);

    // Each change of the model redraws only what shows it.
    connect(&chat, &QuelboAssistantChatModel::providerChanged, this, [this] {
        providerChip_->setTitle(quelboAssistantProviderDisplayName(chat_->providerID()));
    });
    connect(&chat, &QuelboAssistantChatModel::modelsChanged, this, [this] { rebuildModelMenu(); });
    connect(&chat, &QuelboAssistantChatModel::selectedModelChanged, this, [this] {
        modelChip_->setTitle(modelChipTitle(chat_->selectedModel()));
        updateComposerState();
        updateEmptyState();
        // The last row's Retry depends on canRetry(), which updateRow asks again. With no rows the
        // index is -1 and updateRow returns at once.
        updateRow(int(rows_.size()) - 1);
    });
    connect(&chat, &QuelboAssistantChatModel::modeChanged, this, [this] { modeChip_->setTitle(modeTitle(chat_->mode())); });
    connect(&chat, &QuelboAssistantChatModel::promptChanged, this, [this] {
        composer_->setPrompt(chat_->prompt());
        updateComposerState();
    });
    connect(&chat, &QuelboAssistantChatModel::pendingEditsChanged, this, [this] { updateStrip(); });
    connect(&chat, &QuelboAssistantChatModel::loadingChanged, this, [this] {
        updateComposerState();
        updateEmptyState();
        updateRow(int(rows_.size()) - 1);
    });
    // The empty state is worded from the status as well, so it is renewed along with the status
    // line.
    connect(&chat, &QuelboAssistantChatModel::statusChanged, this, [this] {
        updateStatus();
        updateEmptyState();
    });
    connect(&chat, &QuelboAssistantChatModel::generatingChanged, this, [this] {
        updateComposerState();
        // Both the mark of a reply in progress and the offer of Retry are worked out again for the
        // last row.
        updateRow(int(rows_.size()) - 1);
    });

    // The rows follow the transcript model: a row is made when its entry
    // arrives and redrawn only when the model says it changed, so a streamed
    // piece of a reply touches that one row.
    transcriptModel_ = new QuelboAssistantTranscriptModel(chat, this);
    // appendRow puts its widget at the end whatever index it is given, so rows and entries stay
    // matched only as long as the model inserts at its end.
    connect(transcriptModel_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        for (int row = first; row <= last; ++row)
            appendRow(row);
        // The row that was last no longer offers Retry.
        updateRow(first - 1);
        updateEmptyState();
        // A new turn brings the end into view, wherever the user had scrolled.
        scrollToLastRow();
    });
    connect(transcriptModel_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) { updateRows(topLeft.row(), bottomRight.row()); });
    // The scroll view can take the focus by Tab or click. Its key presses then pass through
    // eventFilter, where transcriptKey sees them before the scroll view does.
    transcript_->setFocusPolicy(Qt::StrongFocus);
    transcript_->setAccessibleName(QStringLiteral("Transcript"));
    transcript_->installEventFilter(this);

    // Entries that existed before the connection above raise no rowsInserted here, so their rows
    // are made directly.
    for (int index = 0; index < transcriptModel_->rowCount(); ++index)
        appendRow(index);
    composer_->setPrompt(chat_->prompt());
    updateEmptyState();
    updateStrip();
    updateComposerState();
    // Comes last because refresh uses the header, rows, strip and composer without checking that
    // they exist.
    refreshNow();
}

QuelboAssistantChatView::~QuelboAssistantChatView() = default;

// Builds the chips, menus and status line from the model's present values. A menu action only
// calls the model; the chip's title follows when the model signals the change, so the title shows
// what the model holds and not what was clicked.
QuelboRuledBar *QuelboAssistantChatView::buildHeader()
{
    // The header's two rows over a hairline.
    auto *header = new QuelboRuledBar(this);
    header->setObjectName(QStringLiteral("assistantHeader"));
    auto *rows = new QVBoxLayout(header);
    rows->setContentsMargins(QuelboSpacing::regular, QuelboSpacing::small, QuelboSpacing::regular, QuelboSpacing::small); // one point more below for the rule
    rows->setSpacing(QuelboSpacing::narrow);

    auto *first = new QHBoxLayout;
    first->setSpacing(QuelboSpacing::narrow);
    providerChip_ = new QuelboAssistantChip(quelboAssistantProviderDisplayName(chat_->providerID()), ink(),
                                            QStringLiteral("Assistant provider"), true, header);
    providerChip_->setObjectName(QStringLiteral("providerChip"));
    // This menu is filled once, unlike the model menu, which is filled again on each
    // modelsChanged. Each action captures its own provider by value.
    for (const QuelboAssistantProviderID provider : quelboAssistantProviderIDAllCases())
        providerChip_->menu()->addAction(quelboAssistantProviderDisplayName(provider), this, [this, provider] {
            chat_->selectProvider(provider);
        });
    first->addWidget(providerChip_);
    modelChip_ = new QuelboAssistantChip(modelChipTitle(chat_->selectedModel()), ink(), QStringLiteral("Assistant model"), false, header);
    modelChip_->setObjectName(QStringLiteral("modelChip"));
    // The stretch of 1 gives the row's spare width to the model chip; the provider chip beside it
    // has none.
    first->addWidget(modelChip_, 1);
    first->addStretch(0);
    rows->addLayout(first);
    // Covers the models known already; modelsChanged covers later ones. It writes to modelChip_,
    // so it must follow the chip's creation.
    rebuildModelMenu();

    auto *second = new QHBoxLayout;
    second->setSpacing(QuelboSpacing::narrow);
    modeChip_ = new QuelboAssistantChip(modeTitle(chat_->mode()), ink(), QStringLiteral("Assistant mode"), true, header);
    modeChip_->setObjectName(QStringLiteral("modeChip"));
    for (const QuelboAssistantMode mode : quelboAssistantModeAllCases())
        modeChip_->menu()->addAction(modeTitle(mode), this, [this, mode] { chat_->setMode(mode); });
    second->addWidget(modeChip_);

    actionsButton_ = new QuelboWindowIconButton(QuelboIcon("ellipsis"), QSize(20, 20), 12, ink(), {}, header);
    actionsButton_->setObjectName(QStringLiteral("assistantActions"));
    actionsButton_->setHelp(QStringLiteral("Assistant actions"));
    actionsButton_->setColour(ink().colour(QuelboColourRole::faint));
    actionsButton_->setFill(ink().colour(QuelboColourRole::hover));
    actionsMenu_ = new QMenu(this);
    // Filling the menu as it opens brings the provider's item and the state of Refresh Models up
    // to date without any signal having to maintain a closed menu.
    connect(actionsMenu_, &QMenu::aboutToShow, this, [this] { fillActionsMenu(); });
    actionsButton_->setMenu(actionsMenu_);
    second->addWidget(actionsButton_);
    second->addStretch(1);
    second->addSpacing(QuelboSpacing::small);
    statusDot_ = new QuelboStatusDot(header);
    statusDot_->setObjectName(QStringLiteral("statusDot"));
    second->addWidget(statusDot_);
    statusLabel_ = new QuelboElidedLabel(Qt::ElideRight, header);
    statusLabel_->setObjectName(QStringLiteral("assistantStatus"));
    statusLabel_->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    // The preferred width may shrink in a narrow column, and the end of a long status is then
    // elided; updateStatus puts the full text in the tool tip.
    statusLabel_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    second->addWidget(statusLabel_, 0);
    rows->addLayout(second);
    return header;
}

// Fills the menu first, since one that was never opened is empty and one opened earlier may name
// another provider. Each filling deletes the actions of the one before, so pointers to them must
// not be kept between calls.
QMenu *QuelboAssistantChatView::actionsMenu()
{
    fillActionsMenu();
    return actionsMenu_;
}

void QuelboAssistantChatView::fillActionsMenu()
{
    actionsMenu_->clear();
    QAction *refresh = actionsMenu_->addAction(QuelboWindowIconButton::menuIcon(QuelboIcon("arrow.clockwise"), this),
                                               QStringLiteral("Refresh Models"), chat_, &QuelboAssistantChatModel::refreshModels);
    refresh->setEnabled(!chat_->isLoading());
    // The same item supplies the wording here and, through managesOllama, the destination in
    // openProviderSetup, which keeps title and effect paired.
    const ProviderItem item = providerItem(chat_->providerID());
    actionsMenu_->addAction(QuelboWindowIconButton::menuIcon(item.symbol, this), item.title, this,
                            [this] { openProviderSetup(); });
}

// Reached from the actions menu and from the empty state's command. The provider is read at the
// time of the click. For one that manages Ollama the method returns even if the layout is gone, so
// the provider settings are not opened in its place.
void QuelboAssistantChatView::openProviderSetup()
{
    if (providerItem(chat_->providerID()).managesOllama) {
        if (layout_)
            layout_->showRightColumn(QuelboRightColumnSurface::ollama);
        return;
    }
    openAIProviderSettings(chat_->providerID());
}

void QuelboAssistantChatView::rebuildModelMenu()
{
    modelChip_->menu()->clear();
    // Each action keeps a copy of the name, because the loop's reference need not last until the
    // click.
    for (const QString &name : chat_->models())
        modelChip_->menu()->addAction(name, this, [this, name] { chat_->selectModel(name); });
    // With an empty list the menu has nothing to choose, so the chip is disabled. Its title comes
    // from the selection, not from the list.
    modelChip_->setEnabled(!chat_->models().isEmpty());
    modelChip_->setTitle(modelChipTitle(chat_->selectedModel()));
}

// Adds an empty row to the layout and to rows_, then lets updateRow fill it, so new and changed
// rows get their content the same way.
void QuelboAssistantChatView::appendRow(int index)
{
    // The size is captured before the append, so it is the new row's own index: with three rows
    // present it is 3. It stays right because rows_ is only ever appended to.
    auto *row = new QuelboAssistantTranscriptRow(ink(), [this, row = rows_.size()] { copyReply(int(row)); },
                                                 [this] { chat_->retry(); }, rowsContent_);
    // Has to come before updateRow, which ignores an index at or beyond rows_.size().
    rows_.append(row);
    // A row is never squeezed below its text: the transcript grows and
    // scrolls instead.
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // Before the trailing stretch, which keeps the rows at the top.
    rowsColumn_->insertWidget(rowsColumn_->count() - 1, row);
    updateRow(index);
}

// Gives one row the whole state of its entry. An index without both an entry and a row does
// nothing, which lets callers pass size() - 1 or first - 1 unchecked, even when that is -1.
void QuelboAssistantChatView::updateRow(int index)
{
    const auto &entries = chat_->entries();
    if (index < 0 || index >= entries.size() || index >= rows_.size())
        return;
    const QuelboAssistantChatModel::Entry &entry = entries.at(index);
    QuelboAssistantTranscriptRow *row = rows_.at(index);
    // Only the last reply offers Retry, and only while it can be sent.
    const bool offersRetry = index == entries.size() - 1 && chat_->canRetry();
    // The marks for a reply in progress and a copied reply are found by comparing ids on each
    // redraw, so whoever changes copiedEntryID_ must redraw both the old row and the new one.
    row->setContent({entry.role, entry.text, entry.wasStopped, chat_->generatingEntryID() == entry.id,
                     !chat_->pendingEdits().isEmpty(), copiedEntryID_ == entry.id, entry.notices, entry.isOwnText,
                     entry.failure, offersRetry});
    row->setAccessibleName(transcriptModel_->index(index).data(Qt::AccessibleTextRole).toString());
    // The row's layouts keep the height they last worked out for a width
    // until told its text changed.
    for (QLayout *layout : row->findChildren<QLayout *>())
        layout->invalidate();
    scheduleFit();
}

// Clips the range to the rows that exist: with five rows, 3 to 9 redraws rows 3 and 4.
void QuelboAssistantChatView::updateRows(int first, int last)
{
    for (int index = qMax(0, first); index <= last && index < rows_.size(); ++index)
        updateRow(index);
}

// Finds the row by its entry's id, which is what copyReply remembers between a copy and the end of
// its checkmark. No id, as before the first copy, or an id without an entry redraws nothing.
void QuelboAssistantChatView::updateRowOf(const std::optional<QUuid> &id)
{
    if (!id)
        return;
    const auto &entries = chat_->entries();
    for (int index = 0; index < entries.size(); ++index)
        if (entries.at(index).id == *id)
            updateRow(index);
}

// Tells each row whether it is the current one, so the row that was current before needs no
// separate handling. An index outside the rows is ignored and the current row stays.
void QuelboAssistantChatView::setCurrentRow(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    currentRow_ = row;
    const bool focused = transcript_->hasFocus();
    for (int index = 0; index < rows_.size(); ++index)
        rows_.at(index)->setCurrent(index == row, focused);
    // This can move the scroll bar and so change followsEnd_: going to an older row stops the
    // following when the bar ends up short of its maximum.
    transcript_->ensureWidgetVisible(rows_.at(row), 0, 0);
}

// Returns whether the key was used. eventFilter stops a used key; any other goes on to the scroll
// view's normal handling.
bool QuelboAssistantChatView::transcriptKey(int key)
{
    if (rows_.isEmpty())
        return false;
    // With five rows last is 4 and, before the first key, from is 5: Up gives 5 - 1 and Down gives
    // last, so both land on row 4.
    const int last = int(rows_.size()) - 1;
    // The first key lands on the newest row, where the conversation is.
    const int from = currentRow_.value_or(last + 1);
    const int page = qMax(1, transcript_->viewport()->height());
    switch (key) {
    case Qt::Key_Up:
        setCurrentRow(qMax(0, from - 1));
        return true;
    case Qt::Key_Down:
        setCurrentRow(qMin(last, currentRow_ ? from + 1 : last));
        return true;
    case Qt::Key_Home:
        setCurrentRow(0);
        return true;
    case Qt::Key_End:
        setCurrentRow(last);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // A page's worth of rows from the current one.
        const int start = qMin(from, last);
        // start was limited to last because from is last + 1 before the first key, which would be
        // out of range here.
        const int top = rows_.at(start)->y();
        int target = start;
        // Distances are measured between the tops of rows. With tops at 0, 100, 250 and 420 and a
        // page of 300, Page Up from row 3 takes row 2 (170 away) and stops before row 1 (320
        // away). Page Down from row 0 also ends on row 2, as row 3 is 420 away.
        if (key == Qt::Key_PageUp) {
            while (target > 0 && top - rows_.at(target - 1)->y() <= page)
                --target;
        } else {
            while (target < last && rows_.at(target + 1)->y() - top <= page)
                ++target;
        }
        setCurrentRow(target);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Without a current row there is nothing to copy, and the key is reported as unused.
        if (currentRow_)
            copyReply(*currentRow_);
        return currentRow_.has_value();
    default:
        return false;
    }
}

void QuelboAssistantChatView::scheduleFit()
{
    // Once per turn of the event loop, however many pieces arrived in it.
    if (fitScheduled_)
        return;
    fitScheduled_ = true;
    // The timer fires after the current handler has returned, when the rows it touched have their
    // new text. The view is the timer's context, so the fit does not run once the view is gone.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the fit, so that a change raised during it can schedule another.
        fitScheduled_ = false;
        fitRows();
    });
}

// Sizes the content to the viewport's width and at least its height. In a viewport of 320 by 600,
// rows that need 900 give 320 by 900, which scrolls; rows that need 200 give 320 by 600, which
// leaves the rest to the stretches.
void QuelboAssistantChatView::fitRows()
{
    const QWidget *viewport = transcript_->viewport();
    QLayout *layout = rowsContent_->layout();
    // Brings the layout up to date, so that the height asked for next counts rows added or changed
    // since the last pass.
    layout->activate();
    const int width = viewport->width();
    // Wrapping labels make the height depend on the width; the plain size hint serves only when no
    // item in the layout does so.
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->sizeHint().height();
    const QSize fitted(width, qMax(height, viewport->height()));
    // Resizing only on a difference lets the fits come to rest, since a resize can cause layout
    // events that schedule the next one.
    if (rowsContent_->size() != fitted)
        rowsContent_->resize(fitted);
}

// Handles the content, its viewport and the scroll view in one place. Only key presses that
// transcriptKey used are stopped; the events that trigger a fit or a focus redraw are passed on.
bool QuelboAssistantChatView::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == rowsContent_ && event->type() == QEvent::LayoutRequest) ||
        (watched == transcript_->viewport() && event->type() == QEvent::Resize))
        scheduleFit();
    if (watched == transcript_) {
        if (event->type() == QEvent::KeyPress && transcriptKey(static_cast<QKeyEvent *>(event)->key()))
            return true;
        // setCurrentRow asks for the focus again, so giving it the same row redraws the marker as
        // focused or not.
        if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && currentRow_)
            setCurrentRow(*currentRow_);
    }
    return QuelboWorkspaceViewBase::eventFilter(watched, event);
}

// The entries decide whether this is visible; the provider, status, loading state and presence of
// a selected model decide its words and whether a set-up command is offered. The words are kept up
// to date even while it is hidden.
void QuelboAssistantChatView::updateEmptyState()
{
    emptyState_->setVisible(chat_->entries().isEmpty());
    const EmptyState shown =
        QuelboAssistantChatContent::emptyState(chat_->providerID(), chat_->status(), chat_->isLoading(), !chat_->selectedModel().isEmpty());
    emptyTitle_->setText(shown.title);
    emptyDetail_->setText(shown.detail);
    // The command is made again only when the provider's set-up changes.
    if (setupButton_ && (!shown.setup || setupButton_->text() != shown.setup->title)) {
        delete setupButton_;
        // The test below and refresh both read this pointer, so it must not keep the deleted
        // command's address.
        setupButton_ = nullptr;
    }
    // After a change of title the old command is already gone and a new one is built here; with
    // the same title both conditions fail and the existing one stays.
    if (shown.setup && !setupButton_) {
        setupButton_ = new QuelboLocalCommand(shown.setup->title, shown.setup->symbol, ink(), true, ink().colour(QuelboColourRole::accent),
                                              [this] { openProviderSetup(); }, emptyState_);
        setupButton_->setObjectName(QStringLiteral("providerSetup"));
        setupRow_->insertWidget(1, setupButton_);
    }
}

// Runs at construction and when the selected model, prompt, loading or generating state changes,
// as sending or stopping may then become possible or not.
void QuelboAssistantChatView::updateComposerState() { composer_->setState(chat_->canSend(), chat_->isGenerating()); }

void QuelboAssistantChatView::updateStrip()
{
    // A count of zero hides the strip, and the column's layout gives its space to the transcript.
    const qsizetype count = chat_->pendingEdits().size();
    reviewStrip_->setCount(count);
    reviewStrip_->setVisible(count > 0);
}

void QuelboAssistantChatView::updateStatus()
{
    const QString status = chat_->status();
    statusLabel_->setText(status);
    statusLabel_->setToolTip(status);
    // Whether the assistant is connected is read from the status text itself; the view keeps no
    // separate flag for it.
    statusDot_->setColour(isConnected(status) ? ink().colour(QuelboColourRole::success) : ink().colour(QuelboColourRole::faint));
}

// Applies the dot's own test to the text in the label, so it answers for what is shown and not for
// a model status that has not been displayed yet.
bool QuelboAssistantChatView::showsConnected() const { return isConnected(statusLabel_->text()); }

// The last row's bottom at the bottom of the transcript, once laid out; from
// there the transcript follows the conversation again.
void QuelboAssistantChatView::scrollToLastRow()
{
    // Set before the timer, so that growth of the range in the meantime already moves the bar.
    followsEnd_ = true;
    QTimer::singleShot(0, this, [this] {
        // Fits directly instead of relying on a scheduled fit, because the bar's maximum is right
        // only once the content has its new height.
        fitRows();
        transcript_->verticalScrollBar()->setValue(transcript_->verticalScrollBar()->maximum());
    });
}

// Puts the text on the clipboard and moves the checkmark. copiedEntryID_ changes before the two
// redraws because updateRow compares against it: the previous row then loses its mark and this one
// gains it.
void QuelboAssistantChatView::copyReply(int index)
{
    const auto &entries = chat_->entries();
    if (index < 0 || index >= entries.size())
        return;
    const QuelboAssistantChatModel::Entry &entry = entries.at(index);
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(copyText(entry.role, entry.text));
    // The id is copied because the timer fires long after the reference to the entry may have
    // stopped being valid.
    const QUuid id = entry.id;
    const std::optional<QUuid> previous = copiedEntryID_;
    copiedEntryID_ = id;
    updateRowOf(previous);
    updateRow(index);
    // A later copy keeps its checkmark for its own full time.
    QTimer::singleShot(copiedMilliseconds, this, [this, id] {
        // If one reply is copied at 0 ms and another at 1000 ms, the first timer finds the second
        // id at 1500 ms and leaves it; the second timer clears it at 2500 ms.
        if (copiedEntryID_ != id)
            return;
        copiedEntryID_.reset();
        updateRowOf(id);
    });
}

// Shows the dialog over the active window, or over the view's own when none is active. One copy of
// the batch serves the dialog, the write and the report to the model, so proposals that arrive
// while the dialog is open stay out of all three.
QuelboEditReviewDialog *QuelboAssistantChatView::reviewPendingEdits()
{
    QWidget *window = QApplication::activeWindow();
    if (!window)
        window = this->window();
    if (!window)
        return nullptr;
    // The batch as it is now is what the user reviews and what is applied.
    const QList<QuelboAssistantEditProposal> batch = chat_->pendingEdits();
    // The callbacks capture these locals and not the view; a guarded pointer turns null if its
    // model goes first.
    QPointer<QuelboAssistantChatModel> chat(chat_);
    QPointer<QuelboAssistantEditsModel> edits = edits_;
    const std::function<void(const QString &)> showError = showError_;
    // The approval outlives this view: it ends by telling the model or the window.
    return QuelboEditReviewDialog::present(batch, window, [chat, edits, showError, batch] {
        if (!edits)
            return;
        // The outcome arrives later through the future. With the edits model as context, the
        // continuation runs in that object's thread and is dropped if the object is destroyed
        // before then.
        edits->applyProposals(batch).then(edits.data(), [chat, edits, showError, batch](const QuelboAssistantEditOutcome &outcome) {
            // The chat model hears of the batch only after a successful write; after a failure it
            // is told nothing and the error's description goes to the window.
            if (outcome) {
                if (chat)
                    chat->editsApplied(batch);
                return;
            }
            // The function is tested too, because calling an empty std::function throws.
            if (edits && showError)
                showError(outcome.error().description);
        });
    }, [chat, batch] {
        // A rejection writes nothing; the model is only told which batch was turned down.
        if (chat)
            chat->editsRejected(batch);
    });
}

// The file name and status are renewed on each call, the colours only after a change. If the
// documents model is gone, the composer keeps the last name it was given.
void QuelboAssistantChatView::refresh()
{
    if (documents_)
        composer_->setFileName(documents_->selectedFileDisplayName());
    // This also takes the dot's colour from the present ink, which is why the dot is missing from
    // the colour part below.
    updateStatus();
    // Before the first refresh builtInk_ is empty and equals no colours, so the first call always
    // goes on to colour the parts.
    if (builtInk_ == ink())
        return;
    builtInk_ = ink();
    header_->setRuleColour(ink().colour(QuelboColourRole::hairline));
    for (QuelboAssistantChip *chip : {providerChip_, modelChip_, modeChip_})
        chip->setColors(ink());
    actionsButton_->setColors(ink());
    actionsButton_->setColour(ink().colour(QuelboColourRole::faint));
    actionsButton_->setFill(ink().colour(QuelboColourRole::hover));
    statusLabel_->setColour(ink().colour(QuelboColourRole::muted));
    // Rows made later get the current ink in appendRow. as_const keeps the loop from detaching the
    // list, which would copy it if it were shared.
    for (QuelboAssistantTranscriptRow *row : std::as_const(rows_))
        row->setColors(ink());
    QuelboChromePainting::setLabelColour(emptyTitle_, ink().colour(QuelboColourRole::text));
    QuelboChromePainting::setLabelColour(emptyDetail_, ink().colour(QuelboColourRole::muted));
    // updateEmptyState creates and deletes this command as the set-up changes, so it may be absent
    // here.
    if (setupButton_) {
        setupButton_->setColors(ink());
        setupButton_->setTint(ink().colour(QuelboColourRole::accent));
    }
    reviewStrip_->setColors(ink());
    composer_->setColors(ink());
    update();
}

// The viewport may get its real width only when the view is shown, so the fit and the scroll to
// the end are done again here. Each later showing also returns to the end, wherever the user had
// scrolled.
void QuelboAssistantChatView::showEvent(QShowEvent *event)
{
    QuelboWorkspaceViewBase::showEvent(event);
    scrollToLastRow();
}

