/*
 * Shows test results in the dock: a header with counts and run buttons above pages for the
 * running, output, results, empty and setup states. refresh() reads the models and derives the
 * header, the buttons and the page from them; setShowOutput() just stores its flag and triggers
 * it. User actions go the other way, to models_.tools for runs and to models_.documents for
 * opening a file. ResultDelegate paints the list's rows with the status, duration and failure
 * helpers of the surface. Copies of the last seen lists let a refresh skip recounting and
 * refilling when nothing changed.
 */
#include "QuelboTestsSurface.h"

#include "QuelboDockStyle.h"
#include "QuelboResultsHeader.h"
#include "QuelboResultRowPainting.h"
#include "QuelboResultsPages.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/model/QuelboTestResultsListModel.h"
#include "apps/quelbo/workspace/run/QuelboPytestOutput.h"
#include "apps/quelbo/workspace/run/QuelboRunController.h"
#include "apps/quelbo/workspace/run/QuelboToolRunController.h"
#include "apps/quelbo/workspace/model/QuelboDocumentSavingModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"
#include "apps/quelbo/feature_host/QuelboHelperStatusModel.h"
#include "apps/quelbo/workspace/model/QuelboToolResultsModel.h"
#include "libs/utilities/QuelboExitStatus.h"

#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {


// Measuring in rowHeight() and sizeHint() and drawing in paint() both take their fonts from these
// functions; a font changed in one place alone would make rows too low or too high for their text.
QFont nameFont() { return QuelboStyle::font(QuelboTextSize::body); }
QFont pathFont() { return QuelboStyle::font(QuelboTextSize::caption); }
QFont durationFont() { return QuelboStyle::font(QuelboTextSize::caption, QFont::Normal, true); }
QFont statusFont() { return QuelboStyle::font(QuelboTextSize::caption, QFont::DemiBold); }
QFont failureFont() { return QuelboStyle::font(QuelboTextSize::caption, QFont::Normal, true); }

// Draws one result in its row: status symbol, name over path, duration and
// status. Rows are drawn when they come into sight, never built ahead.
class ResultDelegate : public QStyledItemDelegate {
public:
    explicit ResultDelegate(QuelboChromeColors ink, QObject *parent) : QStyledItemDelegate(parent), ink_(std::move(ink)) {}

    void setInk(const QuelboChromeColors &ink)
    {
        ink_ = ink;
        // The cache key contains the colour, so symbols in the old colours would not be found
        // again and would just take up memory.
        symbols_.clear();
    }

