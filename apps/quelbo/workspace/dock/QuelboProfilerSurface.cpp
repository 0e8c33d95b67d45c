/*
 * Turns the profiler results held by the results model into a filtered, sorted table, a raw output
 * page, or a running or empty page. Changes of the model, the search text, the project switch, the
 * order or the output switch lead to refresh(), which updates the header and picks the page.
 * refresh() gets its rows from memoisedEntries(), which filters and refills the table only when
 * the list or a filter differs from last time. The project prefix, fixed at construction, decides
 * both what the project filter keeps and which call sites open.
 */
#include "QuelboProfilerSurface.h"

#include "QuelboDockBar.h"
#include "QuelboDockStyle.h"
#include "QuelboProfilerRowDelegate.h"
#include "QuelboResultsHeader.h"
#include "QuelboResultRowPainting.h"
#include "QuelboResultsPages.h"

#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/model/QuelboProfilerStatisticsModel.h"
#include "apps/quelbo/workspace/run/QuelboToolRunController.h"
#include "apps/quelbo/workspace/model/QuelboDocumentSavingModel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboEditorTabsModel.h"
#include "apps/quelbo/feature_host/QuelboHelperStatusModel.h"
#include "apps/quelbo/workspace/model/QuelboToolResultsModel.h"
#include "libs/utilities/QuelboPathContainment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
using Columns = QuelboProfilerRowDelegate::Columns;

// The titles over the table's columns; plain text, not buttons.
class ColumnHeader : public QWidget {
public:
    explicit ColumnHeader(QWidget *parent) : QWidget(parent) { setFixedHeight(QuelboControlSize::iconButton); }
    QuelboChromeColors ink;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The titles take their places from the rows' own layout function, so a change of widths
        // there moves both. The body stops one point short to leave the bottom rule free.
        const QRectF body(0, 0, width(), height() - 1);
        const Columns c = QuelboProfilerRowDelegate::columns(body);
        const QFont font = QuelboStyle::font(QuelboTextSize::caption, QFont::DemiBold);
        const QColor colour = ink.colour(QuelboColourRole::faint);
        using QuelboResultRowPainting::drawText;
        drawText(painter, c.function, QStringLiteral("Function"), font, colour, Qt::AlignLeft, Qt::ElideRight);
        drawText(painter, c.calls, QStringLiteral("Calls"), font, colour, Qt::AlignRight, Qt::ElideRight);
        drawText(painter, c.self, QStringLiteral("Self"), font, colour, Qt::AlignRight, Qt::ElideRight);
        drawText(painter, c.cumulative, QStringLiteral("Cumulative"), font, colour, Qt::AlignRight, Qt::ElideRight);
        QuelboChromePainting::drawBottomRule(painter, QRectF(rect()), ink.colour(QuelboColourRole::hairline));
    }
};
} // namespace

// This is also the order of the menu. Cumulative comes first because the menu starts on its first
// item and must agree with the initial value of sort_.
const QList<QuelboProfilerSurface::Sort> QuelboProfilerSurface::allSorts{Sort::cumulative, Sort::total, Sort::calls};

const QStringList QuelboProfilerSurface::nonProjectDirectoryNames{
    QStringLiteral(".venv"),         QStringLiteral("venv"),           QStringLiteral("site-packages"),
    QStringLiteral("dist-packages"), QStringLiteral("__pypackages__"), QStringLiteral("node_modules")};

// The text is both the menu's label and the data sortFromRawValue() turns back into a value, so
// each order needs a text of its own.
QString QuelboProfilerSurface::rawValue(Sort sort)
{
    switch (sort) {
    case Sort::cumulative: return QStringLiteral("Cumulative");
    case Sort::total: return QStringLiteral("Self time");
    case Sort::calls: break;
    }
    return QStringLiteral("Calls");
}

std::optional<QuelboProfilerSurface::Sort> QuelboProfilerSurface::sortFromRawValue(const QString &raw)
{
    for (Sort sort : allSorts)
        if (rawValue(sort) == raw)
            return sort;
    return std::nullopt;
}

QString QuelboProfilerSurface::standardisedPath(const QString &path)
{
    // The interpreter names code that has no file of its own "<string>",
    // "<frozen runpy>" or "~"; resolved against the current folder they would
    // pass for files of whatever project Quelbo was started in.
    if (!QDir::isAbsolutePath(path))
        return {};
    return QDir::cleanPath(path);
}

