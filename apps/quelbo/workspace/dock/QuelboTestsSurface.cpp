#include "QuelboTestsSurface.h"

#include "QuelboDockStyle.h"
#include "QuelboResultsHeader.h"
#include "QuelboResultsPages.h"

#include "apps/quelbo/foundation/QuelboIcons.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/run/QuelboRunController.h"
#include "apps/quelbo/workspace/run/QuelboToolRunController.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using QuelboDockStyle::failureColour;
using QuelboDockStyle::label;
using QuelboDockStyle::passColour;

// One result: a click opens it, the context menu runs it alone.
class ResultRow : public QWidget {
public:
    ResultRow(std::function<void()> open, QString runTitle, std::function<void()> run, QWidget *parent)
        : QWidget(parent)
        , open_(std::move(open))
        , runTitle_(std::move(runTitle))
        , run_(std::move(run))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            open_();
    }
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        QMenu menu(this);
        menu.addAction(runTitle_, this, [this] { run_(); });
        menu.exec(event->globalPos());
    }

private:
    std::function<void()> open_;
    QString runTitle_;
    std::function<void()> run_;
};

} // namespace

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
    case StatusClass::pass: return passColour();
    case StatusClass::failure: return failureColour();
    case StatusClass::other: break;
    }
    return ink.palette.gold;
}

QString QuelboTestsSurface::durationText(double seconds)
{
    return QLocale().toString(seconds, 'f', 2) + u's';
}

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

