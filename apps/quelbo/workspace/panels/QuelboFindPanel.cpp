/*
 * Drives project-wide find and replace from one query, which the project tree holds. Typing writes
 * the query to the tree; refresh() notices the change and calls scheduleSearch(), whose timer
 * starts a background search after a pause. The finished report fills the row model, and state()
 * picks the visible page from the query, the running flag and the report. Replacements share the
 * replacing_ flag, so one can't start during another, and finishReplace() shows the outcome and
 * searches again on success. Their callbacks hold the panel weakly, as it may be gone when they
 * arrive.
 */
#include "QuelboFindPanel.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/model/QuelboDocumentSavingModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"

#include "QuelboFileSymbolName.h"
#include "QuelboFindResultDelegates.h"
#include "QuelboPanelRowPainting.h"
#include "QuelboProjectSearch.h"
#include "QuelboWorkspaceReplace.h"

#include "apps/quelbo/foundation/widgets/QuelboAppStyle.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboAlertLayout.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeButton.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboKeymap.h"
#include "apps/quelbo/workspace/chrome/QuelboLocalBar.h"
#include "apps/quelbo/workspace/chrome/QuelboRowKindDelegate.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedScrollView.h"
#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/workspace/model/QuelboProjectTree.h"
#include "apps/quelbo/workspace/viewkit/QuelboWindowIconButton.h"
#include "libs/utilities/QuelboFuture.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

constexpr int rowHeight = 21;

// A symbol drawn in one colour, for rows built of widgets.
class SymbolLabel : public QWidget {
public:
    SymbolLabel(const QString &symbol, qreal points, QSize frame, QWidget *parent)
        : QWidget(parent), symbol_(symbol), points_(points)
    {
        setFixedSize(frame);
        // Clicks on the symbol go to the widget beneath it, as if the symbol weren't there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setColour(const QColor &colour)
    {
        // Until this is called the colour is an invalid QColor, so it is set right after each
        // label is made.
        colour_ = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QuelboChromePainting::drawSymbol(painter, this, QRectF(rect()), symbol_, colour_, points_);
    }

private:
    QString symbol_;
    qreal points_;
    QColor colour_;
};

// The rounded field the search text sits in.
class FieldBackground : public QWidget {
public:
    explicit FieldBackground(QWidget *parent) : QWidget(parent) { setFixedHeight(QuelboControlSize::field); }
    // The owner assigns the colours after construction and before the first paint.
    QuelboChromeColors ink;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Moving in by half a point keeps the whole 1-point border inside the widget; drawn on the
        // edge itself, its outer half would be cut off.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QuelboChromePainting::fillRounded(painter, box, QuelboRadius::row, ink.colour(QuelboColourRole::hover));
        painter.setPen(QPen(ink.colour(QuelboColourRole::hairline), 1));
        painter.drawRoundedRect(box, QuelboRadius::row, QuelboRadius::row);
    }
};