// The closing slash keeps neighbours apart: with "/work/app/" as the prefix, "/work/app2/main.py"
// does not start with it. A project at the root keeps the single "/" it already has.
QString QuelboProfilerSurface::projectPrefix(const QUrl &projectURL)
{
    const QString path = QDir::cleanPath(QDir::current().absoluteFilePath(projectURL.toLocalFile()));
    return path.endsWith(u'/') ? path : path + u'/';
}

// Only the place of the file counts here. Unlike the table's filter, this does not look at
// nonProjectDirectoryNames, so a file in the project's own "venv" is not refused for that folder.
bool QuelboProfilerSurface::isProjectFile(const QString &file, const QString &prefix)
{
    // Profiled files may be gone by now: compared as written.
    const QString path = standardisedPath(file);
    return !path.isEmpty()
           && QuelboPathContainment::isInsideAsWritten(path, prefix, QuelboPathContainment::Mode::strictlyInside);
}

QList<QuelboProfilerEntry> QuelboProfilerSurface::filteredEntries(const QList<QuelboProfilerEntry> &entries,
                                                                  const QString &searchText, bool projectFilesOnly, Sort sort,
                                                                  const QString &prefix)
{
    // A search of nothing but spaces becomes empty and filters nothing.
    const QString query = searchText.trimmed().toLower();
    QList<QuelboProfilerEntry> kept;
    for (const QuelboProfilerEntry &entry : entries) {
        if (projectFilesOnly) {
            const QString path = standardisedPath(entry.file);
            // Pseudo-files such as "<string>" come back as empty text and are dropped along with
            // files outside the project.
            if (path.isEmpty() || !path.startsWith(prefix))
                continue;
            // Whole path components are compared: "/work/app/venv/lib/a.py" is dropped, while
            // "/work/app/venv_tools.py" stays.
            const QStringList components = path.split(u'/', Qt::SkipEmptyParts);
            if (std::any_of(components.begin(), components.end(),
                            [](const QString &name) { return nonProjectDirectoryNames.contains(name); }))
                continue;
        }
        // A match in either the function name or the file path is enough, whatever the case; the
        // file is searched as the profiler wrote it.
        if (!query.isEmpty() && !entry.function.toLower().contains(query) && !entry.file.toLower().contains(query))
            continue;
        kept.append(entry);
    }
    // Largest first; equal keys keep the model's order.
    std::stable_sort(kept.begin(), kept.end(), [sort](const QuelboProfilerEntry &a, const QuelboProfilerEntry &b) {
        switch (sort) {
        case Sort::cumulative: return a.cumulativeTime > b.cumulativeTime;
        case Sort::total: return a.totalTime > b.totalTime;
        case Sort::calls: break;
        }
        return a.calls > b.calls;
    });
    return kept;
}

QString QuelboProfilerSurface::summaryText(std::optional<double> duration, qint64 totalCalls)
{
    // Only a missing duration gives the plain title; a duration of 0 is still shown with its
    // calls.
    if (!duration)
        return QStringLiteral("Python cProfile");
    return QuelboProfilerStatisticsModel::formattedTime(*duration) + QStringLiteral(" \u00b7 ") + QString::number(totalCalls) + QStringLiteral(" calls");
}

QString QuelboProfilerSurface::rawOutputText(const QString &output, std::optional<double> duration, bool hasEntries)
{
    // Output goes first, even without a duration or entries. With no output, either of those two
    // shows that a run took place, which separates a silent program from no session at all.
    if (!output.isEmpty())
        return output;
    if (!duration && !hasEntries)
        return QStringLiteral("No profiling session yet. Choose Run to profile the active run configuration.");
    return QStringLiteral("The profiled program produced no output.");
}

