/*
 * Shows a debugging session as three parts: the call stack, the variables of a frame, and a
 * console with an input row. Data flows one way: the session signals a change, refresh() compares
 * what it holds with the copies last shown, and rows are rebuilt only where they differ. Each row
 * carries its data under item roles, and two delegates measure and paint from those roles. Clicks
 * and typed lines go back to the session, whose next change brings the result into view.
 * Separately, each resize picks one of three arrangements from the body's width and shares out the
 * splitter to suit.
 */
#include "QuelboVisualDebuggerBody.h"

#include "QuelboDockBar.h"
#include "QuelboDockStyle.h"

#include "apps/quelbo/foundation/widgets/QuelboAppStyle.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/model/QuelboPaneSizing.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedScrollView.h"
#include "apps/quelbo/workspace/model/QuelboDebugSessionModel.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRowInset = 8;
constexpr int kScopeWidth = 52;
constexpr int kGap = 6;

// Both lists share these roles with different contents: detailRole is a frame's location but a
// variable's scope. Ids are stored as strings, so a frame's id is parsed back to a number when its
// row is clicked.
enum Role { idRole = Qt::UserRole, detailRole, valueRole, selectedRole, depthRole, disclosureRole };
// How far a member sits in from the variable it belongs to.
constexpr int kMemberIndent = 14;

// Measuring and painting both take their fonts from these two functions. A font changed in only
// one place would leave row heights that no longer fit the text.
QFont rowFont() { return QuelboStyle::font(QuelboTextSize::footnote); }
QFont monoFont(qreal points) { return QuelboStyle::font(points, QFont::Normal, true); }

// A list that says what it will hold while it is empty, inset 3 points at
// top and bottom, drawn only where rows show.
// The lists' margins above and below their rows.
constexpr int listChrome = 2 * 3;

class DebugList : public QListWidget {
public:
    DebugList(QString emptyMessage, QWidget *parent)
        : QListWidget(parent)
        , emptyMessage_(std::move(emptyMessage))
    {
        // The 6 points of listChrome are split 3 above and 3 below. The lists' minimum heights add
        // the same 6, so the two must change together.
        setViewportMargins(0, listChrome / 2, 0, listChrome / 2);
        setFrameShape(QFrame::NoFrame);
        // The chosen frame is marked through selectedRole, from the session's selection, so the
        // list's own selection is switched off and a click does no more than emit itemClicked.
        setSelectionMode(QAbstractItemView::NoSelection);
        setFocusPolicy(Qt::NoFocus);
        setMouseTracking(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        // A variable's height depends on how its value breaks at the current width, so the rows
        // are laid out again when the list is resized.
        setResizeMode(QListView::Adjust);
        // Variable rows are one or two lines tall; with uniform sizes the first row's height would
        // be used for the rest.
        setUniformItemSizes(false);
    }
    // Set by applyColors(), which must repaint the viewport itself, because assigning a plain
    // field triggers no paint.
    QColor messageColour;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QListWidget::paintEvent(event);
        if (count() > 0)
            return;
        QPainter painter(viewport());
        painter.setFont(rowFont());
        painter.setPen(messageColour);
        // The viewport already starts 3 points down, so the message is moved only 5 more to sit 8
        // points from the list's top, matching its 8 at the side.
        painter.drawText(viewport()->rect().adjusted(kRowInset, kRowInset - 3, -kRowInset, 0),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, emptyMessage_);
    }

private:
    QString emptyMessage_;
};

void drawSymbol(QPainter &painter, const QWidget *device, QRectF frame, const QString &symbol, const QColor &colour)
{
    QuelboChromePainting::drawSymbol(painter, device, frame, symbol, colour, frame.height());
}

