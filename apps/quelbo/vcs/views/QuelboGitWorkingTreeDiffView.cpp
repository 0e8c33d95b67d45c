/*
 * Draws two versions of a file side by side, or a status panel while the comparison is loading or
 * has failed. QuelboGitWorkingTreeDiffView keeps the state and the colours; a change to either
 * goes through rebuildHeader() and rebuildContent(), which update the table in place or replace
 * the content widget. QuelboDiffTable paints from its own copy of the diff, and its place() works
 * out the geometry that the titles, the rows and the divider share. The divider's position is kept
 * in the view, so it outlives any one table.
 */
#include "QuelboGitWorkingTreeDiffView.h"

#include "QuelboDiffCursor.h"
#include "QuelboVcsStatusPanel.h"

#include "apps/quelbo/vcs/QuelboChangedWords.h"

#include "apps/quelbo/foundation/QuelboIconName.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"
#include "apps/quelbo/workspace/chrome/QuelboKeymap.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboRuledBar.h"
#include "apps/quelbo/workspace/chrome/QuelboSplitter.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedScrollView.h"
#include "apps/quelbo/workspace/chrome/QuelboToolIcon.h"
#include "apps/quelbo/workspace/viewkit/QuelboWindowIconButton.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int headerHeight = 28;
constexpr int titlesHeight = 28;
// Rows and pixels are converted by this one height in the canvas size, the painting, the cursor's
// scrolling and firstShownRow(), so every row has to be exactly this tall.
constexpr int rowHeight = 20;
// With the gap after it, text starts 50 from a pane's left edge; textRoom() and the painting both
// count on that.
constexpr double numberColumn = 42;
constexpr double numberGap = 8;
constexpr double titleInset = 9;

} // namespace

// The loaded comparison: the pane titles, the rows in one scrolling canvas
// (so both sides always scroll together) and the divider over the gap.
class QuelboDiffTable : public QWidget {
public:
    // The children are made before setDiff(), which uses them. Titles and Rows keep a reference to
    // this table and read its fields when they paint.
    QuelboDiffTable(QuelboGitWorkingTreeDiffView &view, const QuelboGitWorkingTreeDiff &diff)
        : QWidget(&view)
        , view_(view)
        , diff_(diff)
    {
        setObjectName(QStringLiteral("diffTable"));
        setAccessibleName(QStringLiteral("Comparison"));
        // The panes take the keyboard (Tab, or a click on a row): the arrows,
        // pages, Home and End move the row it stands on, and the keymap's
        // keys go to the next and previous change.
        setFocusPolicy(Qt::StrongFocus);
        setToolTip(QStringLiteral("%1: next change, %2: previous change")
                       .arg(QuelboKeymap::text(QuelboShortcutID::comparisonNextChange),
                            QuelboKeymap::text(QuelboShortcutID::comparisonPreviousChange)));
        titles_ = new Titles(*this);
        rows_ = new Rows(*this);
        scroll_ = new QuelboThemedScrollView(Qt::Vertical, rows_, this);
        scroll_->setObjectName(QStringLiteral("diffRows"));
        // Keeps the keyboard with the table, whose keyPressEvent() moves the cursor row; a focused
        // scroll area would take the arrows for itself.
        scroll_->setFocusPolicy(Qt::NoFocus);
        // The scroll area fills what it holds with the window colour; the rows lie on the canvas.
        rows_->setAutoFillBackground(false);
        // A layout for no width at all, just to give the divider starting values; place() replaces
        // them.
        const QuelboDiffPaneLayout start = QuelboDiffPaneLayout::make(0, 0);
        splitter_ = new QuelboSplitter(QuelboSplitter::Axis::columns, view.ink_, start.evenLeftWidth(),
                                       {start.minimumWidth, start.greatestLeft}, false, start.evenLeftWidth(), {}, this);
        // widthChosen_ is what stops place() from sharing the width evenly again, so it has to be
        // set before the call.
        QObject::connect(splitter_, &QuelboSplitter::valueChanged, this, [this](double value) {
            view_.leftPaneWidth_ = value;
            view_.widthChosen_ = true;
            place();
        });
        // Long lines scroll sideways, both sides together; the line numbers stay.
        sideways_ = new QScrollBar(Qt::Horizontal, this);
        sideways_->setObjectName(QStringLiteral("diffSideways"));
        sideways_->setVisible(false);
        // The bar moves no widget. Its value is the offset the rows subtract when they paint, so a
        // change needs a repaint and nothing else.
        QObject::connect(sideways_, &QScrollBar::valueChanged, rows_, [this] { rows_->update(); });
        // diff_ is already copied, but the canvas height and the widest line are worked out only
        // in here.
        setDiff(diff);
    }

