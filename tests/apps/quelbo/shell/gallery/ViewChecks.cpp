/*
 * Goes through the widgets under a window as they are laid out now and returns one sentence for
 * each fault a reader would notice. The main function skips what is hidden or clipped away, tests
 * the position of the rest, then hands each widget to the check for its kind. Those checks append
 * to one shared list and change nothing in the window. Small pixel allowances keep rounding in the
 * layout from being reported. A second entry point compares top-level windows with their screens
 * and shares only the form of its result.
 */
#include "ViewChecks.h"

#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"
#include "apps/quelbo/workspace/chrome/QuelboFilledButton.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>

namespace {

// Gives class, object name if set, and at most 60 characters of text, such as QLabel#title
// “Hello”, so that a fault can be traced to its control.
QString named(const QWidget &widget, const QString &text)
{
    QString name = QString::fromLatin1(widget.metaObject()->className());
    if (!widget.objectName().isEmpty())
        name += u'#' + widget.objectName();
    if (!text.isEmpty())
        name += QStringLiteral(" \u201C") + text.left(60) + QStringLiteral("\u201D");
    return name;
}

// Inside a scrolled viewport a control may lie beyond the window: the user scrolls to it.
bool insideScrolledContent(const QWidget &widget, const QWidget &window)
{
    // Starts at the parent, so a viewport does not count as scrolled content of its own area and
    // is still held to the window's bounds.
    for (const QWidget *up = widget.parentWidget(); up && up != &window; up = up->parentWidget())
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(up->parentWidget()); area && area->viewport() == up)
            return true;
    return false;
}

// The part of `widget` the user can see: its rect cut by every ancestor up to the window.
QRect seenRect(const QWidget &widget, const QWidget &window)
{
    QRect seen(widget.mapTo(&window, QPoint(0, 0)), widget.size());
    for (const QWidget *up = widget.parentWidget(); up; up = up->parentWidget()) {
        // Clipping by an ancestor that does not meet the rect leaves it empty, which is how
        // faults() recognises a widget scrolled or stacked out of sight. The window clips last:
        // mapTo() needs it to be an ancestor of, or the same as, the widget mapped.
        seen &= QRect(up->mapTo(&window, QPoint(0, 0)), up->size());
        if (up == &window)
            break;
    }
    return seen;
}

bool hasWholeTextNearby(const QWidget &widget, const QString &text)
{
    // A tooltip may hold more than the text, but an accessible name excuses a cut only when it is
    // exactly the text.
    return widget.toolTip().contains(text) || widget.accessibleName() == text;
}

QString plain(const QLabel &label)
{
    // Markup must not be measured as if it were drawn. Automatic format is settled by
    // Qt::mightBeRichText(), and what is left goes through a document that strips the tags.
    if (label.textFormat() == Qt::PlainText || (label.textFormat() == Qt::AutoText && !Qt::mightBeRichText(label.text())))
        return label.text();
    QTextDocument document;
    document.setHtml(label.text());
    return document.toPlainText();
}

void checkLabel(const QLabel &label, const QWidget &window, QStringList &found)
{
    const QString text = plain(label).trimmed();
    if (text.isEmpty() || !label.pixmap().isNull())
        return;
    const QRect room = label.contentsRect();
    const QFontMetrics metrics(label.font());
    const QString whole = named(label, text);
    if (!label.wordWrap()) {
        int widest = 0;
        // Explicit line breaks hold even without wrapping, so the longest single line decides, not
        // the whole text.
        for (const QString &line : text.split(u'\n'))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        // One pixel over is allowed: in a room of 100 px, 101 px of text passes and 102 px is a
        // fault unless the tooltip or accessible name has it whole.
        if (widest > room.width() + 1 && !hasWholeTextNearby(label, text))
            found << QStringLiteral("%1 is cut: %2 px of text in %3 px").arg(whole).arg(widest).arg(room.width());
        return;
    }
    // Broken inside a word: a word wider than the whole column.
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    for (const QString &word : text.split(spaces, Qt::SkipEmptyParts)) {
        if (word.size() > 16) // paths and addresses may break anywhere
            continue;
        // Wrapping cannot help a word wider than the column. The first such word is enough, so a
        // label gets at most one of these faults.
        if (metrics.horizontalAdvance(word) > room.width() + 1) {
            found << QStringLiteral("%1 breaks the word \u201C%2\u201D in a %3 px column").arg(whole, word).arg(room.width());
            break;
        }
    }
    // The height the wrapped lines need at the present width. It counts as a fault only when no
    // ancestor clips the label vertically: a label partly scrolled away is cut by the view, not by
    // its own height.
    const int needed = label.heightForWidth(label.width());
    if (needed > label.height() + 2 && seenRect(label, window).height() >= label.height())
        found << QStringLiteral("%1 is cut off below: %2 px of lines in %3 px").arg(whole).arg(needed).arg(label.height());
}