// One frame: its selection mark, its name and, below, its file and line.
class FrameDelegate : public QStyledItemDelegate {
public:
    // Keeps a pointer to the ink, not a copy, so a change of colours needs only a repaint. The ink
    // must outlive the delegate.
    FrameDelegate(const QuelboChromeColors *ink, QObject *parent) : QStyledItemDelegate(parent), ink_(ink) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), QuelboVisualDebuggerBody::frameRowHeight() + 1}; // rows 1 point apart
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Takes off the extra point that sizeHint() added, so the hover fill leaves a gap between
        // neighbouring rows.
        const QRect row = option.rect.adjusted(0, 0, 0, -1);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & QStyle::State_MouseOver)
            painter->fillRect(row, ink_->colour(QuelboColourRole::hover));
        const bool selected = index.data(selectedRole).toBool();
        // QRect's centre is a whole pixel, half a point short of the true middle when the height
        // is odd. In a row 31 tall it is 15, so the mark runs from 9.5 to 21.5 and is centred on
        // 15.5.
        const QRectF mark(row.left() + kRowInset, row.center().y() - 5.5, 12, 12);
        drawSymbol(*painter, option.widget, mark,
                   selected ? QuelboIcon("arrow.right.circle.fill") : QuelboIcon("circle"),
                   selected ? ink_->colour(QuelboColourRole::highlight) : ink_->colour(QuelboColourRole::faint));
        const int x = int(mark.right()) + kGap;
        // QRect::right() is the last pixel inside the row. In a row 300 wide starting at 0, the
        // text starts at 8 + 12 + 6 = 26 and gets 299 - 8 - 2 - 26 = 263 points. A very narrow row
        // gives 0, not a negative width.
        const int width = std::max(0, row.right() - kRowInset - 2 - x);
        const QFontMetrics nameMetrics(rowFont());
        const QFontMetrics locationMetrics(monoFont(QuelboTextSize::caption));
        const int nameHeight = QuelboChromePainting::lineHeight(rowFont());
        const int locationHeight = QuelboChromePainting::lineHeight(monoFont(QuelboTextSize::caption));
        // Centres the two lines and the point between them. At the height frameRowHeight() gives,
        // this comes to 3 points below the row's top.
        const int top = row.top() + (row.height() - nameHeight - 1 - locationHeight) / 2;
        painter->setFont(rowFont());
        painter->setPen(ink_->colour(QuelboColourRole::text));
        painter->drawText(QRect(x, top, width, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, width));
        painter->setFont(monoFont(QuelboTextSize::caption));
        painter->setPen(ink_->colour(QuelboColourRole::faint));
        // Elided in the middle, so a long file name loses its centre while the end of the text,
        // where the line number or process stands, stays readable.
        painter->drawText(QRect(x, top + nameHeight + 1, width, locationHeight),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          locationMetrics.elidedText(index.data(detailRole).toString(), Qt::ElideMiddle, width));
        painter->restore();
    }

private:
    const QuelboChromeColors *ink_;
};

// One variable: scope, name, "=" and value (at most two lines) on one baseline.
class VariableDelegate : public QStyledItemDelegate {
public:
    // The list becomes the QObject parent, which needs a non-const pointer, hence the cast. The
    // delegate itself only reads the list's viewport width.
    VariableDelegate(const QuelboChromeColors *ink, const QListWidget *list)
        : QStyledItemDelegate(const_cast<QListWidget *>(list))
        , ink_(ink)
        , list_(list)
    {
    }