    // Swaps the comparison without making a new table, so the divider stays, and so does the
    // cursor where its row still exists.
    void setDiff(const QuelboGitWorkingTreeDiff &diff)
    {
        diff_ = diff;
        // A cursor on row 80 needs at least 81 rows. Otherwise it goes back to none, and the next
        // time the table gets focus a new start is picked.
        if (cursor_ >= diff_.rows.size())
            cursor_ = -1;
        // The cache is keyed by row number alone, so entries of the former diff would mark the
        // wrong words.
        changedWords_.clear();
        rows_->setFixedHeight(int(diff_.rows.size()) * rowHeight);
        // The widest line in the monospaced font, tabs as the rows draw them.
        qsizetype columns = 0;
        // A tab is drawn as four spaces: size() counts it once and the three are added, so a tab
        // followed by one letter makes 5 columns. Sides without text are skipped.
        for (const QuelboGitDiffRow &row : diff_.rows)
            for (const auto &text : {row.originalText, row.workingText})
                if (text)
                    columns = std::max(columns, text->size() + 3 * text->count(u'\t'));
        const QFontMetricsF metrics(QuelboStyle::font(QuelboTextSize::body, QFont::Normal, true));
        // Columns times the width of one letter holds because the font is monospaced; it spares
        // measuring each line.
        widestText_ = double(columns) * metrics.horizontalAdvance(u'M');
        titles_->update();
        rows_->update();
        if (isVisible())
            place();
    }
    // How far the texts are scrolled sideways, and how far they can be.
    int sidewaysOffset() const { return sideways_->value(); }
    // Its value is the sideways offset in pixels, shared by both panes.
    QScrollBar *sidewaysBar() const { return sideways_; }
    // The room for text in each pane, after its line numbers.
    static double textRoom(double paneWidth) { return std::max(0.0, paneWidth - numberColumn - numberGap); }

    const QuelboDiffPaneLayout &layout() const { return layout_; }
    QuelboThemedScrollView *scroll() const { return scroll_; }
    int cursor() const { return cursor_; }

    // Puts the keyboard's row on `row` and scrolls it into sight.
    void moveCursor(int row)
    {
        // Takes -1 for no row, in which case nothing is scrolled.
        cursor_ = row;
        // Aims at the row's middle with a margin of one row: row 10 has its middle at 210, so 190
        // to 230 is brought into sight.
        if (row >= 0)
            scroll_->ensureVisible(0, row * rowHeight + rowHeight / 2, 0, rowHeight);
        rows_->update();
    }

    // The changed words of a row that pairs a line with its old form, worked
    // out when the row is first drawn.
    const QuelboChangedWords &changedWords(int index)
    {
        // The reference returned points into the hash and holds only until the next insert or
        // clear, so a caller has to be done with it before asking for another row.
        auto found = changedWords_.constFind(index);
        if (found == changedWords_.constEnd()) {
            // Words are compared only where both sides are changed and both have text. Other rows
            // get an empty entry, which is cached too, so they are not looked at again.
            const QuelboGitDiffRow &row = diff_.rows.at(index);
            found = changedWords_.insert(index, row.originalChanged && row.workingChanged && row.originalText && row.workingText
                                                    ? QuelboChangedWords::between(*row.originalText, *row.workingText)
                                                    : QuelboChangedWords{});
        }
        return *found;
    }

