/*
 * Builds the floating search box, fills its list for one of three modes and opens the chosen row.
 * Rows go from loadItems through itemsLoaded or batchArrived into items_, then through refilter
 * and filterResult into filteredItems_, which showRows hands to the list model. Each refilter
 * takes a new generation number, and a result is shown only while its number is the newest. The
 * walk and long filters run on a thread pool with their own copies of what they need. Closing goes
 * through the navigation model's mode, so what is needed afterwards is first copied into locals.
 */
#include "QuelboNavigationPalette.h"

#include "libs/platform/QuelboRegularFile.h"

#include "QuelboNavigationItemDelegate.h"
#include "QuelboProjectSearch.h"

#include "apps/quelbo/foundation/widgets/QuelboAppStyle.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/workspace/model/QuelboNavigationListModel.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"
#include "apps/quelbo/workspace/model/QuelboNavigationModel.h"
#include "libs/utilities/QuelboApplicationThreadPool.h"
#include "libs/utilities/QuelboFuture.h"

#include <QApplication>
#include <QFile>
#include <QFutureWatcher>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <limits>

namespace {

constexpr int paletteWidth = 620;

QString modeSymbol(QuelboNavigationPaletteMode mode)
{
    switch (mode) {
    case QuelboNavigationPaletteMode::file: return QuelboIcon("doc.text.magnifyingglass");
    case QuelboNavigationPaletteMode::symbol: return QuelboIcon("function");
    case QuelboNavigationPaletteMode::recent: return QuelboIcon("clock.arrow.circlepath");
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a mode is added without a case.
    return QuelboIcon("doc.text.magnifyingglass");
}

QString placeholder(QuelboNavigationPaletteMode mode)
{
    switch (mode) {
    case QuelboNavigationPaletteMode::file: return QStringLiteral("Go to File");
    case QuelboNavigationPaletteMode::symbol: return QStringLiteral("Go to Symbol in Current File");
    case QuelboNavigationPaletteMode::recent: return QStringLiteral("Recent Files");
    }
    return {};
}

class ModeIcon : public QWidget {
public:
    ModeIcon(const QString &symbol, const QColor &colour, QWidget *parent) : QWidget(parent), symbol_(symbol), colour_(colour)
    {
        setFixedSize(QuelboControlSize::smallButton, QuelboControlSize::smallButton);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QuelboChromePainting::drawSymbol(painter, this, QRectF(rect()), symbol_, colour_, 15);
    }

private:
    QString symbol_;
    QColor colour_;
};

// A divider drawn as the widget's own background: with autoFillBackground on, Qt fills it with the
// palette's Window colour and no paintEvent is needed.
QWidget *rule(const QuelboChromeColors &ink, QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(QuelboLine::hairline);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, ink.colour(QuelboColourRole::divider));
    line->setPalette(palette);
    return line;
}

// Sets both roles because labels draw their text with WindowText and line edits with Text, and
// both kinds are passed here.
void colour(QWidget *widget, const QColor &text)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    widget->setPalette(palette);
}

} // namespace