    // Positions are measured from the row's left edge, so paint() adds row.left() to each.
    // sizeHint() and paint() both go through layout(), which keeps a row's height in step with the
    // lines drawn in it.
    struct Layout {
        int scopeX, markX, nameX, nameWidth, equalsX, valueX, valueWidth;
        QStringList lines;
    };
    Layout layout(int width, const QModelIndex &index) const
    {
        const QFontMetricsF mono(monoFont(QuelboTextSize::footnote));
        Layout l;
        l.scopeX = kRowInset;
        // Members keep the scope column free and sit under their variable's
        // name, after the disclosure mark a variable with members has.
        const int depth = index.data(depthRole).toInt();
        // A top-level variable's mark starts at 8 + 52 + 6 = 66; a member one level down starts at
        // 80, two levels down at 94.
        l.markX = l.scopeX + kScopeWidth + kGap + depth * kMemberIndent;
        // Room for the mark is kept whether or not the row has one, so names at the same depth
        // line up.
        l.nameX = l.markX + int(std::ceil(mono.horizontalAdvance(QChar(0x25B8)))) + kGap / 2;
        const int available = std::max(0, width - kRowInset - 2 - l.nameX);
        // A name gets its own width but at most two fifths of the space after the mark: with 250
        // points available it stops at 100, leaving the rest for "=" and the value.
        l.nameWidth = std::min(int(std::ceil(mono.horizontalAdvance(index.data(Qt::DisplayRole).toString()))), available * 2 / 5);
        l.equalsX = l.nameX + l.nameWidth + kGap;
        l.valueX = l.equalsX + int(std::ceil(mono.horizontalAdvance(u'='))) + kGap;
        l.valueWidth = std::max(0, width - kRowInset - 2 - l.valueX);
        // The font has a fixed width, so one letter's advance turns points into characters: 200
        // points at 7.5 each give 26 columns. The inner bound prevents division by zero, and the
        // outer one keeps a column when no width is left.
        const int columns = std::max(1, int(l.valueWidth / std::max(1.0, mono.horizontalAdvance(u'M'))));
        l.lines = QuelboVisualDebuggerBody::valueLines(index.data(valueRole).toString(), columns);
        return l;
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // Wraps the value at the viewport's width, while paint() wraps it at the row's. The two
        // widths must agree, or a second line would have no height reserved for it.
        const int width = list_->viewport()->width();
        const QFontMetrics mono(monoFont(QuelboTextSize::footnote));
        // 3 points above and 3 below the text: with a line spacing of 15, a one-line value takes
        // 21 points and a two-line value 36.
        return {width, 6 + mono.lineSpacing() * int(layout(width, index).lines.size())};
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QRect row = option.rect;
        const Layout l = layout(row.width(), index);
        const QFont mono = monoFont(QuelboTextSize::footnote);
        const QFontMetrics monoMetrics(mono);
        const QFont scope = QuelboStyle::font(QuelboTextSize::caption, QFont::DemiBold);
        // Scope, name, "=" and the value's first line share this baseline even though the scope
        // uses a smaller font. The 3 is the upper half of the 6 in sizeHint().
        const int baseline = row.top() + 3 + monoMetrics.ascent();
        painter->save();
        painter->setFont(scope);
        painter->setPen(ink_->colour(QuelboColourRole::faint));
        if (index.data(depthRole).toInt() == 0)
            painter->drawText(QPoint(row.left() + l.scopeX, baseline),
                              QFontMetrics(scope).elidedText(index.data(detailRole).toString(), Qt::ElideRight, kScopeWidth));
        painter->setFont(mono);
        if (const QString mark = index.data(disclosureRole).toString(); !mark.isEmpty())
            painter->drawText(QPoint(row.left() + l.markX, baseline), mark);
        painter->setPen(ink_->colour(QuelboColourRole::text));
        // The name's width was rounded up from fractional metrics, while eliding measures with
        // whole-number ones. The extra point keeps a name that just fits from being cut.
        painter->drawText(QPoint(row.left() + l.nameX, baseline),
                          monoMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, l.nameWidth + 1));
        painter->setPen(ink_->colour(QuelboColourRole::faint));
        painter->drawText(QPoint(row.left() + l.equalsX, baseline), QStringLiteral("="));
        painter->setPen(ink_->colour(QuelboColourRole::accent));
        for (qsizetype i = 0; i < l.lines.size(); ++i)
            painter->drawText(QPoint(row.left() + l.valueX, baseline + int(i) * monoMetrics.lineSpacing()), l.lines[i]);
        painter->restore();
    }

private:
    const QuelboChromeColors *ink_;
    const QListWidget *list_;
};

// Plain text is set because a QLabel otherwise guesses the format and could read its text as
// markup.
QLabel *label(const QFont &font, QWidget *parent)
{
    auto *text = new QLabel(parent);
    text->setFont(font);
    text->setTextFormat(Qt::PlainText);
    return text;
}

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace

int QuelboVisualDebuggerBody::frameRowHeight()
{
    // The name over its file and line, with 3 points above and below.
    return 3 + QuelboChromePainting::lineHeight(rowFont()) + 1 + QuelboChromePainting::lineHeight(monoFont(QuelboTextSize::caption)) + 3;
}

QString QuelboVisualDebuggerBody::frameLocation(const QuelboDebugFrame &frame)
{
    const QString file = frame.sourcePath ? QUrl::fromLocalFile(*frame.sourcePath).fileName() : QStringLiteral("Unknown source");
    const QString location = file + u':' + QString::number(frame.line);
    return frame.process ? location + QStringLiteral(" \u00B7 ") + *frame.process : location;
}