QuelboTestsSurface::QuelboTestsSurface(QuelboWorkspaceSession &session, QWidget *parent)
    : QuelboWorkspaceViewBase(session, parent)
    , builtInk_(ink())
{
    QuelboWorkspaceModel &model = session.model();
    refreshOnWorkspaceChanges();
    refreshOn(model.toolResults(), &QuelboToolResultsModel::changed);
    refreshOn(model.helperStatus(), &QuelboHelperStatusModel::changed);
    setAccessibleName(QStringLiteral("Tests"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new QuelboResultsHeader(ink(), QStringLiteral("Results"), [this](bool show) { setShowOutput(show); }, this);
    for (int i = 0; i < 4; ++i)
        summary_.append(bar_->addSummary());
    rerun_ = bar_->addButton(QStringLiteral("Rerun Failed"), false);
    rerun_->setToolTip(QStringLiteral("Run pytest --last-failed"));
    run_ = bar_->addButton(QStringLiteral("Run"), true);
    connect(rerun_, &QPushButton::clicked, this, [this] { this->tools().rerunFailedTests(); });
    connect(run_, &QPushButton::clicked, this,
            [this] { this->tools().runAllTests(); });
    column->addWidget(bar_);

    pages_ = new QuelboResultsPages(session, ink(), QStringLiteral("Running tests\u2026"), QStringLiteral("Tests need project setup"),
                                    this);
    column->addWidget(pages_, 1);
    auto *scroll = new QScrollArea(pages_);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listPage_ = scroll;
    auto *rows = new QWidget(scroll);
    rows->setAutoFillBackground(false);
    rowsLayout_ = new QVBoxLayout(rows);
    rowsLayout_->setContentsMargins(0, 4, 0, 4);
    rowsLayout_->setSpacing(1);
    scroll->setWidget(rows);
    pages_->addPage(listPage_);
    applyColors();
    refreshNow();
}

QuelboTestsSurface::~QuelboTestsSurface() = default;

void QuelboTestsSurface::setShowOutput(bool show)
{
    showOutput_ = show;
    refreshNow();
}

QStringList QuelboTestsSurface::summaryTexts() const
{
    QStringList texts;
    for (const QLabel *part : summary_)
        if (!part->isHidden())
            texts << part->text();
    return texts;
}

QPlainTextEdit *QuelboTestsSurface::outputView() const { return pages_->outputView(); }

QuelboActionEmptyState *QuelboTestsSurface::emptyStateView() const { return pages_->emptyState(); }

QWidget *QuelboTestsSurface::row(const QString &id) const
{
    const qsizetype index = shownIDs_.indexOf(id);
    return index < 0 ? nullptr : rowsLayout_->itemAt(int(index))->widget();
}

void QuelboTestsSurface::open(const QuelboTestCaseResult &result)
{
    const QUrl file = QUrl::fromLocalFile(model().projectURL().toLocalFile() + u'/' + result.relativePath);
    model().documentsModel().openFile(file, result.line.value_or(1));
}

QuelboTestsSurface::Counts QuelboTestsSurface::memoisedCounts()
{
    // The header counts the last run's results only (a run of one test
    // leaves the others' rows in the list). The list is shared with the model
    // until it changes, so an unchanged list is recognised without walking it.
    const auto &results = model().results().lastTestRunResults;
    if (!(results.constData() == countedResults_.constData() && results.size() == countedResults_.size())) {
        countedResults_ = results;
        counts_ = counts(results);
    }
    return counts_;
}

void QuelboTestsSurface::applyColors()
{
    builtInk_ = ink();
    bar_->applyColors(ink());
    pages_->applyColors(ink());
    QuelboDockStyle::styleTextArea(static_cast<QScrollArea *>(listPage_), ink());
    static_cast<QScrollArea *>(listPage_)->widget()->setAutoFillBackground(false);
    shownResults_.clear(); // rows take the new colours
}

void QuelboTestsSurface::rebuildRows(const QList<QuelboTestCaseResult> &results)
{
    if (results == shownResults_)
        return;
    shownResults_ = results;
    shownIDs_.clear();
    clearLayout(rowsLayout_);
    QWidget *parent = static_cast<QScrollArea *>(listPage_)->widget();
    for (const QuelboTestCaseResult &result : results) {
        auto *row = new ResultRow([this, result] { open(result); }, QStringLiteral("Run ") + result.name,
                                  [this, result] { tools().runTest(result.id); }, parent);
        row->setAccessibleName(result.name);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(9, 0, 9, 0);
        line->setSpacing(7);
        const QColor colour = statusColour(result.status, ink());
        auto *symbol = new QLabel(row);
        symbol->setFixedWidth(14);
        QPixmap pixmap = QPixmap::fromImage(QuelboIcons::render(statusSymbol(result.status), colour, int(13 * devicePixelRatioF())));
        pixmap.setDevicePixelRatio(devicePixelRatioF());
        symbol->setPixmap(pixmap);
        line->addWidget(symbol);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        QLabel *name = label(result.name, QuelboChromePainting::font(11.5), ink().primaryText(), row);
        QLabel *path = label(result.relativePath, QuelboChromePainting::font(9.5), ink().tertiaryText(), row);
        texts->addWidget(name);
        texts->addWidget(path);
        line->addLayout(texts, 1);
        // 26 high, unless the two lines need more: squeezed, they lose their
        // descenders ("test_a" reads "test a").
        row->setFixedHeight(std::max(26, name->sizeHint().height() + texts->spacing() + path->sizeHint().height()));
        line->addSpacing(8);
        if (result.duration)
            line->addWidget(label(durationText(*result.duration), QuelboChromePainting::font(9.5, QFont::Normal, true),
                                      ink().tertiaryText(), row));
        line->addWidget(label(result.status, QuelboChromePainting::font(9.5, QFont::DemiBold), colour, row));
        rowsLayout_->addWidget(row);
        shownIDs_ << result.id;
    }
    rowsLayout_->addStretch(1);
}

void QuelboTestsSurface::refresh()
{
    if (!(builtInk_ == ink()))
        applyColors();
    const auto &results = model().results();
    const auto need = execution().projectNeed(QuelboProjectNeedAction::tests(), results.testOutput);
    const Counts counted = memoisedCounts();

    bar_->setShowOutput(showOutput_);
    bar_->setBadge(QString::number(results.testResults.size()));
    summary_[0]->setText(QString::number(results.lastTestRunResults.size()) + QStringLiteral(" tests"));
    summary_[1]->setText(QString::number(counted.passed) + QStringLiteral(" passed"));
    summary_[1]->setVisible(counted.passed > 0);
    summary_[2]->setText(QString::number(counted.failed) + QStringLiteral(" failed"));
    summary_[2]->setVisible(counted.failed > 0);
    summary_[3]->setText(results.testExitCode ? QStringLiteral("exit ") + QString::number(*results.testExitCode) : QString());
    summary_[3]->setVisible(results.testExitCode.has_value());
    const QColor colours[] = {ink().secondaryText(), passColour(), failureColour(), ink().tertiaryText()};
    for (int i = 0; i < 4; ++i)
        QuelboDockStyle::setTextColour(summary_[i], colours[i]);
    rerun_->setEnabled(!results.testsRunning && tools().hasFailedTests() && !need);
    run_->setEnabled(!results.testsRunning && !need);
    run_->setToolTip(need ? need->message() : QStringLiteral("Run project tests"));

    if (results.testsRunning) {
        content_ = Content::running;
        pages_->showRunning();
    } else if (showOutput_) {
        content_ = Content::output;
        pages_->showOutput(results.testOutput);
    } else if (!results.testResults.isEmpty()) {
        content_ = Content::results;
        rebuildRows(results.testResults);
        pages_->showPage(listPage_);
    } else if (!need) {
        content_ = Content::empty;
        pages_->showEmpty(results.testOutput.isEmpty() ? QStringLiteral("No test run yet.") : results.testOutput,
                          QStringLiteral("Run project tests"),
                          [this] { this->tools().runAllTests(); });
    } else {
        content_ = Content::need;
        pages_->showNeed(*need);
    }
}
