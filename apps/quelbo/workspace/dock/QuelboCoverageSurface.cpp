#include "QuelboCoverageSurface.h"

#include "QuelboDockBar.h"
#include "QuelboDockStyle.h"
#include "QuelboPaintedRowList.h"
#include "QuelboResultsHeader.h"
#include "QuelboResultsPages.h"

#include "apps/quelbo/editor/native/QuelboEditorEngineManager.h"
#include "apps/quelbo/foundation/QuelboIcons.h"
#include "apps/quelbo/foundation/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/run/QuelboRunController.h"
#include "apps/quelbo/workspace/run/QuelboToolRunController.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <charconv>

namespace {
// Calls `clicked` when the watched widget is clicked with the left button.
class QuelboClickFilter final : public QObject {
public:
    QuelboClickFilter(QObject *parent, std::function<void()> clicked) : QObject(parent), clicked_(std::move(clicked)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            clicked_();
        return false;
    }

private:
    std::function<void()> clicked_;
};
} // namespace

namespace {
const QString kTotal = QStringLiteral("TOTAL");
constexpr int kRowHeight = 24;

// The columns of a report row, right to left from the trailing edge.
struct RowColumns {
    QRectF symbol, name, missed, bar, percent, missing;
};

RowColumns rowColumns(const QRectF &rect, qreal missedWidth)
{
    constexpr qreal inset = 9, spacing = 8;
    RowColumns columns;
    qreal right = rect.right() - inset;
    columns.missing = QRectF(right - 90, rect.top(), 90, rect.height());
    right -= 90 + spacing;
    columns.percent = QRectF(right - 35, rect.top(), 35, rect.height());
    right -= 35 + spacing;
    columns.bar = QRectF(right - 64, rect.center().y() - 2, 64, 4);
    right -= 64 + spacing;
    columns.missed = QRectF(right - missedWidth, rect.top(), missedWidth, rect.height());
    right -= missedWidth + spacing + 8; // the flexible gap is at least 8 points
    const qreal left = rect.left() + inset;
    columns.symbol = QRectF(left, rect.top(), 14, rect.height());
    columns.name = QRectF(left + 14 + spacing, rect.top(), std::max<qreal>(right - (left + 14 + spacing), 0), rect.height());
    return columns;
}

void drawText(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &colour,
              Qt::Alignment alignment = Qt::AlignLeft)
{
    painter.setFont(font);
    painter.setPen(colour);
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideMiddle, int(rect.width()));
    painter.drawText(rect, int(alignment | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}
} // namespace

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
    case Band::middle: return ink.palette.gold;
    case Band::low: break;
    }
    return ink.colour(QuelboColourRole::error);
}

bool QuelboCoverageSurface::isTotal(const QuelboCoverageEntry &entry) { return entry.name == kTotal; }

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
    if (parts.isEmpty())
        return 1;
    // Spaces and tabs only; then an optional sign and digits, nothing else.
    QString text = parts.first();
    qsizetype from = 0, to = text.size();
    while (from < to && (text[from] == u' ' || text[from] == u'\t'))
        ++from;
    while (to > from && (text[to - 1] == u' ' || text[to - 1] == u'\t'))
        --to;
    QByteArray digits = text.mid(from, to - from).toLatin1();
    if (digits.startsWith('+'))
        digits.remove(0, 1);
    if (digits.isEmpty() || digits.startsWith('+'))
        return 1;
    qint64 value = 0;
    const auto [end, error] = std::from_chars(digits.constData(), digits.constData() + digits.size(), value);
    if (error != std::errc() || end != digits.constData() + digits.size())
        return 1;
    return value;
}

QUrl QuelboCoverageSurface::location(const QUrl &projectURL, const QString &name)
{
    if (name.startsWith(u'/'))
        return QUrl::fromLocalFile(name);
    return QUrl::fromLocalFile(projectURL.toLocalFile() + u'/' + name);
}

