/*
 * Drives a text view's selection and edits from a small widget with a search field, a match count
 * and an optional replace row. Each search scans the view's file text afresh, so no list of
 * matches is kept that an edit could make stale. The view's own selection serves as the current
 * position: findNext moves it, and replaceCurrent edits it and then calls findNext. The view is
 * held through a QPointer and checked for null before use, because it may be destroyed before the
 * bar.
 */
#include "QuelboCodeEditorFindBar.h"

#include "QuelboCodeEditorView.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// The matches of the file's text, as shown: a match across a cut of the
// plain mode is one match.
QList<QuelboTextRange> matches(const QuelboCodeEditorView &view, const QString &needle)
{
    QList<QuelboTextRange> found;
    // An empty needle is found at each position without moving from forward, so the loop below
    // would not end.
    if (needle.isEmpty())
        return found;
    const QString text = view.fileText();
    const QuelboPieceMap &pieces = view.pieceMap();
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(needle, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        // The search runs on file offsets, while the view's selection uses shown ones; shownRange
        // converts between them.
        found.append(pieces.shownRange({at, needle.size()}));
        // Going on behind the match keeps the ranges from overlapping, which replaceAll needs:
        // "aa" in "aaaa" is found at 0 and 2, in "aaa" just at 0.
        from = at + needle.size();
    }
    return found;
}

QToolButton *iconButton(const QString &symbol, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    const QImage image = QuelboIcons::render(symbol, parent->palette().color(QPalette::ButtonText), 32);
    button->setIcon(QIcon(QPixmap::fromImage(image)));
    button->setIconSize(QSize(14, 14));
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

} // namespace

