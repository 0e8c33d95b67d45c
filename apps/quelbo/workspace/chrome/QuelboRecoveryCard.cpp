/*
 * Shows a project need as a card with a symbol, texts and two or three buttons, and runs the
 * matching remedy on the model. The static functions turn the need and the helper's stop reason
 * into wording, while runPrimary and runSecondary branch on the same need. A model change leads to
 * refresh, which rewrites the texts and the busy state and then calls arrange. That picks one of
 * three arrangements from the width, with the same tests heightForWidth uses, so the height
 * promised and the layout shown agree. Without a model the primary and secondary buttons do
 * nothing.
 */
#include "QuelboRecoveryCard.h"

#include "QuelboBoxLook.h"
#include "QuelboChromePainting.h"
#include "QuelboFilledButton.h"
#include "QuelboRecoveryCardModel.h"
#include "QuelboSpinner.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/project/QuelboProjectStore.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <cmath>

namespace {
// The margin on all four sides; the width tests take it off twice before they compare.
constexpr int kInset = QuelboSpacing::medium;
// Between the header and the buttons side by side: the row's spacing, the
// 12-point gap and the spacing again.
constexpr int kHeaderToButtons = QuelboSpacing::medium + 12 + QuelboSpacing::medium;
// The header's symbol frame and the spacing beside it; between title and message.
constexpr int kSymbolColumn = 18 + QuelboSpacing::medium;
constexpr int kTitleToMessage = QuelboSpacing::tight;
// Between the header and the buttons below it.
constexpr int kHeaderAboveButtons = QuelboSpacing::regular;

// The need's symbol, 13 points in an 18-point frame, in the palette's gold.
class NeedSymbol : public QWidget {
public:
    NeedSymbol(const QString &symbol, QWidget *parent)
        : QWidget(parent)
        , symbol_(symbol)
    {
        setFixedSize(QuelboControlSize::smallButton, QuelboControlSize::smallButton);
    }
    void setColour(const QColor &colour)
    {
        colour_ = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QuelboChromePainting::drawSymbol(painter, this, QRectF(0, 0, 18, 18), symbol_, colour_, 13, true);
    }

private:
    QString symbol_;
    // Invalid until setColour runs; the card sets it through applyColors before its constructor
    // ends.
    QColor colour_;
};

QuelboFilledButton *smallButton(const QString &title, QWidget *parent)
{
    auto *button = new QuelboFilledButton(title, parent);
    button->setPadding({QuelboSpacing::regular, QuelboSpacing::tight, QuelboSpacing::regular, QuelboSpacing::tight});
    button->setMinimumContentHeight(QuelboControlSize::glyph);
    button->setFont(QuelboStyle::font(QuelboTextSize::body));
    button->setCursor(Qt::PointingHandCursor);
    // In a dialog a push button is auto-default and could answer Return; these are to act only
    // when picked themselves.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// A need that is neither helper, dependencies nor tool falls through to the environment wording at
// the end. A missing busy title means that the need has no busy state, which refresh relies on.
QuelboRecoveryCard::Presentation QuelboRecoveryCard::presentation(const QuelboProjectNeed &need)
{
    if (std::holds_alternative<QuelboProjectNeed::Helper>(need.value))
        return {QuelboIcon("wand.and.stars"), QStringLiteral("Set Up Helper…"), std::nullopt, QStringLiteral("Check Again")};
    if (std::holds_alternative<QuelboProjectNeed::Dependencies>(need.value))
        return {QuelboIcon("shippingbox"), QStringLiteral("Install Dependencies"), QStringLiteral("Installing…"),
                QStringLiteral("Open Packages")};
    if (const auto *tool = std::get_if<QuelboProjectNeed::Tool>(&need.value))
        return {QuelboIcon("wrench.and.screwdriver"), QStringLiteral("Install ") + tool->displayName, QStringLiteral("Installing…"),
                QStringLiteral("Open Packages")};
    return {QuelboIcon("folder.badge.gearshape"), QStringLiteral("Prepare Environment"), QStringLiteral("Preparing…"),
            QStringLiteral("Project Settings…")};
}

// The need alone gives the wording for setting the helper up; a stop reason turns it into starting
// the helper. Other needs ignore the reason, so callers can pass it without looking at the need.
QuelboRecoveryCard::Presentation QuelboRecoveryCard::presentation(const QuelboProjectNeed &need, const std::optional<QString> &helperStopped)
{
    if (helperStopped && std::holds_alternative<QuelboProjectNeed::Helper>(need.value))
        return {QuelboIcon("arrow.clockwise"), QStringLiteral("Start Helper"), std::nullopt, QStringLiteral("Check Again")};
    return presentation(need);
}

QString QuelboRecoveryCard::title(const QuelboProjectNeed &need, const std::optional<QString> &helperStopped)
{
    if (helperStopped && std::holds_alternative<QuelboProjectNeed::Helper>(need.value))
        return QStringLiteral("Quelbo Helper is not running");
    return need.title();
}

QString QuelboRecoveryCard::message(const QuelboProjectNeed &need, const std::optional<QString> &helperStopped)
{
    // The optional serves as both flag and text: when it holds a reason, that reason replaces the
    // need's own message.
    if (helperStopped && std::holds_alternative<QuelboProjectNeed::Helper>(need.value))
        return *helperStopped;
    return need.message();
}

// An exact fit still counts as wide. With a header of 300 and buttons of 200, the inner width has
// to be at least 500 plus kHeaderToButtons.
bool QuelboRecoveryCard::fitsWide(qreal innerWidth, qreal headerIdealWidth, qreal buttonsWidth)
{
    return headerIdealWidth + kHeaderToButtons + buttonsWidth <= innerWidth;
}

// The widgets are built once; later changes only rewrite texts, visibility, colours and
// directions. The calls to applyColors and refresh have to stay at the end, because they use the
// labels, the buttons and the spinner without testing that these exist.
QuelboRecoveryCard::QuelboRecoveryCard(QuelboRecoveryCardModel *model, const QuelboChromeColors &ink, const QuelboProjectNeed &requirement,
                                       const std::optional<QString> &retryTitle, std::function<void()> retry, QWidget *parent)
    : QWidget(parent)
    , model_(model)
    , ink_(ink)
    , requirement_(requirement)
    , helperStopped_(model ? model->helperStoppedReason() : std::nullopt)
    , retry_(std::move(retry))
{
    const Presentation look = presentation(requirement_, helperStopped_);

    header_ = new QWidget(this);
    auto *headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(QuelboSpacing::medium);
    symbol_ = new NeedSymbol(look.symbol, header_);
    headerRow->addWidget(symbol_, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(kTitleToMessage);
    title_ = new QLabel(title(requirement_, helperStopped_), header_);
    title_->setFont(QuelboStyle::font(QuelboTextSize::body, QFont::DemiBold));
    // Plain text keeps characters such as angle brackets in a text from being read as markup.
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    message_ = new QLabel(message(requirement_, helperStopped_), header_);
    message_->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    // A failed install or .venv says so on the card where it was asked for.
    failure_ = new QLabel(header_);
    failure_->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    failure_->setTextFormat(Qt::PlainText);
    failure_->setWordWrap(true);
    failure_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    failure_->hide();
    texts->addWidget(title_);
    texts->addWidget(message_);
    texts->addWidget(failure_);
    headerRow->addLayout(texts, 1);

    buttons_ = new QWidget(this);
    auto *buttonRow = new QBoxLayout(QBoxLayout::LeftToRight, buttons_);
    buttonRow_ = buttonRow;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(QuelboSpacing::small);
    // Both a title and a callback are needed, so the click can call retry_ without a test.
    // Otherwise no retry button is made, and buttonList and applyColors allow for that.
    if (retryTitle && retry_) {
        retryButton_ = smallButton(*retryTitle, buttons_);
        connect(retryButton_, &QPushButton::clicked, this, [this] { retry_(); });
        buttonRow->addWidget(retryButton_);
    }
    primaryButton_ = smallButton(look.primaryTitle, buttons_);
    // The spinner is a child of the button and in no layout, so refresh has to place it by hand.
    spinner_ = new QuelboSpinner(10, primaryButton_);
    spinner_->hide();
    connect(primaryButton_, &QPushButton::clicked, this, &QuelboRecoveryCard::runPrimary);
    buttonRow->addWidget(primaryButton_);
    secondaryButton_ = smallButton(look.secondaryTitle, buttons_);
    connect(secondaryButton_, &QPushButton::clicked, this, &QuelboRecoveryCard::runSecondary);
    buttonRow->addWidget(secondaryButton_);
    buttons_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    arrangement_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    arrangement_->setContentsMargins(kInset, kInset, kInset, kInset);
    // The card's own minimumSizeHint says how narrow it may go: the buttons
    // restack once it is narrower than their row.
    arrangement_->setSizeConstraint(QLayout::SetNoConstraint);
    arrangement_->addWidget(header_, 1);
    // The layout owns the spacer; gap_ is kept because arrange changes its size with the
    // arrangement.
    gap_ = new QSpacerItem(QuelboSpacing::wide, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    arrangement_->addItem(gap_);
    arrangement_->addWidget(buttons_, 0);
    // The card may not have its final width yet; resizeEvent arranges it again.
    arrange();

    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAccessibleName(title_->text());
    if (model_)
        model_->observeChanges(this, [this] { refresh(); });
    applyColors();
    // A card made while work is already running shows the busy state at once, without waiting for
    // the next change.
    refresh();
}

void QuelboRecoveryCard::setColors(const QuelboChromeColors &ink)
{
    ink_ = ink;
    applyColors();
    update();
}

void QuelboRecoveryCard::applyColors()
{
    // The cast holds because the constructor creates symbol_ as a NeedSymbol.
    static_cast<NeedSymbol *>(symbol_)->setColour(ink_.colour(QuelboColourRole::highlight));
    QPalette titlePalette = title_->palette();
    titlePalette.setColor(QPalette::WindowText, ink_.colour(QuelboColourRole::text));
    title_->setPalette(titlePalette);
    QPalette messagePalette = message_->palette();
    messagePalette.setColor(QPalette::WindowText, ink_.colour(QuelboColourRole::muted));
    message_->setPalette(messagePalette);
    QPalette failurePalette = failure_->palette();
    failurePalette.setColor(QPalette::WindowText, ink_.colour(QuelboColourRole::error));
    failure_->setPalette(failurePalette);

    // Bordered prominent: the accent filled; bordered: a faint tile with a rule.
    const auto look = [](const QColor &fill, const QColor &border, const QColor &text) {
        return QuelboButtonLook{{fill, border, QuelboLine::hairline, QuelboRadius::control}, text};
    };
    const QColor accent = ink_.colour(QuelboColourRole::accent);
    const QColor onAccent = ink_.colour(QuelboColourRole::onAccent);
    primaryButton_->setLook(QuelboButtonState::normal, look(accent, accent, onAccent));
    // 112 makes the hover fill 12 percent brighter and 115 the pressed fill about 13 percent
    // darker; the border keeps the plain accent.
    primaryButton_->setLook(QuelboButtonState::hover, look(accent.lighter(112), accent, onAccent));
    primaryButton_->setLook(QuelboButtonState::pressed, look(accent.darker(115), accent, onAccent));
    const QColor disabled = QuelboChromeColors::withOpacity(accent, 0.45);
    // refresh disables the button while work runs, so this is also the look behind the spinner.
    primaryButton_->setLook(QuelboButtonState::disabled, look(disabled, disabled, QuelboChromeColors::withOpacity(onAccent, 0.75)));
    const QColor text = ink_.colour(QuelboColourRole::text);
    const QColor divider = ink_.colour(QuelboColourRole::divider);
    for (QuelboFilledButton *button : {secondaryButton_, retryButton_}) {
        if (!button)
            continue;
        button->setLook(QuelboButtonState::normal, look(ink_.colour(QuelboColourRole::hover), divider, text));
        button->setLook(QuelboButtonState::hover, look(divider, divider, text));
        button->setLook(QuelboButtonState::pressed, look(divider, divider, text));
    }
    spinner_->setColour(ink_.colour(QuelboColourRole::onAccent));
}

// The order matters: texts, busy state and failure come first and arrange last, because the widths
// it tests are measured from the new texts.
void QuelboRecoveryCard::refresh()
{
    // The Helper may stop, fail to start or come back while the card shows.
    if (model_)
        helperStopped_ = model_->helperStoppedReason();
    title_->setText(title(requirement_, helperStopped_));
    message_->setText(message(requirement_, helperStopped_));
    setAccessibleName(title_->text());
    const Presentation look = presentation(requirement_, helperStopped_);
    // The helper's wording has no busy title, so its card does not turn busy even while an
    // environment is being prepared.
    const bool busy = look.busyTitle && model_ && model_->environmentPreparing();
    // The busy label leaves room on the left for the spinner.
    primaryButton_->setText(busy ? QStringLiteral("    ") + *look.busyTitle : look.primaryTitle);
    primaryButton_->setEnabled(!busy);
    spinner_->setVisible(busy);
    // While work runs, an earlier failure is hidden; a refresh after it ends reads the failure
    // from the model again.
    const auto failure = model_ && !busy ? model_->environmentFailure() : std::nullopt;
    failure_->setText(failure.value_or(QString()));
    failure_->setAccessibleName(failure.value_or(QString()));
    failure_->setVisible(failure.has_value());
    updateGeometry();
    // Centred by the button's hinted height, which is known before the layout has run: a hint of
    // 26 and a spinner 10 high give y = 8.
    if (busy)
        spinner_->move(9, (primaryButton_->sizeHint().height() - spinner_->height()) / 2);
    arrange();
}

void QuelboRecoveryCard::runPrimary()
{
    if (!model_)
        return;
    if (std::holds_alternative<QuelboProjectNeed::Helper>(requirement_.value)) {
        // Asks the model at the click instead of using helperStopped_, which is only as fresh as
        // the last refresh.
        if (model_->helperStoppedReason())
            model_->startHelper();
        else
            model_->setHelperSetupPresented(true);
    } else if (std::holds_alternative<QuelboProjectNeed::Dependencies>(requirement_.value)) {
        model_->installProjectDependencies();
    } else if (const auto *tool = std::get_if<QuelboProjectNeed::Tool>(&requirement_.value)) {
        model_->installProjectTool(tool->package, tool->displayName);
    } else if (model_->projectStore().project.interpreterMode == QuelboInterpreterMode::custom) {
        // A custom interpreter is fixed in the settings, not by preparing a .venv.
        model_->showProjectSettings();
    } else {
        model_->prepareProjectEnvironment();
    }
}

void QuelboRecoveryCard::runSecondary()
{
    if (!model_)
        return;
    if (std::holds_alternative<QuelboProjectNeed::Helper>(requirement_.value)) {
        // The flag is cleared first, so the refresh starts with the helper's status marked as not
        // checked.
        model_->setHelperStatusChecked(false);
        model_->refreshHelperDependentState();
    } else if (std::holds_alternative<QuelboProjectNeed::Environment>(requirement_.value)) {
        model_->showProjectSettings();
    } else {
        // Dependencies and tools end up here; both name this button Open Packages.
        model_->dockPanel(QuelboResultsSurface::packages);
    }
}

// The width at which title and message each fit on one line: a title of 120 and a message of 260
// give 18 + 10 + 260 = 288. The failure text is left out, so a long error wraps and does not by
// itself push the card out of its wide form.
qreal QuelboRecoveryCard::headerIdealWidth() const
{
    const qreal texts = std::max(QFontMetricsF(title_->font()).horizontalAdvance(title_->text()),
                                 QFontMetricsF(message_->font()).horizontalAdvance(message_->text()));
    return 18 + 10 + texts;
}

// In the order of the row, with the retry button first if there is one. The width and height sums
// are taken over this list, so a button added to the row has to be added here too.
QList<QPushButton *> QuelboRecoveryCard::buttonList() const
{
    QList<QPushButton *> list;
    if (retryButton_)
        list.append(retryButton_);
    list.append(primaryButton_);
    list.append(secondaryButton_);
    return list;
}

// Sums the hints, not the present widths, so the result does not depend on the current
// arrangement. Buttons of 60, 100 and 80 with a spacing of 6 give 240 + 12 = 252.
qreal QuelboRecoveryCard::buttonsWidth() const
{
    const QList<QPushButton *> list = buttonList();
    int width = int(list.size() - 1) * buttonRow_->spacing();
    for (const QPushButton *button : list)
        width += button->sizeHint().width();
    return width;
}

// Three buttons of 24 with a spacing of 6 give 72 + 12 = 84 when stacked, and 24, the tallest,
// when side by side.
int QuelboRecoveryCard::buttonsHeight(bool stacked) const
{
    const QList<QPushButton *> list = buttonList();
    int height = 0;
    for (const QPushButton *button : list)
        height = stacked ? height + button->sizeHint().height() : std::max(height, button->sizeHint().height());
    return stacked ? height + int(list.size() - 1) * buttonRow_->spacing() : height;
}

// The width is a parameter so that heightForWidth can ask about a width the card does not have
// yet.
bool QuelboRecoveryCard::wideAt(int width) const { return fitsWide(width - 2 * kInset, headerIdealWidth(), buttonsWidth()); }

// Stacking is considered only once the wide form fails. That leaves three forms: header beside the
// buttons, header above a row of them, and header above a column of them.
bool QuelboRecoveryCard::stackedAt(int width) const { return !wideAt(width) && stacksButtons(width - 2 * kInset, buttonsWidth()); }

void QuelboRecoveryCard::arrange()
{
    const bool wide = wideAt(width());
    const bool stacked = stackedAt(width());
    // Without this return each resize would call updateGeometry, which can bring about another
    // resize.
    if (arranged_ && wide == wide_ && stacked == stacked_)
        return;
    arranged_ = true;
    wide_ = wide;
    stacked_ = stacked;
    if (wide) {
        arrangement_->setDirection(QBoxLayout::LeftToRight);
        arrangement_->setSpacing(QuelboSpacing::medium);
        gap_->changeSize(12, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
        arrangement_->setAlignment(buttons_, Qt::AlignTop);
    } else {
        arrangement_->setDirection(QBoxLayout::TopToBottom);
        arrangement_->setSpacing(kHeaderAboveButtons);
        // The spacer must take no height here, since heightForWidth counts only
        // kHeaderAboveButtons between the header and the buttons.
        gap_->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        arrangement_->setAlignment(buttons_, Qt::AlignLeft);
    }
    // Stacked buttons share the widest one's width, so they line up.
    buttonRow_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // Changing a spacer's size does not reach the layout by itself; without this the old gap could
    // stay in its cached sizes.
    arrangement_->invalidate();
    updateGeometry();
}

// The buttons can go into a column, so the widest single one sets the limit: 120, 90 and 80 need
// 120 plus both margins.
int QuelboRecoveryCard::narrowestWidth() const
{
    int widest = 0;
    for (const QPushButton *button : buttonList())
        widest = std::max(widest, button->sizeHint().width());
    return widest + 2 * kInset;
}

int QuelboRecoveryCard::hintedWidth() const
{
    // Wide enough for the header's lines and the buttons side by side,
    // within the card's limits.
    const int sideBySide = 2 * kInset + int(std::ceil(headerIdealWidth())) + kHeaderToButtons + int(std::ceil(buttonsWidth()));
    // The narrowest width is applied first and the maximum last, so the maximum wins if the two
    // conflict.
    return std::min(std::max(sideBySide, narrowestWidth()), maximumWidth());
}

QSize QuelboRecoveryCard::sizeHint() const
{
    const int width = hintedWidth();
    return {width, heightForWidth(width)};
}

// Pairs the narrowest width with the height at the hinted width. The texts wrap most at the
// narrowest width, and the height needed there would otherwise be forced on wider cards too.
QSize QuelboRecoveryCard::minimumSizeHint() const { return {narrowestWidth(), heightForWidth(hintedWidth())}; }

int QuelboRecoveryCard::heightForWidth(int width) const
{
    const bool wide = wideAt(width);
    const int inner = width - 2 * kInset;
    // Beside the buttons the header gets what they and the gap leave: an inner width of 600 with
    // buttons of 200 gives 400 less kHeaderToButtons.
    const int headerWidth = wide ? inner - kHeaderToButtons - int(buttonsWidth()) : inner;
    const int textWidth = std::max(0, headerWidth - kSymbolColumn);
    // isVisibleTo tells whether the failure would show along with the card, so the height is also
    // right before the card is on screen.
    const int messageHeight = message_->heightForWidth(textWidth)
                              + (failure_->isVisibleTo(this) ? kTitleToMessage + failure_->heightForWidth(textWidth) : 0);
    // 18 is the height of the symbol's frame, which a header with little text must still hold.
    const int headerHeight = std::max(18, title_->heightForWidth(textWidth) + kTitleToMessage + messageHeight);
    const int buttons = buttonsHeight(stackedAt(width));
    // Side by side the taller part counts; one above the other they add up. A header of 60 and
    // buttons of 24 give 60, or 84 plus kHeaderAboveButtons.
    const int content = wide ? std::max(headerHeight, buttons) : headerHeight + kHeaderAboveButtons + buttons;
    return content + 2 * kInset;
}

void QuelboRecoveryCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void QuelboRecoveryCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Fill and border are one colour at two strengths, read at paint time, so the update() in
    // setColors is enough to renew them.
    const QColor highlight = ink_.colour(QuelboColourRole::highlight);
    // The border lies just inside the card's edge.
    QuelboBoxLook{.fill = QuelboChromeColors::withOpacity(highlight, 0.08),
                  .border = QuelboChromeColors::withOpacity(highlight, 0.22),
                  .borderWidth = QuelboLine::hairline,
                  .radius = QuelboRadius::panel}
        .paint(painter, QRectF(rect()));
}