// The prefix is read from models_, not from the parameter, which has been moved from by then. That
// works because models_ is declared before prefix_ and so is initialised first.
QuelboProfilerSurface::QuelboProfilerSurface(Models models, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , models_(std::move(models))
    , prefix_(projectPrefix(models_.projectURL))
    , builtInk_(ink())
{
    refreshOn(models_.results, &QuelboToolResultsModel::changed);
    refreshOn(models_.helper, &QuelboHelperStatusModel::changed);
    setAccessibleName(QStringLiteral("Profiler"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new QuelboResultsHeader(ink(), QStringLiteral("Call statistics"), [this](bool show) { setShowOutput(show); }, this);
    summary_ = bar_->addSummary();
    run_ = bar_->addButton(QStringLiteral("Run"), true);
    connect(run_, &QPushButton::clicked, this, [this] { models_.tools.runProfiler(); });
    column->addWidget(bar_);

    // The recovery pointer is dereferenced here, so the models must arrive with one that is not
    // null.
    pages_ = new QuelboResultsPages(*models_.recovery, ink(), QStringLiteral("Profiling the active run configuration\u2026"), QString(), this);
    column->addWidget(pages_, 1);

    tablePage_ = new QWidget(pages_);
    auto *table = new QVBoxLayout(tablePage_);
    table->setContentsMargins(0, 0, 0, 0);
    table->setSpacing(0);
    filterBar_ = new QuelboDockBar(35, 9, 8, QuelboDockBar::Rule::bottom, tablePage_);
    filterBar_->row()->setContentsMargins(QuelboSpacing::regular, QuelboSpacing::small, QuelboSpacing::regular, QuelboSpacing::small);
    search_ = new QuelboBoxField(filterBar_);
    search_->setPlaceholderText(QStringLiteral("Search functions or files"));
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString &text) {
        searchText_ = text;
        refreshNow();
    });
    filterBar_->row()->addWidget(search_, 1);
    projectOnly_ = new QuelboCheckBox(QStringLiteral("Project files only"), filterBar_);
    // Checked before the signal is connected: the switch then agrees with projectFilesOnly_
    // without asking for a refresh while the table does not exist yet.
    projectOnly_->setChecked(true);
    connect(projectOnly_, &QCheckBox::toggled, this, [this](bool on) {
        projectFilesOnly_ = on;
        refreshNow();
    });
    filterBar_->row()->addWidget(projectOnly_);
    sortMenu_ = new QComboBox(filterBar_);
    sortMenu_->setAccessibleName(QStringLiteral("Sort"));
    sortMenu_->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    // As wide as its longest choice, which it measures when first shown.
    sortMenu_->setSizePolicy(QSizePolicy::Fixed, sortMenu_->sizePolicy().verticalPolicy());
    // The items go in before the connection below because adding the first one changes the current
    // index from -1 to 0. Connected earlier, that would call for a refresh before rows_ and table_
    // are created.
    for (Sort sort : allSorts)
        sortMenu_->addItem(rawValue(sort), rawValue(sort));
    connect(sortMenu_, &QComboBox::currentIndexChanged, this, [this](int) {
        // The order is read from the item's data rather than its position; data that matches no
        // order leaves sort_ as it is.
        if (const auto sort = sortFromRawValue(sortMenu_->currentData().toString())) {
            sort_ = *sort;
            refreshNow();
        }
    });
    filterBar_->row()->addWidget(sortMenu_);
    table->addWidget(filterBar_);
    columns_ = new ColumnHeader(tablePage_);
    table->addWidget(columns_);
    rows_ = new QuelboProfilerStatisticsModel(this);
    table_ = new QuelboThemedListView(tablePage_);
    table_->setUniformItemSizes(true);
    table_->setAccessibleName(QStringLiteral("Call statistics"));
    delegate_ = new QuelboProfilerRowDelegate(table_);
    table_->setItemDelegate(delegate_);
    table_->setModel(rows_);
    // A click only chooses the row; a double click or Return opens its call site.
    connect(table_, &QuelboThemedListView::rowActivated, this, [this](const QModelIndex &index, const std::optional<QPoint> &at) {
        // An activation that comes with a position is passed over here, as the mouse opens call
        // sites through the double click below.
        if (index.isValid() && !at)
            openCallSite(rows_->rowAt(index.row()));
    });
    connect(table_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            openCallSite(rows_->rowAt(index.row()));
    });
    table->addWidget(table_, 1);
    pages_->addPage(tablePage_);
    // Needed once by hand: builtInk_ already equals the current ink, so the first refresh would
    // see no change of colours and leave the widgets unstyled.
    applyColors();
    refreshNow();
}

// The header's switch calls this too. The state is kept here, and refresh() passes it back to the
// header, so both agree whoever made the change.
void QuelboProfilerSurface::setShowOutput(bool show)
{
    showOutput_ = show;
    refreshNow();
}

QRect QuelboProfilerSurface::tableRowRect(const QString &key) const
{
    // A key whose entry the filters have removed has no row, which gives the empty rectangle.
    const auto row = rows_->rowOf(key);
    return row ? table_->visualRect(rows_->index(*row)) : QRect();
}

QString QuelboProfilerSurface::summary() const { return summary_->text(); }

QPlainTextEdit *QuelboProfilerSurface::outputView() const { return pages_->outputView(); }

QuelboActionEmptyState *QuelboProfilerSurface::emptyStateView() const { return pages_->emptyState(); }

void QuelboProfilerSurface::openCallSite(const QuelboProfilerEntry &entry)
{
    // Rows of library code and of the interpreter's pseudo-files do nothing when opened.
    if (!isProjectFile(entry.file, prefix_))
        return;
    models_.documents.openFile(QUrl::fromLocalFile(standardisedPath(entry.file)), std::max<qint64>(entry.line, 1));
}

