/*
 * Draws the gutter from sets and hashes keyed by line number, and turns mouse presses on it into
 * callbacks. Painting and clicking share one path: forEachVisibleLine walks the text view's blocks
 * and gives a line number and rectangle, and addHitRects derives the clickable areas from them.
 * Both start by clearing the three hit hashes, so these describe the lines visible at the last
 * paint or click. lineAt then maps a point back to a line. The width follows from the line count
 * and the number font, and is worked out anew through setLineCount when either changes.
 */
#include "QuelboLineNumberRulerView.h"

#include "apps/quelbo/editor/common/QuelboBreakpointConditionController.h"
#include "QuelboCodeEditorView.h"
#include "apps/quelbo/editor/common/QuelboMarkerColors.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextLayout>

#include <cmath>

namespace Colors = QuelboMarkerColors;

std::optional<QuelboProjectDiagnosticSeverity>
QuelboProjectDiagnosticSeverities::mostSevere(const QList<QuelboProjectDiagnosticSeverity> &severities)
{
    // The order of this list is the ranking: the first level found wins, so a list of information
    // and warning gives warning. A severity that is not named here would be passed over.
    for (const auto level : {QuelboProjectDiagnosticSeverity::error, QuelboProjectDiagnosticSeverity::warning,
                             QuelboProjectDiagnosticSeverity::information}) {
        if (severities.contains(level))
            return level;
    }
    return std::nullopt;
}

QuelboLineNumberRulerView::QuelboLineNumberRulerView(QuelboCodeEditorView *view, QWidget *parent)
    : QWidget(parent), textView(view)
{
    setObjectName(QStringLiteral("Quelbo.NativeEditorGutter"));
    labelColor = Colors::secondaryLabel();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setMouseTracking(false);
    // The view may be null; painting and the line walk then do nothing. The filter is how a font
    // change in the text view reaches eventFilter.
    if (textView)
        textView->installEventFilter(this);
}

QuelboLineNumberRulerView::~QuelboLineNumberRulerView()
{
    // The pointer is a QPointer, so it is null if the popup has already been deleted. The popup is
    // also a child of this widget and would otherwise go with it without being closed first.
    if (breakpointPopup)
        breakpointPopup->close();
}

double QuelboLineNumberRulerView::thickness(qsizetype lines, int numberPixels)
{
    // An empty text counts as one line, so the width has at least one digit. At 11 pixels a digit
    // takes 8: 999 lines give 3 * 8 + 56 = 80, and 1000 lines give 88. At 16 pixels a digit takes
    // 12 (11.6 rounded up), so 1000 lines give 104.
    const qsizetype count = std::max<qsizetype>(1, lines);
    const int digits = int(QString::number(count).size());
    // 8 points a digit at the least size, the same share of a larger one.
    const double digit = std::ceil(8.0 * std::max(numberPixels, leastNumberPixels) / leastNumberPixels);
    return std::max(80.0, digit * digits + 56.0);
}

int QuelboLineNumberRulerView::numberPixels(int textPixels)
{
    // A text of 16 pixels gives 11.2, rounded to 11; a text of 20 gives 14. Without a text view
    // numberFont passes 0, which ends at the least size.
    return std::max(leastNumberPixels, int(std::lround(textPixels * 0.7)));
}

QFont QuelboLineNumberRulerView::numberFont() const
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(numberPixels(textView ? QFontInfo(textView->font()).pixelSize() : 0));
    return font;
}

bool QuelboLineNumberRulerView::eventFilter(QObject *watched, QEvent *event)
{
    // The line count is unchanged, but setLineCount measures the number font again and so finds
    // the new width. The base class returns false, so the view still handles the event itself.
    if (watched == textView && event->type() == QEvent::FontChange)
        setLineCount(lineCount_);
    return QWidget::eventFilter(watched, event);
}

