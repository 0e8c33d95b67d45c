/*
 * Fills a results surface with an interactive terminal and, for the console alone, adds a header,
 * a refusal row and a variables panel. On other surfaces header_ and body_ stay null, and
 * refresh() and layOutBody() stop early on that. Model signals lead to refresh(), which copies the
 * console's state into the widgets. Widths take another path: the gutter's value is stored,
 * widths() fits it to the body, and layOutBody() places the children by hand and hands the
 * resulting bounds back to the gutter.
 */
#include "QuelboTerminalSurface.h"

#include "QuelboConsoleVariablesView.h"
#include "QuelboDockBar.h"
#include "QuelboDockButton.h"
#include "QuelboDockStyle.h"
#include "QuelboInteractiveTerminalView.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboStatusDot.h"
#include "apps/quelbo/workspace/model/QuelboTerminalModeState.h"
#include "apps/quelbo/workspace/model/QuelboProjectSettingsModel.h"
#include "apps/quelbo/workspace/model/QuelboRunModel.h"
#include "apps/quelbo/workspace/model/QuelboTerminalsModel.h"
#include "apps/quelbo/workspace/run/QuelboConsoleController.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Shared by the width arithmetic, the placing of the children and the gutter's own fixed width;
// they must agree or the panes would overlap or leave a gap.
constexpr qreal kGutter = 8;

QLabel *headerText(const QString &text, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(QuelboStyle::font(QuelboTextSize::caption, QFont::Medium));
    // Target names come from the project, so any markup characters in them are shown as typed
    // rather than read as rich text.
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}
} // namespace

QuelboTerminalSurface::Widths QuelboTerminalSurface::widths(qreal bodyWidth, qreal storedPanelWidth)
{
    Widths result;
    // The console's output keeps the larger part, so its lines wrap at word
    // boundaries in a readable column; the variables never drop below a
    // name and a short value. A body with no room for both side by side
    // lays the panel under the output, each as wide as the body.
    constexpr qreal outputColumnLeast = 240, panelLeast = 160;
    // The limit is 240 + 8 + 160 = 408. At exactly 408 the panes still sit side by side, as 240
    // and 160.
    if (bodyWidth < outputColumnLeast + kGutter + panelLeast) {
        result.upper = result.lower = result.reset = result.panel = result.terminal = std::max(bodyWidth, 0.0);
        result.stacked = true;
        return result;
    }
    // From 480 up, half the body is the larger claim. A body of 1000 with 420 stored gives upper
    // 492, lower 400, panel 420 and terminal 572; a body of 1200 would allow 592, so the cap of
    // 520 applies.
    const qreal outputLeast = std::max(outputColumnLeast, bodyWidth / 2);
    result.upper = std::max(std::min(bodyWidth - outputLeast - kGutter, 520.0), panelLeast);
    // Taking the smaller of the two keeps lower from passing upper on a narrow body. Up to a width
    // of 816 upper is at most 400, so both bounds are equal and the panel has one possible width:
    // a body of 600 gives 292 for both, whatever is stored.
    result.lower = std::min(result.upper, 400.0);
    result.reset = std::min(result.upper, 420.0);
    result.panel = std::min(std::max(storedPanelWidth, result.lower), result.upper);
    result.terminal = std::max(bodyWidth - result.panel - kGutter, 0.0);
    return result;
}

QuelboTerminalSurface::ConsoleState QuelboTerminalSurface::consoleState(bool executionRunning, bool hasLoadedFile)
{
    // Running is tested first, so a console that runs code with a file already loaded reports
    // running, not loaded.
    if (executionRunning)
        return ConsoleState::running;
    return hasLoadedFile ? ConsoleState::loaded : ConsoleState::notLoaded;
}