const QList<QuelboProfilerEntry> &QuelboProfilerSurface::memoisedEntries()
{
    // The list is shared with the model until it changes, so an unchanged
    // list is recognised without walking it.
    const auto &entries = models_.results.state().profilerEntries;
    // The list is identified by the address and size of its storage. That is reliable only because
    // kept_ shares the storage: while it is held, the address cannot be reused for another list,
    // and a model that edits its list in place has to detach to a new address first.
    const FilterKey key{entries.constData(), entries.size(), searchText_, projectFilesOnly_, sort_, prefix_};
    // filterKey_ starts out empty, so the first call always computes, even for an empty list.
    if (filterKey_ != key) {
        filterKey_ = key;
        kept_ = entries;
        filtered_ = filteredEntries(entries, searchText_, projectFilesOnly_, sort_, prefix_);
        // A new order resets the list: the current row is found again by its key.
        const int current = table_->currentRow();
        // The key has to be read before setEntries() replaces the rows, since afterwards the old
        // row number may stand for another entry.
        const std::optional<QString> currentKey = current >= 0 ? std::optional(rows_->keyAt(current)) : std::nullopt;
        rows_->setEntries(filtered_, prefix_, [this](const QuelboProfilerEntry &entry) { return isProjectFile(entry.file, prefix_); });
        // A current row that survived is left alone, and an entry the new filter has dropped
        // leaves the table without one.
        if (currentKey && table_->currentRow() < 0)
            if (const auto row = rows_->rowOf(*currentKey))
                table_->setCurrentRow(*row);
    }
    // The reference points at the member, so its contents change with the next call that finds a
    // different key.
    return filtered_;
}

void QuelboProfilerSurface::applyColors()
{
    builtInk_ = ink();
    bar_->applyColors(ink());
    pages_->applyColors(ink());
    QuelboDockStyle::styleTextArea(table_, ink());
    delegate_->setInk(ink());
    QuelboDockStyle::styleField(search_, ink(), QuelboStyle::font(QuelboTextSize::body), true);
    filterBar_->setColours(ink().colour(QuelboColourRole::hairline));
    // The cast holds because columns_ is only ever given a ColumnHeader; the member is a plain
    // QWidget since that type is local to this file.
    static_cast<ColumnHeader *>(columns_)->ink = ink();
    columns_->update();
    QuelboDockStyle::setTextColour(summary_, ink().colour(QuelboColourRole::muted));
    QuelboDockStyle::styleCheckBox(projectOnly_, ink(), QuelboStyle::font(QuelboTextSize::footnote));
    table_->viewport()->update();
}

void QuelboProfilerSurface::refresh()
{
    // Restyling is skipped unless the ink differs from the one last applied, so ordinary model
    // changes do not touch the styles.
    if (!(builtInk_ == ink()))
        applyColors();
    const auto &results = models_.results.state();
    // Runs whichever page is showing, so the badge counts the rows that pass the filters: with 200
    // entries and 12 matches it reads 12, also beside the raw output.
    const auto &filtered = memoisedEntries();
    bar_->setShowOutput(showOutput_);
    bar_->setBadge(QString::number(filtered.size()));
    summary_->setText(summaryText(results.profilerDuration, results.profilerTotalCalls));
    run_->setEnabled(!results.profilerRunning);

    // The order of these cases is their priority. A run in progress hides everything else, even
    // with the output switch on, and the raw output comes before the empty page and the table.
    if (results.profilerRunning) {
        content_ = Content::running;
        pages_->showRunning();
    } else if (showOutput_) {
        content_ = Content::output;
        pages_->showOutput(rawOutputText(results.profilerOutput, results.profilerDuration, !results.profilerEntries.isEmpty()));
    } else if (results.profilerEntries.isEmpty()) {
        // Reached only when the model's complete list is empty. A search without matches still
        // shows the table page, so its filter bar stays at hand to undo the search.
        content_ = Content::empty;
        // Output from a run that left no statistics takes the place of the message, so an error
        // printed there can be read.
        pages_->showEmpty(results.profilerOutput.isEmpty() ? QStringLiteral("No profiling session yet.") : results.profilerOutput,
                          QStringLiteral("Profile active configuration"),
                          [this] { models_.tools.runProfiler(); },
                          QStringLiteral("Profiler uses Python cProfile and does not modify your project."));
    } else {
        content_ = Content::table;
        pages_->showPage(tablePage_);
    }
}
