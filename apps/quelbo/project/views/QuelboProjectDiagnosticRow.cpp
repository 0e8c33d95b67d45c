/*
 * Shows one diagnostic as three labels in a row and fits their texts to the width at hand.
 * setDiagnostic stores the value; the colours are derived from it again when the palette changes
 * and the texts when the row is resized. Behind the labels the row paints its own shade for hover,
 * press and focus, while clicks come from the button base class.
 */
#include "QuelboProjectDiagnosticRow.h"

#include "QuelboProjectOverviewContent.h"
#include "QuelboProjectSettingsValueRow.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

QuelboProjectDiagnosticRow::QuelboProjectDiagnosticRow(QWidget *parent)
    : QAbstractButton(parent)
    , icon_(new QLabel(this))
    , location_(new QLabel(this))
    , message_(new QLabel(this))
{
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the row but a click does not give it focus, so the focus shade does not linger
    // after a click.
    setFocusPolicy(Qt::TabFocus);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, QuelboSpacing::hairline, 0, QuelboSpacing::hairline);
    row->setSpacing(QuelboSpacing::regular);
    icon_->setFixedWidth(QuelboControlSize::glyph);
    icon_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    location_->setFont(QuelboStyle::font(QuelboTextSize::callout));
    location_->setFixedWidth(locationWidth);
    // Plain text keeps a diagnostic containing something like <module> from being read as markup.
    location_->setTextFormat(Qt::PlainText);
    location_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    message_->setFont(QuelboStyle::font(QuelboTextSize::callout));
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Ignoring the width hint keeps a long message from forcing the row wider; the label takes
    // what the two fixed columns leave.
    message_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The labels let presses through to the row.
    for (QLabel *label : {icon_, location_, message_})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon_, 0, Qt::AlignTop);
    row->addWidget(location_, 0, Qt::AlignTop);
    row->addWidget(message_, 1, Qt::AlignTop);
}

void QuelboProjectDiagnosticRow::setDiagnostic(const QuelboProjectDiagnostic &diagnostic)
{
    diagnostic_ = diagnostic;
    symbol_ = QuelboProjectOverviewContent::diagnosticMark(diagnostic).symbol;
    setToolTip(QuelboProjectOverviewContent::diagnosticHelp(diagnostic));
    // The row has no text of its own; a screen reader reads the place and
    // the message.
    setAccessibleName(diagnostic.locationText() + QLatin1Char(' ') + diagnostic.displayMessage());
    applyColours();
    fit();
}

// Starts from the stored diagnostic, not from the label's current text, so widening the row brings
// back what was cut.
void QuelboProjectDiagnosticRow::fit()
{
    location_->setText(location_->fontMetrics().elidedText(diagnostic_.locationText(), Qt::ElideMiddle, locationWidth));
    // Two lines at most, shortened at the end.
    const QString message = diagnostic_.displayMessage();
    const int width = message_->width();
    if (width <= 0) {
        message_->setText(message);
        return;
    }
    const QFontMetrics metrics = message_->fontMetrics();
    // Word wrap leaves unused space at a line's end, so eight average characters are held back
    // from the two lines. At width 300 with 7 per character, room is 600 - 56 = 544: a message 500
    // wide stays whole, one of 700 is cut to 544. At width 40 room would be 24, so the cut uses
    // one full line, 40, instead.
    const int room = width * 2 - metrics.averageCharWidth() * 8;
    message_->setText(metrics.horizontalAdvance(message) <= room ? message
                                                                 : metrics.elidedText(message, Qt::ElideRight, std::max(room, width)));
}

void QuelboProjectDiagnosticRow::applyColours()
{
    const auto mark = QuelboProjectOverviewContent::diagnosticMark(diagnostic_);
    icon_->setPixmap(QuelboIcons::pixmap(mark.symbol, quelboSettingsToneColor(mark.tone, palette()), 13, devicePixelRatioF()));
    // Only the text colour of the label's palette is replaced. The tone is resolved from the row's
    // palette, and setting the child's palette sends the row no PaletteChange, so changeEvent does
    // not loop.
    QPalette dim = location_->palette();
    dim.setColor(QPalette::WindowText, quelboSettingsToneColor(QuelboSettingsTone::secondary, palette()));
    location_->setPalette(dim);
}

QSize QuelboProjectDiagnosticRow::sizeHint() const
{
    // Relies on the layout installed by the constructor; layout() is not checked for null.
    return layout()->sizeHint();
}

QSize QuelboProjectDiagnosticRow::minimumSizeHint() const
{
    return layout()->minimumSize();
}

void QuelboProjectDiagnosticRow::paintEvent(QPaintEvent *)
{
    if (!hovered_ && !isDown() && !hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor shade = palette().color(QPalette::Highlight);
    // A press outranks hover and focus: 0.22 opacity against 0.12.
    shade.setAlphaF(isDown() ? 0.22 : 0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    painter.drawRoundedRect(QRectF(rect()), QuelboRadius::small, QuelboRadius::small);
}

void QuelboProjectDiagnosticRow::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    fit();
}

void QuelboProjectDiagnosticRow::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

void QuelboProjectDiagnosticRow::enterEvent(QEnterEvent *event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void QuelboProjectDiagnosticRow::leaveEvent(QEvent *event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}
