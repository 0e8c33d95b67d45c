/*
 * Builds the small widgets that cloud panes are put together from: hairlines, buttons, status
 * blocks, a footer, an error banner and summary cards. Texts, colours and callbacks are passed in
 * by the caller, and clicks go back out through the callback, a menu or the desktop's browser.
 * Some widgets take their colours once, in the constructor, while those with a setContent() or
 * setColors() can be recoloured later by calling it again with the new ink. Layout order matters
 * in the footer and the summary card, which insert later widgets by position.
 */
#include "QuelboCloudStatusViews.h"

#include "QuelboCloudSurfaceContent.h"

#include "apps/quelbo/foundation/widgets/QuelboAppStyle.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboFilledButton.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"
#include "apps/quelbo/workspace/chrome/QuelboFlowLayout.h"
#include "apps/quelbo/workspace/chrome/QuelboSpinner.h"

#include <QDesktopServices>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
} // namespace

QWidget *makeCloudHairline(const QuelboChromeColors &ink, QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(QuelboLine::hairline);
    // A plain QWidget paints no background of its own by default; with this on, it is filled with
    // the palette's Window colour, which is what makes the line visible.
    line->setAutoFillBackground(true);
    setCloudHairlineColors(line, ink);
    return line;
}

// Works on a copy of the line's palette and replaces the Window role alone. It can be called again
// on an existing line when the colours change.
void setCloudHairlineColors(QWidget *line, const QuelboChromeColors &ink)
{
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, ink.colour(QuelboColourRole::hairline));
    line->setPalette(palette);
}

// The colours are worked out from the ink now and stored in the button's looks, so a later change
// of ink does not reach a button already made. The click is left for the caller to connect.
QPushButton *makeProminentCloudButton(const QString &title, const QuelboChromeColors &ink, QWidget *parent)
{
    auto *button = new QuelboFilledButton(title, parent);
    button->setFont(QuelboStyle::font(QuelboTextSize::body, QFont::Medium));
    button->setCursor(Qt::PointingHandCursor);
    button->setPadding({QuelboSpacing::medium, QuelboSpacing::tight, QuelboSpacing::medium, QuelboSpacing::tight});
    const QColor accent = ink.colour(QuelboColourRole::accent);
    const QColor onAccent = ink.colour(QuelboColourRole::onAccent);
    const auto look = [](const QColor &fill, const QColor &text) { return QuelboButtonLook{{fill, Qt::transparent, 0, QuelboRadius::control}, text}; };
    button->setLook(QuelboButtonState::normal, look(accent, onAccent));
    // A factor of 112 raises the colour's HSV value by 12 percent, for example from 200 to 224.
    button->setLook(QuelboButtonState::hover, look(accent.lighter(112), onAccent));
    button->setLook(QuelboButtonState::disabled,
                    look(QuelboChromeColors::withOpacity(accent, 0.35), QuelboChromeColors::withOpacity(onAccent, 0.55)));
    return button;
}

// ---- Symbol -------------------------------------------------------------------------------------

QuelboCloudSymbol::QuelboCloudSymbol(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
}

void QuelboCloudSymbol::setSymbol(const QString &symbol, const QColor &colour, int points)
{
    // Panes can call this on each refresh: when nothing differs, the pixmap is not made again and
    // the layout is not disturbed.
    if (symbol == symbol_ && colour == colour_ && points == points_)
        return;
    symbol_ = symbol;
    colour_ = colour;
    points_ = points;
    setPixmap(QuelboIcons::pixmap(symbol, colour, points, devicePixelRatioF()));
    // The label is two points larger than the symbol, so 11 points give a 13 by 13 label with one
    // point free on each side.
    setFixedSize(points + 2, points + 2);
}

// ---- Title ----------------------------------------------------------------------------------------