void checkButton(const QAbstractButton &button, QStringList &found)
{
    // The ampersand that marks a shortcut letter is not drawn, so it is left out of the width.
    // text() returns a copy, and the button keeps its shortcut.
    const QString text = button.text().remove(u'&');
    if (text.isEmpty())
        return;
    const QFontMetrics metrics(button.font());
    int needed = metrics.horizontalAdvance(text);
    if (!button.icon().isNull())
        needed += button.iconSize().width();
    // The frame and padding the style draws around a push button's text.
    int inner = button.width();
    if (const auto *filled = qobject_cast<const QuelboFilledButton *>(&button)) {
        // A painted button keeps its own room around its text.
        inner = filled->contentsRect().width();
    } else if (auto *push = qobject_cast<const QPushButton *>(&button); push && !push->isFlat()) {
        QStyleOptionButton option;
        option.initFrom(push);
        // The margin is taken off both sides: a 100 px button with a margin of 4 has 92 px inside.
        // Flat and other buttons are measured against their full width.
        inner -= 2 * button.style()->pixelMetric(QStyle::PM_ButtonMargin, &option, push);
    }
    // The message gives the button's whole width, not the inner width compared here, so its second
    // number can be larger than the first.
    if (needed > inner + 1 && !hasWholeTextNearby(button, text))
        found << QStringLiteral("%1 is narrower than its text: %2 px of text in %3 px").arg(named(button, text)).arg(needed).arg(button.width());
}

void checkList(const QAbstractItemView &list, QStringList &found)
{
    const QAbstractItemModel *model = list.model();
    if (!model || model->rowCount(list.rootIndex()) == 0)
        return;
    // A list with fewer than three rows only has to show those it has.
    const int rows = std::min(3, model->rowCount(list.rootIndex()));
    const int rowHeight = list.sizeHintForRow(0);
    if (rowHeight <= 0)
        return;
    // The first row's height stands for the others. Three rows of 24 px need 72 px: a viewport of
    // 71 px passes and one of 70 px is reported.
    if (list.viewport()->height() + 1 < rows * rowHeight)
        found << QStringLiteral("%1 shows %2 px of %3 rows of %4 px").arg(named(list, list.accessibleName())).arg(list.viewport()->height()).arg(rows).arg(rowHeight);
}

// Buttons of one parent drawn over each other, as a column of fixed buttons
// squeezed into less than their height is.
void checkOverlaps(const QWidget &parent, QStringList &found)
{
    QList<const QAbstractButton *> buttons;
    for (const QAbstractButton *button : parent.findChildren<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly))
        if (button->isVisibleTo(&parent) && !button->isWindow())
            buttons << button;
    // Takes each pair once. Both rects shrink by one pixel on every side, so buttons that touch or
    // share up to two pixels pass, and three shared pixels are a fault.
    for (qsizetype i = 0; i < buttons.size(); ++i)
        for (qsizetype j = i + 1; j < buttons.size(); ++j)
            if (buttons[i]->geometry().adjusted(1, 1, -1, -1).intersects(buttons[j]->geometry().adjusted(1, 1, -1, -1))) {
                // A button with only an icon has no text, so its accessible name and then its
                // tooltip identify it.
                const auto name = [](const QAbstractButton *button) {
                    const QString text = button->text().isEmpty() ? button->accessibleName() : button->text();
                    return named(*button, text.isEmpty() ? button->toolTip() : text);
                };
                found << QStringLiteral("%1 lies over %2").arg(name(buttons[i]), name(buttons[j]));
            }
}

} // namespace

