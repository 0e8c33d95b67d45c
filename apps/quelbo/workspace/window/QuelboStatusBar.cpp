/*
 * Shows the workspace's state in one row and sends clicks on it to the matching place. state()
 * gathers the models into one value; the static functions turn that value into texts, tooltips and
 * click targets. A model signal leads to refresh(), which writes the texts first and then calls
 * arrange(), because the layout plan depends on the measured widths. arrange() also runs on
 * resize, showing the items the plan keeps and moving details of the dropped ones into the status
 * tooltip.
 */
#include "QuelboStatusBar.h"

#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/model/QuelboDocumentSavingModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"
#include "apps/quelbo/workspace/model/QuelboCheckerActivityModel.h"

#include "QuelboStatusInfoButton.h"
#include "QuelboWorkspaceCard.h"
#include "apps/quelbo/environment/packages/model/QuelboPackagesController.h"
#include "QuelboWorkspaceWindowSurfaces.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceOperations.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeButton.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/feature_host/QuelboHelperStatusModel.h"
#include "apps/quelbo/workspace/model/QuelboEditorActionsModel.h"
#include "apps/quelbo/workspace/model/QuelboLayoutModel.h"
#include "apps/quelbo/workspace/model/QuelboProjectSettingsModel.h"
#include "apps/quelbo/workspace/model/QuelboRunModel.h"
#include "libs/utilities/QuelboAppInfo.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QRegularExpression>

namespace {

// A plain text (or painted) button of the bar that draws through a function.
class BarButton : public QuelboChromeButton {
public:
    using Painter = std::function<void(QPainter &, const QRect &, const BarButton &)>;
    using Measure = std::function<QSize(const BarButton &)>;
    // The painter and the measure belong together: the size hint is whatever the measure returns,
    // so padding or an icon drawn by one has to be counted in the other.
    BarButton(const QuelboChromeColors &ink, std::function<void()> action, Painter paint, Measure measure, QWidget *parent)
        : QuelboChromeButton(ink, std::move(action), parent)
        , paint_(std::move(paint))
        , measure_(std::move(measure))
    {
    }
    QSize sizeHint() const override { return measure_(*this); }
    // Lets a layout squeeze the button to 40 pixels, where the painter can elide its text. A hint
    // of 120 gives a minimum of 40, while a hint of 25 stays 25.
    QSize minimumSizeHint() const override { return {qMin(sizeHint().width(), 40), sizeHint().height()}; }

    // The text and what the tooltip says of it; once the bar is too narrow
    // for the whole text, the tooltip and the accessible name carry it.
    void showText(const QString &text, const QString &tip, const QString &name = {})
    {
        setText(text);
        tip_ = tip;
        name_ = name;
        // Needed even when the width is unchanged, as a new text can start or stop being cut
        // without any resize event.
        updateTip();
    }
    // The pixels the text needs beside what the painter draws around it.
    int textPadding = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paint_(painter, rect(), *this);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QuelboChromeButton::resizeEvent(event);
        updateTip();
    }

private:
    void updateTip()
    {
        // Compares the full need of the text with the real width. A text 80 pixels wide with
        // textPadding 16 needs 96, so it counts as cut at a width of 90 and as whole at 96.
        const bool cut = QFontMetrics(font()).horizontalAdvance(text()) + textPadding > width();
        setToolTip(QuelboElidedLabel::tooltipFor(text(), tip_, cut));
        // A name given by the caller hides the text from assistive tools, so the text is appended
        // once it is cut, as in "Project Overview: notes". Without a name, the text itself is the
        // name.
        setAccessibleName(name_.isEmpty() ? text() : cut ? name_ + QStringLiteral(": ") + text() : name_);
    }

    Painter paint_;
    Measure measure_;
    QString tip_;
    QString name_;
};

