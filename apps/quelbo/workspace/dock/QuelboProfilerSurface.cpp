#include "QuelboProfilerSurface.h"

#include "QuelboDockBar.h"
#include "QuelboDockStyle.h"
#include "QuelboPaintedRowList.h"
#include "QuelboResultsHeader.h"
#include "QuelboResultsPages.h"

#include "apps/quelbo/foundation/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/run/QuelboToolRunController.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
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
// At least 29 points, and tall enough for a name over its location.
int rowHeight()
{
    const qreal lines = QFontMetricsF(QuelboStyle::font(QuelboTextSize::body, QFont::Medium)).height() + 1
        + QFontMetricsF(QuelboStyle::font(QuelboTextSize::caption, QFont::Normal, true)).height();
    return std::max(29, int(std::ceil(lines)) + 4);
}
constexpr qreal kInset = 9, kSpacing = 8, kCallsWidth = 64, kSelfWidth = 72, kCumulativeWidth = 82;

// The trailing columns of the header and the rows, and the function column before them.
struct Columns {
    QRectF function, calls, self, cumulative;
};

Columns columns(const QRectF &rect)
{
    Columns c;
    qreal right = rect.right() - kInset;
    c.cumulative = QRectF(right - kCumulativeWidth, rect.top(), kCumulativeWidth, rect.height());
    right -= kCumulativeWidth + kSpacing;
    c.self = QRectF(right - kSelfWidth, rect.top(), kSelfWidth, rect.height());
    right -= kSelfWidth + kSpacing;
    c.calls = QRectF(right - kCallsWidth, rect.top(), kCallsWidth, rect.height());
    right -= kCallsWidth + kSpacing;
    c.function = QRectF(rect.left() + kInset, rect.top(), std::max<qreal>(right - rect.left() - kInset, 0), rect.height());
    return c;
}

void drawText(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &colour,
              Qt::Alignment alignment, Qt::TextElideMode elide = Qt::ElideRight)
{
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(rect, int(alignment) | Qt::TextSingleLine,
                     QFontMetrics(font).elidedText(text, elide, int(std::ceil(rect.width()))));
}

// The titles over the table's columns; plain text, not buttons.
class ColumnHeader : public QWidget {
public:
    explicit ColumnHeader(QWidget *parent) : QWidget(parent) { setFixedHeight(24); }
    QuelboChromeColors ink;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRectF body(0, 0, width(), height() - 1);
        const Columns c = columns(body);
        const QFont font = QuelboStyle::font(QuelboTextSize::caption, QFont::DemiBold);
        const QColor colour = ink.tertiaryText();
        drawText(painter, c.function, QStringLiteral("Function"), font, colour, Qt::AlignLeft | Qt::AlignVCenter);
        drawText(painter, c.calls, QStringLiteral("Calls"), font, colour, Qt::AlignRight | Qt::AlignVCenter);
        drawText(painter, c.self, QStringLiteral("Self"), font, colour, Qt::AlignRight | Qt::AlignVCenter);
        drawText(painter, c.cumulative, QStringLiteral("Cumulative"), font, colour, Qt::AlignRight | Qt::AlignVCenter);
        QuelboChromePainting::drawBottomRule(painter, QRectF(rect()), ink.hairline());
    }
};
} // namespace

const QList<QuelboProfilerSurface::Sort> QuelboProfilerSurface::allSorts{Sort::cumulative, Sort::total, Sort::calls};

const QStringList QuelboProfilerSurface::nonProjectDirectoryNames{
    QStringLiteral(".venv"),         QStringLiteral("venv"),           QStringLiteral("site-packages"),
    QStringLiteral("dist-packages"), QStringLiteral("__pypackages__"), QStringLiteral("node_modules")};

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