// The models are kept as guarded pointers that turn null if a model is destroyed first, so each
// use has to test them.
QuelboNavigationPalette::QuelboNavigationPalette(Models models, QuelboNavigationPaletteMode mode, const QuelboChromeColors &ink,
                                                 QWidget *parent, FileLister lister)
    : QWidget(parent)
    , projectURL_(models.projectURL)
    , navigation_(&models.navigation)
    , tabs_(&models.tabs)
    , editor_(&models.editor)
    , mode_(mode)
    , ink_(ink)
    , lister_(lister ? std::move(lister) : FileLister(&QuelboProjectSearch::projectFilesAsFound))
{
    setFixedWidth(paletteWidth);
    // Leaves the corners outside paintEvent's rounded box see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(28);
    shadow->setOffset(0, 8);
    shadow->setColor(QuelboStyle::colour(QuelboColourRole::shadow));
    setGraphicsEffect(shadow);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QWidget(this);
    header->setFixedHeight(QuelboControlSize::sectionHeader);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(QuelboSpacing::wider, 0, QuelboSpacing::wider, 0);
    headerRow->setSpacing(QuelboSpacing::medium);
    headerRow->addWidget(new ModeIcon(modeSymbol(mode), ink.colour(QuelboColourRole::highlight), header));
    field_ = new QLineEdit(header);
    field_->setFrame(false);
    field_->setPlaceholderText(placeholder(mode));
    field_->setFont(QuelboStyle::font(QuelboTextSize::title));
    QuelboAppStyle::setSeeThrough(field_);
    colour(field_, ink.colour(QuelboColourRole::text));
    headerRow->addWidget(field_, 1);
    busy_ = new QProgressBar(header);
    // A range of 0 to 0 makes the bar show activity without a percentage; the number of files is
    // not known until the walk ends.
    busy_->setRange(0, 0);
    busy_->setFixedSize(QuelboControlSize::busyBar, QuelboControlSize::bar);
    busy_->setTextVisible(false);
    headerRow->addWidget(busy_);
    count_ = new QLabel(header);
    count_->setFont(QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true));
    colour(count_, ink.colour(QuelboColourRole::faint));
    headerRow->addWidget(count_);
    column->addWidget(header);
    column->addWidget(rule(ink, this));

    auto *body = new QWidget(this);
    // A fixed height keeps the palette the same size when the list and the message take each
    // other's place.
    body->setFixedHeight(QuelboExtent::wide);
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(QuelboSpacing::small, QuelboSpacing::narrow, QuelboSpacing::small, QuelboSpacing::narrow);
    rows_ = new QuelboNavigationListModel(this);
    list_ = new QuelboThemedListView(body);
    // Every row has the delegate's one height, so the view need not measure each row of a long
    // list.
    list_->setUniformItemSizes(true);
    list_->setAccessibleName(placeholder(mode));
    // The keyboard stays in the search field; the palette moves the highlight.
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setItemDelegate(new QuelboNavigationItemDelegate(ink, list_));
    list_->setModel(rows_);
    // The model's rows are a copy of filteredItems_ in the same order, so the row number serves as
    // the index into it.
    connect(list_, &QuelboThemedListView::rowActivated, this, [this](const QModelIndex &index, const std::optional<QPoint> &) {
        if (index.isValid() && index.row() < filteredItems_.size())
            open(filteredItems_[index.row()]);
    });
    bodyColumn->addWidget(list_);
    empty_ = new QLabel(body);
    empty_->setFont(QuelboStyle::font(QuelboTextSize::callout));
    // A long query makes a long sentence: it wraps rather than running off the palette.
    empty_->setWordWrap(true);
    empty_->setContentsMargins(QuelboSpacing::medium, QuelboSpacing::regular, QuelboSpacing::medium, QuelboSpacing::regular);
    colour(empty_, ink.colour(QuelboColourRole::muted));
    empty_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    bodyColumn->addWidget(empty_);
    column->addWidget(body);
    column->addWidget(rule(ink, this));

    auto *footer = new QWidget(this);
    footer->setFixedHeight(QuelboControlSize::footer);
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(QuelboSpacing::wider, 0, QuelboSpacing::wider, 0);
    footerRow->setSpacing(QuelboSpacing::wider);
    for (const char *hint : {"\u2191\u2193 Select", "\u21A9 Open", "esc Close"}) {
        auto *label = new QLabel(QString::fromUtf8(hint), footer);
        label->setFont(QuelboStyle::font(QuelboTextSize::caption));
        colour(label, ink.colour(QuelboColourRole::faint));
        footerRow->addWidget(label);
    }
    footerRow->addStretch(1);
    column->addWidget(footer);

    // A new query starts at the top row. A growing file list calls refilter directly instead and
    // so keeps the highlighted row number.
    connect(field_, &QLineEdit::textChanged, this, [this] {
        selectedIndex_ = 0;
        refilter();
    });
    connect(field_, &QLineEdit::returnPressed, this, &QuelboNavigationPalette::openSelected);
    // Up and Down reach the palette whichever control has the focus.
    qApp->installEventFilter(this);
    // Giving the palette the focus puts the keyboard in the search field.
    setFocusProxy(field_);
    // Read before the field takes the focus; afterwards the answer would be the field itself, and
    // closing could not give the keyboard back.
    returnFocus_ = QApplication::focusWidget();
    field_->setFocus();
    // Comes last because it calls showRows at once, which uses the row model, the list, the labels
    // and the busy bar made above.
    loadItems();
}