// Measuring and painting both take the font from here; if they differed, the reserved widths would
// no longer fit the drawn text.
QFont barFont() { return QuelboStyle::font(QuelboTextSize::footnote); }

// The bar's own buttons are all made here as BarButton.
BarButton *asBar(QuelboChromeButton *button) { return static_cast<BarButton *>(button); }

constexpr int environmentMaximumWidth = 360;
// The status text keeps about this many characters whole before it is cut.
constexpr int statusLeastCharacters = 28;

using Item = QuelboStatusBarLayout::Item;
// The bar's items in their order along it.
constexpr Item barOrder[] = {Item::status, Item::results, Item::version, Item::helper, Item::caret,
                             Item::lineEndings, Item::encoding, Item::indentation, Item::project, Item::environment};

} // namespace

// ---- Texts ---------------------------------------------------------------------------

QString QuelboStatusBar::statusText(const State &state)
{
    // The first condition that holds wins: an editor message, then a run, the checker, unsaved
    // changes, and last the Helper. A file with unsaved changes during a run therefore reads
    // "Running …", and "modified" appears after the run ends. statusHelp() and statusTarget() test
    // in the same order, so that text, tooltip and click stay on one subject.
    if (state.editorActionStatus)
        return *state.editorActionStatus;
    if (state.isRunning)
        return QStringLiteral("Running ") + (state.runName.isEmpty() ? state.selectedFileDisplayName : state.runName)
               + QStringLiteral("\u2026");
    if (state.checkerStatus)
        return *state.checkerStatus;
    if (state.isDirty)
        return state.selectedFileDisplayName + QStringLiteral(" \u2014 modified");
    // Tested before availability, so a held-off Helper is reported as needing an update whatever
    // helperAvailable says. The reason itself goes into the tooltip through statusHelp().
    if (state.helperHeldOffReason)
        return QStringLiteral("Quelbo Helper update required");
    return state.helperAvailable ? QStringLiteral("Quelbo Helper is running") : QStringLiteral("Quelbo Helper is not running");
}

QString QuelboStatusBar::statusHelp(const State &state)
{
    if (state.editorActionStatus)
        return *state.editorActionStatus;
    if (state.isRunning)
        return QStringLiteral("Open Run results");
    if (state.checkerStatus)
        return QStringLiteral("The checker reads the project before it answers; Go to Definition, completion and "
                              "diagnostics wait for it.");
    return state.helperHeldOffReason ? *state.helperHeldOffReason : QStringLiteral("Open Quelbo Helper");
}

QuelboStatusBar::StatusTarget QuelboStatusBar::statusTarget(const State &state)
{
    if (state.editorActionStatus)
        return StatusTarget::nothing;
    // Everything other than an editor message or a run leads to Helper setup, including the
    // checker and unsaved states.
    return state.isRunning ? StatusTarget::runResults : StatusTarget::helperSetup;
}

bool QuelboStatusBar::environmentMissing(const QString &environmentStatus)
{
    // The state is recognised by its wording, so this phrase is a contract with whoever writes the
    // status. A reworded status would silently change the button's colour, tooltip and click
    // target.
    return environmentStatus.contains(QStringLiteral("not created"), Qt::CaseInsensitive);
}

bool QuelboStatusBar::environmentNotTrusted(const QString &environmentStatus)
{
    return environmentStatus.contains(QStringLiteral("not trusted"), Qt::CaseInsensitive);
}

QString QuelboStatusBar::environmentText(const QString &environmentStatus)
{
    // Exactly two parts are read as version and path: "Python 3.11.2 · /work/app/.venv" becomes
    // ".venv [3.11.2]". One part, or three because the path itself holds the separator, is shown
    // whole on a single line.
    const QStringList parts = environmentStatus.split(QStringLiteral(" \u00b7 "));
    if (parts.size() != 2) {
        // A failure appended to the status can carry a tool's multi-line
        // output; the bar has room for one line.
        static const QRegularExpression lineBreaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
        // Works on a copy, since replace() changes the string in place. Each run of line breaks,
        // with the blanks around it, becomes one space: "failed\n\n  no network" reads "failed no
        // network".
        return QString(environmentStatus).replace(lineBreaks, QStringLiteral(" "));
    }
    QString version = parts.first();
    version.remove(QStringLiteral("Python "));
    return QFileInfo(parts.last()).fileName() + QStringLiteral(" [") + version + u']';
}