    // Lays the panes out for the current width and the user's divider.
    void place()
    {
        // The panes share the width evenly, whatever width the table is
        // given on its way to the screen, until the user drags the divider.
        if (!view_.widthChosen_ && isVisible())
            view_.leftPaneWidth_ = QuelboDiffPaneLayout::make(width(), 0).evenLeftWidth();
        // Everything below, and the painting later, reads layout_, so it is renewed before any
        // geometry is set.
        layout_ = QuelboDiffPaneLayout::make(width(), view_.leftPaneWidth_);
        titles_->setGeometry(0, 0, width(), titlesHeight);
        // Measured against the narrower pane, so the longest line can be scrolled to its end on
        // either side. With a widest line of 900 and rooms of 400 and 350, the overflow is 550.
        const double overflow = widestText_ - std::min(textRoom(layout_.leftWidth), textRoom(layout_.rightWidth));
        // Half a pixel of tolerance keeps a rounding difference from bringing up the bar.
        const bool sideways = overflow > 0.5;
        // Zero while the bar is hidden, so the rows then reach down to the bottom edge.
        const int barHeight = sideways ? sideways_->sizeHint().height() : 0;
        sideways_->setVisible(sideways);
        sideways_->setRange(0, sideways ? int(std::ceil(overflow)) : 0);
        sideways_->setPageStep(std::max(1, int(textRoom(layout_.rightWidth))));
        // One step is four characters wide; the Left and Right keys and a wheel notch move by it.
        sideways_->setSingleStep(int(std::ceil(QFontMetricsF(QuelboStyle::font(QuelboTextSize::body, QFont::Normal, true))
                                                   .horizontalAdvance(u'M') * 4)));
        sideways_->setGeometry(0, height() - barHeight, width(), barHeight);
        scroll_->setGeometry(0, titlesHeight, width(), std::max(0, height() - titlesHeight - barHeight));
        // Both panes and the gap between them, so the right-hand cells, which start after the gap,
        // still lie on the canvas.
        rows_->setMinimumWidth(int(std::ceil(layout_.usableWidth + QuelboDiffPaneLayout::gap)));
        splitter_->setRange({layout_.minimumWidth, layout_.greatestLeft});
        splitter_->setReset(layout_.evenLeftWidth());
        splitter_->setValue(view_.leftPaneWidth_);
        splitter_->setColors(view_.ink_);
        // Placed where the left pane ends and over the full height, so the divider can be dragged
        // beside the titles as well as the rows.
        splitter_->setGeometry(int(std::round(layout_.leftWidth)), 0, int(QuelboDiffPaneLayout::gap), height());
        // The sideways bar was created after the divider and would otherwise lie over it where the
        // two cross.
        splitter_->raise();
        titles_->update();
        rows_->update();
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    // The table counts as visible by now, so this call can make the even split, and it catches up
    // on a setDiff() that came while hidden.
    void showEvent(QShowEvent *) override { place(); }
    void focusInEvent(QFocusEvent *event) override
    {
        QWidget::focusInEvent(event);
        // Only the first focus, or one after the cursor was dropped, picks a starting row; coming
        // back later finds the cursor where it was.
        if (cursor_ < 0 && !diff_.rows.isEmpty())
            moveCursor(QuelboDiffCursor::start(diff_.rows));
        rows_->update();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QWidget::focusOutEvent(event);
        // The cursor's frame is drawn only with focus, so losing it has to repaint the rows.
        rows_->update();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Sideways, both texts together, as the wheel does.
        if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)
            && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            // The bar keeps its value within its range, so at either end, or with no overflow, the
            // key does nothing but is still used up.
            const int step = event->key() == Qt::Key_Left ? -sideways_->singleStep() : sideways_->singleStep();
            sideways_->setValue(sideways_->value() + step);
            return;
        }
        const auto move = QuelboDiffCursor::moveForKey(event->keyCombination());
        // A key that is no cursor move goes to QWidget, which leaves it for the parent widget.
        if (!move) {
            QWidget::keyPressEvent(event);
            return;
        }
        // The last argument is the length of a page, one row less than fits: a viewport 400 high
        // shows 20 rows, so a page is 19 and one row stays in sight.
        moveCursor(QuelboDiffCursor::moved(diff_.rows, cursor_, *move, scroll_->viewport()->height() / rowHeight - 1));
    }