void QuelboLineNumberRulerView::setLineCount(qsizetype lines)
{
    // The count is kept so that a later font change can repeat the calculation without asking the
    // text view.
    lineCount_ = lines;
    const double width = thickness(lines, numberFont().pixelSize());
    // Setting a fixed width makes the surrounding layout run again, so it is left out when the
    // width stays the same, as it does for most edits. The repaint below is needed either way.
    // ruleThickness must be set first, because sizeHint reads it.
    if (width != ruleThickness) {
        ruleThickness = width;
        // The gutter keeps a fixed width beside the text: the new one.
        setFixedWidth(sizeHint().width());
    }
    update();
}

QSize QuelboLineNumberRulerView::sizeHint() const
{
    return QSize(showsLineNumbers ? int(std::ceil(ruleThickness)) : 0, 0);
}

// Calls body with the number and rectangle of the visible lines from top to bottom. The rectangle
// is in the gutter's own coordinates and as high as the line's first row, so a wrapped line has
// its number and marks beside that row.
template <class Body>
void QuelboLineNumberRulerView::forEachVisibleLine(Body body) const
{
    if (!textView)
        return;
    const QWidget *viewport = textView->viewport();
    // Block geometry is in the viewport's coordinates; the gutter sits beside it.
    const double offsetY = viewport->mapToGlobal(QPoint(0, 0)).y() - mapToGlobal(QPoint(0, 0)).y();
    const int bottom = viewport->height();
    // The walk starts at the first visible block and stops at the first one below the viewport, so
    // its cost depends on the height of the view and not on the length of the file. Blocks hidden
    // by folding are stepped over but still count in the numbering.
    for (QTextBlock block = textView->firstVisibleTextBlock(); block.isValid(); block = block.next()) {
        if (!block.isVisible())
            continue;
        // The empty line after a final line break (or of an empty text)
        // holds no character: it gets no number and no marks.
        if (block.length() <= 1 && !block.next().isValid())
            break;
        const QRectF geometry = textView->blockGeometry(block);
        if (geometry.top() > bottom)
            break;
        // A piece after a cut of the plain mode goes on the line before it:
        // no number of its own, and the lines count the file's lines.
        const QuelboPieceMap &pieces = textView->pieceMap();
        // The character before a block is the break that opened it; when that break is a cut, the
        // block continues the file's line above.
        if (!pieces.isEmpty() && block.position() > 0 && pieces.isCut(block.position() - 1))
            continue;
        QRectF first = geometry;
        if (QTextLayout *layout = block.layout(); layout && layout->lineCount() > 0)
            first.setHeight(layout->lineAt(0).height());
        first.translate(0, offsetY);
        body(qint64(block.blockNumber()) + 1 - pieces.cutsBefore(block.position()), first);
    }
}

void QuelboLineNumberRulerView::recomputeHitRects()
{
    visibleBreakpointHitRects.clear();
    visibleFoldHitRects.clear();
    visibleRunnableHitRects.clear();
    forEachVisibleLine([&](qint64 line, const QRectF &fragment) { addHitRects(line, fragment); });
}

void QuelboLineNumberRulerView::addHitRects(qint64 line, const QRectF &fragment)
{
    const double mid = fragment.center().y();
    const double h = std::max(14.0, fragment.height());
    const double half = h / 2;
    // The areas lie side by side: breakpoint from 0 to 15, fold from 15 and test from 28 to 44. A
    // fold area is 24 wide, but shrinks to 13 beside a test, so that it ends at 28 where the test
    // area starts.
    visibleBreakpointHitRects.insert(line, QRectF(0, mid - half, 15, h));
    if (foldStartLines.contains(line)) {
        const double w = runnableTests.contains(line) ? 13 : 24;
        // The least heights of 20 here and 18 for tests can exceed a low row, so areas of
        // neighbouring lines may overlap. lineAt settles which line is meant.
        visibleFoldHitRects.insert(line, QRectF(15, mid - std::max(10.0, half), w, std::max(20.0, h)));
    }
    if (runnableTests.contains(line))
        visibleRunnableHitRects.insert(line, QRectF(28, mid - std::max(9.0, half), 16, std::max(18.0, h)));
}