QString QuelboStatusBar::environmentStatusShown(const QString &environmentStatus, bool preparing,
                                                const std::optional<Interpreter> &interpreter)
{
    // While preparing, the progress status must stay visible, so even a custom interpreter doesn't
    // replace it. Without a snapshot there is nothing to replace it with.
    if (preparing || !interpreter)
        return environmentStatus;
    // "3.11.2", "Python 3.11.2"; anything else is no version to show.
    static const QRegularExpression versionNumber(QStringLiteral("^(Python )?\\d+(\\.\\d+)*$"));
    // Trimmed first because the pattern is anchored at both ends, and a trailing blank would make
    // a good version fail.
    const QString version = interpreter->version.trimmed();
    // Only digits and dots pass. "3.13.0rc1" or an error message doesn't match, and then the path
    // is shown alone.
    const bool known = versionNumber.match(version).hasMatch();
    const QString named = version.startsWith(QLatin1String("Python")) ? version : QStringLiteral("Python ") + version;
    // The project .venv is what the bar offers to make and use beside the
    // embedded runtime; a custom interpreter replaces it, and the Helper's
    // description of the project (".venv" or "not created") says nothing of it.
    if (interpreter->mode != QuelboInterpreterMode::custom || interpreter->path.isEmpty())
        return environmentStatus;
    // Joined with the same separator that environmentText() splits on. "3.11.2" and
    // "/usr/bin/python3" give "Python 3.11.2 · /usr/bin/python3", which the bar shortens to
    // "python3 [3.11.2]".
    return known ? named + QStringLiteral(" \u00b7 ") + interpreter->path : interpreter->path;
}

QString QuelboStatusBar::environmentHelp(const State &state)
{
    // Follows the order of environmentTarget(), so the tooltip describes what a click will do. A
    // condition added to one has to be added at the same place in the other.
    if (state.environmentPreparing)
        return QStringLiteral("Preparing the project .venv");
    if (environmentMissing(state.environmentStatus))
        return state.helperAvailable ? QStringLiteral("Create the project .venv and install pytest, coverage, and editor tools")
                                     : QStringLiteral("Set up Quelbo Helper to create the project .venv");
    if (environmentNotTrusted(state.environmentStatus))
        return QStringLiteral("Trust the project folder to use its .venv");
    return QStringLiteral("Open project Interpreter settings");
}

QuelboStatusBar::EnvironmentTarget QuelboStatusBar::environmentTarget(const State &state)
{
    // Comes first so that a status still reading "not created" during preparation can't start
    // another one.
    if (state.environmentPreparing)
        return EnvironmentTarget::nothing;
    // Creating the environment takes the Helper; without it the click leads to its setup instead.
    if (environmentMissing(state.environmentStatus))
        return state.helperAvailable ? EnvironmentTarget::prepareEnvironment : EnvironmentTarget::helperSetup;
    // A folder the user did not trust is asked about again: the settings
    // cannot change its interpreter until it is trusted.
    if (environmentNotTrusted(state.environmentStatus))
        return EnvironmentTarget::trustFolder;
    return EnvironmentTarget::projectSettings;
}

QString QuelboStatusBar::caretTitle(const QuelboEditorCaretStatus &status)
{
    return QString::number(status.line) + u':' + QString::number(status.column);
}

QString QuelboStatusBar::caretDetail(const QuelboEditorCaretStatus &status)
{
    return QStringLiteral("Cursor position \u00b7 line %1, column %2").arg(status.line).arg(status.column);
}

