/*
 * Shows the debugger's state, a few actions, an expression field and, below them, either the
 * visual debugger or the debug console. Model changes lead to refresh(), which updates the labels
 * and actions, then picks the body, then the header that fits the width. The header exists in a
 * wide and a compact form, both kept up to date, while a single field and button travel between
 * them. Actions and expressions end as text commands to the debug controller, apart from the
 * breakpoints action, which opens the bookmarks panel. The bodies are built on first use and kept.
 */
#include "QuelboDebugSurface.h"

#include "QuelboDockBar.h"
#include "QuelboDockButton.h"
#include "QuelboDockStyle.h"
#include "QuelboTerminalSurface.h"
#include "QuelboVisualDebuggerBody.h"

#include "apps/quelbo/foundation/widgets/QuelboAppStyle.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/model/QuelboBookmarksModel.h"
#include "apps/quelbo/workspace/model/QuelboRunModel.h"
#include "apps/quelbo/workspace/run/QuelboDebugController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These measures are used both to lay out the header rows and to work out in wideIdealWidth()
// whether the wide one fits, so the two stay in step when a value changes.
constexpr int kInset = 10;
constexpr int kSpacing = 8;
constexpr int kFieldWidth = 170;
constexpr int kIconSize = 13;

QFont headerFont() { return QuelboStyle::font(QuelboTextSize::footnote, QFont::Medium); }

// The header's frame: the 1-point hairline along its bottom edge.
class HeaderFrame : public QWidget {
public:
    using QWidget::QWidget;
    // Set by refresh() before it asks for a repaint; until then the colour is invalid.
    QColor rule;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Paints the last pixel row of the frame. The header's column keeps a bottom margin, so
        // its children don't cover the line.
        painter.fillRect(QRect(0, height() - 1, width(), 1), rule);
    }
};

QLabel *iconLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(kIconSize, kIconSize);
    return label;
}