// Cancelling asks the walk to stop but does not wait for it. The watcher is a child, deleted by
// the base class after this class's members are gone, so it is disconnected here to keep its
// signals from reaching them. It is null in the recent and symbol modes.
QuelboNavigationPalette::~QuelboNavigationPalette()
{
    qApp->removeEventFilter(this);
    listing_.cancel();
    if (listingWatcher_)
        listingWatcher_->disconnect(this);
}

QString QuelboNavigationPalette::query() const { return field_->text(); }

void QuelboNavigationPalette::setQuery(const QString &query) { field_->setText(query); }

namespace {

// The English locale groups the digits: 1 gives "1 file" and 12345 gives "12,345 files".
QString fileCount(qint64 count)
{
    return QLocale(QLocale::English).toString(count) + (count == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
}

} // namespace

QString QuelboNavigationPalette::emptyMessage() const
{
    // The list is still being built: nothing found yet is no answer.
    if (loading_ && mode_ == QuelboNavigationPaletteMode::file) {
        if (query().trimmed().isEmpty())
            return QStringLiteral("Indexing project files\u2026 %1 so far.").arg(fileCount(indexedCount_));
        // Both values go into one arg call, which replaces in a single pass, so a query that
        // itself contains %2 is shown as typed. Chained calls would put the count into it.
        return QStringLiteral("No matches yet for \u201C%1\u201D among the %2 indexed so far. Still indexing\u2026")
            .arg(query(), fileCount(indexedCount_));
    }
    return query().isEmpty() ? QStringLiteral("No items available.")
                             : QStringLiteral("No matches for \u201C") + query() + QStringLiteral("\u201D.");
}

// In file mode the header first counts the files the walk has found, then, once loading ends, the
// rows that match the query.
QString QuelboNavigationPalette::countText() const
{
    if (loading_ && mode_ == QuelboNavigationPaletteMode::file)
        return QStringLiteral("Indexing\u2026 %1").arg(fileCount(indexedCount_));
    return QString::number(filteredItems_.size());
}

// Called once, by the constructor. Recent files are loaded before it returns; the file walk and
// the editor's text arrive later through callbacks, with loading_ true until then.
void QuelboNavigationPalette::loadItems()
{
    loading_ = true;
    showRows();
    // A copy, so the background lambda needs no pointer to the palette, which may be deleted while
    // the walk runs.
    const QUrl project = projectURL_;
    switch (mode_) {
    case QuelboNavigationPaletteMode::file: {
        // Every file, however many: listed, made into rows and ranked in the
        // background. What the walk reaches is searched at once, so a file
        // is found as soon as the walk has come to it.
        listing_ = QtConcurrent::run(QuelboApplicationThreadPool::current(QuelboApplicationThreadPool::Feature::search),
                                     [project, lister = lister_](QPromise<FileBatch> &promise) {
            // Handed to the lister to poll; it turns true once the destructor has cancelled
            // listing_.
            const std::function<bool()> cancelled = [&promise] { return promise.isCanceled(); };
            qint64 indexed = 0;
            // Each batch is made into rows on the worker and carries the running total: batches of
            // 500 and 300 files report 500 and then 800.
            const QList<QUrl> files = lister(project, [&](const QList<QUrl> &found) {
                FileBatch batch;
                batch.items.reserve(found.size());
                for (const QUrl &file : found)
                    batch.items.append(QuelboNavigationPaletteItem::file(file, project));
                indexed += found.size();
                batch.indexed = indexed;
                promise.addResult(std::move(batch));
            }, cancelled);
            // A cancelled walk publishes nothing more, so a list cut short is not taken for the
            // complete one.
            if (cancelled())
                return;
            // The last result holds the whole list and replaces the rows gathered from the
            // batches. It is ranked here, on the worker, which is why batchArrived passes it on as
            // already ranked.
            FileBatch all;
            all.items.reserve(files.size());
            for (const QUrl &file : files)
                all.items.append(QuelboNavigationPaletteItem::file(file, project));
            QuelboNavigationPaletteItem::rankDetails(all.items);
            all.indexed = files.size();
            all.complete = true;
            promise.addResult(std::move(all));
        });
        listingWatcher_ = new QFutureWatcher<FileBatch>(this);
        // One signal can cover several results, and end is exclusive: begin 2 and end 5 deliver
        // results 2, 3 and 4.
        connect(listingWatcher_, &QFutureWatcher<FileBatch>::resultsReadyAt, this, [this](int begin, int end) {
            for (int i = begin; i < end; ++i)
                batchArrived(listingWatcher_->resultAt(i));
        });
        // A walk that ended without its list (cancelled, or the folder gone) leaves what it found.
        connect(listingWatcher_, &QFutureWatcher<FileBatch>::finished, this, [this] {
            // Still true only if no complete batch came, since itemsLoaded clears it. The rows are
            // passed as ranked and so keep the order they were found in.
            if (loading_)
                itemsLoaded(items_, true);
        });
        // Set after the connections, so that no signal of a quick walk is missed.
        listingWatcher_->setFuture(listing_);
        return;
    }
    case QuelboNavigationPaletteMode::recent: {
        QList<QuelboNavigationPaletteItem> items;
        for (const QUrl &file : navigation_ ? navigation_->state().recentFiles : QList<QUrl>())
            items.append(QuelboNavigationPaletteItem::file(file, project));
        itemsLoaded(std::move(items));
        return;
    }
    case QuelboNavigationPaletteMode::symbol: {
        const auto selected = tabs_ ? tabs_->selectedFileURL() : std::nullopt;
        // Without a selected file there is no text to read. Loading ends here with no items, which
        // lets showRows put up the message.
        if (!selected || !editor_) {
            items_.clear();
            loading_ = false;
            showRows();
            return;
        }
        const QUrl file = *selected;
        QuelboFuture::whenFinished(editor_->currentText(), this,
                                   [this, file](const QFuture<QuelboEditorResult<QString>> &future) {
                                       QString text;
                                       // Two tests: the future can finish without any result, and
                                       // a result can come without text.
                                       if (future.resultCount() && future.result()) {
                                           text = *future.result();
                                       } else {
                                           // Without the editor's text, the file as saved.
                                           if (const auto disk = QuelboRegularFile::readAll(file.toLocalFile()))
                                               text = QString::fromUtf8(*disk);
                                       }
                                       QList<QuelboNavigationPaletteItem> items;
                                       // The outline's language is chosen from the file's URL, not
                                       // from its text.
                                       for (const auto &symbol :
                                            QuelboOutlineSymbol::symbols(text, QuelboEditorLanguage::fromFileUrl(file)))
                                           items.append(QuelboNavigationPaletteItem::symbol(file, symbol));
                                       itemsLoaded(std::move(items));
                                   });
        return;
    }
    }
}

// Takes over a finished list in place of the rows so far. Callers pass ranked as true when the
// ranks are set already; otherwise they are worked out here, on the window's thread.
void QuelboNavigationPalette::itemsLoaded(QList<QuelboNavigationPaletteItem> items, bool ranked)
{
    if (!ranked)
        QuelboNavigationPaletteItem::rankDetails(items);
    items_ = std::move(items);
    // The new list may order its rows differently, so the old row number could stand for another
    // item.
    selectedIndex_ = 0;
    refilter();
    // refilter has shown the rows with loading_ still true, so they are shown once more to hide
    // the busy bar and switch the header to the number of matches.
    loading_ = false;
    showRows();
}

void QuelboNavigationPalette::batchArrived(FileBatch batch)
{
    // Stored before the rows are refiltered, because the header and the empty message read it.
    indexedCount_ = batch.indexed;
    if (batch.complete) {
        itemsLoaded(std::move(batch.items), true);
        return;
    }
    // Until the walk ends the rows keep the order they were found in; the
    // whole list is ranked once it is complete.
    qint64 rank = items_.isEmpty() ? 0 : items_.last().detailRank + 1;
    // Ranks run on from the last row: after a row ranked 499 the next batch starts at 500, and the
    // first batch starts at 0.
    for (auto &item : batch.items)
        item.detailRank = rank++;
    items_.append(std::move(batch.items));
    refilter();
}

// Brings filteredItems_ in line with the query and items_. With 19,999 rows the result is in place
// on return; with 20,000 it comes later, and the earlier rows stay up until then.
void QuelboNavigationPalette::refilter()
{
    // Taken for short lists too, so that a background result still on its way no longer counts as
    // the newest.
    const quint64 generation = ++filterGeneration_;
    if (items_.size() < backgroundFilterRows) {
        filterResult(QuelboNavigationPaletteItem::filtered(items_, query()), generation);
        return;
    }
    // One filter in the background at a time: the one running starts the
    // newest query's when it ends (typing and a growing list ask often).
    if (!backgroundFilterRunning_)
        startBackgroundFilter(generation);
    // The new generation makes filtering() true, so this refreshes the header and holds back the
    // empty message until the result is in.
    showRows();
}

void QuelboNavigationPalette::startBackgroundFilter(quint64 generation)
{
    // Keeps refilter from starting a second filter beside this one. The worker has its own items
    // and query, so a batch or a keystroke arriving meanwhile does not change what it reads.
    backgroundFilterRunning_ = true;
    // The rows are shared, not copied; only the newest query's result is shown.
    QuelboFuture::then(QtConcurrent::run(QuelboApplicationThreadPool::current(QuelboApplicationThreadPool::Feature::search),
                                         [items = items_, query = query()] { return QuelboNavigationPaletteItem::filtered(items, query); }),
                       this, [this, generation](QList<QuelboNavigationPaletteItem> filtered) {
                           backgroundFilterRunning_ = false;
                           filterResult(std::move(filtered), generation);
                           // Requests made meanwhile collapse into one: if 5 was running while 6
                           // and 7 were asked for, 5's result is dropped, 6 is skipped and one
                           // filter starts for 7.
                           if (generation != filterGeneration_)
                               startBackgroundFilter(filterGeneration_);
                       });
}

void QuelboNavigationPalette::filterResult(QList<QuelboNavigationPaletteItem> filtered, quint64 generation)
{
    if (generation != filterGeneration_)
        return; // typing went on: a newer result follows
    // Makes filtering() false, and has to come before showRows and openSelected, which both ask
    // it. Otherwise the empty message would stay hidden and a waiting Return would be put off
    // again.
    shownGeneration_ = generation;
    filteredItems_ = std::move(filtered);
    showRows();
    showSelection();
    // Carries out a Return that was pressed while the filter lagged behind. The flag is cleared
    // first, so one key press opens one row.
    if (openWhenFiltered_) {
        openWhenFiltered_ = false;
        openSelected();
    }
}

void QuelboNavigationPalette::showRows()
{
    rows_->setRows(filteredItems_);
    // While the filter has not caught up, "no matches" would be an earlier
    // query's answer; while the files are still listed, it says how far that is.
    const bool empty = filteredItems_.isEmpty() && !filtering() && (!loading_ || mode_ == QuelboNavigationPaletteMode::file);
    empty_->setText(emptyMessage());
    // The message and the list share one space, and exactly one of them is visible.
    empty_->setVisible(empty);
    list_->setVisible(!empty);
    busy_->setVisible(loading_);
    // The recent and symbol modes have no progress to report, so their count stays hidden until
    // loading ends.
    const bool counts = !loading_ || mode_ == QuelboNavigationPaletteMode::file;
    count_->setVisible(counts);
    count_->setText(countText());
}

// Stops at the ends without wrapping: in ten rows, a step of 5 from row 8 ends on row 9.
void QuelboNavigationPalette::moveSelection(int step)
{
    const int last = int(filteredItems_.size()) - 1;
    // No rows are handled apart, as last is then -1 and std::clamp needs a lower bound that is not
    // above the upper one.
    selectedIndex_ = last < 0 ? 0 : std::clamp(selectedIndex_ + step, 0, last);
    showSelection();
}

void QuelboNavigationPalette::showSelection()
{
    // With no rows, 0 is not below 0 and the view is left alone.
    if (selectedIndex_ < rows_->rowCount()) {
        list_->setCurrentRow(selectedIndex_);
        list_->centreRow(selectedIndex_);
    }
}

void QuelboNavigationPalette::openSelected()
{
    // Return opens what the typed query finds, not an earlier query's row.
    if (filtering()) {
        // Remembered for filterResult, which calls this method again once the newest query's rows
        // are in.
        openWhenFiltered_ = true;
        return;
    }
    // Covers the empty list, where index 0 has no row.
    if (selectedIndex_ < 0 || selectedIndex_ >= filteredItems_.size())
        return;
    open(filteredItems_[selectedIndex_]);
}

void QuelboNavigationPalette::open(const QuelboNavigationPaletteItem &item)
{
    if (!tabs_)
        return;
    // Both are copied to locals because ending the palette mode below can delete this object,
    // after which its members cannot be read.
    const QPointer<QuelboNavigationModel> navigation = navigation_;
    const QPointer<QWidget> returnFocus = returnFocus_;
    // The file already shown loads nothing that would take the keyboard.
    const bool shownAlready = !item.line && tabs_->isSelected(item.url);
    // Whether the file was already shown had to be settled before this, since opening a file can
    // itself make it the selected one.
    if (item.line)
        tabs_->openFile(item.url, *item.line);
    else
        tabs_->openFile(item.url);
    // Closing the palette deletes it.
    if (navigation)
        navigation->setPaletteMode(std::nullopt);
    // For another file, or a row with a line, the focus is not touched here.
    if (shownAlready && returnFocus)
        returnFocus->setFocus(Qt::OtherFocusReason);
}

// Installed on the application, so it sees the key presses meant for other controls as well.
// Returning true swallows the key; false lets it go on to its target.
bool QuelboNavigationPalette::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !isVisible())
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // A key with a modifier, such as Shift+Down, keeps its usual meaning. The keypad modifier is
    // left out of the test because Qt also sets it for arrow keys on macOS.
    if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (key->key() == Qt::Key_Up) {
        moveSelection(-1);
        return true;
    }
    if (key->key() == Qt::Key_Down) {
        moveSelection(1);
        return true;
    }
    if (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown) {
        // One row less than fits, so a row of the old page stays in view: a viewport 400 high
        // gives 10 - 1 = 9. The minimum of 1 keeps the keys working in a very low view.
        const int page = std::max(1, list_->viewport()->height() / QuelboNavigationItemDelegate::rowHeight - 1);
        moveSelection(key->key() == Qt::Key_PageUp ? -page : page);
        return true;
    }
    // Unlike the arrows, Escape counts only when it goes to the palette's own controls, so
    // elsewhere it keeps its meaning. A watched object that is not a widget casts to null and does
    // not match.
    if (key->key() == Qt::Key_Escape && (watched == field_ || isAncestorOf(qobject_cast<QWidget *>(watched)))) {
        // Copied before the close, which can delete the palette; the guarded pointer is null if
        // that control has gone too.
        const QPointer<QWidget> returnFocus = returnFocus_;
        if (navigation_)
            navigation_->setPaletteMode(std::nullopt);
        if (returnFocus)
            returnFocus->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

void QuelboNavigationPalette::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 1-point line is centred on its path, so the box is drawn half a point in to keep the whole
    // line inside the widget: at 620 wide it runs from 0.5 to 619.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QuelboChromePainting::fillRounded(painter, box, QuelboRadius::popup, ink_.colour(QuelboColourRole::panel));
    painter.setPen(QPen(ink_.colour(QuelboColourRole::divider), 1));
    painter.drawRoundedRect(box, QuelboRadius::popup, QuelboRadius::popup);
}
