/*
 * Narrows a menu by hiding actions, not by removing them. Typing, Backspace, Escape and the hiding
 * of the menu lead to setFilter(), which keeps the text in filter_, sets the visibility of the
 * actions from it, puts up or takes down the line at the top and moves the highlight. shownItems()
 * reads the result back from that visibility, so it must run after the loop that sets it.
 */
#include "QuelboFilterMenu.h"

#include <QKeyEvent>

#include <algorithm>

QuelboFilterMenu::QuelboFilterMenu(const QString &title, QWidget *parent) : QMenu(title, parent) {}

bool QuelboFilterMenu::isItem(const QAction *action) const
{
    return action != filterLine_ && !action->isSeparator();
}

QList<QAction *> QuelboFilterMenu::shownItems() const
{
    QList<QAction *> shown;
    for (QAction *action : actions())
        if (isItem(action) && action->isVisible())
            shown << action;
    return shown;
}

void QuelboFilterMenu::setFilter(const QString &filter)
{
    filter_ = filter;
    for (QAction *action : actions()) {
        if (action == filterLine_)
            continue;
        // Separators part groups of the whole list; a narrowed list is one group.
        action->setVisible(filter_.isEmpty() || (!action->isSeparator() && action->text().contains(filter_, Qt::CaseInsensitive)));
    }
    const QList<QAction *> shown = shownItems();
    if (filter_.isEmpty()) {
        // Deleting the action takes it out of the menu and clears the QPointer, so the next filter
        // makes a new line.
        delete filterLine_;
    } else {
        if (!filterLine_) {
            filterLine_ = new QAction(this);
            filterLine_->setEnabled(false);
            // For a menu without actions value(0) is null, and insertAction() then appends.
            insertAction(actions().value(0), filterLine_);
        }
        filterLine_->setText(shown.isEmpty() ? QStringLiteral("Nothing matches \u201C%1\u201D").arg(filter_)
                                             : QStringLiteral("Showing \u201C%1\u201D").arg(filter_));
    }
    // The first enabled match becomes active, so Return triggers it without an arrow key.
    for (QAction *action : shown) {
        if (action->isEnabled()) {
            setActiveAction(action);
            break;
        }
    }
}

void QuelboFilterMenu::keyPressEvent(QKeyEvent *event)
{
    // Shift and the keypad still count as plain typing; with Ctrl or Alt the key goes to QMenu.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (modifiers == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Home:
        case Qt::Key_End: {
            QList<QAction *> shown = shownItems();
            if (event->key() == Qt::Key_End)
                std::reverse(shown.begin(), shown.end());
            for (QAction *action : shown) {
                if (action->isEnabled()) {
                    setActiveAction(action);
                    break;
                }
            }
            return;
        }
        case Qt::Key_Backspace:
            if (!filter_.isEmpty()) {
                setFilter(filter_.chopped(1));
                return;
            }
            break;
        case Qt::Key_Escape:
            if (!filter_.isEmpty()) {
                setFilter(QString());
                return;
            }
            break;
        default:
            // Space is left to QMenu, as are keys without printable text, such as the arrows.
            if (!event->text().isEmpty() && event->text().at(0).isPrint() && !event->text().at(0).isSpace()) {
                setFilter(filter_ + event->text());
                return;
            }
            break;
        }
    }
    QMenu::keyPressEvent(event);
}

void QuelboFilterMenu::hideEvent(QHideEvent *event)
{
    // The next opening shows the whole list again.
    if (!filter_.isEmpty())
        setFilter(QString());
    QMenu::hideEvent(event);
}
