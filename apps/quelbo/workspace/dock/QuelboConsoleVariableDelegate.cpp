/*
 * Draws and measures the row of a console variable and supplies its inline editor. The name and
 * kind share the first line, the value's lines follow with a pencil if the variable is editable,
 * and the reason for a failed edit comes last. An open editor takes the place of the value and the
 * pencil. sizeHint, paint, pencilRect and updateEditorGeometry each add up the same offsets, so a
 * change to the spacing or fonts has to hold in all of them.
 */
#include "QuelboConsoleVariableDelegate.h"

#include "QuelboResultRowPainting.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/model/QuelboConsoleVariablesListModel.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace {
constexpr int kInset = 10, kTop = 7, kBottom = 8, kLineGap = 3, kPencil = 18, kEditorHeight = 22;

QFont nameFont() { return QuelboStyle::font(QuelboTextSize::footnote, QFont::Medium, true); }
QFont smallFont() { return QuelboStyle::font(QuelboTextSize::caption, QFont::Normal, true); }

// Without a widget, or with one that is not an item view, the row counts as not being edited.
bool isEditing(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    return view && view->isPersistentEditorOpen(index);
}
} // namespace

QuelboConsoleVariableDelegate::QuelboConsoleVariableDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QRect QuelboConsoleVariableDelegate::pencilRect(const QRect &row)
{
    const int top = row.top() + kTop + QFontMetrics(nameFont()).height() + kLineGap;
    // QRect::right() is left + width - 1, hence the + 1. In a row at 0 that is 200 wide, the
    // pencil starts at 199 - 10 - 18 + 1 = 172 and covers 172 to 189, which leaves the inset of 10
    // free.
    return {row.right() - kInset - kPencil + 1, top, kPencil, kPencil};
}

// Equals the height sizeHint gives for a value without line breaks, with no failure and no open
// editor.
int QuelboConsoleVariableDelegate::oneLineRowHeight()
{
    return kTop + QFontMetrics(nameFont()).height() + kLineGap + QFontMetrics(smallFont()).lineSpacing() + kBottom;
}

// The failed edit's reason under the value, wrapped at word boundaries to the row.
QRect QuelboConsoleVariableDelegate::failureRect(const QRect &row, const QString &failure)
{
    if (failure.isEmpty())
        return {};
    // Kept at 1 or more, so a row narrower than its insets still gives a valid width to wrap in.
    const int width = std::max(row.width() - 2 * kInset, 1);
    const QRect needed = QFontMetrics(smallFont()).boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, failure);
    // The top of 0 is a placeholder: sizeHint uses only the height, and paint moves the rectangle
    // below the value.
    return {row.left() + kInset, 0, width, needed.height()};
}

QSize QuelboConsoleVariableDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Line breaks plus one, so "a\nb" counts as 2 lines and an empty value still takes up one. The
    // height also depends on the open editor, the failure text and the row width, so a view that
    // keeps size hints must ask again when one of these changes.
    const int lines = int(index.data(QuelboConsoleVariablesListModel::ValueRole).toString().count(u'\n')) + 1;
    const int value = isEditing(option, index) ? kEditorHeight : std::max(lines * QFontMetrics(smallFont()).lineSpacing(), 0);
    const QRect failure = failureRect(option.rect, index.data(QuelboConsoleVariablesListModel::FailureRole).toString());
    const int failureHeight = failure.isNull() ? 0 : kLineGap + failure.height();
    return {option.rect.width(), kTop + QFontMetrics(nameFont()).height() + kLineGap + value + failureHeight + kBottom};
}

void QuelboConsoleVariableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    using namespace QuelboResultRowPainting;
    painter->save();
    paintBackground(*painter, option, ink_);
    const QRectF row(option.rect);
    const qreal nameHeight = QFontMetricsF(nameFont()).height();
    const QRectF first(row.left() + kInset, row.top() + kTop, row.width() - 2 * kInset, nameHeight);
    const QString kind = index.data(QuelboConsoleVariablesListModel::KindRole).toString();
    // The kind gets at most half of the line, so a long one cannot push out the name. In a row 200
    // wide the line has 180, the kind up to 90, and the name at least 180 - 90 - 10 = 80.
    const qreal kindWidth = std::min(QFontMetricsF(smallFont()).horizontalAdvance(kind) + 1, first.width() / 2);
    drawText(*painter, QRectF(first.right() - kindWidth, first.top(), kindWidth, first.height()), kind, smallFont(),
             ink_.colour(QuelboColourRole::muted), Qt::AlignRight, Qt::ElideLeft);
    drawText(*painter, QRectF(first.left(), first.top(), first.width() - kindWidth - 10, first.height()),
             index.data(Qt::DisplayRole).toString(), nameFont(), ink_.colour(QuelboColourRole::text), Qt::AlignLeft, Qt::ElideRight);
    if (!isEditing(option, index)) {
        const bool editable = index.data(QuelboConsoleVariablesListModel::EditableRole).toBool();
        // Value lines end 5 pixels before the pencil. With the pencil at 172 they run from 10 to
        // 167; a variable that is not editable uses the full line.
        const qreal right = editable ? pencilRect(option.rect).left() - 5 : first.right();
        const qreal lineHeight = QFontMetricsF(smallFont()).lineSpacing();
        qreal top = first.bottom() + kLineGap;
        for (const QString &line : index.data(QuelboConsoleVariablesListModel::ValueRole).toString().split(u'\n')) {
            drawText(*painter, QRectF(first.left(), top, right - first.left(), lineHeight), line, smallFont(), ink_.colour(QuelboColourRole::muted),
                     Qt::AlignLeft, Qt::ElideRight);
            top += lineHeight;
        }
        if (editable)
            QuelboChromePainting::drawSymbol(*painter, option.widget, QRectF(pencilRect(option.rect)), QuelboIcon("pencil"),
                                             ink_.colour(QuelboColourRole::muted), 12);
        const QString failure = index.data(QuelboConsoleVariablesListModel::FailureRole).toString();
        if (!failure.isEmpty()) {
            QRect area = failureRect(option.rect, failure);
            // After the loop top is just below the last value line, so the text starts one gap
            // lower, in the space sizeHint added for it.
            area.moveTop(int(top + kLineGap));
            painter->setFont(smallFont());
            painter->setPen(ink_.colour(QuelboColourRole::error));
            painter->drawText(area, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, failure);
        }
    }
    paintRule(*painter, option, ink_);
    painter->restore();
}

QWidget *QuelboConsoleVariableDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *editor = new QLineEdit(parent);
    editor->setPlaceholderText(QStringLiteral("Python expression"));
    editor->setAccessibleName(QStringLiteral("New value"));
    editor->setFont(smallFont());
    // The hook is optional and runs after the editor is set up, so its receiver can override these
    // settings. The editor belongs to the parent widget.
    if (editorMade)
        editorMade(editor);
    return editor;
}

void QuelboConsoleVariableDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const QRect row = option.rect;
    // The same top as the pencil and the first value line. The editor spans the full content
    // width, and sizeHint reserves its fixed height in place of the value's.
    const int top = row.top() + kTop + QFontMetrics(nameFont()).height() + kLineGap;
    editor->setGeometry(row.left() + kInset, top, row.width() - 2 * kInset, kEditorHeight);
}

bool QuelboConsoleVariableDelegate::eventFilter(QObject *editor, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Both Enter keys are consumed, even when no submitted hook is set. Neither the line edit
        // nor the base class's own commit handling sees them, so what happens to the text is up to
        // the hook. Other keys keep the standard delegate behaviour.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (submitted)
                submitted();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(editor, event);
}