QuelboTerminalSurface::QuelboTerminalSurface(Models models, QuelboResultsSurface surface, qreal consoleVariablesWidth,
                                             QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , models_(models)
    , surface_(surface)
    , storedWidth_(consoleVariablesWidth)
    , terminal_(nullptr)
{
    refreshOn(models_.terminals, &QuelboTerminalsModel::revisionChanged);
    refreshOn(models_.run, &QuelboRunModel::changed);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The other surfaces need just the terminal. Returning here leaves the console's pointers
    // null, which the header text accessors, refresh() and layOutBody() all check for.
    if (surface != QuelboResultsSurface::console) {
        terminal_ = new QuelboInteractiveTerminalView(models_.terminals, models_.run, models_.sessions, surface, ink(), this);
        column->addWidget(terminal_);
        refreshNow();
        return;
    }
    auto *header = new QuelboDockBar(27, 10, 7, QuelboDockBar::Rule::bottom, this);
    header_ = header;
    auto *symbol = new QLabel(header);
    // refresh() finds this label and the divider again by object name and uses the result
    // unchecked, so the names here and there must stay the same.
    symbol->setObjectName(QStringLiteral("symbol"));
    symbol->setFixedSize(QuelboControlSize::smallGlyph, QuelboControlSize::smallGlyph);
    header->row()->addWidget(symbol);
    header->row()->addWidget(headerText(QStringLiteral("Target"), ink().colour(QuelboColourRole::muted), header));
    targetLabel_ = headerText(QString(), ink().colour(QuelboColourRole::text), header);
    header->row()->addWidget(targetLabel_);
    auto *divider = new QWidget(header);
    divider->setObjectName(QStringLiteral("divider"));
    divider->setFixedSize(QuelboLine::hairline, QuelboControlSize::divider);
    divider->setAutoFillBackground(true);
    header->row()->addWidget(divider);
    dot_ = new QuelboStatusDot(header);
    header->row()->addWidget(dot_);
    stateLabel_ = new QuelboElidedLabel(Qt::ElideRight, header);
    stateLabel_->setFont(QuelboStyle::font(QuelboTextSize::caption, QFont::Medium));
    header->row()->addWidget(stateLabel_, 1);
    column->addWidget(header);

    // A console that did not start says why where the user would type, with
    // the one action that starts it.
    refusal_ = new QWidget(this);
    refusal_->setAutoFillBackground(true);
    auto *refusalRow = new QHBoxLayout(refusal_);
    refusalRow->setContentsMargins(QuelboSpacing::medium, QuelboSpacing::small, QuelboSpacing::medium, QuelboSpacing::small);
    refusalRow->setSpacing(QuelboSpacing::regular);
    refusalLabel_ = new QLabel(refusal_);
    refusalLabel_->setFont(QuelboStyle::font(QuelboTextSize::body));
    refusalLabel_->setTextFormat(Qt::PlainText);
    refusalLabel_->setWordWrap(true);
    refusalLabel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    refusalRow->addWidget(refusalLabel_, 1);
    trustButton_ = new QuelboDockButton(QStringLiteral("Trust Folder\u2026"), std::nullopt, ink().colour(QuelboColourRole::accent),
                                        ink(), [this] { models_.console.askToTrustFolder(); }, refusal_);
    refusalRow->addWidget(trustButton_, 0, Qt::AlignVCenter);
    // Hidden until refresh() finds a refusal text in the console's state.
    refusal_->hide();
    column->addWidget(refusal_);

    // The body has no layout of its own: terminal, gutter and variables are its children, and
    // layOutBody() sets their geometry.
    body_ = new QWidget(this);
    terminal_ = new QuelboInteractiveTerminalView(models_.terminals, models_.run, models_.sessions, surface, ink(), body_);
    terminal_->setKeyboardStandIn(trustButton_);
    gutter_ = new QuelboConsoleGutter(ink(), body_);
    variables_ = new QuelboConsoleVariablesView({models_.terminals, models_.console}, body_);
    connect(gutter_, &QuelboConsoleGutter::valueChanged, this, &QuelboTerminalSurface::setConsoleVariablesWidth);
    column->addWidget(body_, 1);
    // Comes last because, once header_ is set, refresh() uses the refusal row, the terminal and
    // the gutter without checking them.
    refreshNow();
}

// Keeping the unclamped width lets a panel regain its size: 500 shows as 292 in a body of 600 and
// as 500 again in one of 1200.
void QuelboTerminalSurface::setConsoleVariablesWidth(qreal width)
{
    // Stored as set; the shown width is clamped at each layout.
    storedWidth_ = width;
    layOutBody();
}

void QuelboTerminalSurface::layOutBody()
{
    if (!body_)
        return;
    const QRect area = body_->rect();
    const Widths shares = widths(area.width(), storedWidth_);
    gutter_->setVisible(!shares.stacked);
    if (shares.stacked) {
        // The output keeps the larger part of the height.
        const int output = area.height() * 3 / 5;
        terminal_->setGeometry(0, 0, area.width(), output);
        variables_->setGeometry(0, output, area.width(), area.height() - output);
        return;
    }
    // The terminal's share is cut down while the panel's is rounded, so together they never pass
    // the body's edge. In a body of 1000, a panel of 420.5 gives 571 + 8 + 421 = 1000; one of
    // 420.25 gives 999.
    const int terminal = int(shares.terminal);
    const int panel = int(std::round(shares.panel));
    terminal_->setGeometry(0, 0, terminal, area.height());
    gutter_->setGeometry(terminal, 0, int(kGutter), area.height());
    variables_->setGeometry(terminal + int(kGutter), 0, panel, area.height());
    // The bounds go in before the value, so the panel's width, already clamped to them, is not set
    // against the range of an earlier layout.
    gutter_->setRange(shares.lower, shares.upper, shares.reset);
    gutter_->setValue(shares.panel);
}

void QuelboTerminalSurface::resizeEvent(QResizeEvent *event)
{
    QuelboWorkspaceViewBase::resizeEvent(event);
    layOutBody();
}

QString QuelboTerminalSurface::headerTargetText() const { return targetLabel_ ? targetLabel_->text() : QString(); }
QString QuelboTerminalSurface::headerStateText() const { return stateLabel_ ? stateLabel_->text() : QString(); }

void QuelboTerminalSurface::refresh()
{
    if (terminal_)
        terminal_->refresh();
    if (!header_)
        return;
    const QuelboTerminalModeState &state = models_.terminals.state(QuelboResultsSurface::console);
    const QString target = models_.projectSettings.runTargetName();
    targetLabel_->setText(target);
    const bool refused = !state.inputRefusal.isEmpty();
    // Read before the terminal is disabled below, since disabling the widget that has focus makes
    // it lose focus. With no focus widget at all this is false.
    const bool typingHere = terminal_->isAncestorOf(QApplication::focusWidget());
    refusalLabel_->setText(state.inputRefusal);
    QPalette refusalPalette = refusal_->palette();
    refusalPalette.setColor(QPalette::Window, ink().colour(QuelboColourRole::panel));
    refusalPalette.setColor(QPalette::WindowText, ink().colour(QuelboColourRole::text));
    refusal_->setPalette(refusalPalette);
    refusalLabel_->setPalette(refusalPalette);
    trustButton_->setColour(ink().colour(QuelboColourRole::accent));
    // The row is shown before its button is given focus, as a hidden widget cannot take it at
    // once. Focus moves only if it was inside the terminal, so a refresh does not pull it away
    // from an editor elsewhere.
    refusal_->setVisible(refused);
    terminal_->setEnabled(!refused);
    if (refused && typingHere)
        trustButton_->setFocus(Qt::OtherFocusReason);
    // A refusal outranks the other states: consoleState() is not asked while one is set.
    if (refused) {
        dot_->hide();
        stateLabel_->setText(QStringLiteral("Not started \u2014 folder not trusted"));
        stateLabel_->setColour(ink().colour(QuelboColourRole::warning));
    } else {
        switch (consoleState(state.executionRunning, state.loadedFileURL.has_value())) {
        case ConsoleState::running:
            dot_->setColour(ink().colour(QuelboColourRole::highlight));
            dot_->show();
            stateLabel_->setText(QStringLiteral("Running: ") + target + QStringLiteral(" \u00b7 complete input in console"));
            stateLabel_->setColour(ink().colour(QuelboColourRole::highlight));
            break;
        case ConsoleState::loaded:
            dot_->setColour(ink().colour(QuelboColourRole::success));
            dot_->show();
            // The URL can be read without a check because consoleState() answers loaded only when
            // it has a value.
            stateLabel_->setText(QStringLiteral("Loaded: ") + state.loadedFileURL->fileName());
            stateLabel_->setColour(ink().colour(QuelboColourRole::muted));
            break;
        case ConsoleState::notLoaded:
            dot_->hide();
            stateLabel_->setText(QStringLiteral("Not loaded \u2014 press Run"));
            stateLabel_->setColour(ink().colour(QuelboColourRole::highlight));
            break;
        }
    }
    static_cast<QuelboDockBar *>(header_)->setColours(ink().colour(QuelboColourRole::hairline), ink().colour(QuelboColourRole::panel));
    auto *symbol = header_->findChild<QLabel *>(QStringLiteral("symbol"));
    // Rendered in device pixels and then tagged with the ratio, so the glyph stays 12 points wide
    // but sharp: at a ratio of 2 the image is 24 pixels.
    QPixmap pixmap = QPixmap::fromImage(QuelboIcons::render(QuelboIcon("doc.text"), ink().colour(QuelboColourRole::muted),
                                                              int(12 * devicePixelRatioF())));
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    symbol->setPixmap(pixmap);
    auto *divider = header_->findChild<QWidget *>(QStringLiteral("divider"));
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, ink().colour(QuelboColourRole::hairline));
    divider->setPalette(palette);
    QPalette target_ = targetLabel_->palette();
    target_.setColor(QPalette::WindowText, ink().colour(QuelboColourRole::text));
    targetLabel_->setPalette(target_);
    gutter_->setColors(ink());
}

