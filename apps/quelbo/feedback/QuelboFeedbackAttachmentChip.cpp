/*
 * Draws one attachment of the composer as a tinted plate with a preview button and a remove
 * button. The chip takes the name, type and size when it is built and does not follow the
 * attachment afterwards; presses leave it as signals, and the owner decides what they do. The
 * preview button asks for its colours at each paint, while the remove icon is a stored picture
 * that applyAppearance() has to render again when the palette or theme changes.
 */
#include "QuelboFeedbackAttachmentChip.h"

#include "QuelboFeedbackViewRules.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "libs/analytics/QuelboFeedbackSubmission.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {
constexpr int kSymbolSize = 16;
// Both text lines are cut to this width, so a chip is equally wide however long the file name is.
constexpr int kTextWidth = 150;

// The factor applies to the caller's font, so the text follows the font setting: 0.85 of 13 points
// gives 11.05.
QFont scaled(const QFont &base, qreal factor, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * factor);
    font.setWeight(weight);
    return font;
}

// The chip's main button: the symbol in the accent colour, then the name
// (shortened in the middle) over the type and size.
class PreviewFace : public QAbstractButton {
public:
    PreviewFace(QString name, QString detail, QString symbol, QWidget *parent)
        : QAbstractButton(parent), name_(std::move(name)), detail_(std::move(detail)), symbol_(std::move(symbol))
    {
        setCursor(Qt::PointingHandCursor);
        // Tab reaches the button, but a click does not take the focus away from where the user was
        // typing.
        setFocusPolicy(Qt::TabFocus);
    }
    // Has to use the same fonts and gaps as paintEvent(), or the text would be cut or sit off
    // centre. The width is 16 + 9 + 150 = 175; the height is the two line heights plus a gap of 2.
    QSize sizeHint() const override
    {
        const QFontMetrics nameMetrics(scaled(font(), 0.85, QFont::DemiBold));
        const QFontMetrics detailMetrics(scaled(font(), 0.78));
        return {kSymbolSize + 9 + kTextWidth, nameMetrics.height() + 2 + detailMetrics.height()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QuelboChromeColors ink = QuelboChromeColors::current(this);
        // Disabled is tested first, so a disabled button is drawn at 0.45 even if it is down.
        const qreal opacity = isEnabled() ? (isDown() ? 0.6 : 1.0) : 0.45;
        p.setOpacity(opacity);
        // Rounded up, so at a scale of 1.5 the symbol is rendered at 16 * 2 = 32 pixels and drawn
        // in 16 units, scaled down rather than up.
        const int dpr = int(std::ceil(devicePixelRatioF()));
        QImage symbol = QuelboIcons::render(symbol_, ink.colour(QuelboColourRole::accent), kSymbolSize * dpr);
        symbol.setDevicePixelRatio(dpr);
        p.drawImage(QPointF(0, (height() - kSymbolSize) / 2.0), symbol);

        const QFont nameFont = scaled(font(), 0.85, QFont::DemiBold);
        const QFont detailFont = scaled(font(), 0.78);
        const QFontMetrics nameMetrics(nameFont), detailMetrics(detailFont);
        const int left = kSymbolSize + 9;
        // Centres the two lines as one block: with line heights 14 and 13 the block is 29, and in
        // a button 35 high it starts at 3.
        const int top = (height() - (nameMetrics.height() + 2 + detailMetrics.height())) / 2;
        p.setFont(nameFont);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRect(left, top, kTextWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   nameMetrics.elidedText(name_, Qt::ElideMiddle, kTextWidth));
        p.setFont(detailFont);
        p.setPen(ink.colour(QuelboColourRole::muted));
        p.drawText(QRect(left, top + nameMetrics.height() + 2, kTextWidth, detailMetrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, detailMetrics.elidedText(detail_, Qt::ElideRight, kTextWidth));
        if (hasFocus()) {
            // The focus ring keeps its full strength while the button is pressed and the rest is
            // dimmed.
            p.setOpacity(1);
            p.setPen(QPen(ink.colour(QuelboColourRole::accent), 1.5));
            p.setBrush(Qt::NoBrush);
            // A widget cannot paint outside itself, so the widened ring is clipped back to the
            // button's own rectangle.
            p.drawRoundedRect(QRectF(rect()).adjusted(-3, -3, 3, 3).intersected(QRectF(rect())), QuelboRadius::small, QuelboRadius::small);
        }
    }

private:
    QString name_;
    QString detail_;
    QString symbol_;
};
} // namespace

QuelboFeedbackAttachmentChip::QuelboFeedbackAttachmentChip(const QuelboFeedbackAttachment &attachment, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(QuelboSpacing::wide, QuelboSpacing::regular, QuelboSpacing::wide, QuelboSpacing::regular);
    layout->setSpacing(QuelboSpacing::regular);
    previewButton_ = new PreviewFace(attachment.name(),
                                     QuelboFeedbackViewRules::chipDetail(attachment.mimeType(), attachment.data().size()),
                                     QuelboFeedbackViewRules::symbolForMIMEType(attachment.mimeType()), this);
    // The face paints its name itself and sets no button text, so a screen reader would have
    // nothing to read without this.
    previewButton_->setAccessibleName(QStringLiteral("Preview ") + attachment.name());
    previewButton_->setToolTip(attachment.name());
    removeButton_ = new QToolButton(this);
    removeButton_->setAutoRaise(true);
    removeButton_->setCursor(Qt::PointingHandCursor);
    removeButton_->setAccessibleName(QStringLiteral("Remove ") + attachment.name());
    removeButton_->setToolTip(QStringLiteral("Remove ") + attachment.name());
    removeButton_->setIconSize(QSize(14, 14));
    layout->addWidget(previewButton_);
    layout->addWidget(removeButton_);
    // The signals carry no index or attachment; whoever creates the chip binds those to its
    // connections.
    connect(previewButton_, &QAbstractButton::clicked, this, &QuelboFeedbackAttachmentChip::previewRequested);
    connect(removeButton_, &QToolButton::clicked, this, &QuelboFeedbackAttachmentChip::removeRequested);
    applyAppearance();
}

void QuelboFeedbackAttachmentChip::applyAppearance()
{
    const QuelboChromeColors ink = QuelboChromeColors::current(this);
    const int dpr = int(std::ceil(devicePixelRatioF()));
    QImage image = QuelboIcons::render(QStringLiteral("xmark.circle.fill"), ink.colour(QuelboColourRole::muted), 14 * dpr);
    image.setDevicePixelRatio(dpr);
    removeButton_->setIcon(QIcon(QPixmap::fromImage(image)));
}

void QuelboFeedbackAttachmentChip::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        applyAppearance();
    // The base class still gets each change, including those handled above.
    QWidget::changeEvent(event);
}

void QuelboFeedbackAttachmentChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The secondary colour at 10 %.
    p.setBrush(QuelboChromeColors::withOpacity(QuelboChromeColors::current(this).colour(QuelboColourRole::muted), 0.1));
    // The half-unit inset keeps the smoothed edge of the plate inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), QuelboRadius::pill, QuelboRadius::pill);
}