QuelboCodeEditorFindBar::QuelboCodeEditorFindBar(QuelboCodeEditorView *textView, QWidget *parent)
    : QWidget(parent), textView_(textView)
{
    setObjectName(QStringLiteral("Quelbo.NativeFindBar"));
    setAutoFillBackground(true);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(QuelboSpacing::regular, QuelboSpacing::narrow, QuelboSpacing::regular, QuelboSpacing::narrow);
    grid->setHorizontalSpacing(QuelboSpacing::small);
    grid->setVerticalSpacing(QuelboSpacing::narrow);
    searchField_ = new QLineEdit(this);
    searchField_->setPlaceholderText(QStringLiteral("Find"));
    searchField_->setClearButtonEnabled(true);
    countLabel_ = new QLabel(this);
    countLabel_->setMinimumWidth(countLabel_->fontMetrics().horizontalAdvance(QStringLiteral("999 of 999")));
    countLabel_->setForegroundRole(QPalette::PlaceholderText);
    auto *previous = iconButton(QuelboIcon("chevron.up"), QStringLiteral("Previous Match"), this);
    auto *next = iconButton(QuelboIcon("chevron.down"), QStringLiteral("Next Match"), this);
    auto *close = iconButton(QuelboIcon("xmark"), QStringLiteral("Close"), this);
    grid->addWidget(searchField_, 0, 0);
    grid->addWidget(countLabel_, 0, 1);
    grid->addWidget(previous, 0, 2);
    grid->addWidget(next, 0, 3);
    grid->addWidget(close, 0, 5);

    replaceRow_ = new QWidget(this);
    auto *row = new QHBoxLayout(replaceRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(QuelboSpacing::small);
    replaceField_ = new QLineEdit(replaceRow_);
    replaceField_->setPlaceholderText(QStringLiteral("Replace"));
    auto *replace = new QPushButton(QStringLiteral("Replace"), replaceRow_);
    auto *all = new QPushButton(QStringLiteral("All"), replaceRow_);
    row->addWidget(replaceField_, 1);
    row->addWidget(replace);
    row->addWidget(all);
    grid->addWidget(replaceRow_, 1, 0, 1, 5);
    grid->setColumnStretch(0, 1);

    // Typing updates the count and leaves the selection in the text alone; Return moves it.
    connect(searchField_, &QLineEdit::textChanged, this, [this] { refreshCount(); });
    connect(searchField_, &QLineEdit::returnPressed, this, [this] { findNext(false); });
    connect(previous, &QToolButton::clicked, this, [this] { findNext(true); });
    connect(next, &QToolButton::clicked, this, [this] { findNext(false); });
    connect(close, &QToolButton::clicked, this, &QuelboCodeEditorFindBar::dismiss);
    connect(replace, &QPushButton::clicked, this, &QuelboCodeEditorFindBar::replaceCurrent);
    connect(all, &QPushButton::clicked, this, &QuelboCodeEditorFindBar::replaceAll);
    connect(replaceField_, &QLineEdit::returnPressed, this, &QuelboCodeEditorFindBar::replaceCurrent);
    hide();
}

void QuelboCodeEditorFindBar::present(bool withReplace)
{
    // A selection within one line seeds the search, but text already in the field is kept.
    if (textView_ && searchField_->text().isEmpty()) {
        const QString selected = textView_->fileTextIn(textView_->selectedRange());
        if (!selected.isEmpty() && !selected.contains(u'\n'))
            searchField_->setText(selected);
    }
    replaceRow_->setVisible(withReplace);
    show();
    searchField_->setFocus();
    searchField_->selectAll();
    // setText above refreshes the count through textChanged, but a kept search text does not, and
    // the document may have changed while the bar was hidden.
    refreshCount();
}

void QuelboCodeEditorFindBar::dismiss()
{
    hide();
    if (textView_)
        textView_->setFocus();
}

// With matches at 0, 10 and 20 and the one at 10 selected, a step forwards picks 20 and a step
// backwards 0. Forwards from 20 there is nothing later, so the search wraps to 0.
bool QuelboCodeEditorFindBar::findNext(bool backwards)
{
    if (!textView_)
        return false;
    const QList<QuelboTextRange> found = matches(*textView_, searchField_->text());
    if (found.isEmpty()) {
        refreshCount();
        return false;
    }
    const QuelboTextRange selection = textView_->selectedRange();
    // The wrap-around result is set first and stands when the loop finds no match on the wanted
    // side.
    QuelboTextRange chosen = backwards ? found.last() : found.first();
    if (backwards) {
        for (qsizetype i = found.size() - 1; i >= 0; --i) {
            if (found[i].location < selection.location) {
                chosen = found[i];
                break;
            }
        }
    } else {
        for (const auto &range : found) {
            if (range.location >= selection.end() && range != selection) {
                chosen = range;
                break;
            }
        }
    }
    textView_->setSelectedRange(chosen);
    textView_->ensureCursorVisible();
    refreshCount();
    return true;
}

void QuelboCodeEditorFindBar::replaceCurrent()
{
    if (!textView_ || textView_->isReadOnly())
        return;
    const QString needle = searchField_->text();
    const QuelboTextRange selection = textView_->selectedRange();
    // The selection is replaced when it equals the needle apart from case; otherwise this call
    // just selects the next match, so a first press finds and a second one replaces.
    if (!needle.isEmpty() && textView_->fileTextIn(selection).compare(needle, Qt::CaseInsensitive) == 0) {
        const QString replacement = replaceField_->text();
        // The caret goes behind the inserted text, so findNext looks first at what follows it:
        // replacing "a" by "aa" at 10 leaves the caret at 12.
        textView_->applyChange(selection, replacement, QuelboTextRange{selection.location + replacement.size(), 0});
    }
    findNext(false);
}

int QuelboCodeEditorFindBar::replaceAll()
{
    if (!textView_ || textView_->isReadOnly())
        return 0;
    // The matches are collected before the first edit, so a replacement that contains the needle
    // is not replaced again.
    const QList<QuelboTextRange> found = matches(*textView_, searchField_->text());
    QList<QuelboSelectionReplacement> pieces;
    const QString replacement = replaceField_->text();
    for (const auto &range : found)
        pieces.append({range, replacement, replacement.size(), 0});
    if (!pieces.isEmpty()) {
        textView_->applySelectionReplacements(pieces);
        textView_->setSelectedRange(textView_->selectedRange());
    }
    refreshCount();
    return int(pieces.size());
}

QString QuelboCodeEditorFindBar::statusText() const { return countLabel_->text(); }

void QuelboCodeEditorFindBar::refreshCount()
{
    if (!textView_ || searchField_->text().isEmpty()) {
        countLabel_->clear();
        return;
    }
    const qsizetype count = matches(*textView_, searchField_->text()).size();
    countLabel_->setText(count == 0 ? QStringLiteral("No matches")
                                    : count == 1 ? QStringLiteral("1 match") : QStringLiteral("%1 matches").arg(count));
}

void QuelboCodeEditorFindBar::keyPressEvent(QKeyEvent *event)
{
    // Keys that the focused field ignores reach the bar as their parent, so Escape closes it from
    // either field.
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}