    // 26 high, unless the two lines need more: squeezed, they lose their
    // descenders ("test_a" reads "test a").
    static int rowHeight()
    {
        // With a name 16 high and a path 13 high the lines need 16 + 1 + 13 = 30, so the row is
        // 31; with 14 and 10 they need 25, and the minimum makes it 27. The last pixel is the one
        // paint() takes off the row's bottom again.
        return std::max(26, QFontMetrics(nameFont()).height() + 1 + QFontMetrics(pathFont()).height()) + 1;
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The cast is unchecked, so this delegate may serve only a view whose model is a
        // QuelboTestResultsListModel, as the surface's constructor sets it up.
        const auto *rows = static_cast<const QuelboTestResultsListModel *>(index.model());
        const qsizetype lines = rows && index.row() < rows->rowCount()
                                    ? QuelboTestsSurface::failureLines(rows->rowAt(index.row()).failure).size()
                                    : 0;
        return {option.rect.width(), rowHeight() + int(lines) * QFontMetrics(failureFont()).height() + (lines > 0 ? 4 : 0)};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto *rows = static_cast<const QuelboTestResultsListModel *>(index.model());
        if (!rows || index.row() >= rows->rowCount())
            return;
        const QuelboTestCaseResult *result = &rows->rowAt(index.row());
        painter->save();
        QuelboResultRowPainting::paintBackground(*painter, option, ink_);
        const QStringList failure = QuelboTestsSurface::failureLines(result->failure);
        // Just the upper part of the item, where symbol, name, path, duration and status go; the
        // failure lines follow below it.
        const QRect row = QRect(option.rect.left(), option.rect.top(), option.rect.width(), rowHeight()).adjusted(9, 0, -9, -1);
        const QColor colour = QuelboTestsSurface::statusColour(result->status, ink_);
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap &symbol = this->symbol(result->status, colour, ratio);
        // The pixmap is measured in device pixels but placed in logical ones: at a ratio of 2 it
        // is 26 wide and counts as 13.
        const QSize symbolSize = (QSizeF(symbol.size()) / symbol.devicePixelRatio()).toSize();
        painter->drawPixmap(row.left() + (14 - symbolSize.width()) / 2, row.center().y() - symbolSize.height() / 2 + 1, symbol);

        // From the right: the status, then the duration.
        int right = row.right();
        // Draws a text so that it ends at `right`, then moves `right` past it and a gap of 7. With
        // `right` at 400, a status 40 wide starts at 360 and the next text ends at 353. The calls
        // must therefore run from the outermost text inwards.
        const auto drawRight = [&](const QString &text, const QFont &font, const QColor &ink) {
            const QFontMetrics metrics(font);
            const int width = metrics.horizontalAdvance(text);
            painter->setFont(font);
            painter->setPen(ink);
            painter->drawText(QRect(right - width, row.top(), width, row.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
            right -= width + 7;
        };
        drawRight(result->status, statusFont(), colour);
        if (result->duration)
            drawRight(QuelboTestsSurface::durationText(*result->duration), durationFont(), ink_.colour(QuelboColourRole::faint));

        // The symbol has a slot 14 wide, whatever its own width, and a gap of 7, so names line up
        // in all rows.
        const int left = row.left() + 14 + 7;
        // What the status and duration left over, less a gap of 8; in a very narrow row this would
        // be negative, hence the lower bound of 0.
        const int width = std::max(0, right - 8 - left);
        const QFontMetrics nameMetrics(nameFont()), pathMetrics(pathFont());
        const int textHeight = nameMetrics.height() + 1 + pathMetrics.height();
        // rowHeight() reserves at least this text height, so the offset is not negative and the
        // two lines stay inside the row.
        const int top = row.top() + (row.height() - textHeight) / 2;
        painter->setFont(nameFont());
        painter->setPen(ink_.colour(QuelboColourRole::text));
        // Unclipped (the texts are elided to their width already): an
        // underscore lies below the font's descent in some fonts and would
        // be cut off, "test_align.py" reading "test align.py".
        painter->drawText(QRect(left, top, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                          nameMetrics.elidedText(result->name, Qt::ElideRight, width));
        painter->setFont(pathFont());
        painter->setPen(ink_.colour(QuelboColourRole::faint));
        painter->drawText(QRect(left, top + nameMetrics.height() + 1, width, pathMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                          pathMetrics.elidedText(result->relativePath, Qt::ElideRight, width));
        // Under them the failure's assertion and diff, in the failure's colour.
        const QFontMetrics failureMetrics(failureFont());
        // These lines run the full width up to the row's margin, since status and duration stand
        // beside the name and path alone.
        const int failureWidth = std::max(0, row.right() - left);
        painter->setFont(failureFont());
        painter->setPen(colour);
        // QRect::bottom() is the last pixel inside the rectangle, so the first failure line starts
        // one below it.
        int lineTop = row.bottom() + 1;
        for (const QString &line : failure) {
            painter->drawText(QRect(left, lineTop, failureWidth, failureMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              failureMetrics.elidedText(line, Qt::ElideRight, failureWidth));
            lineTop += failureMetrics.height();
        }
        painter->restore();
    }

private:
    // One symbol per status colour and scale, drawn once.
    const QPixmap &symbol(const QString &status, const QColor &colour, qreal ratio) const
    {
        // The key holds the status class rather than the word, so PASSED and XPASS share one
        // pixmap, while a move to a screen with another scale gets its own. The returned reference
        // points into symbols_ and must be used before the next call, which may insert and move
        // entries.
        const QString key = statusSymbolKey(status) + colour.name(QColor::HexArgb) + QString::number(ratio);
        auto found = symbols_.find(key);
        if (found == symbols_.end()) {
            // Rendered in device pixels, 26 for a ratio of 2, and then marked with that ratio so
            // that it is drawn 13 wide and stays sharp.
            QPixmap pixmap = QPixmap::fromImage(
                QuelboIcons::render(QuelboTestsSurface::statusSymbol(status), colour, int(13 * ratio)));
            pixmap.setDevicePixelRatio(ratio);
            found = symbols_.insert(key, pixmap);
        }
        return *found;
    }
    static QString statusSymbolKey(const QString &status) { return QString::number(int(QuelboTestsSurface::statusClass(status))); }

    QuelboChromeColors ink_;
    // Filled while painting, which Qt calls through a const method.
    mutable QHash<QString, QPixmap> symbols_;
};

} // namespace

// The one mapping from pytest's status words to symbol and colour. The comparison is exact, and
// every word not listed here falls into `other`.
QuelboTestsSurface::StatusClass QuelboTestsSurface::statusClass(const QString &status)
{
    if (status == QStringLiteral("PASSED") || status == QStringLiteral("XPASS"))
        return StatusClass::pass;
    if (status == QStringLiteral("FAILED") || status == QStringLiteral("ERROR"))
        return StatusClass::failure;
    return StatusClass::other;
}

QString QuelboTestsSurface::statusSymbol(const QString &status)
{
    switch (statusClass(status)) {
    case StatusClass::pass: return QuelboIcon("checkmark.circle.fill");
    case StatusClass::failure: return QuelboIcon("xmark.circle.fill");
    case StatusClass::other: break;
    }
    return QuelboIcon("minus.circle.fill");
}

QColor QuelboTestsSurface::statusColour(const QString &status, const QuelboChromeColors &ink)
{
    switch (statusClass(status)) {
    case StatusClass::pass: return ink.colour(QuelboColourRole::success);
    case StatusClass::failure: return ink.colour(QuelboColourRole::error);
    case StatusClass::other: break;
    }
    return ink.colour(QuelboColourRole::highlight);
}

QString QuelboTestsSurface::durationText(double seconds)
{
    // Two decimals in the user's locale: 1.234 seconds becomes "1.23s", or "1,23s" where the
    // decimal sign is a comma.
    return QLocale().toString(seconds, 'f', 2) + u's';
}

// Goes by the exact words and not by statusClass(): XPASS, like every status not named here, adds
// to neither number.
QuelboTestsSurface::Counts QuelboTestsSurface::counts(const QList<QuelboTestCaseResult> &results)
{
    Counts counts;
    for (const QuelboTestCaseResult &result : results) {
        if (result.status == QStringLiteral("PASSED"))
            ++counts.passed;
        else if (result.status == QStringLiteral("FAILED") || result.status == QStringLiteral("ERROR"))
            ++counts.failed;
    }
    return counts;
}

QuelboTestsSurface::QuelboTestsSurface(Models models, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , models_(std::move(models))
    , builtInk_(ink())
{
    refreshOn(models_.results, &QuelboToolResultsModel::changed);
    refreshOn(models_.helper, &QuelboHelperStatusModel::changed);
    setAccessibleName(QStringLiteral("Tests"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new QuelboResultsHeader(ink(), QStringLiteral("Results"), [this](bool show) { setShowOutput(show); }, this);
    // The index is the label's meaning from here on: 0 is the number of tests, 1 the passed, 2 the
    // failed and 3 the exit status. The drop order below and the texts and colours in refresh()
    // rely on it.
    for (int i = 0; i < 4; ++i)
        summary_.append(bar_->addSummary());
    // In a narrow dock the exit status gives way first and the failures last.
    bar_->setSummaryDropOrder({3, 1, 0, 2});
    rerun_ = bar_->addButton(QStringLiteral("Rerun Failed"), false);
    rerun_->setToolTip(QStringLiteral("Run pytest --last-failed"));
    run_ = bar_->addButton(QStringLiteral("Run"), true);
    connect(rerun_, &QPushButton::clicked, this, [this] { models_.tools.rerunFailedTests(); });
    connect(run_, &QPushButton::clicked, this,
            [this] { models_.tools.runAllTests(); });
    column->addWidget(bar_);

    pages_ = new QuelboResultsPages(*models_.recovery, ink(), QStringLiteral("Running tests\u2026"), QStringLiteral("Tests need project setup"),
                                    this);
    column->addWidget(pages_, 1);
    list_ = new QuelboThemedListView(pages_);
    list_->setAccessibleName(QStringLiteral("Test results"));
    rows_ = new QuelboTestResultsListModel(list_);
    // A view does not take ownership of its delegate, so the list is made its parent and deletes
    // it; the same holds for the model above.
    list_->setItemDelegate(new ResultDelegate(ink(), list_));
    list_->setModel(rows_);
    // A failed test's row is taller: it shows the assertion.
    list_->setUniformItemSizes(false);
    list_->viewport()->setCursor(Qt::PointingHandCursor);
    // A click, Return or Space opens the result; the context menu runs it alone.
    connect(list_, &QuelboThemedListView::rowActivated, this, [this](const QModelIndex &index, const std::optional<QPoint> &) {
        // The row is checked against the current rows before it is read, here as in showRowMenu().
        if (index.isValid() && index.row() < rows_->rowCount())
            open(rows_->rowAt(index.row()));
    });
    connect(list_, &QuelboThemedListView::rowContextMenuRequested, this, &QuelboTestsSurface::showRowMenu);
    pages_->addPage(list_);
    // Must come after the header, the pages, the list, its delegate and its model exist, because
    // it uses them all. The first refresh then fills in the contents.
    applyColors();
    refreshNow();
}

QuelboTestsSurface::~QuelboTestsSurface() = default;

void QuelboTestsSurface::setShowOutput(bool show)
{
    // During a run the flag is just remembered, since refresh() puts the running page first; the
    // output page then appears when the run has ended.
    showOutput_ = show;
    refreshNow();
}

void QuelboTestsSurface::showSummary(int index, bool shown)
{
    // Remembered separately because the header may drop a label for lack of room; summaryTexts()
    // goes by what should be shown, not by what fits.
    summaryShown_[index] = shown;
    bar_->setSummaryShown(summary_[index], shown);
}

QStringList QuelboTestsSurface::summaryTexts() const
{
    QStringList texts;
    for (qsizetype i = 0; i < summary_.size(); ++i)
        if (summaryShown_[i])
            texts << summary_[i]->text();
    return texts;
}

QPlainTextEdit *QuelboTestsSurface::outputView() const { return pages_->outputView(); }

QuelboActionEmptyState *QuelboTestsSurface::emptyStateView() const { return pages_->emptyState(); }

// Lists the rows held by the model in their order, even while another page covers the list.
QStringList QuelboTestsSurface::shownRowIDs() const
{
    QStringList ids;
    ids.reserve(rows_->rowCount());
    for (const QuelboTestCaseResult &result : rows_->rows())
        ids << result.id;
    return ids;
}

QRect QuelboTestsSurface::rowRect(const QString &id) const
{
    const auto row = rows_->rowOf(id);
    // In the coordinates of the list's viewport; an id without a row gives an empty rectangle.
    return row ? list_->visualRect(rows_->index(*row)) : QRect();
}

void QuelboTestsSurface::showRowMenu(const QModelIndex &index, const QPoint &globalPosition)
{
    if (!index.isValid() || index.row() >= rows_->rowCount())
        return;
    // A copy, because exec() below runs an event loop in which a refresh may replace the rows. The
    // action captures the id by value for the same reason.
    const QuelboTestCaseResult result = rows_->rowAt(index.row());
    QMenu menu(this);
    menu.addAction(QStringLiteral("Run ") + result.name, this, [this, id = result.id] { models_.tools.runTest(id); });
    menu.exec(globalPosition);
}

void QuelboTestsSurface::open(const QuelboTestCaseResult &result)
{
    const QString path = models_.projectURL.toLocalFile() + u'/' + result.relativePath;
    // A failure opens where it failed; any other result where the test is defined.
    std::optional<qint64> line = result.line;
    if (!line) {
        // Read from disk, so the line found is that of the saved file and not of unsaved edits in
        // an open editor.
        QFile source(path);
        if (source.open(QIODevice::ReadOnly))
            line = QuelboPytestOutput::definitionLine(QString::fromUtf8(source.readAll()), result.id);
    }
    models_.documents.openFile(QUrl::fromLocalFile(path), line.value_or(1));
}

QuelboTestsSurface::Counts QuelboTestsSurface::memoisedCounts()
{
    // The header counts the last run's results only (a run of one test
    // leaves the others' rows in the list). The list is shared with the model
    // until it changes, so an unchanged list is recognised without walking it.
    const auto &results = models_.results.state().lastTestRunResults;
    // Same address and same size mean the same list. This holds because countedResults_ keeps a
    // share of the data: the buffer cannot be freed and its address reused by a different list.
    // Two empty lists without a buffer also match, and the counts stay as they are.
    if (!(results.constData() == countedResults_.constData() && results.size() == countedResults_.size())) {
        countedResults_ = results;
        counts_ = counts(results);
    }
    return counts_;
}

void QuelboTestsSurface::applyColors()
{
    // Recorded so that refresh() can tell by comparison when the colours have changed and this
    // must run again.
    builtInk_ = ink();
    bar_->applyColors(ink());
    pages_->applyColors(ink());
    QuelboDockStyle::styleTextArea(list_, ink());
    // Relies on the constructor having installed a ResultDelegate. The delegate needs the new
    // colours before the redraw below asks it to paint.
    static_cast<ResultDelegate *>(list_->itemDelegate())->setInk(ink());
    rows_->redraw(); // rows take the new colours
}

// Splits a failure text into the lines a row shows; blank text gives none, which keeps the row at
// its normal height. Blank lines at the end are dropped, so "assert 1 == 2\n\n" yields one line,
// while those in between stay.
QStringList QuelboTestsSurface::failureLines(const QString &failure)
{
    if (failure.trimmed().isEmpty())
        return {};
    QStringList lines = failure.split(u'\n');
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    // The ellipsis takes the place of the last permitted line, so the result holds exactly
    // shownFailureLines entries and a long failure cannot make the row any taller.
    if (lines.size() > shownFailureLines) {
        lines = lines.first(shownFailureLines - 1);
        lines << QStringLiteral("\u2026");
    }
    return lines;
}

void QuelboTestsSurface::showRows(const QList<QuelboTestCaseResult> &results)
{
    // The list is shared with the model until it changes: an unchanged list
    // is recognised without walking it.
    if (shownResults_.isSharedWith(results))
        return;
    // Keeping this copy is what makes the check above work: a later change to the model's list
    // detaches it from the copy, and the two no longer share data.
    shownResults_ = results;
    rows_->setRows(results);
}

void QuelboTestsSurface::refresh()
{
    // Colours come first, so that everything set below is already drawn with the current ones.
    if (!(builtInk_ == ink()))
        applyColors();
    const auto &results = models_.results.state();
    // Set when the project lacks something that tests need; it then disables both buttons and
    // supplies the tooltip of Run.
    const auto need = models_.execution.projectNeed(QuelboProjectNeedAction::tests(), results.testOutput);
    const Counts counted = memoisedCounts();

    bar_->setShowOutput(showOutput_);
    // The badge counts all rows in the list, the summary below just the last run. After running a
    // single test out of 40 the badge can read 40 beside "1 test".
    bar_->setBadge(QString::number(results.testResults.size()));
    const qsizetype ran = results.lastTestRunResults.size();
    summary_[0]->setText(QString::number(ran) + (ran == 1 ? QStringLiteral(" test") : QStringLiteral(" tests")));
    summary_[1]->setText(QString::number(counted.passed) + QStringLiteral(" passed"));
    showSummary(1, counted.passed > 0);
    summary_[2]->setText(QString::number(counted.failed) + QStringLiteral(" failed"));
    showSummary(2, counted.failed > 0);
    // Without an exit code, as before a first run has ended, the text is emptied and the label
    // hidden.
    summary_[3]->setText(results.testExitCode ? QuelboExitStatus::fromReportedCode(*results.testExitCode)
                                                    .text(QuelboExitStatus::Wording::summary)
                                              : QString());
    showSummary(3, results.testExitCode.has_value());
    // In the order of the summary labels: total, passed, failed, exit status.
    const QColor colours[] = {ink().colour(QuelboColourRole::muted), ink().colour(QuelboColourRole::success), ink().colour(QuelboColourRole::error), ink().colour(QuelboColourRole::faint)};
    for (int i = 0; i < 4; ++i)
        QuelboDockStyle::setTextColour(summary_[i], colours[i]);
    rerun_->setEnabled(!results.testsRunning && models_.tools.hasFailedTests() && !need);
    run_->setEnabled(!results.testsRunning && !need);
    run_->setToolTip(need ? need->message() : QStringLiteral("Run project tests"));

    // The order decides which page wins: a run in progress hides everything else, then comes the
    // output if the user chose it, then existing results. Results stay visible even when the
    // project needs setup; that page appears only with an empty list.
    if (results.testsRunning) {
        content_ = Content::running;
        pages_->showRunning();
    } else if (showOutput_) {
        content_ = Content::output;
        pages_->showOutput(results.testOutput);
    } else if (!results.testResults.isEmpty()) {
        content_ = Content::results;
        showRows(results.testResults);
        pages_->showPage(list_);
    } else if (!need) {
        content_ = Content::empty;
        // With no results but some output, for instance when a run stopped before any test, the
        // output itself is the message, so the reason can be read here.
        pages_->showEmpty(results.testOutput.isEmpty() ? QStringLiteral("No test run yet.") : results.testOutput,
                          QStringLiteral("Run project tests"),
                          [this] { models_.tools.runAllTests(); });
    } else {
        content_ = Content::need;
        pages_->showNeed(*need);
    }
}