private:
    class Titles : public QWidget {
    public:
        explicit Titles(QuelboDiffTable &table)
            : QWidget(&table)
            , table_(table)
        {
        }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            const QuelboChromeColors &ink = table_.view_.ink_;
            // The same layout the rows use, so each title stands over its own pane while the
            // divider is dragged.
            const QuelboDiffPaneLayout &l = table_.layout_;
            cell(painter, QRectF(0, 0, l.leftWidth, height()), table_.view_.titles_.originalTitle, table_.diff_.originalPath, ink);
            cell(painter, QRectF(l.leftWidth + QuelboDiffPaneLayout::gap, 0, l.rightWidth, height()),
                 table_.view_.titles_.workingTitle, table_.diff_.path, ink);
            QuelboChromePainting::drawBottomRule(painter, rect(), ink.colour(QuelboColourRole::hairline));
        }

    private:
        // Draws the title at the left and the path at the right of one pane. The title has first
        // claim on the room, and the path gets what is left or is dropped.
        static void cell(QPainter &painter, const QRectF &frame, const QString &title, const QString &path,
                         const QuelboChromeColors &ink)
        {
            // The bottom unit is left free for the hairline drawn after both cells.
            const QRectF inner = frame.adjusted(titleInset, 0, -titleInset, -1);
            const QFont titleFont = QuelboStyle::font(QuelboTextSize::body, QFont::DemiBold);
            const QFont pathFont = QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true);
            const double titleWidth = std::min(inner.width(), QFontMetricsF(titleFont).horizontalAdvance(title));
            painter.setFont(titleFont);
            painter.setPen(ink.colour(QuelboColourRole::text));
            painter.drawText(QRectF(inner.left(), inner.top(), titleWidth + 1, inner.height()), Qt::AlignLeft | Qt::AlignVCenter,
                             QFontMetricsF(titleFont).elidedText(title, Qt::ElideRight, inner.width()));
            // In a pane of 200 the insets leave 182; a title of 100 and the space of 6 then leave
            // 76 for the path.
            const double pathRoom = inner.width() - titleWidth - 6;
            if (pathRoom <= 0)
                return;
            painter.setFont(pathFont);
            painter.setPen(ink.colour(QuelboColourRole::muted));
            // Cut in the middle, so the start of the path and the file name at its end both stay
            // readable.
            painter.drawText(QRectF(inner.right() - pathRoom, inner.top(), pathRoom, inner.height()), Qt::AlignRight | Qt::AlignVCenter,
                             QFontMetricsF(pathFont).elidedText(path, Qt::ElideMiddle, pathRoom));
        }

        QuelboDiffTable &table_;
    };

    // Draws only the rows inside the exposed area, so a long file costs no
    // more than the screenful that is visible.
    class Rows : public QWidget {
    public:
        // Has no parent at first, as it goes into the scroll view and not straight into the table;
        // the table is therefore reached through table_ and not through parentWidget().
        explicit Rows(QuelboDiffTable &table)
            : QWidget(nullptr)
            , table_(table)
        {
            setObjectName(QStringLiteral("diffRowCanvas"));
        }

    protected:
        // A sideways wheel (or Shift with the wheel) scrolls the texts; the
        // vertical wheel goes on to the scroll view around the rows.
        void wheelEvent(QWheelEvent *event) override
        {
            const QPoint delta = event->angleDelta();
            // A real sideways movement wins over Shift, which only turns the vertical one sideways
            // when there is no other.
            const int sideways = delta.x() != 0 ? delta.x() : (event->modifiers() & Qt::ShiftModifier ? delta.y() : 0);
            if (sideways == 0 || !table_.sideways_->isVisible()) {
                // Ignoring the event is what lets it travel on to the scroll view.
                event->ignore();
                return;
            }
            // A full notch is 120 and moves one step. Multiplying before dividing keeps fine
            // movements: a delta of 30 with a step of 32 moves 8. The sign is turned because a
            // positive delta means towards the start.
            table_.sideways_->setValue(table_.sideways_->value() - sideways * table_.sideways_->singleStep() / 120);
            event->accept();
        }

        void paintEvent(QPaintEvent *event) override
        {
            QPainter painter(this);
            const double offset = table_.sideways_->value();
            const auto &rows = table_.diff_.rows;
            // Without rows the upper bound of the clamps below would be -1, under their lower
            // bound of 0, which std::clamp does not allow.
            if (rows.isEmpty())
                return;
            const QuelboChromeColors &ink = table_.view_.ink_;
            const QuelboDiffPaneLayout &l = table_.layout_;
            const QColor removed = QuelboGitWorkingTreeDiffView::removedColour(ink);
            const QColor added = QuelboGitWorkingTreeDiffView::addedColour(ink);
            const QFont numberFont = QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true);
            const QFont textFont = QuelboStyle::font(QuelboTextSize::body, QFont::Normal, true);
            // An exposed area from 50 to 129 covers rows 2 to 6. The clamps keep an area beyond
            // the last row from running past the list.
            const int first = std::clamp(event->rect().top() / rowHeight, 0, int(rows.size()) - 1);
            const int last = std::clamp(event->rect().bottom() / rowHeight, 0, int(rows.size()) - 1);
            for (int index = first; index <= last; ++index) {
                const QuelboGitDiffRow &row = rows.at(index);
                const double top = double(index) * rowHeight;
                // Asked for here and not in setDiff(), so only rows that come into sight have
                // their words compared.
                const QuelboChangedWords &words = table_.changedWords(index);
                // Both halves use the same top and the same offset, which keeps paired lines level
                // and scrolled alike.
                side(painter, QRectF(0, top, l.leftWidth, rowHeight), row.originalLine, row.originalText, row.originalChanged,
                     words.original, removed, numberFont, textFont, ink, offset);
                side(painter, QRectF(l.leftWidth + QuelboDiffPaneLayout::gap, top, l.rightWidth, rowHeight), row.workingLine,
                     row.workingText, row.workingChanged, words.working, added, numberFont, textFont, ink, offset);
            }
            // The keyboard's row, in the focus colour while the panes have focus.
            if (table_.hasFocus() && table_.cursor_ >= first && table_.cursor_ <= last) {
                painter.setPen(QPen(QuelboStyle::colour(QuelboColourRole::accent, this), 1));
                painter.setBrush(Qt::NoBrush);
                // Shifted by half a unit so that a pen one unit wide falls on whole pixels; the
                // width and height are one less so the frame stays inside its row.
                painter.drawRect(QRectF(0.5, table_.cursor_ * rowHeight + 0.5, width() - 1, rowHeight - 1));
            }
        }

    private:
        // Draws one half of a row, back to front: the tint, the line number, the marks and then
        // the text over them.
        static void side(QPainter &painter, const QRectF &cell, const std::optional<qint64> &line, const std::optional<QString> &text,
                         bool changed, const QList<QuelboChangedWords::Span> &marks, const QColor &colour, const QFont &numberFont, const QFont &textFont, const QuelboChromeColors &ink,
                         double offset)
        {
            if (changed) {
                painter.fillRect(cell, QuelboChromeColors::withOpacity(colour, 0.13));
                painter.fillRect(QRectF(cell.left(), cell.top(), 2, cell.height()), QuelboChromeColors::withOpacity(colour, 0.75));
            }
            // No line number means this side has no line in the row, so the cell keeps at most its
            // tint.
            if (!line)
                return;
            painter.setFont(numberFont);
            painter.setPen(ink.colour(QuelboColourRole::faint));
            painter.drawText(QRectF(cell.left(), cell.top(), numberColumn, cell.height()), Qt::AlignRight | Qt::AlignVCenter,
                             QString::number(*line));
            const double textLeft = cell.left() + numberColumn + numberGap;
            const double room = cell.right() - textLeft;
            if (room <= 0 || !text)
                return;
            painter.setFont(textFont);
            painter.setPen(ink.colour(QuelboColourRole::text));
            QString shown = *text;
            // Four spaces whatever the column, the same count setDiff() uses for the widest line;
            // if one changes, the sideways range no longer fits the text.
            shown.replace(QLatin1Char('\t'), QStringLiteral("    "));
            // Whole, clipped to the pane: what lies beyond is reached by scrolling sideways.
            painter.save();
            // Text scrolled left would otherwise run over the line numbers, and long text into the
            // other pane. The save and restore around it keep the clip from reaching the next
            // cell.
            painter.setClipRect(QRectF(textLeft, cell.top(), room, cell.height()));
            const QFontMetricsF metrics(textFont);
            // The changed words get a stronger shade of the line's colour;
            // a tab before a mark widens the text before it as drawn.
            for (const QuelboChangedWords::Span &mark : marks) {
                // Marks count characters of the stored text, but `shown` has three more for each
                // tab. In a tab followed by "foo bar", the mark on "bar" starts at 5 and is drawn
                // from 8 to 11.
                const auto shownOffset = [&](qsizetype at) { return at + 3 * text->left(at).count(u'\t'); };
                const qsizetype from = shownOffset(mark.start);
                const qsizetype to = shownOffset(mark.start + mark.length);
                // Measured from the text in front of the mark, with the same offset as the text
                // itself, so the shade stays under its words when scrolled.
                const double left = textLeft - offset + metrics.horizontalAdvance(shown.left(from));
                const double width = metrics.horizontalAdvance(shown.mid(from, to - from));
                painter.fillRect(QRectF(left, cell.top() + 2, width, cell.height() - 4), QuelboChromeColors::withOpacity(colour, 0.32));
            }
            painter.drawText(QRectF(textLeft - offset, cell.top(), metrics.horizontalAdvance(shown) + 1, cell.height()),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
            painter.restore();
        }

        QuelboDiffTable &table_;
    };

    QuelboGitWorkingTreeDiffView &view_;
    // A copy, so painting does not depend on the view's state, which is replaced before the table
    // hears of it.
    QuelboGitWorkingTreeDiff diff_;
    // Written only by place() and read by the painting, so a change of width shows only after
    // place() has run.
    QuelboDiffPaneLayout layout_;
    Titles *titles_;
    Rows *rows_;
    QuelboThemedScrollView *scroll_;
    QuelboSplitter *splitter_;
    QScrollBar *sideways_ = nullptr;
    // In pixels and without any scrolling; set by setDiff() and turned into the sideways range by
    // place().
    double widestText_ = 0;
    int cursor_ = -1; // the keyboard's row; none until the panes first have focus
    QHash<int, QuelboChangedWords> changedWords_;
};