std::optional<qint64> QuelboLineNumberRulerView::lineAt(const QHash<qint64, QRectF> &rects, const QPointF &point)
{
    std::optional<qint64> best;
    double bestDistance = 0;
    for (auto it = rects.constBegin(); it != rects.constEnd(); ++it) {
        const QRectF &r = it.value();
        // Left and top belong to the rectangle, right and bottom do not, so a point on a shared
        // edge falls in one of the two.
        if (!(point.x() >= r.left() && point.x() < r.right() && point.y() >= r.top() && point.y() < r.bottom()))
            continue;
        const double distance = std::abs(r.center().y() - point.y());
        // For rows 14 high the fold areas of the first two lines span -3 to 17 and 11 to 31. A
        // point at 15 lies in both, 8 from the first middle and 6 from the second, so the second
        // line wins. On equal distances the lower line number wins, since a QHash has no fixed
        // order to rely on.
        if (!best || distance < bestDistance || (distance == bestDistance && it.key() < *best)) {
            best = it.key();
            bestDistance = distance;
        }
    }
    return best;
}

void QuelboLineNumberRulerView::paintEvent(QPaintEvent *event)
{
    if (!showsLineNumbers || !textView)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(event->rect(), backgroundColor);
    const QFont numbers = numberFont();
    painter.setFont(numbers);
    const QFontMetricsF metrics(numbers);
    // The symbols are drawn from their files once per colour, not per paint.
    if (chevronColor_ != labelColor || chevronDown_.isNull()) {
        chevronColor_ = labelColor;
        chevronDown_ = QuelboIcons::render(QuelboIcon("chevron.down"), labelColor, 20, true);
        chevronRight_ = QuelboIcons::render(QuelboIcon("chevron.right"), labelColor, 20, true);
    }
    const QImage &chevronDown = chevronDown_;
    const QImage &chevronRight = chevronRight_;

    visibleBreakpointHitRects.clear();
    visibleFoldHitRects.clear();
    visibleRunnableHitRects.clear();
    forEachVisibleLine([&](qint64 line, const QRectF &fragment) {
        const double top = fragment.top();
        const double mid = fragment.center().y();
        const double h = std::max(14.0, fragment.height());
        const double half = h / 2;
        const QString number = QString::number(line);
        painter.setPen(labelColor);
        const double width = metrics.horizontalAdvance(number);
        // The number is right-aligned, ending 9 before the gutter's edge, which leaves room for
        // the coverage bar. drawText takes the baseline: for a row 18 high, ascent 11 and descent
        // 3 it lies 13 below the top.
        painter.drawText(QPointF(ruleThickness - width - 9, top + (fragment.height() + metrics.ascent() - metrics.descent()) / 2),
                         number);

        addHitRects(line, fragment);
        if (foldStartLines.contains(line)) {
            const QImage &chevron = foldedLines.contains(line) ? chevronRight : chevronDown;
            if (!chevron.isNull())
                painter.drawImage(QRectF(17, mid - 5, 10, 10), chevron);
        }
        // A triangle 10 wide pointing right, from x, centred on the line.
        auto triangle = [&](double x, const QColor &colour) {
            QPainterPath path;
            path.moveTo(x, mid - 5);
            path.lineTo(x + 10, mid);
            path.lineTo(x, mid + 5);
            path.closeSubpath();
            painter.fillPath(path, colour);
        };
        if (runnableTests.contains(line))
            triangle(31, Colors::green);
        if (debugLine && *debugLine == line)
            triangle(3, Colors::yellow);
        painter.setPen(Qt::NoPen);
        // A breakpoint takes the place of the diagnostic dot, so a line with both shows the
        // breakpoint.
        if (breakpointLines.contains(line)) {
            painter.setBrush(Colors::red);
            painter.drawEllipse(QRectF(4, mid - 4, 8, 8));
        } else if (const auto level = diagnosticLines.constFind(line); level != diagnosticLines.constEnd()) {
            const QColor mark = *level == QuelboProjectDiagnosticSeverity::error     ? Colors::red
                                : *level == QuelboProjectDiagnosticSeverity::warning ? Colors::orange
                                                                                     : Colors::blue;
            painter.setBrush(diagnosticsStale ? Colors::withAlpha(mark, Colors::staleMarkAlpha) : mark);
            painter.drawEllipse(QRectF(5.5, mid - 2.5, 5, 5));
        }
        std::optional<QColor> bar;
        // The order matters when a line is in several sets: partial coverage comes before
        // uncovered, and uncovered before covered.
        if (partiallyCoveredLines.contains(line))
            bar = Colors::orange;
        else if (uncoveredLines.contains(line))
            bar = Colors::red;
        else if (coveredLines.contains(line))
            bar = Colors::green;
        if (bar)
            painter.fillRect(QRectF(ruleThickness - 3, mid - half, 3, h), Colors::withAlpha(*bar, isDark ? 0.92 : 0.78));
    });
}