QString QuelboStatusBar::indentationTitle(const QuelboEditorCaretStatus &status)
{
    return QString::number(status.tabSize) + (status.usesSpaces ? QStringLiteral(" spaces") : QStringLiteral(" tabs"));
}

QString QuelboStatusBar::indentationDetail(const QuelboEditorCaretStatus &status)
{
    return status.usesSpaces ? QStringLiteral("Indentation \u00b7 %1 spaces").arg(status.tabSize)
                             : QStringLiteral("Indentation \u00b7 tab width %1").arg(status.tabSize);
}

// The dash stands in when no version is known. In that case wanted() also leaves the version item
// out of the bar.
QString QuelboStatusBar::appVersion() { return QuelboAppInfo::main().releaseVersionNumber().value_or(QStringLiteral("\u2014")); }

QString QuelboStatusBar::appBuild() { return QuelboAppInfo::main().buildVersionNumber().value_or(QStringLiteral("\u2014")); }

// ---- The bar -------------------------------------------------------------------------

QuelboStatusBar::QuelboStatusBar(Models models, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , models_(models)
    , surfaces_(models.surfaces)
{
    refreshesWhile(models_.tabs);
    // Each model that state() reads needs a connection here, or the bar keeps showing its old
    // value until another signal arrives.
    refreshOn(models_.tabs, &QuelboEditorTabsModel::selectedFileChanged);
    refreshOn(models_.documents, &QuelboDocumentStateModel::dirtyChanged);
    refreshOn(models_.documents, &QuelboDocumentStateModel::caretStatusChanged);
    refreshOn(models_.layout, &QuelboLayoutModel::changed);
    refreshOn(models_.run, &QuelboRunModel::changed);
    refreshOn(models_.helper, &QuelboHelperStatusModel::changed);
    refreshOn(models_.editorActions, &QuelboEditorActionsModel::changed);
    refreshOn(models_.checker, &QuelboCheckerActivityModel::changed);
    // The environment button waits while the environment is being prepared.
    refreshOn(models.packages, &QuelboPackagesController::changed);
    setFixedHeight(QuelboControlSize::header);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(QuelboSpacing::medium, 0, QuelboSpacing::medium, 0);
    row->setSpacing(QuelboSpacing::medium);

    auto textMeasure = [](const BarButton &button) {
        return QSize(QFontMetrics(barFont()).horizontalAdvance(button.text()) + 2, 18);
    };
    statusButton_ = new BarButton(
        ink(), [this] { openStatusTarget(); },
        [](QPainter &p, const QRect &r, const BarButton &b) {
            p.setFont(barFont());
            p.setPen(b.ink().colour(QuelboColourRole::muted));
            p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, QFontMetrics(barFont()).elidedText(b.text(), Qt::ElideRight, r.width()));
        },
        textMeasure, this);
    // Preferred allows the button to shrink below its size hint, where the painter elides the
    // text; the stretch of 1 gives it the room the other items leave.
    statusButton_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(statusButton_, 1);
    row->addSpacing(QuelboSpacing::wide);

    // Reopens the surface that was used last. The item is wanted only while no results surface is
    // open.
    resultsButton_ = new BarButton(
        ink(), [this] { models_.layout.showResultsSurface(models_.layout.state().lastResultsSurface); },
        [](QPainter &p, const QRect &r, const BarButton &b) {
            const QColor blue = b.ink().colour(QuelboColourRole::accent);
            QuelboChromePainting::drawSymbol(p, &b, QRectF(0, r.center().y() - 6, 12, 12), QuelboIcon("chevron.up"), blue, 9);
            p.setFont(barFont());
            p.setPen(blue);
            p.drawText(r.adjusted(16, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Results"));
        },
        [](const BarButton &) { return QSize(16 + QFontMetrics(barFont()).horizontalAdvance(QStringLiteral("Results")) + 2, 18); },
        this);
    resultsButton_->setToolTip(QStringLiteral("Show Results"));
    row->addWidget(resultsButton_);

    version_ = new QuelboStatusInfoButton(QString(), QString(), std::nullopt, this);
    version_->setTexts(QStringLiteral("Quelbo ") + appVersion(),
                       QStringLiteral("Quelbo ") + appVersion() + QStringLiteral(" \u00b7 build ") + appBuild());
    row->addWidget(version_);

    helperButton_ = new BarButton(
        ink(), [this] { models_.helper.presentSetup(); },
        [this](QPainter &p, const QRect &r, const BarButton &b) {
            // The painter reads the Helper state itself instead of a button text, so refresh() has
            // to repaint the button for a change to be seen. The measure takes "Helper off" in
            // both states, which keeps the width constant when the Helper starts or stops.
            const bool on = models_.helper.state().helperAvailable;
            QuelboChromePainting::fillRounded(p, r, QuelboRadius::control, b.ink().colour(QuelboColourRole::hover));
            p.setPen(Qt::NoPen);
            p.setBrush(on ? b.ink().colour(QuelboColourRole::success) : b.ink().colour(QuelboColourRole::faint));
            p.drawEllipse(QRectF(6, r.center().y() - 2.5, 6, 6));
            p.setFont(barFont());
            p.setPen(b.ink().colour(QuelboColourRole::muted));
            p.drawText(r.adjusted(17, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       on ? QStringLiteral("Helper on") : QStringLiteral("Helper off"));
        },
        [](const BarButton &) { return QSize(17 + QFontMetrics(barFont()).horizontalAdvance(QStringLiteral("Helper off")) + 6, 18); },
        this);
    helperButton_->setToolTip(QStringLiteral("Open Quelbo Helper setup"));
    helperButton_->setAccessibleName(QStringLiteral("Open Quelbo Helper setup"));
    row->addWidget(helperButton_);

    caret_ = new QuelboStatusInfoButton(QString(), QString(), std::nullopt, this);
    lineEndings_ = new QuelboStatusInfoButton(QString(), QString(), std::nullopt, this);
    // The encoding texts are set once here; refresh() renews only this item's colours.
    encoding_ = new QuelboStatusInfoButton(QStringLiteral("UTF-8"), QStringLiteral("Document encoding \u00b7 UTF-8"), std::nullopt, this);
    indentation_ = new QuelboStatusInfoButton(QString(), QString(), std::nullopt, this);
    for (QWidget *item : {static_cast<QWidget *>(caret_), static_cast<QWidget *>(lineEndings_),
                          static_cast<QWidget *>(encoding_), static_cast<QWidget *>(indentation_)})
        row->addWidget(item);

    // The project's name: a click shows its overview.
    projectButton_ = new BarButton(
        ink(), [this] { openProjectOverview(); },
        [](QPainter &p, const QRect &r, const BarButton &b) {
            QuelboChromePainting::drawSymbol(p, &b, QRectF(0, r.center().y() - 6, 12, 12), QuelboIcon("info.circle"),
                                             b.ink().colour(QuelboColourRole::muted), 10);
            p.setFont(barFont());
            p.setPen(b.ink().colour(QuelboColourRole::muted));
            p.drawText(r.adjusted(16, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       QFontMetrics(barFont()).elidedText(b.text(), Qt::ElideMiddle, r.width() - 16));
        },
        [](const BarButton &b) { return QSize(qMin(16 + QFontMetrics(barFont()).horizontalAdvance(b.text()) + 2, 200), 18); },
        this);
    // Equals the 16 pixels the painter leaves for the icon, so that a cut name is detected
    // correctly. The measure caps the button at 200: a name 150 wide gives 16 + 150 + 2 = 168, one
    // 250 wide would give 268 and gets 200.
    asBar(projectButton_)->textPadding = 16;
    asBar(projectButton_)->showText(QFileInfo(models_.projectURL.toLocalFile()).fileName(), QStringLiteral("Project Overview"),
                         QStringLiteral("Project Overview"));
    projectButton_->setVisible(surfaces_.canOpenProjectOverview());
    row->addWidget(projectButton_);

    environmentButton_ = new BarButton(
        ink(), [this] { environmentAction(); },
        [](QPainter &p, const QRect &r, const BarButton &b) {
            // The button's text is the shortened form, so the full status travels as the "status"
            // property, set by refresh(), for the wording test here and in the measure.
            const bool missing = environmentMissing(b.property("status").toString());
            if (missing)
                QuelboChromePainting::fillRounded(p, r, QuelboRadius::control, QuelboChromeColors::withOpacity(b.ink().colour(QuelboColourRole::highlight), 0.16));
            p.setFont(barFont());
            p.setPen(missing ? b.ink().colour(QuelboColourRole::highlight) : b.ink().colour(QuelboColourRole::muted));
            // The highlighted form is inset 6 pixels on each side. The 12 in the measure and the
            // textPadding of 12 set in refresh() stand for the same inset and must change with it.
            const QRect inner = missing ? r.adjusted(6, 0, -6, 0) : r;
            p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft,
                       QFontMetrics(barFont()).elidedText(b.text(), Qt::ElideMiddle, inner.width()));
        },
        [](const BarButton &b) {
            const int pad = environmentMissing(b.property("status").toString()) ? 12 : 0;
            // A long status is elided in the middle rather than crowding out the status text.
            return QSize(qMin(QFontMetrics(barFont()).horizontalAdvance(b.text()) + pad + 2, environmentMaximumWidth), 18);
        },
        this);
    row->addWidget(environmentButton_);

    // Runs after the last item has been created, so all direct children get the font and colour.
    // It also precedes the first refresh, whose cut test measures with each button's own font.
    for (QWidget *item : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        QPalette colours = item->palette();
        colours.setColor(QPalette::WindowText, ink().colour(QuelboColourRole::muted));
        item->setPalette(colours);
        item->setFont(barFont());
    }
    refreshNow();
}

QuelboStatusBar::State QuelboStatusBar::state() const
{
    State state;
    state.editorActionStatus = models_.editorActions.state().status;
    state.isRunning = models_.run.state().isRunning;
    state.runName = models_.run.state().runName;
    state.checkerStatus = models_.checker.statusText();
    state.isDirty = models_.documents.isDirty();
    state.helperAvailable = models_.helper.state().helperAvailable;
    state.helperHeldOffReason = models_.helper.state().helperHeldOffReason;
    state.selectedFileDisplayName = models_.tabs.selectedFileDisplayName();
    // An empty resultsSurface means no results surface is open in the layout, which is what makes
    // the Results button wanted.
    state.resultsCollapsed = !models_.layout.state().resultsSurface.has_value();
    state.editorStatus = models_.documents.editorStatus();
    const auto environment = surfaces_.environment();
    state.environmentPreparing = environment.preparing;
    std::optional<Interpreter> interpreter;
    // Without a snapshot the interpreter stays empty, and environmentStatusShown() returns the
    // status as it came.
    if (const auto &snapshot = models_.helper.state().projectNeedSnapshot)
        interpreter = Interpreter{snapshot->interpreterMode, snapshot->interpreterPath, snapshot->pythonVersion};
    state.environmentStatus = environmentStatusShown(environment.status, environment.preparing, interpreter);
    return state;
}

QString QuelboStatusBar::shownStatusText() const { return statusButton_->text(); }

QRect QuelboStatusBar::statusTextGeometry() const { return statusButton_->geometry(); }

// Answers from the plan and not from isVisible(), which is false for every item while the window
// is not shown.
bool QuelboStatusBar::resultsButtonShown() const { return plan_.shown.contains(Item::results); }

void QuelboStatusBar::refresh()
{
    const State s = state();
    // Signals that change nothing visible end here. A value the bar should react to must therefore
    // be part of State or the ink, since a signal alone doesn't get past this test.
    if (shown_ == s && shownInk_ == ink())
        return;
    shown_ = s;
    shownInk_ = ink();
    for (QuelboChromeButton *button : {statusButton_, resultsButton_, helperButton_, projectButton_, environmentButton_})
        button->setColors(ink());
    for (QWidget *item : {static_cast<QWidget *>(version_), static_cast<QWidget *>(caret_), static_cast<QWidget *>(lineEndings_),
                          static_cast<QWidget *>(encoding_), static_cast<QWidget *>(indentation_)}) {
        QPalette colours = item->palette();
        colours.setColor(QPalette::WindowText, ink().colour(QuelboColourRole::muted));
        item->setPalette(colours);
    }
    // Set before arrange(), which measures this text and, in wanted(), compares it with the
    // environment text. The tooltip waits until the plan is known, so only its first line is kept
    // in statusHelp_ for now.
    statusButton_->setText(statusText(s));
    statusHelp_ = statusHelp(s);
    caret_->setTexts(caretTitle(s.editorStatus), caretDetail(s.editorStatus));
    lineEndings_->setTexts(s.editorStatus.lineEnding, QStringLiteral("Line endings \u00b7 ") + s.editorStatus.lineEnding);
    indentation_->setTexts(indentationTitle(s.editorStatus), indentationDetail(s.editorStatus));
    // Must be set before arrange() asks for size hints: the measure reads this property to decide
    // on the extra 12 pixels.
    environmentButton_->setProperty("status", s.environmentStatus);
    asBar(environmentButton_)->textPadding = environmentMissing(s.environmentStatus) ? 12 : 0;
    asBar(environmentButton_)->showText(environmentText(s.environmentStatus), environmentHelp(s));
    environmentButton_->setEnabled(!s.environmentPreparing);
    arrange();
    // The painted content can change without the layout noticing, so each item is asked to report
    // its size again and to repaint.
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        w->updateGeometry();
        w->update();
    }
    update();
}

QWidget *QuelboStatusBar::widgetOf(Item item) const
{
    // A new item needs a case here and a place in barOrder; arrange() uses the result without a
    // null test.
    switch (item) {
    case Item::status: return statusButton_;
    case Item::results: return resultsButton_;
    case Item::version: return version_;
    case Item::helper: return helperButton_;
    case Item::caret: return caret_;
    case Item::lineEndings: return lineEndings_;
    case Item::encoding: return encoding_;
    case Item::indentation: return indentation_;
    case Item::project: return projectButton_;
    case Item::environment: return environmentButton_;
    }
    return nullptr;
}

bool QuelboStatusBar::wanted(Item item) const
{
    switch (item) {
    case Item::results:
        // False before the first refresh, when shown_ is still empty.
        return shown_ && shown_->resultsCollapsed;
    case Item::project:
        return surfaces_.canOpenProjectOverview();
    case Item::environment:
        // Nothing to say before the environment has been read, nor the
        // status text again (a Helper that is not running says so once).
        return shown_ && !shown_->environmentStatus.isEmpty() && environmentButton_->text() != statusButton_->text();
    case Item::version:
        // A build that knows no version says nothing of it.
        return QuelboAppInfo::main().releaseVersionNumber().has_value();
    // The status, helper and document items have no condition of their own; whether they appear is
    // left to the plan.
    default:
        return true;
    }
}

QString QuelboStatusBar::detailOf(Item item) const
{
    switch (item) {
    case Item::version: return version_->detail();
    case Item::helper: return models_.helper.state().helperAvailable ? QStringLiteral("Quelbo Helper is on") : QStringLiteral("Quelbo Helper is off");
    case Item::caret: return caret_->detail();
    case Item::lineEndings: return lineEndings_->detail();
    case Item::encoding: return encoding_->detail();
    case Item::indentation: return indentation_->detail();
    case Item::project: return QStringLiteral("Project \u00b7 ") + projectButton_->text();
    // Results and environment give no detail, so statusToolTip() adds no line for them when they
    // are dropped.
    default: return {};
    }
}

void QuelboStatusBar::arrange()
{
    QList<QuelboStatusBarLayout::Entry> entries;
    // Unwanted items don't enter the plan, so they are neither shown nor counted as dropped, and
    // the tooltip stays silent about them.
    for (const Item item : barOrder)
        if (wanted(item))
            entries.append({item, widgetOf(item)->sizeHint().width()});
    const QMargins margins = layout()->contentsMargins();
    // The room beside the status text before the other items.
    const int available = width() - margins.left() - margins.right() - QuelboSpacing::wide;
    // An estimate from the average character width: at 7 pixels a character the status text is
    // granted 7 × 28 = 196 pixels.
    const int statusLeast = QFontMetrics(barFont()).averageCharWidth() * statusLeastCharacters;
    plan_ = QuelboStatusBarLayout::plan(entries, available, QuelboSpacing::medium, statusLeast);
    // Goes over all items, not just the planned ones, so an item that came back is shown again and
    // one no longer wanted disappears.
    for (const Item item : barOrder)
        widgetOf(item)->setVisible(plan_.shown.contains(item));
    // The text is passed back unchanged; the call is for the tooltip, which depends on the plan
    // just made.
    asBar(statusButton_)->showText(statusButton_->text(), statusToolTip());
}

QList<QuelboStatusBarLayout::Item> QuelboStatusBar::shownItems() const { return plan_.shown; }

QString QuelboStatusBar::statusToolTip() const
{
    // What the width left out is still one hover away.
    QStringList lines{statusHelp_};
    // If the helper item is dropped while the Helper is available, "Quelbo Helper is on" becomes a
    // further line under the help text.
    for (const Item item : plan_.dropped)
        if (const QString detail = detailOf(item); !detail.isEmpty())
            lines << detail;
    return lines.join(u'\n');
}

void QuelboStatusBar::resizeEvent(QResizeEvent *event)
{
    QuelboWorkspaceViewBase::resizeEvent(event);
    // Before the first refresh the items have no state to be measured from; that refresh arranges
    // them itself.
    if (shown_)
        arrange();
}

void QuelboStatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QuelboWorkspaceCard::paintCard(painter, rect(), ink());
}

void QuelboStatusBar::openStatusTarget()
{
    // Takes a newly gathered state instead of shown_, so the click follows the models as they are
    // now.
    switch (statusTarget(state())) {
    case StatusTarget::nothing:
        return;
    case StatusTarget::runResults:
        models_.layout.dockPanel(QuelboResultsSurface::run);
        return;
    case StatusTarget::helperSetup:
        models_.helper.presentSetup();
        return;
    }
}

void QuelboStatusBar::openProjectOverview()
{
    surfaces_.openProjectOverview(window());
}

void QuelboStatusBar::environmentAction()
{
    // One snapshot decides the whole action. The nothing case repeats the button's disabled state
    // during preparation, so it holds even if this is reached another way.
    const State s = state();
    switch (environmentTarget(s)) {
    case EnvironmentTarget::nothing:
        return;
    case EnvironmentTarget::prepareEnvironment:
        surfaces_.prepareProjectEnvironment();
        return;
    case EnvironmentTarget::helperSetup:
        models_.helper.presentSetup();
        return;
    case EnvironmentTarget::trustFolder:
        surfaces_.askToTrustProjectFolder();
        return;
    case EnvironmentTarget::projectSettings:
        QuelboWorkspaceOperations::showProjectSettings(models_.projectSettings);
        return;
    }
}