QuelboCoverageSurface::QuelboCoverageSurface(QuelboWorkspaceSession &session, QWidget *parent)
    : QuelboCoverageSurface(session, QuelboEditorEngineManager::shared(), parent)
{
    QuelboWorkspaceModel &model = session.model();
    refreshOn(model.toolResults(), &QuelboToolResultsModel::changed);
    refreshOn(model.helperStatus(), &QuelboHelperStatusModel::changed);
}

QuelboCoverageSurface::QuelboCoverageSurface(QuelboWorkspaceSession &session, QuelboEditorEngineManager &engines,
                                             QWidget *parent)
    : QuelboWorkspaceViewBase(session, parent)
    , engines_(engines)
    , builtInk_(ink())
{
    setAccessibleName(QStringLiteral("Coverage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new QuelboResultsHeader(ink(), QStringLiteral("Report"), [this](bool show) { setShowOutput(show); }, this);
    summary_ = bar_->addSummary();
    run_ = bar_->addButton(QStringLiteral("Run"), true);
    connect(run_, &QPushButton::clicked, this, [this] { this->tools().runCoverage(); });
    column->addWidget(bar_);

    auto *editorBar = new QuelboDockBar(27, 9, 8, QuelboDockBar::Rule::bottom, this);
    editorBar_ = editorBar;
    editorSwitch_ = new QCheckBox(QStringLiteral("Show Coverage in Editor"), editorBar);
    connect(editorSwitch_, &QCheckBox::toggled, this, [this](bool on) {
        if (this->model().results().showCoverageInEditor == on)
            return;
        this->model().toolResults().setShowCoverageInEditor(on);
    });
    editorBar->row()->addWidget(editorSwitch_);
    editorBar->row()->addStretch(1);
    hint_ = QuelboDockStyle::label(QString(), QuelboStyle::font(QuelboTextSize::caption), ink().tertiaryText(), editorBar);
    // While the web editor is in force the hint leads to the setting that
    // changes it: Settings at Editing.
    hint_->installEventFilter(new QuelboClickFilter(hint_, [this] {
        if (engines_.selectedEngine() == QuelboEditorEngine::native)
            return;
        if (const auto &show = QuelboWorkspaceSurfaceFactories::shared().showApplicationSettings)
            show(QStringLiteral("editor"));
    }));
    editorBar->row()->addWidget(hint_);
    column->addWidget(editorBar);

    pages_ = new QuelboResultsPages(session, ink(), QStringLiteral("Collecting coverage\u2026"),
                                    QStringLiteral("Coverage needs project setup"), this);
    column->addWidget(pages_, 1);
    report_ = new QuelboPaintedRowList(kRowHeight, 1, 4, [this](QPainter &painter, const QRect &rect, int index) {
        paintRow(painter, rect, index);
    }, pages_);
    report_->setAccessibleName(QStringLiteral("Coverage report"));
    connect(report_, &QuelboPaintedRowList::rowClicked, this, [this](int index) {
        if (index >= 0 && index < shown_.size())
            open(shown_[index]);
    });
    pages_->addPage(report_);
    connect(&engines_, &QuelboEditorEngineManager::changed, this, &QuelboCoverageSurface::scheduleRefresh);
    applyColors();
    refreshNow();
}

void QuelboCoverageSurface::setShowOutput(bool show)
{
    showOutput_ = show;
    refreshNow();
}

QString QuelboCoverageSurface::summaryText() const { return summary_->text(); }

QString QuelboCoverageSurface::hintText() const { return hint_->text(); }

QPlainTextEdit *QuelboCoverageSurface::outputView() const { return pages_->outputView(); }

QuelboActionEmptyState *QuelboCoverageSurface::emptyStateView() const { return pages_->emptyState(); }

void QuelboCoverageSurface::open(const QuelboCoverageEntry &entry)
{
    if (isTotal(entry))
        return;
    model().documentsModel().openFile(location(model().projectURL(), entry.name), firstMissingLine(entry.missingLines));
}

void QuelboCoverageSurface::applyColors()
{
    builtInk_ = ink();
    bar_->applyColors(ink());
    pages_->applyColors(ink());
    QuelboDockStyle::styleTextArea(report_, ink());
    static_cast<QuelboDockBar *>(editorBar_)->setColours(Qt::transparent, QuelboChromeColors::withOpacity(ink().palette.panel, 0.45));
    QuelboDockStyle::setTextColour(summary_, ink().secondaryText());
    QuelboDockStyle::setTextColour(hint_, ink().tertiaryText());
    QuelboDockStyle::styleCheckBox(editorSwitch_, ink(), QuelboStyle::font(QuelboTextSize::footnote));
    report_->viewport()->update();
}

void QuelboCoverageSurface::paintRow(QPainter &painter, const QRect &rect, int index) const
{
    if (index < 0 || index >= shown_.size())
        return;
    const QuelboCoverageEntry &entry = shown_[index];
    const bool total = isTotal(entry);
    const QColor colour = percentColour(entry.percent, ink());
    const QFont missedFont = QuelboStyle::font(QuelboTextSize::caption, QFont::Normal, true);
    const QString missed = QString::number(entry.missed) + u'/' + QString::number(entry.statements) + QStringLiteral(" missed");
    const RowColumns columns = rowColumns(QRectF(rect), QFontMetricsF(missedFont).horizontalAdvance(missed));
    painter.setRenderHint(QPainter::Antialiasing);
    QuelboChromePainting::drawSymbol(painter, report_, columns.symbol,
                                     total ? QuelboIcon("sum") : QuelboIcon("doc.text"), colour, 12);
    drawText(painter, columns.name, entry.name, QuelboStyle::font(QuelboTextSize::body, total ? QFont::DemiBold : QFont::Normal),
             ink().primaryText());
    drawText(painter, columns.missed, missed, missedFont, ink().tertiaryText());
    QuelboChromePainting::fillRounded(painter, columns.bar, 2, ink().dividerLine());
    const qreal filled = columns.bar.width() * std::clamp<qint64>(entry.percent, 0, 100) / 100.0;
    if (filled > 0)
        QuelboChromePainting::fillRounded(painter, QRectF(columns.bar.topLeft(), QSizeF(filled, columns.bar.height())), 2, colour);
    drawText(painter, columns.percent, QString::number(entry.percent) + u'%', QuelboStyle::font(10, QFont::Normal, true),
             colour, Qt::AlignRight);
    drawText(painter, columns.missing, entry.missingLines.isEmpty() ? QStringLiteral("\u2014") : entry.missingLines, missedFont,
             ink().tertiaryText());
}

void QuelboCoverageSurface::refresh()
{
    if (!(builtInk_ == ink()))
        applyColors();
    const auto &results = model().results();
    const auto need = execution().projectNeed(QuelboProjectNeedAction::coverage(),
                                                                                 results.coverageOutput);
    const bool native = engines_.selectedEngine() == QuelboEditorEngine::native;

    bar_->setShowOutput(showOutput_);
    bar_->setBadge(QString::number(results.coverageEntries.size()));
    summary_->setText(coverageSummary(results.coverageEntries));
    run_->setEnabled(!results.coverageRunning && !need);
    run_->setToolTip(need ? need->message() : QStringLiteral("Collect project coverage"));

    {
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

    if (results.coverageRunning) {
        content_ = Content::running;
        pages_->showRunning();
    } else if (showOutput_) {
        content_ = Content::output;
        pages_->showOutput(results.coverageOutput);
    } else if (!results.coverageEntries.isEmpty()) {
        content_ = Content::report;
        if (!(shown_ == results.coverageEntries)) {
            shown_ = results.coverageEntries;
            QList<QuelboPaintedRowList::Row> rows;
            rows.reserve(shown_.size());
            for (const QuelboCoverageEntry &entry : shown_)
                rows.append({entry.name, QString(), !isTotal(entry)});
            report_->setRows(rows);
        }
        pages_->showPage(report_);
    } else if (!need) {
        content_ = Content::empty;
        pages_->showEmpty(results.coverageOutput.isEmpty() ? QStringLiteral("No coverage report yet.") : results.coverageOutput,
                          QStringLiteral("Run coverage"), [this] { tools().runCoverage(); });
    } else {
        content_ = Content::need;
        pages_->showNeed(*need);
    }
}