// Fits a value into one or two lines of the given number of characters, marking what is cut. With
// 10 columns, 10 characters stay on one line, 20 fill two, and 21 give 10, then 9 and an ellipsis.
// An empty value still gives one empty line, so its row keeps its height.
QStringList QuelboVisualDebuggerBody::valueLines(const QString &value, int columns)
{
    // Works on a copy. Each line break or tab becomes one space, so the length stays the same and
    // a value with breaks cannot spill past the two lines its row allows.
    QString text = value;
    for (QChar &c : text)
        if (c == u'\n' || c == u'\r' || c == u'\t')
            c = u' ';
    // With no columns, the first line would be empty and nothing would move forward, so one is the
    // least.
    columns = std::max(columns, 1);
    if (text.size() <= columns)
        return {text};
    const QString rest = text.mid(columns);
    if (rest.size() <= columns)
        return {text.left(columns), rest};
    return {text.left(columns), rest.left(columns - 1) + QChar(0x2026)};
}

QuelboVisualDebuggerBody::QuelboVisualDebuggerBody(QuelboDebugSessionModel &debugger, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , debugger_(&debugger)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Below the height its lists need, the body scrolls as a whole rather
    // than giving each list half a row.
    splitter_ = new QSplitter(Qt::Horizontal);
    splitter_->setChildrenCollapsible(false);
    splitter_->setHandleWidth(1);
    scroll_ = new QuelboThemedScrollView(Qt::Vertical, splitter_, this);
    outer->addWidget(scroll_);

    // Builds a titled header bar. Pass nullptr for count when the section shows no number;
    // otherwise the new label is handed back through it for refresh() to fill.
    const auto section = [this](const QString &title, QLabel **count, QWidget *parent) {
        auto *bar = new QuelboDockBar(25, kRowInset, 5, QuelboDockBar::Rule::bottom, parent);
        auto *heading = label(QuelboStyle::font(QuelboTextSize::footnote, QFont::DemiBold), bar);
        heading->setText(title);
        // applyColors() finds the heading by this object name, so the two strings must match.
        heading->setObjectName(QStringLiteral("title"));
        bar->row()->addWidget(heading);
        if (count) {
            *count = label(monoFont(QuelboTextSize::caption), bar);
            bar->row()->addWidget(*count);
        }
        bar->row()->addStretch(1);
        // The order matters: partHeights() takes the first bar's height for all three section
        // headers and the last one's for the input row.
        headers_.append(bar);
        return bar;
    };

    auto *left = new QWidget(splitter_);
    left->setMinimumWidth(stackColumnMinimumWidth);
    stackColumn_ = left;
    // The stack over the variables, or beside them (see arrangementForWidth).
    listsLayout_ = new QBoxLayout(QBoxLayout::TopToBottom, left);
    listsLayout_->setContentsMargins(0, 0, 0, 0);
    listsLayout_->setSpacing(0);
    const auto part = [left]() {
        auto *holder = new QWidget(left);
        auto *column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        return std::pair{holder, column};
    };
    const auto [stackPart, stackColumn] = part();
    stackColumn->addWidget(section(QStringLiteral("Call Stack"), &framesCount_, stackPart));
    frames_ = new DebugList(QStringLiteral("Stack frames appear when execution pauses."), stackPart);
    frames_->setAccessibleName(QStringLiteral("Call Stack"));
    frames_->setItemDelegate(new FrameDelegate(&ink(), frames_));
    frames_->viewport()->setCursor(Qt::PointingHandCursor);
    // The extra point is the gap FrameDelegate::sizeHint() adds, so the minimum is worked out from
    // the height rows really take.
    frames_->setMinimumHeight(QuelboPaneSizing::listMinimumHeight(frameRowHeight() + 1, listChrome));
    stackColumn->addWidget(frames_, 1);
    listsLayout_->addWidget(stackPart, 1);
    const auto [variablesPart, variablesColumn] = part();
    variablesColumn->addWidget(section(QStringLiteral("Variables"), &variablesCount_, variablesPart));
    variables_ = new DebugList(QStringLiteral("Variables appear for the selected frame."), variablesPart);
    variables_->setAccessibleName(QStringLiteral("Variables"));
    variables_->setItemDelegate(new VariableDelegate(&ink(), variables_));
    // A variable's row holds one line of its value at the least.
    const int variableRowHeight = 6 + QFontMetrics(monoFont(QuelboTextSize::footnote)).lineSpacing();
    variables_->setMinimumHeight(QuelboPaneSizing::listMinimumHeight(variableRowHeight, listChrome));
    variablesColumn->addWidget(variables_, 1);
    listsLayout_->addWidget(variablesPart, 1);
    // A hairline between the lists when they stand side by side.
    listsRule_ = new QWidget(left);
    listsRule_->setFixedWidth(QuelboLine::hairline);
    listsRule_->setAutoFillBackground(true);
    listsRule_->hide();
    // Index 1 puts the rule after the stack's part and before the variables' part, which is why it
    // is inserted once both are in the layout.
    listsLayout_->insertWidget(1, listsRule_);

    auto *right = new QWidget(splitter_);
    right->setMinimumWidth(consoleColumnMinimumWidth);
    consoleColumn_ = right;
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    rightColumn->addWidget(section(QStringLiteral("Debug Console"), nullptr, right));
    console_ = new QPlainTextEdit(right);
    console_->setReadOnly(true);
    // Output is inserted through the document, and with undo on, each piece would also be kept in
    // the undo history.
    console_->setUndoRedoEnabled(false);
    console_->setTextInteractionFlags(Qt::TextSelectableByMouse); // selectable for copying, no caret
    console_->setFont(monoFont(QuelboTextSize::body));
    console_->document()->setDocumentMargin(8);
    console_->setPlaceholderText(QStringLiteral("Program output and evaluated expressions appear here."));
    console_->setAccessibleName(QStringLiteral("Debug Console"));
    rightColumn->addWidget(console_, 1);
    // The program reads its standard input from here, a line at a time.
    auto *input = new QuelboDockBar(32, kRowInset, 8, QuelboDockBar::Rule::top, right);
    // Has to be the last bar added, since partHeights() reads it as the input row. It has no
    // "title" label, so applyColors() sets only its bar colours.
    headers_.append(input);
    input_ = new QuelboBoxField(input);
    input_->setObjectName(QStringLiteral("debugProgramInput"));
    input_->setAccessibleName(QStringLiteral("Program input"));
    input->row()->addWidget(input_, 1);
    rightColumn->addWidget(input);
    // When the program isn't taking input, the typed text stays in the field. Otherwise it is
    // copied, the field cleared and the line submitted; an empty line is sent too, as a program
    // may wait for a bare Return.
    connect(input_, &QLineEdit::returnPressed, this, [this] {
        if (!debugger_ || !debugger_->acceptsProgramInput())
            return;
        const QString text = input_->text();
        input_->clear();
        debugger_->submitProgramInput(text);
    });

    splitter_->addWidget(left);
    splitter_->addWidget(right);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    // Asks for 380 points for the lists and far more than there is for the console, which so gets
    // the rest. The stretch factors above then give later widening to the console.
    splitter_->setSizes({380, 10000});
    // The body's own minimum, so the columns' minimums side by side never
    // force the dock wider than the window leaves it: a narrower body stacks
    // them instead.
    setMinimumWidth(std::min(stackColumnMinimumWidth, consoleColumnMinimumWidth));

    // The row holds only an id, so the full frame is looked up among those last shown. An id no
    // longer there does nothing.
    connect(frames_, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const qint64 id = item->data(idRole).toLongLong();
        for (const QuelboDebugFrame &frame : shownFrames_)
            if (frame.id == id) {
                selectFrame(frame);
                return;
            }
    });
    // A click on a variable with members shows or hides them.
    connect(variables_, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // Only rows with a disclosure mark react. No row is changed here: the session toggles the
        // variable, and refresh() rebuilds the list once its variables differ.
        if (debugger_ && item && !item->data(disclosureRole).toString().isEmpty())
            debugger_->toggleVariable(item->data(idRole).toString());
    });
    // The session publishes its stack, variables and transcript with changed().
    connect(debugger_, &QuelboDebugSessionModel::changed, this, &QuelboVisualDebuggerBody::scheduleRefresh);
    // Output that stops without ending its line, from a running program that
    // reads its input here, is a prompt: the input row takes the keyboard at
    // once, as the run's input row does.
    connect(debugger_, &QuelboDebugSessionModel::consoleOutputAppended, this, [this](const QString &text) {
        // "Name? " from a running program passes and takes the keyboard, while "Done" with a line
        // break after it does not. A paused program isn't waiting for input, so its output leaves
        // the focus alone.
        if (!debugger_ || !debugger_->acceptsProgramInput() || debugger_->isPaused() || text.endsWith(u'\n'))
            return;
        // refresh() may not have enabled the field yet, and a disabled widget can't take the
        // focus.
        input_->setEnabled(true);
        if (isVisible() && !input_->hasFocus())
            input_->setFocus(Qt::OtherFocusReason);
        // A short body scrolled to its lists shows the console with the
        // prompt and the row that answers it.
        scroll_->ensureWidgetVisible(consoleColumn_, 0, 0);
        // Comes second so that the input row wins when the console column is taller than the
        // visible area.
        scroll_->ensureWidgetVisible(input_, 0, 0);
    });
    // changed() reports only later changes, so what the session already holds is shown now.
    refreshNow();
}

