/*
 * Builds a small panel layout from literal margins, gaps and point sizes, with two helpers that
 * turn a point size into a font and a label.
 */
#include "Panel.h"

#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

namespace {
QFont pointFont(qreal points, QFont::Weight weight = QFont::Normal) { return QuelboChromePainting::font(points, weight); }

QLabel *label(const QString &text, qreal points, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(pointFont(points));
    return label;
}
} // namespace

void build(QWidget *parent, bool refusal)
{
    auto *layout = new QVBoxLayout(parent);
    layout->setContentsMargins(12, 0, 13, 9);
    layout->setSpacing(7);
    layout->setSpacing(-1);
    layout->addSpacing(-3);
    auto *title = label(QStringLiteral("Title"), 13, parent);
    // Replaces the 13-point font that label() gave the title.
    title->setFont(QuelboChromePainting::font(17, QFont::DemiBold));
    auto *note = new QLabel(parent);
    note->setFont(pointFont(refusal ? 11.5 : 10));
    // QFont is a value type, so adding a point here does not touch the note.
    QFont bigger = note->font();
    bigger.setPointSizeF(bigger.pointSizeF() + 1);
    parent->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; padding: 2px 9px; }"
                                         "QLabel { margin-left: 18px; }")
                              .arg(line));
}
