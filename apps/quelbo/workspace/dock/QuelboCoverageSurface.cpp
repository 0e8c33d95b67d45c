/*
 * Shows the outcome of a coverage run and lets the user start one, open a missed line or switch
 * the editor marks on. The constructor builds the widgets once; after that, control comes back
 * through refresh(), which reads the results state, the selected editor engine and any unmet
 * project need, and sets texts, enabled states and the visible page from them. User actions go out
 * to the models, so the widgets follow the state and hold none of it, apart from the choice
 * between report and output. The static helpers turn entries and missed-lines text into colours,
 * labels, line numbers and file URLs without touching a surface.
 */
#include "QuelboCoverageSurface.h"

#include "QuelboDockBar.h"
#include "QuelboDockStyle.h"
#include "QuelboCoverageRowDelegate.h"
#include "QuelboResultsHeader.h"
#include "QuelboResultsPages.h"

#include "apps/quelbo/workspace/viewkit/QuelboEditorEngineManager.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/model/QuelboCoverageReportModel.h"
#include "apps/quelbo/workspace/run/QuelboRunController.h"
#include "apps/quelbo/workspace/run/QuelboToolRunController.h"
#include "apps/quelbo/workspace/model/QuelboDocumentSavingModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"
#include "apps/quelbo/feature_host/QuelboHelperStatusModel.h"
#include "apps/quelbo/workspace/model/QuelboToolResultsModel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <charconv>

namespace {
// Calls `clicked` when the watched widget is clicked with the left button.
class QuelboClickFilter final : public QObject {
public:
    // The parent owns the filter, so passing the watched widget as parent ends both together and
    // the callback can't outlive what it watches.
    QuelboClickFilter(QObject *parent, std::function<void()> clicked) : QObject(parent), clicked_(std::move(clicked)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            clicked_();
        // Returning false lets the event go on to the watched widget, so the filter observes the
        // click without swallowing it.
        return false;
    }

private:
    std::function<void()> clicked_;
};
} // namespace


// Both limits are inclusive: 80 is high, 79 and 50 are middle, 49 is low.
QuelboCoverageSurface::Band QuelboCoverageSurface::band(qint64 percent)
{
    if (percent >= 80)
        return Band::high;
    return percent >= 50 ? Band::middle : Band::low;
}

QColor QuelboCoverageSurface::percentColour(qint64 percent, const QuelboChromeColors &ink)
{
    switch (band(percent)) {
    case Band::high: return ink.colour(QuelboColourRole::success);
    case Band::middle: return ink.colour(QuelboColourRole::highlight);
    // Low leaves the switch for the return below it, so the function also has a result for a value
    // outside the enumeration.
    case Band::low: break;
    }
    return ink.colour(QuelboColourRole::error);
}

bool QuelboCoverageSurface::isTotal(const QuelboCoverageEntry &entry) { return QuelboCoverageReportModel::isTotal(entry); }

// Takes the first total among the entries, so a total of 87 gives "Project coverage · 87%".
// Without a total, as with an empty list, the plain title stands in and no percentage is made up
// from the file rows.
QString QuelboCoverageSurface::coverageSummary(const QList<QuelboCoverageEntry> &entries)
{
    for (const QuelboCoverageEntry &entry : entries)
        if (isTotal(entry))
            return QStringLiteral("Project coverage \u00b7 ") + QString::number(entry.percent) + u'%';
    return QStringLiteral("Coverage");
}

qint64 QuelboCoverageSurface::firstMissingLine(const QString &missingLines)
{
    const QStringList pieces = missingLines.split(u',', Qt::SkipEmptyParts);
    const QString first = pieces.isEmpty() ? QString() : pieces.first();
    const QString beforeArrow = first.split(QStringLiteral("->")).first();
    const QStringList parts = beforeArrow.split(u'-', Qt::SkipEmptyParts);
    // Reached with empty text, with commas alone, or with a first piece made of dashes only, since
    // empty parts are skipped.
    if (parts.isEmpty())
        return 1;
    // Spaces and tabs only; then an optional sign and digits, nothing else.
    QString text = parts.first();
    qsizetype from = 0, to = text.size();
    while (from < to && (text[from] == u' ' || text[from] == u'\t'))
        ++from;
    while (to > from && (text[to - 1] == u' ' || text[to - 1] == u'\t'))
        --to;
    // Characters outside Latin-1 turn into question marks here, which the number parser then
    // refuses.
    QByteArray digits = text.mid(from, to - from).toLatin1();
    // std::from_chars takes no leading plus, so one is removed by hand; a second one, as in "++7",
    // makes the text unreadable.
    if (digits.startsWith('+'))
        digits.remove(0, 1);
    if (digits.isEmpty() || digits.startsWith('+'))
        return 1;
    qint64 value = 0;
    const auto [end, error] = std::from_chars(digits.constData(), digits.constData() + digits.size(), value);
    // The parser must have used up the whole text: "12abc" stops after the 2 and so counts as
    // unreadable, as does a number too large for 64 bits.
    if (error != std::errc() || end != digits.constData() + digits.size())
        return 1;
    return value;
}