// One of the idle state's action cards: symbol, title over description, shortcut.
class ActionCard : public QuelboChromeButton {
public:
    ActionCard(const QuelboChromeColors &ink, const QString &title, const QString &description, const QString &symbol, const QString &shortcut,
               std::function<void()> action, QWidget *parent)
        : QuelboChromeButton(ink, std::move(action), parent), title_(title), description_(description), symbol_(symbol), shortcut_(shortcut)
    {
        setToolTip(description);
        setAccessibleName(title + QStringLiteral(", ") + description);
        // The title and description wrap in a narrow column rather than
        // losing their ends, so the card grows to hold them.
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Tells the layout that the card's height depends on its width, so heightForWidth() is
        // asked with the width the card gets.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    QString title() const { return title_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const Layout layout = layoutFor(width);
        // Uses the same layoutFor() as paintEvent(), so the reserved height and the drawn text
        // agree. With both texts on one line the title runs from 6 to 22 and the description from
        // 22 to 37, which makes the card 37 + 7 = 44 high.
        return int(std::ceil(layout.description.bottom())) + kBottomPadding;
    }
    // Follows the card's present width, so a narrowed card asks for the height its wrapped text
    // needs; a width of 0 falls back to the minimum.
    QSize sizeHint() const override { return {kMinimumWidth, heightForWidth(width() > 0 ? width() : kMinimumWidth)}; }
    QSize minimumSizeHint() const override { return {kMinimumWidth, heightForWidth(kMinimumWidth)}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QuelboChromeColors &ink = this->ink();
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QuelboChromePainting::fillRounded(painter, box, QuelboRadius::row, hovering() && isEnabled() ? ink.colour(QuelboColourRole::divider) : ink.colour(QuelboColourRole::hover));
        painter.setPen(QPen(ink.colour(QuelboColourRole::hairline), 1));
        painter.drawRoundedRect(box, QuelboRadius::row, QuelboRadius::row);
        using namespace QuelboPanelRowPainting;
        // A disabled card is drawn faint throughout and, by the test above, keeps its background
        // under the mouse.
        const QColor text = isEnabled() ? ink.colour(QuelboColourRole::text) : ink.colour(QuelboColourRole::faint);
        paintSymbol(painter, this, QRectF(10, 8, 16, 16), symbol_, isEnabled() ? ink.colour(QuelboColourRole::highlight) : ink.colour(QuelboColourRole::faint), 12);
        const Layout layout = layoutFor(width());
        painter.setFont(titleFont());
        painter.setPen(text);
        painter.drawText(layout.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, title_);
        painter.setFont(descriptionFont());
        painter.setPen(isEnabled() ? ink.colour(QuelboColourRole::muted) : ink.colour(QuelboColourRole::faint));
        painter.drawText(layout.description, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, description_);
        if (!layout.shortcut.isEmpty())
            paintText(painter, layout.shortcut, shortcut_, shortcutFont(), ink.colour(QuelboColourRole::faint), Qt::ElideNone);
    }

private:
    static constexpr int kMinimumWidth = 120;
    static constexpr int kBottomPadding = 7;
    struct Layout {
        QRectF title, description, shortcut;
    };
    // The fonts come from one place because layoutFor() measures with them and paintEvent() draws
    // with them; different fonts would make the text overrun its rectangles.
    static QFont titleFont() { return QuelboStyle::font(QuelboTextSize::body, QFont::DemiBold); }
    static QFont descriptionFont() { return QuelboStyle::font(QuelboTextSize::caption); }
    static QFont shortcutFont() { return QuelboStyle::font(QuelboTextSize::caption, QFont::Normal, true); }
    // Title over description between the symbol and the shortcut, which is never cut.
    Layout layoutFor(int width) const
    {
        using namespace QuelboPanelRowPainting;
        const qreal shortcutWidth = shortcut_.isEmpty() ? 0 : textWidth(shortcut_, shortcutFont()) + 1;
        // A 200-wide card with a shortcut width of 30 ends its text at 200 - 10 - 30 - 4 = 156,
        // which leaves 122 points from 34 on. Without a shortcut the text ends at 190 and has 156
        // points.
        const qreal left = 34, right = width - 10 - shortcutWidth - (shortcutWidth > 0 ? 4 : 0);
        // At least 1, so a card narrower than its margins still gives the font metrics a rectangle
        // with a positive width.
        const int textWidth = std::max(1, int(right - left));
        const auto wrappedHeight = [textWidth](const QString &text, const QFont &font, qreal oneLine) {
            // The height of 100000 is only room to wrap in; the result has the height really used.
            // The oneLine value is a lower bound, so a short text keeps its full line height.
            const QRect bounds = QFontMetrics(font).boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, text);
            return std::max(oneLine, qreal(bounds.height()));
        };
        Layout layout;
        layout.title = QRectF(left, 6, textWidth, wrappedHeight(title_, titleFont(), 16));
        layout.description = QRectF(left, layout.title.bottom(), textWidth, wrappedHeight(description_, descriptionFont(), 15));
        if (shortcutWidth > 0)
            layout.shortcut = QRectF(width - 10 - shortcutWidth, 6, shortcutWidth, 16);
        return layout;
    }

    QString title_, description_, symbol_, shortcut_;
};