void QuelboLineNumberRulerView::click(const QPointF &point)
{
    // The view may have scrolled since the last paint, so the areas are built again before the
    // point is looked up.
    recomputeHitRects();
    // Tests come before folds because their areas can overlap across lines. With rows 14 high, a
    // test area reaches 2 into the next row and there wins over that row's wider fold area. A hit
    // ends the click even when no callback is set.
    if (const auto line = lineAt(visibleRunnableHitRects, point); line && runnableTests.contains(*line)) {
        if (onRunTest)
            onRunTest(runnableTests.value(*line));
        return;
    }
    if (const auto line = lineAt(visibleFoldHitRects, point)) {
        if (onToggleFold)
            onToggleFold(*line);
        return;
    }
    if (const auto line = lineAt(visibleBreakpointHitRects, point)) {
        if (onToggleBreakpoint)
            onToggleBreakpoint(*line);
    }
}

void QuelboLineNumberRulerView::secondaryClick(const QPointF &point)
{
    recomputeHitRects();
    const auto line = lineAt(visibleBreakpointHitRects, point);
    if (!line)
        return;
    const qint64 n = *line;
    // A condition needs a breakpoint to belong to, so a line without one gets it before the popup
    // opens.
    if (!breakpointLines.contains(n) && onToggleBreakpoint)
        onToggleBreakpoint(n);
    const std::optional<QString> condition = breakpointConditions.contains(n)
                                                 ? std::optional<QString>(breakpointConditions.value(n))
                                                 : std::nullopt;
    if (breakpointPopup)
        breakpointPopup->close();
    const QPointer<QuelboLineNumberRulerView> self(this);
    // The popup reports back through a guarded pointer, so an answer that comes after the gutter
    // is gone is dropped. The line number is copied, so the answer goes to the line that was
    // clicked even if the view scrolls meanwhile.
    auto *popover = new QuelboBreakpointConditionController(n, condition, [self, n](const std::optional<QString> &value) {
        if (self && self->onSetBreakpointCondition)
            self->onSetBreakpointCondition(n, value);
    }, this);
    breakpointPopup = popover;
    const QRectF anchor = visibleBreakpointHitRects.value(n);
    popover->move(mapToGlobal(QPoint(int(anchor.right()) + 2, int(anchor.top()) - 8)));
    popover->show();
}

void QuelboLineNumberRulerView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        recomputeHitRects();
        // The press is taken over on the breakpoint area alone; elsewhere the base class gets it,
        // so a right click there can be handled as for a plain widget.
        if (lineAt(visibleBreakpointHitRects, event->position())) {
            secondaryClick(event->position());
            event->accept();
            return;
        }
        QWidget::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::LeftButton) {
        click(event->position());
        event->accept();
    }
}