QuelboCloudSurfaceTitle::QuelboCloudSurfaceTitle(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(QuelboSpacing::hairline);
    // Both lines are cut at their end in a narrow pane.
    title_ = new QuelboElidedLabel(Qt::ElideRight, this);
    title_->setFont(QuelboStyle::font(QuelboTextSize::body, QFont::DemiBold));
    subtitle_ = new QuelboElidedLabel(Qt::ElideRight, this);
    subtitle_->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    // This stretch and the one after the subtitle share the spare height, which keeps the two
    // lines together in the middle.
    column->addStretch(1);
    column->addWidget(title_);
    column->addWidget(subtitle_);
    column->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// An error changes the colour of the subtitle alone; the title keeps the text colour. The
// subtitle's tooltip carries the full line, since the label may show it cut.
void QuelboCloudSurfaceTitle::setContent(const QString &title, const QString &subtitle, bool isError, const QuelboChromeColors &ink)
{
    title_->setText(title);
    title_->setColour(ink.colour(QuelboColourRole::text));
    subtitle_->setText(subtitle);
    subtitle_->setToolTip(subtitle);
    subtitle_->setColour(isError ? QuelboCloudSurfaceContent::errorRed(ink) : ink.colour(QuelboColourRole::muted));
    isError_ = isError;
}

// ---- Connecting ----------------------------------------------------------------------------------

QuelboCloudConnectingRow::QuelboCloudConnectingRow(const QString &message, const QuelboChromeColors &ink, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setSpacing(QuelboSpacing::regular);
    column->addStretch(1);
    auto *spinner = new QuelboSpinner(16, this);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    message_ = new QLabel(message, this);
    message_->setFont(QuelboStyle::font(QuelboTextSize::body));
    // Plain text keeps a message that happens to contain tags from being laid out as rich text.
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    QuelboChromePainting::setTextAndButtonColour(message_, ink.colour(QuelboColourRole::muted));
    column->addWidget(message_);
    column->addStretch(1);
}

// ---- Retry ---------------------------------------------------------------------------------------

std::optional<QUrl> QuelboCloudRetryActions::linkURL(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (address.isEmpty() || !url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return std::nullopt;
    return url;
}

// The link button is made only when linkURL() accepts the address. Otherwise link_ stays null, so
// users of linkButton() must test it first.
QuelboCloudRetryActions::QuelboCloudRetryActions(std::function<void()> action, const QString &linkAddress,
                                                 const QString &linkTitle, const QuelboChromeColors &ink, QWidget *parent)
    : QWidget(parent)
{
    // A narrow column stands the link under the button rather than cutting either.
    auto *row = new QuelboFlowLayout(Qt::AlignHCenter, this);
    checkAgain_ = makeProminentCloudButton(QStringLiteral("Check Again"), ink, this);
    // The callback is moved into the connection, which lives as long as the button and this widget
    // do. Calling an empty std::function throws, hence the test.
    connect(checkAgain_, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    row->addWidget(checkAgain_);
    if (const auto url = linkURL(linkAddress)) {
        link_ = new QPushButton(linkTitle, this);
        link_->setFlat(true);
        link_->setCursor(Qt::PointingHandCursor);
        link_->setFont(QuelboStyle::font(QuelboTextSize::body));
        link_->setToolTip(url->toString());
        // On a dark ink the accent is lightened by a quarter; a factor of 100 leaves it as it is
        // on a light one.
        QuelboChromePainting::setTextAndButtonColour(link_, ink.colour(QuelboColourRole::accent).lighter(ink.isDark ? 125 : 100));
        QuelboAppStyle::setBare(link_);
        QuelboAppStyle::setPadding(link_, QuelboSpacing::tight, QuelboSpacing::tight);
        QuelboAppStyle::setUnderlineOnHover(link_);
        // The URL is copied into the lambda because the local one is gone when the constructor
        // ends, long before a click.
        connect(link_, &QPushButton::clicked, this, [url = *url] { QDesktopServices::openUrl(url); });
        row->addWidget(link_);
    }
}

// ---- Message blocks ------------------------------------------------------------------------------

QuelboCloudMessageBlock::QuelboCloudMessageBlock(const Look &look, const QString &title, const QString &message,
                                                 QWidget *controls, const QuelboChromeColors &ink, QWidget *parent)
    : QWidget(parent)
    , controls_(controls)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(look.inset, look.inset, look.inset, look.inset);
    column->setSpacing(QuelboSpacing::medium);
    column->addStretch(1);
    symbol_ = new QuelboCloudSymbol(this);
    symbol_->setSymbol(look.symbol, look.symbolColour, look.symbolPoints);
    column->addWidget(symbol_, 0, Qt::AlignHCenter);
    title_ = new QLabel(title, this);
    title_->setFont(QuelboStyle::font(QuelboTextSize::title, QFont::DemiBold));
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    title_->setAlignment(Qt::AlignCenter);
    QuelboChromePainting::setTextAndButtonColour(title_, ink.colour(QuelboColourRole::text));
    column->addWidget(title_);
    message_ = new QLabel(message, this);
    message_->setFont(QuelboStyle::font(QuelboTextSize::body));
    // Texts of the command-line tools: never read as markup.
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    // Lets the user select the explanation with the mouse and copy it.
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QuelboChromePainting::setTextAndButtonColour(message_, ink.colour(QuelboColourRole::muted));
    column->addWidget(message_);
    if (controls_) {
        controls_->setParent(this);
        column->addWidget(controls_, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
}

// The default text stands in for a missing message only. An optional that holds an empty string is
// returned as it is, and the block then shows no explanation.
QString QuelboCloudConnectionFailedState::messageText(const std::optional<QString> &message)
{
    return message.value_or(QStringLiteral("Check Quelbo Helper and try again."));
}

namespace {
// The button is made without a parent because it is needed before the block that will hold it
// exists; the QuelboCloudMessageBlock constructor adopts it. For the same reason the button itself
// is the context of its connection.
QPushButton *checkAgainFor(std::function<void()> action, const QuelboChromeColors &ink)
{
    QPushButton *button = makeProminentCloudButton(QStringLiteral("Check Again"), ink, nullptr);
    QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}
} // namespace

// The base class needs the message and the button while it is being constructed. Both come from
// functions that do not touch this object: a static method and a free function. The symbol size
// and the inset are left at the defaults of Look.
QuelboCloudConnectionFailedState::QuelboCloudConnectionFailedState(const std::optional<QString> &message,
                                                                   std::function<void()> action, const QuelboChromeColors &ink,
                                                                   QWidget *parent, const QString &title)
    : QuelboCloudMessageBlock({QuelboIcon("exclamationmark.icloud"), QuelboCloudSurfaceContent::errorRed(ink)}, title,
                              messageText(message), checkAgainFor(std::move(action), ink), ink, parent)
{
    // The cast holds because controls() returns the very button that checkAgainFor() made above.
    checkAgain_ = static_cast<QPushButton *>(controls());
}

// ---- Footer badge --------------------------------------------------------------------------------

QuelboCloudReadOnlyBadge::QuelboCloudReadOnlyBadge(QWidget *parent) : QWidget(parent)
{
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(QuelboSpacing::small);
    caption_ = new QuelboElidedLabel(Qt::ElideRight, this);
    caption_->setFont(QuelboStyle::font(QuelboTextSize::body));
    // With the Ignored policy the caption's own length does not count, so a long caption is cut
    // instead of widening the footer. The stretch of 1 gives it the space that is left.
    caption_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row_->addWidget(caption_, 1);
    helperSymbol_ = new QuelboCloudSymbol(this);
    helperText_ = new QLabel(QStringLiteral("Helper socket"), this);
    helperText_->setFont(QuelboStyle::font(QuelboTextSize::body));
    auto *helper = new QHBoxLayout;
    helper->setSpacing(QuelboSpacing::narrow);
    helper->addWidget(helperSymbol_);
    helper->addWidget(helperText_);
    row_->addLayout(helper);
}

// The count is read at each call, so controls appear from left to right in the order they are
// added: the first goes in at index 1, the second at index 2, and the Helper layout moves along
// behind them. The row makes the control a child of this widget.
void QuelboCloudReadOnlyBadge::addControl(QWidget *control)
{
    // Just before the Helper label.
    row_->insertWidget(row_->count() - 1, control);
}

// Symbol and label share one colour, so that they change together when the connection comes or
// goes. The caption's tooltip keeps the full text for when the label cuts it.
void QuelboCloudReadOnlyBadge::setContent(const QString &caption, bool isHelperConnected, const QuelboChromeColors &ink)
{
    caption_->setText(caption);
    caption_->setToolTip(caption);
    caption_->setColour(ink.colour(QuelboColourRole::muted));
    connected_ = isHelperConnected;
    const QColor colour = isHelperConnected ? QuelboCloudSurfaceContent::healthyGreen(ink) : ink.colour(QuelboColourRole::faint);
    helperSymbol_->setSymbol(QuelboIcon("checkmark.shield"), colour, 11);
    QuelboChromePainting::setTextAndButtonColour(helperText_, colour);
}

// ---- Error banner --------------------------------------------------------------------------------

QuelboCloudErrorBanner::QuelboCloudErrorBanner(const QuelboChromeColors &ink, QWidget *parent)
    : QLabel(parent)
    , red_(QuelboCloudSurfaceContent::errorRed(ink))
{
    setFont(QuelboStyle::font(QuelboTextSize::footnote));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    // The margins hold the text away from the edges, while the field is painted over the full
    // rectangle.
    setContentsMargins(QuelboSpacing::regular, QuelboSpacing::regular, QuelboSpacing::regular, QuelboSpacing::regular);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    QuelboChromePainting::setTextAndButtonColour(this, red_);
}

void QuelboCloudErrorBanner::paintEvent(QPaintEvent *event)
{
    {
        // The field goes down first so that the text lands on top of it. The inner scope ends this
        // painter before QLabel opens its own, since a widget can have only one active painter at
        // a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QuelboChromePainting::fillRounded(painter, QRectF(rect()), QuelboRadius::row,
                                          QuelboChromeColors::withOpacity(red_, 0.08));
    }
    QLabel::paintEvent(event);
}

// ---- Summary card --------------------------------------------------------------------------------

QuelboCloudSummaryCard::QuelboCloudSummaryCard(const QString &symbol, const QString &caption, const QuelboChromeColors &ink,
                                               QWidget *parent, int spacing)
    : QWidget(parent)
    , ink_(ink)
    , symbolName_(symbol)
{
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(QuelboSpacing::medium, QuelboSpacing::medium, QuelboSpacing::medium, QuelboSpacing::medium);
    column_->setSpacing(spacing);
    auto *captionRow = new QHBoxLayout;
    captionRow->setSpacing(QuelboSpacing::narrow);
    symbol_ = new QuelboCloudSymbol(this);
    caption_ = new QLabel(caption, this);
    QFont captionFont = QuelboStyle::font(QuelboTextSize::caption, QFont::DemiBold);
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    caption_->setFont(captionFont);
    captionRow->addWidget(symbol_);
    captionRow->addWidget(caption_);
    captionRow->addStretch(1);
    column_->addLayout(captionRow);
    value_ = new QuelboElidedLabel(Qt::ElideMiddle, this);
    value_->setFont(QuelboStyle::font(QuelboTextSize::body, QFont::Medium));
    column_->addWidget(value_);
    column_->addStretch(1);
    setMinimumHeight(QuelboControlSize::toolbar + QuelboSpacing::wide);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setColors(ink);
}

QString QuelboCloudSummaryCard::caption() const { return caption_->text(); }

// The value label cuts long text in the middle, so the tooltip holds it in full.
void QuelboCloudSummaryCard::setValue(const QString &value)
{
    value_->setText(value);
    value_->setToolTip(value);
}

// Puts the widget at index 2, between the hidden value label and the stretch, so it takes the
// label's place under the caption. The card becomes its parent and deletes it in the end. The
// widget must not be null. The label still exists, so setValue() goes on working on it but shows
// nothing.
void QuelboCloudSummaryCard::setValueWidget(QWidget *widget)
{
    value_->hide();
    widget->setParent(this);
    // The card's whole width, so that a wrapped text in it is as tall as its lines.
    column_->insertWidget(2, widget);
}

// Keeps the ink for paintEvent() as well as recolouring the labels, and asks for a repaint of the
// card's own field and edge. A widget placed by setValueWidget() is not recoloured here; that is
// up to its owner.
void QuelboCloudSummaryCard::setColors(const QuelboChromeColors &ink)
{
    ink_ = ink;
    symbol_->setSymbol(symbolName_, ink.colour(QuelboColourRole::faint), 10);
    QuelboChromePainting::setTextAndButtonColour(caption_, ink.colour(QuelboColourRole::faint));
    value_->setColour(ink.colour(QuelboColourRole::text));
    update();
}

void QuelboCloudSummaryCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side centres the one-pixel pen on whole pixels, so the edge stays
    // sharp and inside the card: a card 100 wide is outlined from 0.5 to 99.5.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(ink_.colour(QuelboColourRole::hairline), 1));
    painter.setBrush(QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::panel), 0.55));
    painter.drawRoundedRect(bounds, QuelboRadius::card, QuelboRadius::card);
}