QLabel *textLabel(const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Plain text, so a project name or a query with "<" in it shows as typed and isn't read as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

void setTextColour(QWidget *widget, const QColor &colour)
{
    // Both roles are set because the helper serves labels, which draw with WindowText, and line
    // edits, which draw with Text.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

QLineEdit *plainField(const QString &placeholder, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    // The field has no frame, focus ring or background of its own, so that what lies behind it
    // shows as the field's surface.
    field->setFrame(false);
    field->setPlaceholderText(placeholder);
    field->setFont(QuelboStyle::font(QuelboTextSize::body));
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QuelboAppStyle::setSeeThrough(field);
    return field;
}

QString shortcutText(QuelboShortcutID id) { return QuelboKeymap::text(id); }

} // namespace

// lastSearchText_ starts as the tree's present text, so the first refresh() sees no change and
// starts no search. If the tree already holds a query, showEvent() starts the search when the
// panel appears.
QuelboFindPanel::QuelboFindPanel(Models models, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , models_(std::move(models))
    , lastSearchText_(models_.tree.searchText())
{
    refreshOn(models_.tabs, &QuelboEditorTabsModel::selectedFileChanged);
    refreshOn(models_.tree, &QuelboProjectTree::rootsChanged);
    refreshOn(models_.tree, &QuelboProjectTree::searchTextChanged);
    debounce_.setSingleShot(true);
    // scheduleSearch() restarts this timer at each change of the text, so a quick run of
    // keystrokes leads to one search, for the last text.
    debounce_.setInterval(debounceMilliseconds);
    connect(&debounce_, &QTimer::timeout, this, [this] {
        // scheduleSearch() has already trimmed this query and made sure it has at least two
        // characters.
        const QString query = pendingQuery_;
        ++searchesStarted_;
        searchWatcher_ = new QFutureWatcher<QuelboFindReport>(this);
        // The handler captures its own watcher, because searchWatcher_ may be null or belong to a
        // newer search by the time this one finishes.
        QFutureWatcher<QuelboFindReport> *watcher = searchWatcher_;
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
            // Deleted later rather than at once, because the watcher is still emitting its signal
            // here. This comes before the tests so that a dropped search frees its watcher too.
            watcher->deleteLater();
            // A replaced search may still finish. If "abc" follows "ab", the late report for "ab"
            // comes from a watcher that is no longer searchWatcher_ and is dropped. The count is
            // tested because result() needs a result to return.
            if (watcher != searchWatcher_ || watcher->isCanceled() || watcher->future().resultCount() == 0)
                return;
            searchWatcher_ = nullptr;
            report_ = watcher->future().result();
            // Cleared before showState(), since state() tests this flag ahead of the report and
            // would stay on the searching page.
            searching_ = false;
            // The selection belongs to the old report, so the remembered id and the list's current
            // row both go before the new rows come in.
            selectedMatch_.reset();
            list_->clearSelection();
            list_->setCurrentIndex({});
            rebuildRows();
            showState();
        });
        // The future is set after the handler is connected, so a search that finishes at once
        // isn't missed.
        watcher->setFuture(QuelboProjectSearch::searchInBackground(query, models_.projectURL));
    });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // 1. The search row.
    auto *searchBar = new QuelboLocalBar(ink(), this);
    auto *field = new FieldBackground(searchBar);
    field->ink = ink();
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(QuelboSpacing::small, 0, QuelboSpacing::narrow, 0);
    fieldRow->setSpacing(QuelboSpacing::narrow);
    auto *glass = new SymbolLabel(QuelboIcon("magnifyingglass"), 11, QSize(12, 12), field);
    glass->setColour(ink().colour(QuelboColourRole::faint));
    fieldRow->addWidget(glass);
    searchField_ = plainField(QStringLiteral("Find in project"), field);
    setTextColour(searchField_, ink().colour(QuelboColourRole::text));
    searchField_->setText(models_.tree.searchText());
    fieldRow->addWidget(searchField_, 1);
    const QPointer<QuelboProjectTree> weak(&models_.tree);
    clearButton_ = new QuelboWindowIconButton(QuelboIcon("xmark.circle.fill"), QSize(16, 16), 10, ink(), [weak] {
        if (weak)
            weak->setSearchText(QString());
    }, field);
    clearButton_->setColour(ink().colour(QuelboColourRole::faint));
    clearButton_->setHelp(QStringLiteral("Clear"));
    fieldRow->addWidget(clearButton_);
    replaceToggle_ = new QuelboWindowIconButton(QuelboIcon("arrow.left.arrow.right"), QSize(16, 16), 10, ink(), [this] { toggleReplace(); },
                                                field);
    fieldRow->addWidget(replaceToggle_);
    searchBar->addWidget(field);
    column->addWidget(searchBar);
    // textEdited comes from the user's typing and not from setText(), so the text that refresh()
    // copies from the tree into the field isn't written back to the tree.
    connect(searchField_, &QLineEdit::textEdited, this, [weak](const QString &text) {
        if (weak)
            weak->setSearchText(text);
    });

    // 2. The replace row.
    auto *replaceBar = new QuelboLocalBar(ink(), this);
    replaceBar_ = replaceBar;
    auto *swap = new SymbolLabel(QuelboIcon("arrow.left.arrow.right"), 10, QSize(12, 12), replaceBar);
    swap->setColour(ink().colour(QuelboColourRole::faint));
    replaceBar->addWidget(swap);
    replacementField_ = plainField(QStringLiteral("Replace with"), replaceBar);
    setTextColour(replacementField_, ink().colour(QuelboColourRole::text));
    replacementField_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    replaceBar->addWidget(replacementField_);
    connect(replacementField_, &QLineEdit::textEdited, this, [this](const QString &text) { replacement_ = text; });
    // Return does the work of the Replace button. It needs a selected match, and
    // replaceSelectedMatch() turns it away while a replacement is running.
    connect(replacementField_, &QLineEdit::returnPressed, this, [this] {
        if (selectedFileMatch())
            replaceSelectedMatch();
    });
    replaceButton_ = new QPushButton(QStringLiteral("Replace"), replaceBar);
    replaceButton_->setToolTip(QStringLiteral("Replace the selected match"));
    replaceAllButton_ = new QPushButton(QStringLiteral("All"), replaceBar);
    replaceAllButton_->setToolTip(QStringLiteral("Replace all matches in the project"));
    for (QPushButton *button : {replaceButton_, replaceAllButton_}) {
        button->setFont(QuelboStyle::font(QuelboTextSize::footnote));
        button->setFixedHeight(QuelboControlSize::rowButton);
        // Small buttons as wide as their words: the style's minimum push
        // button width would leave the replacement field a sliver in a
        // narrow column.
        button->setFixedWidth(QFontMetrics(button->font()).horizontalAdvance(button->text()) + 18);
        // A click on a button takes no focus, so the caret stays in the field the user was typing
        // in.
        button->setFocusPolicy(Qt::NoFocus);
        replaceBar->addWidget(button);
    }
    connect(replaceButton_, &QPushButton::clicked, this, &QuelboFindPanel::replaceSelectedMatch);
    connect(replaceAllButton_, &QPushButton::clicked, this, &QuelboFindPanel::confirmReplaceAll);
    replaceBar_->hide();
    column->addWidget(replaceBar_);

    // 3. The status row.
    statusRow_ = new QWidget(this);
    auto *statusLine = new QHBoxLayout(statusRow_);
    statusLine->setContentsMargins(QuelboSpacing::regular, QuelboSpacing::narrow, QuelboSpacing::regular, QuelboSpacing::narrow);
    statusLine->setSpacing(QuelboSpacing::narrow);
    auto *info = new SymbolLabel(QuelboIcon("info.circle"), 10, QSize(12, 12), statusRow_);
    info->setColour(ink().colour(QuelboColourRole::muted));
    statusLine->addWidget(info, 0, Qt::AlignTop);
    statusText_ = textLabel(QuelboStyle::font(QuelboTextSize::footnote), statusRow_);
    statusText_->setWordWrap(true);
    setTextColour(statusText_, ink().colour(QuelboColourRole::muted));
    statusLine->addWidget(statusText_, 1);
    statusRow_->hide();
    column->addWidget(statusRow_);

    // 4. The results area.
    pages_ = new QStackedWidget(this);
    // The order in which pages are added is fixed, because showState() selects them by index: the
    // cards are 0, the searching page 1 and the list 2. The page for no matches is added later,
    // behind these, and is selected by pointer.
    buildCards();
    searchingRow_ = new QWidget(pages_);
    auto *searchingLine = new QHBoxLayout(searchingRow_);
    searchingLine->setContentsMargins(QuelboSpacing::medium, QuelboSpacing::narrow, QuelboSpacing::regular, QuelboSpacing::narrow);
    searchingLine->setSpacing(QuelboSpacing::narrow);
    auto *searchingGlass = new SymbolLabel(QuelboIcon("magnifyingglass"), 10, QSize(12, 12), searchingRow_);
    searchingGlass->setColour(ink().colour(QuelboColourRole::muted));
    searchingLine->addWidget(searchingGlass);
    searchingText_ = textLabel(QuelboStyle::font(QuelboTextSize::body), searchingRow_);
    setTextColour(searchingText_, ink().colour(QuelboColourRole::muted));
    searchingLine->addWidget(searchingText_, 1);
    auto *searchingPage = new QWidget(pages_);
    auto *searchingColumn = new QVBoxLayout(searchingPage);
    searchingColumn->setContentsMargins(0, QuelboSpacing::tight, 0, 0);
    searchingColumn->addWidget(searchingRow_);
    searchingColumn->addStretch(1);
    pages_->addWidget(searchingPage);
    results_ = new QuelboFindResultsModel(this);
    list_ = new QuelboThemedListView(pages_);
    list_->setVerticalPadding(3);
    // The notes wrap onto more lines as the panel narrows; the list lays its rows out again on each resize.
    list_->setResizeMode(QListView::Adjust);
    list_->setAccessibleName(QStringLiteral("Find results"));
    noteDelegate_ = new QuelboFindNoteDelegate(list_);
    fileDelegate_ = new QuelboFindFileDelegate(list_);
    matchDelegate_ = new QuelboFindMatchDelegate(list_);
    list_->setItemDelegate(new QuelboRowKindDelegate(
        [this](const QModelIndex &index) -> QStyledItemDelegate * {
            // Headers and matches have delegates of their own; the summary and truncated rows
            // leave the switch and share the note delegate.
            switch (QuelboFindRow::Kind(index.data(QuelboFindResultsModel::KindRole).toInt())) {
            case QuelboFindRow::Kind::header: return fileDelegate_;
            case QuelboFindRow::Kind::match: return matchDelegate_;
            case QuelboFindRow::Kind::summary:
            case QuelboFindRow::Kind::truncated: break;
            }
            return noteDelegate_;
        },
        list_));
    list_->setModel(results_);
    // A click, Return or Space: a header folds its file, a match opens its place.
    connect(list_, &QuelboThemedListView::rowActivated, this, [this](const QModelIndex &index, const std::optional<QPoint> &) {
        clickRow(index.row());
    });
    pages_->addWidget(list_);
    column->addWidget(pages_, 1);
    // From the query the keyboard goes on to the results and back.
    searchField_->installEventFilter(this);
    list_->installEventFilter(this);
    // Comes last because refresh() touches widgets from each of the four parts above.
    refreshNow();
}