QString QuelboProfilerSurface::projectPrefix(const QUrl &projectURL)
{
    const QString path = QDir::cleanPath(QDir::current().absoluteFilePath(projectURL.toLocalFile()));
    return path.endsWith(u'/') ? path : path + u'/';
}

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
    const QString query = searchText.trimmed().toLower();
    QList<QuelboProfilerEntry> kept;
    for (const QuelboProfilerEntry &entry : entries) {
        if (projectFilesOnly) {
            const QString path = standardisedPath(entry.file);
            if (path.isEmpty() || !path.startsWith(prefix))
                continue;
            const QStringList components = path.split(u'/', Qt::SkipEmptyParts);
            if (std::any_of(components.begin(), components.end(),
                            [](const QString &name) { return nonProjectDirectoryNames.contains(name); }))
                continue;
        }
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

QString QuelboProfilerSurface::formattedTime(double seconds)
{
    if (seconds >= 1)
        return QString::asprintf("%.3fs", seconds);
    return QString::asprintf("%.1fms", seconds * 1000);
}

QString QuelboProfilerSurface::callsText(const QuelboProfilerEntry &entry)
{
    if (entry.calls == entry.primitiveCalls)
        return QString::number(entry.calls);
    return QString::number(entry.calls) + u'/' + QString::number(entry.primitiveCalls);
}

QString QuelboProfilerSurface::locationText(const QuelboProfilerEntry &entry, const QString &prefix)
{
    const QString file = entry.file.startsWith(prefix) ? entry.file.mid(prefix.size()) : entry.file;
    return file + u':' + QString::number(entry.line);
}

QString QuelboProfilerSurface::summaryText(std::optional<double> duration, qint64 totalCalls)
{
    if (!duration)
        return QStringLiteral("Python cProfile");
    return formattedTime(*duration) + QStringLiteral(" \u00b7 ") + QString::number(totalCalls) + QStringLiteral(" calls");
}

QString QuelboProfilerSurface::rawOutputText(const QString &output, std::optional<double> duration, bool hasEntries)
{
    if (!output.isEmpty())
        return output;
    if (!duration && !hasEntries)
        return QStringLiteral("No profiling session yet. Choose Run to profile the active run configuration.");
    return QStringLiteral("The profiled program produced no output.");
}

QuelboProfilerSurface::QuelboProfilerSurface(QuelboWorkspaceSession &session, QWidget *parent)
    : QuelboWorkspaceViewBase(session, parent)
    , prefix_(projectPrefix(session.model().projectURL()))
    , builtInk_(ink())
{
    QuelboWorkspaceModel &model = session.model();
    refreshOn(model.toolResults(), &QuelboToolResultsModel::changed);
    refreshOn(model.helperStatus(), &QuelboHelperStatusModel::changed);
    setAccessibleName(QStringLiteral("Profiler"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new QuelboResultsHeader(ink(), QStringLiteral("Call statistics"), [this](bool show) { setShowOutput(show); }, this);
    summary_ = bar_->addSummary();
    run_ = bar_->addButton(QStringLiteral("Run"), true);
    connect(run_, &QPushButton::clicked, this, [this] { this->tools().runProfiler(); });
    column->addWidget(bar_);

    pages_ = new QuelboResultsPages(session, ink(), QStringLiteral("Profiling the active run configuration\u2026"), QString(), this);
    column->addWidget(pages_, 1);

    tablePage_ = new QWidget(pages_);
    auto *table = new QVBoxLayout(tablePage_);
    table->setContentsMargins(0, 0, 0, 0);
    table->setSpacing(0);
    filterBar_ = new QuelboDockBar(35, 9, 8, QuelboDockBar::Rule::bottom, tablePage_);
    filterBar_->row()->setContentsMargins(QuelboSpacing::regular, QuelboSpacing::small, QuelboSpacing::regular, QuelboSpacing::small);
    search_ = new QLineEdit(filterBar_);
    search_->setPlaceholderText(QStringLiteral("Search functions or files"));
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString &text) {
        searchText_ = text;
        refreshNow();
    });
    filterBar_->row()->addWidget(search_, 1);
    projectOnly_ = new QCheckBox(QStringLiteral("Project files only"), filterBar_);
    projectOnly_->setChecked(true);
    connect(projectOnly_, &QCheckBox::toggled, this, [this](bool on) {
        projectFilesOnly_ = on;
        refreshNow();
    });
    filterBar_->row()->addWidget(projectOnly_);
    sortMenu_ = new QComboBox(filterBar_);
    sortMenu_->setAccessibleName(QStringLiteral("Sort"));
    sortMenu_->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    sortMenu_->setFixedWidth(112);
    for (Sort sort : allSorts)
        sortMenu_->addItem(rawValue(sort), rawValue(sort));
    connect(sortMenu_, &QComboBox::currentIndexChanged, this, [this](int) {
        if (const auto sort = sortFromRawValue(sortMenu_->currentData().toString())) {
            sort_ = *sort;
            refreshNow();
        }
    });
    filterBar_->row()->addWidget(sortMenu_);
    table->addWidget(filterBar_);
    columns_ = new ColumnHeader(tablePage_);
    table->addWidget(columns_);
    rows_ = new QuelboPaintedRowList(rowHeight(), 1, 0, [this](QPainter &painter, const QRect &rect, int index) {
        paintRow(painter, rect, index);
    }, tablePage_);
    rows_->setAccessibleName(QStringLiteral("Call statistics"));
    connect(rows_, &QuelboPaintedRowList::rowDoubleClicked, this, [this](int index) {
        if (index >= 0 && index < filtered_.size())
            openCallSite(filtered_[index]);
    });
    table->addWidget(rows_, 1);
    pages_->addPage(tablePage_);
    applyColors();
    refreshNow();
}

void QuelboProfilerSurface::setShowOutput(bool show)
{
    showOutput_ = show;
    refreshNow();
}

QString QuelboProfilerSurface::summary() const { return summary_->text(); }

QPlainTextEdit *QuelboProfilerSurface::outputView() const { return pages_->outputView(); }

QuelboActionEmptyState *QuelboProfilerSurface::emptyStateView() const { return pages_->emptyState(); }

void QuelboProfilerSurface::openCallSite(const QuelboProfilerEntry &entry)
{
    if (!isProjectFile(entry.file, prefix_))
        return;
    model().documentsModel().openFile(QUrl::fromLocalFile(standardisedPath(entry.file)), std::max<qint64>(entry.line, 1));
}

const QList<QuelboProfilerEntry> &QuelboProfilerSurface::memoisedEntries()
{
    // The list is shared with the model until it changes, so an unchanged
    // list is recognised without walking it.
    const auto &entries = model().results().profilerEntries;
    const FilterKey key{entries.constData(), entries.size(), searchText_, projectFilesOnly_, sort_, prefix_};
    if (filterKey_ != key) {
        filterKey_ = key;
        kept_ = entries;
        filtered_ = filteredEntries(entries, searchText_, projectFilesOnly_, sort_, prefix_);
        QList<QuelboPaintedRowList::Row> rows;
        rows.reserve(filtered_.size());
        for (const QuelboProfilerEntry &entry : filtered_)
            rows.append({entry.file + u':' + QString::number(entry.line) + u':' + entry.function,
                         isProjectFile(entry.file, prefix_) ? QStringLiteral("Double-click to open this call site") : entry.file,
                         true});
        rows_->setRows(rows);
    }
    return filtered_;
}

void QuelboProfilerSurface::applyColors()
{
    builtInk_ = ink();
    bar_->applyColors(ink());
    pages_->applyColors(ink());
    QuelboDockStyle::styleTextArea(rows_, ink());
    QuelboDockStyle::styleField(search_, ink(), QuelboStyle::font(QuelboTextSize::body), true);
    filterBar_->setColours(ink().hairline());
    static_cast<ColumnHeader *>(columns_)->ink = ink();
    columns_->update();
    QuelboDockStyle::setTextColour(summary_, ink().secondaryText());
    QuelboDockStyle::styleCheckBox(projectOnly_, ink(), QuelboStyle::font(QuelboTextSize::footnote));
    rows_->viewport()->update();
}

void QuelboProfilerSurface::paintRow(QPainter &painter, const QRect &rect, int index) const
{
    if (index < 0 || index >= filtered_.size())
        return;
    const QuelboProfilerEntry &entry = filtered_[index];
    const Columns c = columns(QRectF(rect));
    // The name over its location, the pair centred in the row.
    const QFont nameFont = QuelboStyle::font(QuelboTextSize::body, QFont::Medium);
    const QFont locationFont = QuelboStyle::font(QuelboTextSize::caption, QFont::Normal, true);
    const qreal nameHeight = QFontMetricsF(nameFont).height(), locationHeight = QFontMetricsF(locationFont).height();
    const qreal top = rect.top() + (rect.height() - (nameHeight + 1 + locationHeight)) / 2;
    const QRectF function(c.function.left(), top, c.function.width(), nameHeight);
    const QRectF location(c.function.left(), top + nameHeight + 1, c.function.width(), locationHeight);
    drawText(painter, function, entry.function, nameFont, ink().primaryText(), Qt::AlignLeft | Qt::AlignVCenter);
    drawText(painter, location, locationText(entry, prefix_), locationFont, ink().tertiaryText(), Qt::AlignLeft | Qt::AlignVCenter,
             Qt::ElideMiddle);
    const QFont numbers = QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true);
    drawText(painter, c.calls, callsText(entry), numbers, ink().secondaryText(), Qt::AlignRight | Qt::AlignVCenter);
    drawText(painter, c.self, formattedTime(entry.totalTime), numbers, ink().secondaryText(), Qt::AlignRight | Qt::AlignVCenter);
    drawText(painter, c.cumulative, formattedTime(entry.cumulativeTime), numbers, ink().secondaryText(),
             Qt::AlignRight | Qt::AlignVCenter);
    painter.fillRect(QRectF(rect.left(), rect.bottom() + 1, rect.width(), 1), ink().hairline());
}

void QuelboProfilerSurface::refresh()
{
    if (!(builtInk_ == ink()))
        applyColors();
    const auto &results = model().results();
    const auto &filtered = memoisedEntries();
    bar_->setShowOutput(showOutput_);
    bar_->setBadge(QString::number(filtered.size()));
    summary_->setText(summaryText(results.profilerDuration, results.profilerTotalCalls));
    run_->setEnabled(!results.profilerRunning);

    if (results.profilerRunning) {
        content_ = Content::running;
        pages_->showRunning();
    } else if (showOutput_) {
        content_ = Content::output;
        pages_->showOutput(rawOutputText(results.profilerOutput, results.profilerDuration, !results.profilerEntries.isEmpty()));
    } else if (results.profilerEntries.isEmpty()) {
        content_ = Content::empty;
        pages_->showEmpty(results.profilerOutput.isEmpty() ? QStringLiteral("No profiling session yet.") : results.profilerOutput,
                          QStringLiteral("Profile active configuration"),
                          [this] { tools().runProfiler(); },
                          QStringLiteral("Profiler uses Python cProfile and does not modify your project."));
    } else {
        content_ = Content::table;
        pages_->showPage(tablePage_);
    }
}