// The header is optional; its widgets are built only when asked for, and the code that uses them
// later tests for that. The content is built from the given state at once.
QuelboGitWorkingTreeDiffView::QuelboGitWorkingTreeDiffView(const QuelboGitWorkingTreeDiffState &state, const QuelboChromeColors &ink,
                                                           std::function<void()> close, const Titles &titles, bool showsHeader,
                                                           QWidget *parent)
    : QWidget(parent)
    , state_(state)
    , ink_(ink)
    , close_(std::move(close))
    , titles_(titles)
    , showsHeader_(showsHeader)
{
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    if (showsHeader_) {
        auto *header = new QuelboRuledBar(this);
        header->setFixedHeight(headerHeight);
        header->setObjectName(QStringLiteral("diffHeader"));
        header_ = header;
        auto *row = new QHBoxLayout(header_);
        row->setContentsMargins(QuelboSpacing::medium, 0, QuelboSpacing::medium, QuelboSpacing::hairline);
        row->setSpacing(QuelboSpacing::regular);
        headerIcon_ = new QuelboToolIcon(QuelboIcon("arrow.left.arrow.right"), header_);
        row->addWidget(headerIcon_);
        headerTitle_ = new QLabel(titles_.title, header_);
        headerTitle_->setObjectName(QStringLiteral("diffTitle"));
        headerTitle_->setFont(QuelboStyle::font(QuelboTextSize::callout, QFont::DemiBold));
        row->addWidget(headerTitle_);
        headerPath_ = new QuelboElidedLabel(Qt::ElideMiddle, header_);
        headerPath_->setFont(QuelboStyle::font(QuelboTextSize::body, QFont::Normal, true));
        headerPath_->setColour(ink_.colour(QuelboColourRole::muted));
        headerPath_->setObjectName(QStringLiteral("diffPath"));
        row->addWidget(headerPath_, 0);
        removedCount_ = new QLabel(header_);
        removedCount_->setObjectName(QStringLiteral("removedCount"));
        row->addWidget(removedCount_);
        addedCount_ = new QLabel(header_);
        addedCount_->setObjectName(QStringLiteral("addedCount"));
        row->addWidget(addedCount_);
        row->addSpacing(QuelboSpacing::regular);
        // Takes up the spare width, which pushes the close button to the right edge.
        row->addStretch(1);
        // The callback may be empty; the button then does nothing.
        closeButton_ = new QuelboWindowIconButton(QuelboIcon("xmark"), QSize(22, 20), 10, ink_, [this] {
            if (close_)
                close_();
        }, header_);
        closeButton_->setObjectName(QStringLiteral("closeDiff"));
        closeButton_->setHelp(QStringLiteral("Close diff and return to the editor"));
        row->addWidget(closeButton_);
        column_->addWidget(header_);
        rebuildHeader();
    }
    // Has to be there before rebuildContent(), which inserts in front of the last item. Without it
    // the content would land above the header.
    column_->addStretch(0);
    rebuildContent();
}