// Finds the row that a key in the query field acts on: the current row if its kind fits, otherwise
// the first match. With the rows summary, header, match and the header current, Down gives row 1,
// but Return, which passes matchOnly, gives row 2 and so doesn't fold the file. There is no value
// when the list isn't the visible page or no row fits.
std::optional<int> QuelboFindPanel::keyboardRow(bool matchOnly) const
{
    if (pages_->currentWidget() != list_)
        return std::nullopt;
    const int current = list_->currentRow();
    if (current >= 0 && current < results_->rowCount()) {
        const Row::Kind kind = results_->rowAt(current).kind;
        if (kind == Row::Kind::match || (!matchOnly && kind == Row::Kind::header))
            return current;
    }
    for (int row = 0; row < results_->rowCount(); ++row)
        if (results_->rowAt(row).kind == Row::Kind::match)
            return row;
    return std::nullopt;
}

bool QuelboFindPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QuelboWorkspaceViewBase::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Shift+Tab and combinations with Control, Alt or Meta are not plain and go to the base class.
    // The keypad modifier isn't among those tested, so Enter on the keypad still works.
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier));
    if (watched == searchField_ && plain) {
        switch (key->key()) {
        case Qt::Key_Down:
        case Qt::Key_Tab:
            // Without a row to go to, the key is passed on, so Tab keeps its normal way of moving
            // the focus.
            if (const auto row = keyboardRow(false)) {
                list_->setCurrentRow(*row);
                list_->setFocus(Qt::TabFocusReason);
                return true;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Opens the match from the query field, without first moving the focus to the list.
            if (const auto row = keyboardRow(true)) {
                clickRow(*row);
                return true;
            }
            break;
        default:
            break;
        }
    } else if (watched == list_ && plain && key->key() == Qt::Key_Escape) {
        searchField_->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QuelboWorkspaceViewBase::eventFilter(watched, event);
}

QuelboFindPanel::~QuelboFindPanel()
{
    // Stops a pending timer and asks a running search to end, since nobody is left to show its
    // report.
    cancelSearch();
    // The box is a child of the window, not of the panel, so it would otherwise stay open after
    // the panel is gone.
    if (confirmation_)
        confirmation_->deleteLater();
}

void QuelboFindPanel::buildCards()
{
    // Made without a parent because the scroll view at the end takes it as its content.
    idle_ = new QWidget;
    auto *column = new QVBoxLayout(idle_);
    column->setContentsMargins(QuelboSpacing::medium, QuelboSpacing::medium, QuelboSpacing::medium, QuelboSpacing::medium);
    column->setSpacing(QuelboSpacing::small);
    idleHeader_ = textLabel(QuelboStyle::font(QuelboTextSize::body), idle_);
    idleHeader_->setWordWrap(true);
    setTextColour(idleHeader_, ink().colour(QuelboColourRole::muted));
    column->addWidget(idleHeader_);
    column->addSpacing(QuelboSpacing::tight);
    const QPointer<QuelboFindPanel> self(this);
    // The order matters: refresh() enables or disables Find Usages as the last card, so a card
    // added after it would be switched in its place.
    cards_ << new ActionCard(ink(), QStringLiteral("Find in Project"), QStringLiteral("Search matching text in every project file."),
                             QuelboIcon("text.magnifyingglass"), shortcutText(QuelboShortcutID::hintFindInProject), [self] {
                                 if (self)
                                     self->focusSearchField();
                             }, idle_);
    cards_ << new ActionCard(ink(), QStringLiteral("Replace in Project"), QStringLiteral("Replace one selected match or every result."),
                             QuelboIcon("arrow.left.arrow.right"), shortcutText(QuelboShortcutID::hintReplaceInProject), [self] {
                                 if (!self)
                                     return;
                                 // Set rather than toggled, so the card leaves an open replace row
                                 // open. refreshNow() then shows the row.
                                 self->replaceVisible_ = true;
                                 self->refreshNow();
                                 self->searchField_->setFocus();
                             }, idle_);
    cards_ << new ActionCard(ink(), QStringLiteral("Find Usages"),
                             QStringLiteral("Find references to the Python symbol under the editor cursor."),
                             QuelboIcon("point.3.filled.connected.trianglepath.dotted"), shortcutText(QuelboShortcutID::hintFindUsages),
                             [self] {
                                 if (self)
                                     self->findUsages();
                             }, idle_);
    for (QWidget *card : cards_)
        column->addWidget(card);
    usagesFootnote_ = textLabel(QuelboStyle::font(QuelboTextSize::caption), idle_);
    usagesFootnote_->setText(QStringLiteral("Select a Python file to enable Find Usages."));
    usagesFootnote_->setWordWrap(true);
    setTextColour(usagesFootnote_, ink().colour(QuelboColourRole::faint));
    column->addWidget(usagesFootnote_);
    column->addStretch(1);
    // In a short panel the cards scroll rather than being pressed on top of
    // each other.
    pages_->addWidget(new QuelboThemedScrollView(Qt::Vertical, idle_, pages_));
}

// The tree keeps the text as typed, while length tests, searches and replacements use this trimmed
// form. "  ab " searches for "ab", and " a " counts as one character and stays idle.
QString QuelboFindPanel::trimmedQuery() const { return models_.tree.searchText().trimmed(); }

// Worked out on each call rather than stored, and the order of the tests matters. A short query
// wins over a running search, and a running search wins over report_, which still holds the
// previous query's matches until the new ones arrive.
QuelboFindPanel::State QuelboFindPanel::state() const
{
    if (trimmedQuery().size() < 2)
        return State::idle;
    if (searching_)
        return State::searching;
    return report_.files.isEmpty() ? State::noMatches : State::results;
}

// Looks the stored id up in the present report, so an id the report no longer holds gives no
// value. The file and match are returned as copies, which stay valid when a new search replaces
// report_.
std::optional<std::pair<QuelboFindFile, QuelboFindMatch>> QuelboFindPanel::selectedFileMatch() const
{
    if (!selectedMatch_)
        return std::nullopt;
    for (const auto &file : report_.files)
        for (const auto &match : file.matches)
            if (match.id == *selectedMatch_)
                return std::pair{file, match};
    return std::nullopt;
}

// Covers both stages: the timer of a search not yet started and the future of one under way.
// Clearing searchWatcher_ makes the finished handler drop the report even if the work could no
// longer be stopped. searching_ is left alone, so the caller has to settle it.
void QuelboFindPanel::cancelSearch()
{
    debounce_.stop();
    if (searchWatcher_) {
        searchWatcher_->future().cancel();
        searchWatcher_ = nullptr;
    }
}

void QuelboFindPanel::scheduleSearch()
{
    cancelSearch();
    const QString query = trimmedQuery();
    // A query that is too short is settled at once, without the timer. The report is emptied too,
    // so no rows or match count of the former query remain to be replaced.
    if (query.size() < 2) {
        searching_ = false;
        report_ = QuelboFindReport::empty();
        selectedMatch_.reset();
        rebuildRows();
        showState();
        return;
    }
    // Set before the timer fires, so the searching page already shows during the pause and not the
    // old results.
    searching_ = true;
    interrupted_ = false;
    pendingQuery_ = query;
    debounce_.start();
    showState();
}

void QuelboFindPanel::focusSearchField()
{
    // A hidden field can't take the keyboard yet, so the wish is kept and showEvent() carries it
    // out.
    focusWhenShown_ = !isVisible();
    if (!focusWhenShown_)
        searchField_->setFocus(Qt::ShortcutFocusReason);
}

// Apart from giving the postponed focus, this catches up on the query: if the tree's text differs
// from that of the last report, as on a first showing with text already present, a search starts
// here.
void QuelboFindPanel::showEvent(QShowEvent *event)
{
    QuelboWorkspaceViewBase::showEvent(event);
    // The exchange reads the wish and clears it, so a later showing doesn't take the focus again.
    if (std::exchange(focusWhenShown_, false))
        searchField_->setFocus(Qt::ShortcutFocusReason);
    // A search cut short by hiding the panel runs again, so "Searching…" never stays.
    if (report_.query != trimmedQuery() || interrupted_)
        scheduleSearch();
}

void QuelboFindPanel::hideEvent(QHideEvent *event)
{
    QuelboWorkspaceViewBase::hideEvent(event);
    if (searching_) {
        cancelSearch();
        // Needed when the cancelled search repeated the query of the present report, as after a
        // replacement. The two texts are then equal, and only this flag makes showEvent() search
        // again. searching_ stays true until that search ends or the query becomes too short.
        interrupted_ = true;
    }
}

void QuelboFindPanel::refresh()
{
    const QString text = models_.tree.searchText();
    // Compared first because setText() moves the caret to the end, which would disturb someone
    // typing in the middle of the query.
    if (searchField_->text() != text)
        searchField_->setText(text);
    // refresh() also runs when the selected file or the tree's roots change. Comparing with the
    // last text keeps those calls from starting a search or clearing the status of a replacement.
    if (text != lastSearchText_) {
        lastSearchText_ = text;
        replaceStatus_.reset();
        scheduleSearch();
    }
    clearButton_->setVisible(!text.isEmpty());
    replaceToggle_->setColour(replaceVisible_ ? ink().colour(QuelboColourRole::highlight) : ink().colour(QuelboColourRole::faint));
    replaceToggle_->setHelp(replaceVisible_ ? QStringLiteral("Hide Replace") : QStringLiteral("Show Replace"));
    replaceBar_->setVisible(replaceVisible_);
    // Both buttons stay off while replacing_ is set, which covers the counting before Replace All
    // as well as the replacement itself.
    replaceButton_->setEnabled(selectedFileMatch() && !replacing_);
    replaceAllButton_->setEnabled(report_.matchCount > 0 && !replacing_);
    statusRow_->setVisible(replaceStatus_.has_value());
    statusText_->setText(replaceStatus_.value_or(QString()));
    const QString name = models_.projectURL.fileName();
    idleHeader_->setText(QStringLiteral("Search and replace across ") + name + QStringLiteral("."));
    const bool python = models_.tabs.isSelectedFilePython();
    cards_.last()->setEnabled(python);
    usagesFootnote_->setVisible(!python);
    searchingText_->setText(QStringLiteral("Searching ") + name + QStringLiteral("\u2026"));
    showState();
}

void QuelboFindPanel::showState()
{
    switch (state()) {
    case State::idle: pages_->setCurrentIndex(0); break;
    case State::searching: pages_->setCurrentIndex(1); break;
    case State::results:
        // The delegates get the current colours on the way to the list, before it is repainted.
        noteDelegate_->setInk(ink());
        fileDelegate_->setInk(ink());
        matchDelegate_->setInk(ink());
        list_->viewport()->update();
        pages_->setCurrentIndex(2);
        break;
    case State::noMatches: {
        const QString query = trimmedQuery();
        // The query is part of this page's text, so the page is built again for a new query and
        // kept for the same one.
        if (!noMatches_ || noMatchesQuery_ != query) {
            if (noMatches_) {
                // Taken out of the stack at once, since deleteLater() acts only when control is
                // back in the event loop. The page stands behind the fixed three, so their indexes
                // don't move.
                pages_->removeWidget(noMatches_);
                noMatches_->deleteLater();
            }
            const QPointer<QuelboProjectTree> weak(&models_.tree);
            noMatches_ = new QuelboActionEmptyState(
                ink(), QStringLiteral("No matches for \u201C") + query + QStringLiteral("\u201D."),
                {QuelboActionEmptyState::Action(QStringLiteral("Clear search"), std::nullopt,
                                                [weak] {
                                                    if (weak)
                                                        weak->setSearchText(QString());
                                                })},
                QStringLiteral("Binaries and .venv, .git and __pycache__ are not searched."), pages_);
            noMatchesQuery_ = query;
            pages_->addWidget(noMatches_);
        }
        pages_->setCurrentWidget(noMatches_);
        break;
    }
    }
}

// The rows point into report_ by file and match number. Each change of report_ must therefore be
// followed by this call, or clickRow() would look up the wrong entry or one past the end.
void QuelboFindPanel::rebuildRows() { results_->setReport(report_); }

// Serves clicks and keys in the list as well as Return in the query field. An invalid index has
// row -1 and is refused by the range test; summary and truncated rows pass it but match neither
// branch, so nothing happens.
void QuelboFindPanel::clickRow(int row)
{
    if (row < 0 || row >= results_->rowCount())
        return;
    const Row item = results_->rowAt(row);
    if (item.kind == Row::Kind::header) {
        list_->setCurrentRow(row);
        toggleCollapsed(report_.files[item.file]);
    } else if (item.kind == Row::Kind::match) {
        // A row with file 1 and match 0 stands for report_.files[1].matches[0].
        openMatch(report_.files[item.file].matches[item.match], report_.files[item.file]);
    }
}

void QuelboFindPanel::toggleCollapsed(const QuelboFindFile &file) { results_->toggleFile(file); }

void QuelboFindPanel::openMatch(const QuelboFindMatch &match, const QuelboFindFile &file)
{
    // Remembered by id and not by row, because row numbers shift when a file is folded.
    selectedMatch_ = match.id;
    if (const auto row = results_->rowOfMatch(match.id))
        list_->setCurrentRow(*row);
    models_.tabs.openFileSelecting(file.url, match.line, match.column, match.length);
    // Replace depends on the selected match, so its button has to be looked at again.
    refreshNow();
}

void QuelboFindPanel::toggleReplace()
{
    replaceVisible_ = !replaceVisible_;
    refreshNow();
    // The focus goes to the field that needs input next: the query if it is empty, otherwise the
    // replacement. refreshNow() runs first so that the replace row is already visible.
    if (replaceVisible_)
        (trimmedQuery().isEmpty() ? searchField_ : replacementField_)->setFocus();
}

void QuelboFindPanel::setReplacement(const QString &text)
{
    // setText() doesn't emit textEdited, so the stored text has to be set here as well.
    replacement_ = text;
    replacementField_->setText(text);
}

// The common end of a replacement or of a count that leads to none. A status without a value hides
// the status row. Success means the listed matches may be out of date, so a new search is
// scheduled, and the status stays in view during it; after a failure the old results remain.
void QuelboFindPanel::finishReplace(const std::optional<QString> &status, bool succeeded)
{
    replaceStatus_ = status;
    if (succeeded)
        scheduleSearch();
    replacing_ = false;
    refreshNow();
}

void QuelboFindPanel::replaceSelectedMatch()
{
    const auto pair = selectedFileMatch();
    if (!pair || replacing_)
        return;
    // Set before the work starts, so a second press of Return or a click meanwhile is refused.
    replacing_ = true;
    replaceStatus_.reset();
    refreshNow();
    // The target is one file and one line, with the line held to at least 1.
    const QList<QuelboReplaceTarget> targets{{QuelboTextUtil::standardizedFileUrl(pair->first.url), std::max<qint64>(pair->second.line, 1)}};
    const QPointer<QuelboFindPanel> self(this);
    QuelboFuture::then(QuelboWorkspaceReplace::replaceAllInProject(models_.replace, trimmedQuery(), replacement_, targets), this,
                       [self](const QuelboWorkspaceReplace::Outcome &outcome) {
                           if (!self)
                               return;
                           if (!outcome)
                               return self->finishReplace(outcome.error(), false);
                           // A count other than 1 gets the second message but is still reported as
                           // success, so the search runs again and the list catches up with the
                           // file.
                           self->finishReplace(*outcome == 1 ? QStringLiteral("Replaced the selected match.")
                                                             : QStringLiteral("The selected match changed. Search again."),
                                               true);
                       });
}

void QuelboFindPanel::confirmReplaceAll()
{
    if (report_.matchCount < 1 || replacing_)
        return;
    // A box left from an earlier request goes, and its plan with it, so the old question can't be
    // answered with the new plan.
    if (confirmation_)
        confirmation_->deleteLater();
    plannedReplace_.reset();
    // The list may stop at its cap and counts one match per line; what is
    // announced is counted over every file, every occurrence.
    replacing_ = true;
    replaceStatus_ = QStringLiteral("Counting the matches to replace\u2026");
    refreshNow();
    // Read now, because another search may replace report_ while the counting runs.
    const bool listCapped = report_.truncated;
    const QPointer<QuelboFindPanel> self(this);
    QuelboFuture::then(QuelboWorkspaceReplace::planEverywhere(models_.replace, models_.projectURL, trimmedQuery(), replacement_), this,
                       [self, listCapped](const QuelboWorkspaceReplace::PlanOutcome &planned) {
                           if (!self)
                               return;
                           if (!planned)
                               return self->finishReplace(planned.error(), false);
                           // Counts as success because the list is then out of date and needs the
                           // new search.
                           if (planned->count == 0)
                               return self->finishReplace(QStringLiteral("No file holds the text any more."), true);
                           // Released before the question is asked, since replaceAllMatches()
                           // returns at once while the flag is set.
                           self->replacing_ = false;
                           self->replaceStatus_.reset();
                           self->plannedReplace_ = *planned;
                           self->askToApplyPlan(listCapped);
                       });
}

// Expects plannedReplace_ to hold a plan, as its count and files are read here without a test.
// listCapped adds the sentence explaining why the box may announce more matches than the list
// shows.
void QuelboFindPanel::askToApplyPlan(bool listCapped)
{
    auto *box = new QMessageBox(window());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(QStringLiteral("Replace ") + QString::number(plannedReplace_->count) + QStringLiteral(" matches?"));
    box->setText(box->windowTitle());
    box->setInformativeText(QStringLiteral("This changes ") + QString::number(plannedReplace_->files.size())
                            + QStringLiteral(" project files. ")
                            + (listCapped ? QStringLiteral("The results list shows only the first ") + QString::number(QuelboProjectSearch::matchLimit)
                                                + QStringLiteral(" matching lines; every match counted here is replaced. ")
                                          : QString())
                            + QStringLiteral("Git or Local History can be used to review the result."));
    QPushButton *all = box->addButton(QStringLiteral("Replace All"), QMessageBox::DestructiveRole);
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    const QPointer<QuelboFindPanel> self(this);
    connect(all, &QPushButton::clicked, this, [self] {
        if (self)
            self->replaceAllMatches();
    });
    // Cancelling drops the plan, so a later call of replaceAllMatches() can't apply it.
    connect(box, &QMessageBox::rejected, this, [self] {
        if (self)
            self->plannedReplace_.reset();
    });
    // The caller has cleared the status and the flag, so this removes the counting message and
    // enables the buttons again.
    refreshNow();
    QuelboAlertLayout::giveRoom(*box);
    QuelboAlertLayout::keepReturnOffDestructive(*box);
    // open() returns at once, so the box is remembered for the destructor and for the next request
    // to remove.
    confirmation_ = box;
    box->open();
}

void QuelboFindPanel::replaceAllMatches()
{
    if (replacing_)
        return;
    // Taking the plan out of the member lets it be applied only once. Without a plan the listed
    // results serve instead, and those need at least one match.
    std::optional<QuelboProjectReplace::Plan> plan = std::exchange(plannedReplace_, std::nullopt);
    if (!plan && report_.matchCount < 1)
        return;
    replacing_ = true;
    replaceStatus_.reset();
    refreshNow();
    // One handler serves both ways of replacing below; a failure shows its text and keeps the
    // results.
    const auto finished = [self = QPointer<QuelboFindPanel>(this)](const QuelboWorkspaceReplace::Outcome &outcome) {
        if (!self)
            return;
        if (!outcome)
            return self->finishReplace(outcome.error(), false);
        self->finishReplace(*outcome == 1 ? QStringLiteral("Replaced 1 match.")
                                          : QStringLiteral("Replaced ") + QString::number(*outcome) + QStringLiteral(" matches."),
                            true);
    };
    // The plan holds what the box announced, counted over the project. The way below it knows only
    // the files in the report, which may have stopped at its limit.
    if (plan) {
        QuelboFuture::then(QuelboWorkspaceReplace::applyPlan(models_.replace, *plan), this, finished);
        return;
    }
    QList<QUrl> files;
    for (const auto &file : report_.files)
        files.append(file.url);
    QuelboFuture::then(QuelboWorkspaceReplace::replaceAllInFiles(models_.replace, trimmedQuery(), replacement_, files), this, finished);
}

// Hands the work to the editor as a named command and leaves the report and the list as they are.
// The test is the same one by which refresh() enables the card.
void QuelboFindPanel::findUsages()
{
    if (models_.tabs.isSelectedFilePython())
        models_.editor.performCommand(QStringLiteral("projectFindReferences"));
    else
        models_.showError(QStringLiteral("Select a Python file and place the cursor on a symbol first."));
}