void setIcon(QLabel *label, const QString &symbol, const QColor &colour)
{
    const qreal ratio = label->devicePixelRatioF();
    // Renders in device pixels and then tags the pixmap with the ratio, so it keeps its logical
    // size but stays sharp: at a ratio of 2 the image is 26 pixels wide and shows as 13.
    QPixmap pixmap = QPixmap::fromImage(QuelboIcons::render(symbol, colour, int(kIconSize * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    label->setPixmap(pixmap);
}

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// Returns the layout and not the widget that holds it. Callers get the holder through
// parentWidget() and must place it in an outer layout themselves.
QHBoxLayout *row(QWidget *parent, int height)
{
    auto *holder = new QWidget(parent);
    holder->setFixedHeight(height);
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(kInset, 0, kInset, 0);
    layout->setSpacing(kSpacing);
    return layout;
}

} // namespace

// The icon and the text answer to different inputs. The icon follows the location alone, while in
// a visual session the text and its tone follow the session. So a session paused before a location
// is known has gold text beside a muted icon.
QuelboDebugSurface::StateLabel QuelboDebugSurface::stateLabel(bool hasVisualSession, const QuelboDebugSessionModel::State &state,
                                                              const QString &statusMessage,
                                                              const std::optional<QuelboDebugLocation> &location)
{
    StateLabel label;
    label.symbol = location ? QuelboIcon("pause.circle.fill") : QuelboIcon("ant");
    label.symbolTone = location ? Tone::gold : Tone::muted;
    if (hasVisualSession) {
        label.text = statusMessage;
        label.textTone = state.kind == QuelboDebugSessionModel::State::Kind::paused ? Tone::gold : Tone::muted;
    } else if (!location) {
        label.text = QStringLiteral("Debugger ready");
        label.textTone = Tone::muted;
    } else {
        label.text = QStringLiteral("Paused \u00b7 %1:%2").arg(location->url.fileName()).arg(location->line);
        label.textTone = Tone::gold;
    }
    return label;
}

// The result depends on nothing but the two arguments, which lets refresh() compare lists to learn
// whether the buttons must be rebuilt. A count of 1 gives "1 breakpoint", 0 gives "0 breakpoints";
// the menu puts "Show" in front.
QList<QuelboDebugSurface::Action> QuelboDebugSurface::actions(bool hasVisualSession, qsizetype breakpointCount)
{
    const QString counted = QString::number(breakpointCount) + (breakpointCount == 1 ? QStringLiteral(" breakpoint") : QStringLiteral(" breakpoints"));
    QList<Action> list{{ActionKind::breakpoints, counted, QStringLiteral("Show ") + counted, QStringLiteral("Show breakpoints in Bookmarks")}};
    // The two actions that send text commands are offered only without a visual session.
    if (!hasVisualSession) {
        list.append({ActionKind::callStack, QStringLiteral("Call stack"), QStringLiteral("Call stack"),
                     QStringLiteral("Show the current call stack")});
        list.append({ActionKind::locals, QStringLiteral("Locals"), QStringLiteral("Locals"),
                     QStringLiteral("Evaluate locals() in the current frame")});
    }
    return list;
}

// " x + 1 " becomes "p x + 1", the debugger's print command. Blank input gives no value, so a
// caller can tell it apart from a command to send.
std::optional<QString> QuelboDebugSurface::evaluationCommand(const QString &expression)
{
    const QString trimmed = expression.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return QStringLiteral("p ") + trimmed;
}

QuelboDebugSurface::QuelboDebugSurface(Models models, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , models_(models)
    , debugger_(&models_.debugger)
{
    refreshOn(models_.bookmarks, &QuelboBookmarksModel::changed);
    refreshOn(models_.run, &QuelboRunModel::changed);
    setAccessibleName(QStringLiteral("Debug"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new HeaderFrame(this);
    header_->setFont(headerFont());
    auto *headerColumn = new QVBoxLayout(header_);
    headerColumn->setContentsMargins(0, 0, 0, QuelboSpacing::hairline);
    headerColumn->setSpacing(0);

    // Wide: the action group, free space, the evaluate group, on one row.
    wideRow_ = row(header_, 30);
    wideHeader_ = wideRow_->parentWidget();
    wideActions_ = new QWidget(wideHeader_);
    wideActionsRow_ = new QHBoxLayout(wideActions_);
    wideActionsRow_->setContentsMargins(0, 0, 0, 0);
    wideActionsRow_->setSpacing(kSpacing);
    wideIcon_ = iconLabel(wideActions_);
    wideText_ = new QLabel(wideActions_);
    // The text can hold a file name or a status message; plain text keeps markup characters in it
    // from being interpreted.
    wideText_->setTextFormat(Qt::PlainText);
    wideActionsRow_->addWidget(wideIcon_);
    wideActionsRow_->addWidget(wideText_);
    wideActions_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    wideRow_->addWidget(wideActions_);
    wideRow_->addStretch(1);

    // Compact: the state and the actions menu, then the evaluate row.
    compactHeader_ = new QWidget(header_);
    auto *compactColumn = new QVBoxLayout(compactHeader_);
    compactColumn->setContentsMargins(0, 0, 0, 0);
    compactColumn->setSpacing(0);
    compactTop_ = row(compactHeader_, 28);
    compactBottom_ = row(compactHeader_, 28);
    compactColumn->addWidget(compactTop_->parentWidget());
    compactColumn->addWidget(compactBottom_->parentWidget());
    compactIcon_ = iconLabel(compactTop_->parentWidget());
    compactText_ = new QuelboElidedLabel(Qt::ElideMiddle, compactTop_->parentWidget());
    compactText_->setFont(headerFont());
    menuButton_ = new QToolButton(compactTop_->parentWidget());
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    menuButton_->setAutoRaise(true);
    menuButton_->setToolTip(QStringLiteral("Debugger actions"));
    menuButton_->setAccessibleName(QStringLiteral("Debugger actions"));
    menuButton_->setIconSize(QSize(14, 14));
    QuelboAppStyle::setBare(menuButton_);
    QuelboAppStyle::setPadding(menuButton_, QuelboSpacing::tight, QuelboSpacing::tight);
    QuelboAppStyle::hideMenuIndicator(menuButton_);
    // The menu is created once and stays; rebuildActions() only replaces what is in it.
    menuButton_->setMenu(new QMenu(menuButton_));
    auto *stateGroup = new QHBoxLayout;
    stateGroup->setSpacing(kSpacing);
    stateGroup->addWidget(compactIcon_);
    stateGroup->addWidget(compactText_, 1);
    stateGroup->addWidget(menuButton_);
    compactTop_->addLayout(stateGroup, 1);
    compactTop_->addSpacing(QuelboSpacing::narrow);

    // The field and button start as children of the header itself and in no layout. chooseHeader()
    // puts them into one of the rows before the constructor ends.
    field_ = new QuelboBoxField(header_);
    field_->setPlaceholderText(QStringLiteral("Evaluate expression"));
    field_->setAccessibleName(QStringLiteral("Evaluate expression"));
    field_->setMinimumWidth(QuelboStyle::textWidth(field_, 16));
    connect(field_, &QLineEdit::returnPressed, this, &QuelboDebugSurface::evaluate);
    evaluateButton_ = new QuelboDockButton(QStringLiteral("Evaluate"), std::nullopt, ink().colour(QuelboColourRole::accent), ink(),
                                           [this] { evaluate(); }, header_);
    evaluateButton_->setEnabled(false);
    // Tests the raw text, so spaces alone enable the button; evaluate() is what turns blank input
    // away.
    connect(field_, &QLineEdit::textChanged, this, [this](const QString &text) { evaluateButton_->setEnabled(!text.isEmpty()); });

    // Neither layout may hold the page wider than the dock: the header picks
    // the one that fits.
    wideHeader_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    compactHeader_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    headerColumn->addWidget(wideHeader_);
    headerColumn->addWidget(compactHeader_);
    column->addWidget(header_);

    body_ = new QStackedWidget(this);
    column->addWidget(body_, 1);

    // The session publishes its stack, variables and transcript with changed().
    connect(debugger_, &QuelboDebugSessionModel::changed, this, &QuelboDebugSurface::scheduleRefresh);
    wide_ = false; // so the first choice moves the field into place
    refreshNow();
}

// The toolbar buttons and the menu entries both end here, so an action does the same in either
// header. Two of the three kinds are plain debugger commands and take the same route as a typed
// expression.
void QuelboDebugSurface::perform(ActionKind kind)
{
    switch (kind) {
    case ActionKind::breakpoints:
        models_.bookmarks.showPanel();
        return;
    case ActionKind::callStack:
        models_.debugging.sendDebuggerCommand(QStringLiteral("where"));
        return;
    case ActionKind::locals:
        models_.debugging.sendDebuggerCommand(QStringLiteral("p locals()"));
        return;
    }
}

// Runs for Return and for the button. With blank input it leaves the field as it is; otherwise the
// field is cleared after sending, which also disables the button through textChanged.
void QuelboDebugSurface::evaluate()
{
    const auto command = evaluationCommand(field_->text());
    if (!command)
        return;
    models_.debugging.sendDebuggerCommand(*command);
    field_->clear();
}

// Both headers get the same state text in refresh(), so reading the compact label is enough even
// while the wide header is showing.
QString QuelboDebugSurface::stateText() const { return compactText_->text(); }

QStringList QuelboDebugSurface::actionTitles() const
{
    QStringList titles;
    for (const auto *button : wideActions_->findChildren<QuelboDockButton *>(Qt::FindDirectChildrenOnly))
        titles << button->text();
    return titles;
}

QStringList QuelboDebugSurface::menuTitles() const
{
    QStringList titles;
    for (const QAction *action : menuButton_->menu()->actions())
        titles << action->text();
    return titles;
}

QWidget *QuelboDebugSurface::shownBody() const { return body_->currentWidget(); }

// Gives 0 while the console is the body, meaning no particular height is asked for. Otherwise what
// surrounds the body is found by subtraction: a page 300 high with a body of 240 has 60 around it,
// so a debugger that needs 400 makes 460.
int QuelboDebugSurface::neededHeight() const
{
    if (!visual_ || body_->currentWidget() != visual_)
        return 0;
    // The header and whatever else stands around the body.
    return height() - body_->height() + visual_->neededHeight();
}

void QuelboDebugSurface::refresh()
{
    const QuelboChromeColors &ink = this->ink();
    const bool visual = debugger_->hasVisualSession();
    // The session's state and message come from the debug session, the location from the run
    // model. That is why the constructor listens to both.
    const StateLabel label = stateLabel(visual, debugger_->state(), debugger_->statusMessage(), models_.run.state().debugLocation);
    const auto colour = [&ink](Tone tone) { return tone == Tone::gold ? ink.colour(QuelboColourRole::highlight) : ink.colour(QuelboColourRole::muted); };
    setIcon(wideIcon_, label.symbol, colour(label.symbolTone));
    setIcon(compactIcon_, label.symbol, colour(label.symbolTone));
    wideText_->setText(label.text);
    setTextColour(wideText_, colour(label.textTone));
    compactText_->setText(label.text);
    compactText_->setColour(colour(label.textTone));

    const QList<Action> list = actions(visual, models_.bookmarks.breakpoints().size());
    // Rebuilding only on a difference keeps the buttons and menu entries alive through the many
    // changes that don't affect them, such as a new status message.
    if (list != shownActions_)
        rebuildActions(list);
    // Kept buttons were made with the colours of their time, so they are recoloured on each
    // refresh, whether or not the list was rebuilt.
    for (auto *button : wideActions_->findChildren<QuelboDockButton *>(Qt::FindDirectChildrenOnly)) {
        button->setColors(ink);
        button->setColour(ink.colour(QuelboColourRole::accent));
    }
    evaluateButton_->setColors(ink);
    evaluateButton_->setColour(ink.colour(QuelboColourRole::accent));
    evaluateButton_->setEnabled(!field_->text().isEmpty());
    QuelboDockStyle::styleField(field_, ink, QuelboDockStyle::surfaceFont());
    QPixmap menuIcon = QPixmap::fromImage(QuelboIcons::render(QuelboIcon("ellipsis.circle"), ink.colour(QuelboColourRole::accent),
                                                                int(14 * devicePixelRatioF())));
    menuIcon.setDevicePixelRatio(devicePixelRatioF());
    menuButton_->setIcon(QIcon(menuIcon));
    // The cast holds because the constructor creates header_ as a HeaderFrame.
    static_cast<HeaderFrame *>(header_)->rule = ink.colour(QuelboColourRole::hairline);
    header_->update();

    showBody(visual);
    // Comes after the texts and actions are set, since the width the wide header needs depends on
    // them: a longer file name can be what tips the choice to compact.
    chooseHeader();
}

// Replaces the buttons and the menu entries together, so both headers offer the same list in the
// same order.
void QuelboDebugSurface::rebuildActions(const QList<Action> &list)
{
    shownActions_ = list;
    for (auto *button : wideActions_->findChildren<QuelboDockButton *>(Qt::FindDirectChildrenOnly)) {
        wideActionsRow_->removeWidget(button);
        // The deletion waits for the event loop, so the old button is taken out of the row and
        // hidden at once. The delay also keeps it alive should its own click have led here.
        button->hide();
        button->deleteLater();
    }
    QMenu *menu = menuButton_->menu();
    menu->clear();
    for (const Action &action : list) {
        // The lambdas outlive the loop, so they capture the kind by value and not the list's
        // element.
        const ActionKind kind = action.kind;
        auto *button = new QuelboDockButton(action.title, std::nullopt, ink().colour(QuelboColourRole::accent), ink(), [this, kind] { perform(kind); },
                                            wideActions_);
        button->setToolTip(action.toolTip);
        wideActionsRow_->addWidget(button);
        menu->addAction(action.menuTitle, this, [this, kind] { perform(kind); });
    }
    wideActions_->adjustSize();
}

// Adds up size hints and constants, never the current geometry, so the answer doesn't change with
// the header now in use and the choice can't swing back and forth. With actions of 300 and a
// button of 70 it is 10 + 300 + 8 + 170 + 8 + 70 + 10 = 576.
qreal QuelboDebugSurface::wideIdealWidth() const
{
    return kInset + wideActions_->sizeHint().width() + kSpacing + kFieldWidth + kSpacing + evaluateButton_->sizeHint().width()
           + kInset;
}

void QuelboDebugSurface::chooseHeader()
{
    const bool wide = fitsWideHeader(width(), wideIdealWidth());
    // Both tests are needed. At the start the field's parent is the header, which is neither row,
    // so the first call goes on even when the choice equals the initial wide_. Later calls, one
    // for each resize, mostly stop here.
    if (wide == wide_ && field_->parentWidget() == (wide ? wideHeader_ : compactBottom_->parentWidget()))
        return;
    wide_ = wide;
    // The one field and button move between the two layouts, so the text stays.
    wideRow_->removeWidget(field_);
    wideRow_->removeWidget(evaluateButton_);
    compactBottom_->removeWidget(field_);
    compactBottom_->removeWidget(evaluateButton_);
    QHBoxLayout *target = wide ? wideRow_ : compactBottom_;
    field_->setParent(target->parentWidget());
    evaluateButton_->setParent(target->parentWidget());
    if (wide) {
        field_->setMaximumWidth(kFieldWidth);
        field_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        field_->setFixedWidth(kFieldWidth);
    } else {
        // Undoes the fixed width of the wide form, which had set both the minimum and the maximum
        // to 170; with either left in place the field could not follow the compact row.
        field_->setMinimumWidth(QuelboStyle::textWidth(field_, 16));
        field_->setMaximumWidth(QWIDGETSIZE_MAX);
        field_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    target->addWidget(field_, wide ? 0 : 1);
    target->addWidget(evaluateButton_);
    // Changing a widget's parent hides it, so both have to be shown again explicitly.
    field_->show();
    evaluateButton_->show();
    wideHeader_->setVisible(wide);
    compactHeader_->setVisible(!wide);
}

// Creates the body on first need and keeps it in the stack afterwards, so going back to the
// console or the debugger finds the same widget, with what it held.
void QuelboDebugSurface::showBody(bool visual)
{
    if (visual && !visual_) {
        visual_ = new QuelboVisualDebuggerBody(*debugger_, body_);
        body_->addWidget(visual_);
    }
    if (!visual && !console_) {
        console_ = new QuelboTerminalSurface(models_.console, QuelboResultsSurface::debug, QuelboTerminalSurface::initialPanelWidth, body_);
        body_->addWidget(console_);
    }
    QWidget *shown = visual ? static_cast<QWidget *>(visual_) : console_;
    // Leaves early when the right body is already up, so routine refreshes don't make the dock lay
    // itself out again.
    if (body_->currentWidget() == shown)
        return;
    body_->setCurrentWidget(shown);
    updateGeometry(); // the dock makes room for the visual debugger, or gives it back
}

// A change of width can alter which header fits but none of the shown data, so the header is
// chosen anew without a full refresh.
void QuelboDebugSurface::resizeEvent(QResizeEvent *event)
{
    QuelboWorkspaceViewBase::resizeEvent(event);
    chooseHeader();
}