namespace ViewChecks {

QStringList faults(const QWidget &window)
{
    QStringList found;
    for (const QWidget *widget : window.findChildren<QWidget *>()) {
        // Dialogs and popups owned by the window are also among its children, but they have their
        // own coordinates and are not part of its layout.
        if (!widget->isVisibleTo(&window) || widget->isWindow() || widget->width() <= 0 || widget->height() <= 0)
            continue;
        // A control behind another page of a stack, or scrolled out of sight, is not judged.
        if (seenRect(*widget, window).isEmpty())
            continue;
        if (!insideScrolledContent(*widget, window)) {
            const QRect inWindow(widget->mapTo(&window, QPoint(0, 0)), widget->size());
            if (!window.rect().adjusted(-1, -1, 1, 1).contains(inWindow))
                found << QStringLiteral("%1 lies outside its window at %2,%3 %4\u00D7%5")
                             .arg(named(*widget, QString()))
                             .arg(inWindow.x())
                             .arg(inWindow.y())
                             .arg(inWindow.width())
                             .arg(inWindow.height());
        }
        checkOverlaps(*widget, found);
        // The first cast that matches decides the check, so an elided label is judged by its
        // tooltip and never by the width rule for plain labels.
        if (auto *elided = qobject_cast<const QuelboElidedLabel *>(widget)) {
            if (elided->isElided() && elided->toolTip() != elided->text())
                found << QStringLiteral("%1 is elided with no tooltip").arg(named(*widget, elided->text()));
        } else if (auto *label = qobject_cast<const QLabel *>(widget)) {
            checkLabel(*label, window, found);
        } else if (auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            checkButton(*button, found);
        } else if (auto *list = qobject_cast<const QAbstractItemView *>(widget)) {
            checkList(*list, found);
        } else if (auto *area = qobject_cast<const QScrollArea *>(widget)) {
            // Content wider than a view that fits it to its width and never
            // scrolls sideways is cut at its right. The editor's tab strip is
            // the one view that scrolls sideways by itself: it keeps the
            // selected tab in sight and its menu lists every tab.
            const bool tabStrip = area->parentWidget() && area->parentWidget()->inherits("QuelboEditorTabBar");
            // A resizable scroll area fits its content to the viewport, but not below the
            // content's minimum width. Content that needs 320 px in a 300 px viewport therefore
            // loses 20 px that no scroll bar can reach.
            if (!tabStrip && area->widget() && area->widgetResizable() && area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                && area->widget()->width() > area->viewport()->width() + 1)
                found << QStringLiteral("%1 in %2 cuts its content: %3 px wide in %4 px")
                             .arg(named(*area, QString()), QString::fromLatin1(area->parentWidget()->metaObject()->className()))
                             .arg(area->widget()->width())
                             .arg(area->viewport()->width());
        }
    }
    return found;
}

QStringList offScreen(const QList<QWidget *> &windows)
{
    QStringList found;
    for (const QWidget *window : windows) {
        // Null entries and hidden windows are passed over, so a caller may hand in a list without
        // filtering it.
        if (!window || !window->isVisible() || !window->screen())
            continue;
        const QRect available = window->screen()->availableGeometry();
        // The frame includes the title bar and borders, which must fit in the area left free by
        // panels and docks. There is no pixel allowance here.
        const QRect frame = window->frameGeometry();
        if (!available.contains(frame))
            found << QStringLiteral("%1 \u201C%2\u201D at %3,%4 %5\u00D7%6 is beyond the screen's %7\u00D7%8")
                         .arg(QString::fromLatin1(window->metaObject()->className()), window->windowTitle())
                         .arg(frame.x())
                         .arg(frame.y())
                         .arg(frame.width())
                         .arg(frame.height())
                         .arg(available.width())
                         .arg(available.height());
    }
    return found;
}

} // namespace ViewChecks