// ---- Value buttons -------------------------------------------------------------------------------

QuelboCloudValueButton::QuelboCloudValueButton(const QString &symbol, int symbolPoints, bool heavySymbol,
                                               const QuelboChromeColors &ink, QWidget *parent)
    : QToolButton(parent)
    , ink_(ink)
    , symbol_(symbol)
    , symbolPoints_(symbolPoints)
    , heavySymbol_(heavySymbol)
{
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFont(QuelboStyle::font(QuelboTextSize::body, QFont::Medium));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The width is the text, the spare point, a gap of 5, the symbol and 2 at the end. A text of 80
// with a symbol of 8 asks for 96, and shownText() then has 81 for the text. The sums here, in
// minimumSizeHint() and in shownText() have to be changed together, or texts are cut too early.
QSize QuelboCloudValueButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // A point to spare, so that rounding never cuts a text that fits.
    return {metrics.horizontalAdvance(text()) + 1 + 5 + symbolPoints_ + 2, std::max(metrics.height(), symbolPoints_) + 4};
}

// Leaves room for three ellipses and the symbol, so a layout can shrink the button well below its
// text while something readable remains. The height stays that of sizeHint().
QSize QuelboCloudValueButton::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QStringLiteral("\u2026")) * 3 + 5 + symbolPoints_ + 2, sizeHint().height()};
}