// Tries the widest arrangement first. A width equal to the two column minimums alone is one point
// short of besideConsole, because the hairline needs its own.
QuelboVisualDebuggerBody::Arrangement QuelboVisualDebuggerBody::arrangementForWidth(int width)
{
    // One hairline between the columns.
    if (width >= stackColumnMinimumWidth + 1 + consoleColumnMinimumWidth)
        return Arrangement::besideConsole;
    if (width >= 2 * listColumnMinimumWidth + 1)
        return Arrangement::listsAboveConsole;
    return Arrangement::stacked;
}

// Parts side by side need the taller one's height, parts on top of each other the sum, plus 1 for
// the splitter's handle. With a stack of 100, variables of 90 and a console of 120, that is 190
// beside the console, 221 with the lists above it and 311 stacked.
int QuelboVisualDebuggerBody::neededHeight(Arrangement arrangement, PartHeights parts)
{
    switch (arrangement) {
    case Arrangement::besideConsole:
        return std::max(parts.stack + parts.variables, parts.console);
    case Arrangement::listsAboveConsole:
        return std::max(parts.stack, parts.variables) + 1 + parts.console;
    case Arrangement::stacked:
        break;
    }
    return parts.stack + parts.variables + 1 + parts.console;
}

QuelboVisualDebuggerBody::PartHeights QuelboVisualDebuggerBody::partHeights() const
{
    const int header = headers_.isEmpty() ? 0 : headers_.first()->sizeHint().height();
    // The console keeps room for a few lines above its input row.
    const int consoleLines = 3 * console_->fontMetrics().lineSpacing() + 2 * int(console_->document()->documentMargin());
    return {header + frames_->minimumHeight(), header + variables_->minimumHeight(),
            header + consoleLines + headers_.last()->sizeHint().height()};
}

