/*
 * Builds a small panel layout in which margins, text sizes and most gaps come from named Quelbo
 * constants, and a helper makes labels at a given point size.
 */
#include "Panel.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

namespace {
QLabel *label(const QString &text, qreal points, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(QuelboStyle::font(points));
    return label;
}
} // namespace

void build(QWidget *parent, bool refusal)
{
    auto *layout = new QVBoxLayout(parent);
    layout->setContentsMargins(QuelboSpacing::wide, 0, QuelboSpacing::wide, QuelboSpacing::regular);
    layout->setSpacing(QuelboSpacing::small);
    // In Qt a spacing of -1 means the style's own default, so it replaces the value just set.
    layout->setSpacing(-1);
    layout->addSpacing(-QuelboSpacing::tight);
    auto *title = label(QStringLiteral("Title"), QuelboTextSize::title, parent);
    title->setFont(QuelboStyle::font(QuelboTextSize::headline, QFont::DemiBold));
    auto *note = new QLabel(parent);
    note->setFont(QuelboStyle::font(refusal ? QuelboTextSize::body : QuelboTextSize::footnote));
    // A copy: enlarging it leaves the note's own font as it was.
    QFont bigger = note->font();
    bigger.setPointSizeF(bigger.pointSizeF() + 1);
    // %1 is filled in last, so sheet() has to hand that marker through.
    parent->setStyleSheet(QuelboStyle::sheet(QStringLiteral("QPushButton { border: 1px solid %1; padding: space(tight) space(regular); }"
                                         "QLabel { margin-left: space(broad); }"))
                              .arg(line));
}