void QuelboGitWorkingTreeDiffView::setState(const QuelboGitWorkingTreeDiffState &state)
{
    // An equal state leaves the table and its cursor row as they are, so callers may pass the
    // state on at every refresh.
    if (state == state_)
        return;
    state_ = state;
    rebuildHeader();
    rebuildContent();
}

void QuelboGitWorkingTreeDiffView::setColors(const QuelboChromeColors &ink)
{
    if (ink == ink_)
        return;
    ink_ = ink;
    // Exists only when the view was made with a header.
    if (closeButton_)
        closeButton_->setColors(ink_);
    rebuildHeader();
    // The status panels and the table take their colours when built.
    delete content_;
    // While a diff is shown this is the widget just deleted. Cleared, it also makes
    // rebuildContent() build a new table instead of updating the old one. The new table starts
    // without a cursor row, but the divider stays where the user put it.
    table_ = nullptr;
    rebuildContent();
    update();
}

void QuelboGitWorkingTreeDiffView::setLeftPaneWidth(double width)
{
    leftPaneWidth_ = width;
    // Zero or less counts as no choice, so the next place() of a visible table shares the width
    // evenly again.
    widthChosen_ = width > 0;
    if (table_)
        table_->place();
}

// Null unless a diff is shown.
QWidget *QuelboGitWorkingTreeDiffView::panes() const { return table_; }