int QuelboVisualDebuggerBody::neededHeight() const
{
    // The scroll view's frame, if it has one, around the parts.
    const int frame = height() - splitter_->parentWidget()->height();
    // The parts' own least heights may hold the split taller than their sum.
    const int parts = std::max(neededHeight(arrangement_, partHeights()), splitter_->minimumSizeHint().height());
    // The difference counts only when positive, so a parent taller than the body cannot lower the
    // result.
    return std::max(0, frame) + parts;
}

void QuelboVisualDebuggerBody::resizeEvent(QResizeEvent *event)
{
    QuelboWorkspaceViewBase::resizeEvent(event);
    chooseArrangement();
}

void QuelboVisualDebuggerBody::chooseArrangement()
{
    const Arrangement arrangement = arrangementForWidth(width());
    const Qt::Orientation orientation = arrangement == Arrangement::besideConsole ? Qt::Horizontal : Qt::Vertical;
    // The splitter's orientation is compared too: it is built horizontal, so a stored arrangement
    // that already matches may still need the splitter turned.
    if (arrangement == arrangement_ && orientation == splitter_->orientation())
        return;
    // Must come before arrangement_ is assigned, because neededHeight() reads the old arrangement
    // from it.
    const bool changedHeight = neededHeight(arrangement, partHeights()) != neededHeight();
    arrangement_ = arrangement;
    const bool beside = orientation == Qt::Horizontal;
    const bool listsBeside = arrangement == Arrangement::listsAboveConsole;
    // Side by side, each column keeps its minimum width. Above one another both take the full
    // width, and the old minimums could hold the splitter wider than a narrow body.
    stackColumn_->setMinimumWidth(beside ? stackColumnMinimumWidth : 0);
    consoleColumn_->setMinimumWidth(beside ? consoleColumnMinimumWidth : 0);
    listsLayout_->setDirection(listsBeside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    listsRule_->setVisible(listsBeside);
    splitter_->setOrientation(orientation);
    // Beside: the stack keeps its usual width; above the console: the lists
    // and the console share the height as they need it.
    const PartHeights parts = partHeights();
    // With needs of 100, 90 and 120 for stack, variables and console, the split is 100 to 120 when
    // the lists stand side by side and 190 to 120 when stacked.
    const int lists = listsBeside ? std::max(parts.stack, parts.variables) : parts.stack + parts.variables;
    splitter_->setSizes(beside ? QList<int>{380, 10000} : QList<int>{lists, parts.console});
    if (changedHeight)
        updateGeometry(); // the dock makes room for the new arrangement
}

// Hands the current ink to the child widgets that keep their own colours; the delegates and
// paintEvent() read it as they draw. refresh() calls this each time, and the comparison makes
// repeated calls with the same ink cheap.
void QuelboVisualDebuggerBody::applyColors()
{
    const QuelboChromeColors &colours = ink();
    if (appliedInk_ == colours)
        return;
    appliedInk_ = colours;
    update();
    QuelboAppStyle::setHandleFill(splitter_, colours.colour(QuelboColourRole::hairline));
    QPalette rule = listsRule_->palette();
    rule.setColor(QPalette::Window, colours.colour(QuelboColourRole::hairline));
    listsRule_->setPalette(rule);
    for (QuelboDockBar *bar : headers_) {
        bar->setColours(colours.colour(QuelboColourRole::hairline), colours.colour(QuelboColourRole::panel));
        if (auto *title = bar->findChild<QLabel *>(QStringLiteral("title")))
            setTextColour(title, colours.colour(QuelboColourRole::muted));
    }
    setTextColour(framesCount_, colours.colour(QuelboColourRole::faint));
    setTextColour(variablesCount_, colours.colour(QuelboColourRole::faint));
    for (QListWidget *list : {frames_, variables_}) {
        QuelboDockStyle::styleTextArea(list, colours);
        // Both members are plain QListWidget pointers, and the cast holds only because the
        // constructor creates each as a DebugList.
        static_cast<DebugList *>(list)->messageColour = colours.colour(QuelboColourRole::faint);
        list->viewport()->update();
    }
    QuelboDockStyle::styleTextArea(console_, colours);
    QuelboDockStyle::styleField(input_, colours, QuelboDockStyle::surfaceFont());
    // Read after styleTextArea(), so that only the placeholder's colour changes and the rest of
    // the palette stays as that call left it.
    QPalette consolePalette = console_->palette();
    consolePalette.setColor(QPalette::PlaceholderText, colours.colour(QuelboColourRole::faint));
    console_->setPalette(consolePalette);
}

void QuelboVisualDebuggerBody::paintEvent(QPaintEvent *)
{
    // Painted rather than set as the palette's window colour: the ink is
    // read from this palette, so the canvas would darken itself each time.
    QPainter(this).fillRect(rect(), ink().colour(QuelboColourRole::canvas));
}

// Frames can be chosen only while the program is paused. The selection is set first, then the
// location published, and the variables are asked for last, through the event queue.
void QuelboVisualDebuggerBody::selectFrame(const QuelboDebugFrame &frame)
{
    if (!debugger_ || !debugger_->isPaused())
        return;
    debugger_->setSelectedFrameID(frame.id);
    debugger_->publishLocation(frame);
    // The variables load after this turn, and only while the session lives.
    const QPointer<QuelboDebugSessionModel> session(debugger_);
    // The queued call takes the id by value, because the frame is a reference that may be gone by
    // the time the call runs.
    const qint64 id = frame.id;
    QMetaObject::invokeMethod(
        debugger_.data(),
        [session, id] {
            if (session)
                (void)session->loadVariables(id);
        },
        Qt::QueuedConnection);
}

// Reads the rows themselves, not the session, so it tells what is on show even when a refresh is
// still pending.
QStringList QuelboVisualDebuggerBody::frameRowIDs() const
{
    QStringList ids;
    for (int i = 0; i < frames_->count(); ++i)
        ids << frames_->item(i)->data(idRole).toString();
    return ids;
}

QStringList QuelboVisualDebuggerBody::variableRowIDs() const
{
    QStringList ids;
    for (int i = 0; i < variables_->count(); ++i)
        ids << variables_->item(i)->data(idRole).toString();
    return ids;
}

QString QuelboVisualDebuggerBody::callStackCount() const { return framesCount_->text(); }
QString QuelboVisualDebuggerBody::variablesCount() const { return variablesCount_->text(); }

// Brings each part in line with the session. The lists are rebuilt only when their data differs
// from the copies kept here, since clearing them destroys their items. The console comes last,
// because unchanged output ends the method early.
void QuelboVisualDebuggerBody::refresh()
{
    if (!debugger_)
        return;
    applyColors();
    const QList<QuelboDebugFrame> &frames = debugger_->frames();
    const std::optional<qint64> selection = debugger_->selectedFrameID();
    // The selection is compared as well, since each row stores whether it is the selected one;
    // moving it must rebuild the rows even when the frames are the same.
    if (frames != shownFrames_ || selection != shownSelection_) {
        shownFrames_ = frames;
        shownSelection_ = selection;
        frames_->clear();
        for (const QuelboDebugFrame &frame : frames) {
            auto *item = new QListWidgetItem(frame.name);
            item->setData(idRole, QString::number(frame.id));
            item->setData(detailRole, frameLocation(frame));
            // Without a selection every row gets false, so no frame is marked.
            item->setData(selectedRole, selection && *selection == frame.id);
            item->setToolTip(frame.sourcePath.value_or(QString()));
            frames_->addItem(item);
        }
    }
    framesCount_->setText(QString::number(frames.size()));

    const bool reads = debugger_->acceptsProgramInput();
    input_->setEnabled(reads);
    input_->setPlaceholderText(reads ? QStringLiteral("Input for the program: type a line and press Return")
                                     : QStringLiteral("The program\u2019s input goes here while it runs under the debugger"));

    const QList<QuelboDebugVariable> &variables = debugger_->variables();
    if (variables != shownVariables_) {
        shownVariables_ = variables;
        variables_->clear();
        for (const QuelboDebugVariable &variable : variables) {
            auto *item = new QListWidgetItem(variable.name);
            item->setData(idRole, variable.id());
            item->setData(detailRole, variable.scope);
            item->setData(valueRole, variable.value);
            item->setData(depthRole, variable.depth);
            // ▸ for members to show, ▾ for members shown.
            if (variable.variablesReference > 0)
                item->setData(disclosureRole, QString(QChar(variable.expanded ? 0x25BE : 0x25B8)));
            if (variable.type)
                item->setToolTip(*variable.type);
            variables_->addItem(item);
        }
    }
    variablesCount_->setText(QString::number(variables.size()));

    // The console follows new text while it shows its end, as the Run
    // panel does; scrolled up to read, it keeps its place.
    const QString &output = debugger_->consoleOutput();
    QScrollBar *bar = console_->verticalScrollBar();
    const int position = bar->value();
    // Has to be read before the text changes, as new text raises the maximum. At 500 of 500 the
    // view follows, and after growth to 620 it moves to 620; at 200 it stays at 200.
    const bool followsEnd = position >= bar->maximum();
    switch (consoleMirror_.compare(output)) {
    case QuelboOutputMirror::Change::none:
        // Leaves refresh() altogether, so a step added after the switch would be skipped whenever
        // the output is unchanged.
        return;
    case QuelboOutputMirror::Change::appended: {
        // A cursor of its own inserts at the end without typing over text the reader has selected
        // in the console.
        QTextCursor end(console_->document());
        end.movePosition(QTextCursor::End);
        // Inserts only the new tail: with 100 characters shown and 130 in the output, the last 30.
        // This relies on the mirror still holding the old length.
        end.insertText(output.mid(consoleMirror_.size()));
        break;
    }
    case QuelboOutputMirror::Change::replaced:
        console_->setPlainText(output);
        break;
    }
    // Updated only after the insert, which needed the former length; the next comparison starts
    // from this output.
    consoleMirror_.remember(output, output.size());
    // A reader scrolled up gets the old place back, or the new end when replaced output is
    // shorter: position 200 with a new maximum of 50 becomes 50.
    bar->setValue(followsEnd ? bar->maximum() : std::min(position, bar->maximum()));
}