// Draws nothing itself and keeps the base class's painting out; what shows comes from the child
// widgets.
void QuelboTerminalSurface::paintEvent(QPaintEvent *) {}

// ---- Gutter -------------------------------------------------------------

QuelboConsoleGutter::QuelboConsoleGutter(const QuelboChromeColors &ink, QWidget *parent)
    : QuelboSplitter(Axis::columns, ink, QuelboTerminalSurface::initialPanelWidth, {240, 520}, true,
                     QuelboTerminalSurface::initialPanelWidth, {}, parent)
{
    setFixedWidth(int(kGutter));
    setCursor(Qt::SplitHCursor);
    setAccessibleName(QStringLiteral("Variables panel width"));
}

// Replaces the bounds and reset width given at construction with those of the current body. The
// reset width lies within the bounds, since widths() caps lower at 400 and reset at 420 under the
// same upper.
void QuelboConsoleGutter::setRange(qreal lower, qreal upper, qreal reset)
{
    QuelboSplitter::setRange({lower, upper});
    setReset(reset);
}

void QuelboConsoleGutter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Under the pointer the divider colour is laid on at 0.35 opacity in place of the canvas fill,
    // not on top of it, so the body's background shows through.
    painter.fillRect(rect(), hovering() ? QuelboChromeColors::withOpacity(ink().colour(QuelboColourRole::divider), 0.35) : ink().colour(QuelboColourRole::canvas));
}