// Gives -1 both without a table and with a table that has no cursor row yet.
int QuelboGitWorkingTreeDiffView::keyboardRow() const { return table_ ? table_->cursor() : -1; }

int QuelboGitWorkingTreeDiffView::firstShownRow() const
{
    // Scrolling moves the canvas up, so its y is negative: at -130 the first row is 6, counted
    // even though half of it is hidden.
    return table_ ? -table_->scroll()->widget()->y() / rowHeight : -1;
}

// Returns a copy, which does not follow later moves of the divider.
std::optional<QuelboDiffPaneLayout> QuelboGitWorkingTreeDiffView::paneLayout() const
{
    if (!table_)
        return std::nullopt;
    return table_->layout();
}

// Serves both the rows' tint and the header's count, each of which applies its own opacity.
QColor QuelboGitWorkingTreeDiffView::removedColour(const QuelboChromeColors &ink)
{
    return ink.colour(QuelboColourRole::error);
}

QColor QuelboGitWorkingTreeDiffView::addedColour(const QuelboChromeColors &ink)
{
    return ink.colour(QuelboColourRole::success);
}

QColor QuelboGitWorkingTreeDiffView::addedCountColour(const QuelboChromeColors &ink)
{
    return ink.colour(QuelboColourRole::success);
}

QString QuelboGitWorkingTreeDiffView::removedCountText(qint64 count)
{
    return QStringLiteral("\u2212") + QString::number(count);
}