// With the project at /work/app, "src/a.py" becomes /work/app/src/a.py, while "/lib/b.py" ignores
// the project. The test is for a leading slash only.
QUrl QuelboCoverageSurface::location(const QUrl &projectURL, const QString &name)
{
    if (name.startsWith(u'/'))
        return QUrl::fromLocalFile(name);
    return QUrl::fromLocalFile(projectURL.toLocalFile() + u'/' + name);
}

// The models are moved into the member first and the engine reference is taken from there, which
// relies on models_ being declared before engines_. The widgets exist before applyColors() and
// refreshNow() run at the end, because both reach into nearly all of them.
QuelboCoverageSurface::QuelboCoverageSurface(Models models, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , models_(std::move(models))
    , engines_(models_.engines)
    , builtInk_(ink())
{
    refreshOn(models_.results, &QuelboToolResultsModel::changed);
    refreshOn(models_.helper, &QuelboHelperStatusModel::changed);
    setAccessibleName(QStringLiteral("Coverage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new QuelboResultsHeader(ink(), QStringLiteral("Report"), [this](bool show) { setShowOutput(show); }, this);
    summary_ = bar_->addSummary();
    run_ = bar_->addButton(QStringLiteral("Run"), true);
    connect(run_, &QPushButton::clicked, this, [this] { models_.tools.runCoverage(); });
    column->addWidget(bar_);

    auto *editorBar = new QuelboDockBar(27, 9, 8, QuelboDockBar::Rule::bottom, this);
    editorBar_ = editorBar;
    editorSwitch_ = new QuelboCheckBox(QStringLiteral("Show Coverage in Editor"), editorBar);
    connect(editorSwitch_, &QCheckBox::toggled, this, [this](bool on) {
        // Stops a toggle that only repeats the model's value from being written back, which could
        // otherwise start another round of change and refresh.
        if (models_.results.state().showCoverageInEditor == on)
            return;
        models_.results.setShowCoverageInEditor(on);
    });
    editorBar->row()->addWidget(editorSwitch_);
    editorBar->row()->addStretch(1);
    hint_ = QuelboDockStyle::label(QString(), QuelboStyle::font(QuelboTextSize::caption), ink().colour(QuelboColourRole::faint), editorBar);
    // While the web editor is in force the hint leads to the setting that
    // changes it: Settings at Editing.
    hint_->installEventFilter(new QuelboClickFilter(hint_, [this] {
        if (engines_.selectedEngine() == QuelboEditorEngine::native)
            return;
        // The callback is optional; when it is empty a click on the hint does nothing.
        if (models_.showApplicationSettings)
            models_.showApplicationSettings(QStringLiteral("editor"));
    }));
    editorBar->row()->addWidget(hint_);
    column->addWidget(editorBar);

    pages_ = new QuelboResultsPages(*models_.recovery, ink(), QStringLiteral("Collecting coverage\u2026"),
                                    QStringLiteral("Coverage needs project setup"), this);
    column->addWidget(pages_, 1);
    rows_ = new QuelboCoverageReportModel(models_.results, this);
    report_ = new QuelboThemedListView(pages_);
    report_->setVerticalPadding(4);
    // Lets the view measure one row and use that size for the rest, which holds as long as the
    // delegate gives rows the same height.
    report_->setUniformItemSizes(true);
    report_->setAccessibleName(QStringLiteral("Coverage report"));
    delegate_ = new QuelboCoverageRowDelegate(report_);
    report_->setItemDelegate(delegate_);
    report_->setModel(rows_);
    // A click, Return or Space opens the file at its first missed line.
    connect(report_, &QuelboThemedListView::rowActivated, this, [this](const QModelIndex &index, const std::optional<QPoint> &) {
        if (index.isValid())
            open(rows_->rowAt(index.row()));
    });
    pages_->addPage(report_);
    // The engine is no part of the results state, so it needs its own connection: a switch of
    // engine changes the hint, the tooltips and whether the editor switch is enabled.
    connect(&engines_, &QuelboEditorEngineManager::changed, this, &QuelboCoverageSurface::scheduleRefresh);
    applyColors();
    refreshNow();
}

// Refreshes at once, so content() already tells the new page when this returns, unless a run is in
// progress and keeps the progress page up.
void QuelboCoverageSurface::setShowOutput(bool show)
{
    showOutput_ = show;
    refreshNow();
}

QRect QuelboCoverageSurface::reportRowRect(const QString &name) const
{
    const auto row = rows_->rowOf(name);
    return row ? report_->visualRect(rows_->index(*row)) : QRect();
}

QString QuelboCoverageSurface::summaryText() const { return summary_->text(); }

QString QuelboCoverageSurface::hintText() const { return hint_->text(); }

QPlainTextEdit *QuelboCoverageSurface::outputView() const { return pages_->outputView(); }

QuelboActionEmptyState *QuelboCoverageSurface::emptyStateView() const { return pages_->emptyState(); }

// The total is a sum over files and has no file of its own to open, so it is turned away before a
// location is built from its name.
void QuelboCoverageSurface::open(const QuelboCoverageEntry &entry)
{
    if (isTotal(entry))
        return;
    models_.documents.openFile(location(models_.projectURL, entry.name), firstMissingLine(entry.missingLines));
}

// Hands the current colours to each part that keeps its own copy and records them in builtInk_,
// which refresh() compares against. A new child with fixed colours must be added here, or it keeps
// the old ones after a theme change.
void QuelboCoverageSurface::applyColors()
{
    builtInk_ = ink();
    bar_->applyColors(ink());
    pages_->applyColors(ink());
    QuelboDockStyle::styleTextArea(report_, ink());
    delegate_->setInk(ink());
    static_cast<QuelboDockBar *>(editorBar_)->setColours(Qt::transparent, QuelboChromeColors::withOpacity(ink().colour(QuelboColourRole::panel), 0.45));
    QuelboDockStyle::setTextColour(summary_, ink().colour(QuelboColourRole::muted));
    QuelboDockStyle::setTextColour(hint_, ink().colour(QuelboColourRole::faint));
    QuelboDockStyle::styleCheckBox(editorSwitch_, ink(), QuelboStyle::font(QuelboTextSize::footnote));
    // The delegate is no widget and can't repaint itself, so the visible rows are asked to redraw
    // with the new ink.
    report_->viewport()->update();
}

void QuelboCoverageSurface::refresh()
{
    // Restyling is done just when the colours differ from those last applied, as refresh() also
    // runs for each change in the results.
    if (!(builtInk_ == ink()))
        applyColors();
    const auto &results = models_.results.state();
    const auto need = models_.execution.projectNeed(QuelboProjectNeedAction::coverage(),
                                                                                 results.coverageOutput);
    const bool native = engines_.selectedEngine() == QuelboEditorEngine::native;

    bar_->setShowOutput(showOutput_);
    bar_->setBadge(QString::number(results.coverageEntries.size()));
    summary_->setText(coverageSummary(results.coverageEntries));
    // A need blocks Run and explains itself in the tooltip, even while an earlier report is still
    // on show.
    run_->setEnabled(!results.coverageRunning && !need);
    run_->setToolTip(need ? need->message() : QStringLiteral("Collect project coverage"));

    {
        // Setting the box from the model must not look like a user's toggle, so its signals are
        // held back for this block alone.
        const QSignalBlocker blocker(editorSwitch_);
        editorSwitch_->setChecked(results.showCoverageInEditor);
    }
    editorSwitch_->setEnabled(!results.coverageEntries.isEmpty() && native);
    editorSwitch_->setToolTip(native ? QStringLiteral("Mark covered and missed lines in the open editor")
                                     : QStringLiteral("Switch the editor engine to Native in Settings to mark coverage in the editor"));
    hint_->setText(native ? QStringLiteral("Green: covered \u00b7 Red: missed")
                          : QStringLiteral("Editor highlighting needs the Native editor engine"));
    hint_->setCursor(native ? Qt::ArrowCursor : Qt::PointingHandCursor);
    hint_->setToolTip(native ? QString() : QStringLiteral("Open Settings at Editing"));

    // The first match wins: a run in progress hides both tabs, then the output tab goes before the
    // report, and a report with entries goes before an unmet need. The empty page and the need
    // card are thus left for the report tab without entries.
    if (results.coverageRunning) {
        content_ = Content::running;
        pages_->showRunning();
    } else if (showOutput_) {
        content_ = Content::output;
        pages_->showOutput(results.coverageOutput);
    } else if (!results.coverageEntries.isEmpty()) {
        content_ = Content::report;
        pages_->showPage(report_);
    } else if (!need) {
        content_ = Content::empty;
        // A run that left output but no entries shows that output as the message, so a failure to
        // produce a report can be read without changing tabs.
        pages_->showEmpty(results.coverageOutput.isEmpty() ? QStringLiteral("No coverage report yet.") : results.coverageOutput,
                          QStringLiteral("Run coverage"), [this] { models_.tools.runCoverage(); });
    } else {
        content_ = Content::need;
        pages_->showNeed(*need);
    }
}
