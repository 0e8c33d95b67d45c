/*
 * Lays text out with QTextLayout one line at a time, until the text runs out or the line limit is
 * reached, and elides the remainder into the last line.
 */
#include "QuelboWidgetText.h"

#include <QFontMetrics>
#include <QTextLayout>

namespace QuelboWidgetText {

QStringList wrapped(const QString &text, const QFont &font, int width, int maxLines)
{
    QStringList lines;
    if (maxLines <= 0 || width <= 0)
        return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With maxLines 2 the first line is appended whole further down, and the second enters
        // here because size() is then 1; a remainder that fits keeps its full text.
        if (lines.size() + 1 == maxLines) {
            // The last line allowed takes all that is left, cut at its end.
            const QString rest = text.mid(line.textStart()).simplified();
            lines.append(QFontMetrics(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

} // namespace QuelboWidgetText
