/*
 * Keeps the whole name in title_, while QLabel's own text holds only the broken lines. Resizes and
 * font changes lead to arrange(), which takes its lines from linesAt(); heightForWidth() counts
 * the same lines, so the height a layout reserves agrees with what is drawn.
 */
#include "QuelboDockerTitleLabel.h"

#include "apps/quelbo/environment/services/model/QuelboDockerRules.h"

#include <QEvent>
#include <QFontMetricsF>

QuelboDockerTitleLabel::QuelboDockerTitleLabel(const QString &title, QWidget *parent)
    : QLabel(parent)
    , title_(title)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setAccessibleName(title);
    // Any width will do: the lines follow it.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    arrange();
}

QStringList QuelboDockerTitleLabel::linesAt(int width) const
{
    const QFontMetricsF metrics(font());
    // A width no larger than the margins still gives 1 pixel, never zero or less.
    const int room = std::max(1, width - contentsMargins().left() - contentsMargins().right());
    return QuelboDockerRules::titleLines(title_, room, maximumLines,
                                         [&metrics](const QString &text) { return metrics.horizontalAdvance(text); });
}

int QuelboDockerTitleLabel::heightForWidth(int width) const
{
    return int(linesAt(width).size()) * fontMetrics().lineSpacing() + contentsMargins().top() + contentsMargins().bottom();
}

QSize QuelboDockerTitleLabel::sizeHint() const
{
    // linesAt() measures in fractions, so the extra pixel keeps rounding from breaking the title:
    // 100.4 rounds to 100, and 101 has room.
    const int width = fontMetrics().horizontalAdvance(title_) + 1 + contentsMargins().left() + contentsMargins().right();
    return {width, heightForWidth(width)};
}

QSize QuelboDockerTitleLabel::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(QStringLiteral("M\u2026")), fontMetrics().lineSpacing()};
}

void QuelboDockerTitleLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    arrange();
}

void QuelboDockerTitleLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        arrange();
}

void QuelboDockerTitleLabel::arrange()
{
    const QString shown = linesAt(width()).join(u'\n');
    // An unchanged result stops here, so the layout pass that updateGeometry() asks for does not
    // repeat itself.
    if (shown != text()) {
        setText(shown);
        updateGeometry();
    }
    const bool cut = shown.endsWith(QStringLiteral("\u2026")) && !title_.endsWith(QStringLiteral("\u2026"));
    setToolTip(cut ? title_ : QString());
}