QString QuelboCloudValueButton::shownText() const
{
    // A button narrower than the gap and symbol would give a negative width, which is raised to
    // zero.
    return QFontMetrics(font()).elidedText(text(), Qt::ElideMiddle, std::max(0, width() - 5 - symbolPoints_ - 2));
}

// Draws the whole button itself and does not call QToolButton, so no frame or menu arrow of the
// style appears. The hover field is drawn before the text and symbol, and a disabled button gets
// no such field.
void QuelboCloudValueButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = isEnabled() ? ink_.colour(QuelboColourRole::text) : ink_.colour(QuelboColourRole::faint);
    // The field is 2 wider than the button on both sides and is clipped at the widget's edge, so
    // its rounded corners are partly cut off there.
    if (isEnabled() && (underMouse() || isDown()))
        QuelboChromePainting::fillRounded(painter, QRectF(rect()).adjusted(-2, 0, 2, 0), QuelboRadius::small, ink_.colour(QuelboColourRole::hover));
    const QString shown = shownText();
    const int textWidth = fontMetrics().horizontalAdvance(shown);
    painter.setPen(colour);
    painter.drawText(QRect(0, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    // The symbol follows the drawn text rather than the button's right edge: in a button 200 wide,
    // a text of 80 puts it at 85.
    QuelboChromePainting::drawSymbol(painter, this, QRectF(textWidth + 5, (height() - symbolPoints_) / 2.0, symbolPoints_, symbolPoints_),
                                     symbol_, colour, symbolPoints_, heavySymbol_);
}

// ---- Card menus ----------------------------------------------------------------------------------

QuelboCloudValueButton *makeCloudMenuButton(const QString &toolTip, const QuelboChromeColors &ink, QWidget *parent)
{
    auto *button = new QuelboCloudValueButton(QuelboIcon("chevron.up.chevron.down"), 8, false, ink, parent);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolTip(toolTip);
    // QToolButton does not take ownership of a menu set on it, so the button is made the menu's
    // parent and deletes it along with itself.
    button->setMenu(new QMenu(button));
    return button;
}