QString QuelboGitWorkingTreeDiffView::addedCountText(qint64 count)
{
    return QStringLiteral("+") + QString::number(count);
}

void QuelboGitWorkingTreeDiffView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The rows do not fill their own background, so the canvas colour behind them comes from here.
    painter.fillRect(rect(), ink_.colour(QuelboColourRole::canvas));
}

// Sets texts and colours on the existing header widgets; none are created or deleted, so it can
// run at any change.
void QuelboGitWorkingTreeDiffView::rebuildHeader()
{
    if (!header_)
        return;
    header_->setRuleColour(ink_.colour(QuelboColourRole::hairline));
    QuelboChromePainting::setLabelColour(headerIcon_, ink_.colour(QuelboColourRole::highlight));
    QuelboChromePainting::setLabelColour(headerTitle_, ink_.colour(QuelboColourRole::text));
    headerPath_->setColour(ink_.colour(QuelboColourRole::muted));
    // Null unless the state holds a finished diff, in which case the path and both counts are
    // hidden and only the icon, the title and the close button remain.
    const QuelboGitWorkingTreeDiff *diff = state_.as<QuelboGitWorkingTreeDiff>();
    headerPath_->setVisible(diff != nullptr);
    removedCount_->setVisible(diff != nullptr);
    addedCount_->setVisible(diff != nullptr);
    if (!diff)
        return;
    headerPath_->setText(diff->path);
    removedCount_->setText(removedCountText(diff->removedLines));
    QuelboChromePainting::setLabelColour(removedCount_, QuelboChromeColors::withOpacity(removedColour(ink_), 0.9));
    addedCount_->setText(addedCountText(diff->addedLines));
    QuelboChromePainting::setLabelColour(addedCount_, addedCountColour(ink_));
}

void QuelboGitWorkingTreeDiffView::rebuildContent()
{
    const QuelboGitWorkingTreeDiff *diff = state_.as<QuelboGitWorkingTreeDiff>();
    // From one diff to the next the table stays, so its cursor and divider survive a reload that
    // goes straight to the new result.
    if (diff && table_) {
        table_->setDiff(*diff);
        return;
    }
    // Any other change replaces the widget. A diff that passes through loading therefore loses its
    // table, and the next one starts without a cursor row.
    delete content_;
    table_ = nullptr;
    QWidget *made = nullptr;
    using State = QuelboGitWorkingTreeDiffState;
    if (const auto *loading = state_.as<State::Loading>()) {
        made = new QuelboVcsStatusPanel({true, QuelboIcon("arrow.triangle.2.circlepath"), ink_.colour(QuelboColourRole::highlight),
                                         QStringLiteral("Loading diff\u2026"), loading->path},
                                        ink_, this);
    } else if (const auto *failed = state_.as<State::Failed>()) {
        made = new QuelboVcsStatusPanel({false, QuelboIcon("exclamationmark.triangle"), ink_.colour(QuelboColourRole::warning),
                                         QStringLiteral("Diff unavailable"), failed->path + QLatin1Char('\n') + failed->message},
                                        ink_, this);
    } else if (diff) {
        // table_ and content_ then name the same widget, so the two have to be set and cleared
        // together.
        table_ = new QuelboDiffTable(*this, *diff);
        made = table_;
    }
    content_ = made;
    // A state that is neither loading, failed nor a diff leaves nothing to insert, and the area
    // stays blank.
    if (made) {
        // The table has set its own name, so this one goes to a status panel that has none.
        if (made->objectName().isEmpty())
            made->setObjectName(QStringLiteral("diffStatus"));
        // Before the closing stretch, which keeps the header at the top while hidden.
        column_->insertWidget(column_->count() - 1, made, 1);
    }
}
