#include "QuelboTestsSurface.h"

#include "QuelboDockStyle.h"

#include "apps/quelbo/foundation/QuelboSymbols.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboLocalBar.h"
#include "apps/quelbo/workspace/chrome/QuelboRecoveryCard.h"
#include "apps/quelbo/workspace/chrome/QuelboUnderlineTabButton.h"
#include "apps/quelbo/workspace/model/QuelboNativeWorkspaceModel.h"
#include "apps/quelbo/workspace/run/QuelboNativeWorkspaceExecution.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceRecoveryModel.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

QColor passGreen() { return QColor(74, 222, 128); }
QColor failureRed() { return QColor(229, 115, 90); }

QLabel *textLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// One result: a click opens it, the context menu runs it alone.
class ResultRow : public QWidget {
public:
    ResultRow(std::function<void()> open, QString runTitle, std::function<void()> run, QWidget *parent)
        : QWidget(parent)
        , open_(std::move(open))
        , runTitle_(std::move(runTitle))
        , run_(std::move(run))
    {
        setFixedHeight(26);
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

const QStringList QuelboTestsSurface::defaultTestArguments{QStringLiteral("-vv"), QStringLiteral("--tb=short"),
                                                           QStringLiteral("--durations=10")};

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
    case StatusClass::pass: return QuelboSymbol("checkmark.circle.fill");
    case StatusClass::failure: return QuelboSymbol("xmark.circle.fill");
    case StatusClass::other: break;
    }
    return QuelboSymbol("minus.circle.fill");
}

QColor QuelboTestsSurface::statusColour(const QString &status, const QuelboInk &ink)
{
    switch (statusClass(status)) {
    case StatusClass::pass: return passGreen();
    case StatusClass::failure: return failureRed();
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

QuelboTestsSurface::QuelboTestsSurface(QuelboNativeWorkspaceModel &model, QWidget *parent)
    : QuelboWorkspaceViewBase(model, parent)
    , recoveryModel_(std::make_unique<QuelboWorkspaceRecoveryModel>(model))
    , builtInk_(ink())
{
    setAccessibleName(QStringLiteral("Tests"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new QuelboLocalBar(ink(), this);
    resultsTab_ = new QuelboUnderlineTabButton(QStringLiteral("Results"), QStringLiteral("0"), true, ink(),
                                               [this] { setShowOutput(false); }, bar_);
    outputTab_ = new QuelboUnderlineTabButton(QStringLiteral("Raw output"), std::nullopt, false, ink(),
                                              [this] { setShowOutput(true); }, bar_);
    bar_->addWidget(resultsTab_);
    bar_->addWidget(outputTab_);
    auto *gap = new QWidget(bar_);
    gap->setMinimumWidth(8);
    gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar_->addWidget(gap);
    for (int i = 0; i < 4; ++i) {
        auto *part = textLabel(QString(), QuelboChromePainting::font(10.5), ink().secondaryText(), bar_);
        summary_.append(part);
        bar_->addWidget(part);
    }
    rerun_ = new QPushButton(QStringLiteral("Rerun Failed"), bar_);
    rerun_->setToolTip(QStringLiteral("Run pytest --last-failed"));
    run_ = new QPushButton(QStringLiteral("Run"), bar_);
    run_->setDefault(true);
    for (QPushButton *button : {rerun_, run_}) {
        button->setFont(QuelboChromePainting::font(10.5));
        button->setFixedHeight(20);
        bar_->addWidget(button);
    }
    connect(rerun_, &QPushButton::clicked, this, [this] { QuelboNativeWorkspaceExecution::attach(this->model()).rerunFailedTests(); });
    connect(run_, &QPushButton::clicked, this,
            [this] { QuelboNativeWorkspaceExecution::attach(this->model()).runTests(defaultTestArguments); });
    column->addWidget(bar_);

    auto *content = new QWidget(this);
    stack_ = new QStackedLayout(content);
    column->addWidget(content, 1);

    runningPage_ = new QWidget(content);
    auto *running = new QVBoxLayout(runningPage_);
    running->addStretch(1);
    auto *progress = new QProgressBar(runningPage_);
    progress->setRange(0, 0);
    progress->setMaximumWidth(160);
    progress->setFixedHeight(6);
    progress->setTextVisible(false);
    running->addWidget(progress, 0, Qt::AlignHCenter);
    running->addWidget(textLabel(QStringLiteral("Running tests\u2026"), QuelboChromePainting::font(10.5), ink().secondaryText(),
                                 runningPage_),
                       0, Qt::AlignHCenter);
    running->addStretch(1);
    stack_->addWidget(runningPage_);

    // A large output is one read-only plain text, laid out only where it shows.
    output_ = new QPlainTextEdit(content);
    output_->setReadOnly(true);
    output_->setUndoRedoEnabled(false);
    output_->setLineWrapMode(QPlainTextEdit::NoWrap);
    output_->setFont(QuelboDockStyle::surfaceFont());
    output_->document()->setDocumentMargin(9);
    stack_->addWidget(output_);

    auto *scroll = new QScrollArea(content);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listPage_ = scroll;
    auto *rows = new QWidget(scroll);
    rows->setAutoFillBackground(false);
    rowsLayout_ = new QVBoxLayout(rows);
    rowsLayout_->setContentsMargins(0, 4, 0, 4);
    rowsLayout_->setSpacing(1);
    scroll->setWidget(rows);
    stack_->addWidget(listPage_);

    emptyPage_ = new QWidget(content);
    emptyLayout_ = new QVBoxLayout(emptyPage_);
    emptyLayout_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(emptyPage_);

    needPage_ = new QWidget(content);
    needLayout_ = new QVBoxLayout(needPage_);
    needLayout_->setContentsMargins(12, 12, 12, 12);
    needLayout_->setSpacing(10);
    needLayout_->addWidget(textLabel(QStringLiteral("Tests need project setup"), QuelboChromePainting::font(12, QFont::DemiBold),
                                     ink().primaryText(), needPage_));
    needLayout_->addStretch(1);
    stack_->addWidget(needPage_);
    applyInk();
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

QWidget *QuelboTestsSurface::row(const QString &id) const
{
    const qsizetype index = shownIDs_.indexOf(id);
    return index < 0 ? nullptr : rowsLayout_->itemAt(int(index))->widget();
}

void QuelboTestsSurface::open(const QuelboTestCaseResult &result)
{
    const QUrl file = QUrl::fromLocalFile(model().projectURL().toLocalFile() + u'/' + result.relativePath);
    model().openFile(file, result.line.value_or(1));
}

QuelboTestsSurface::Counts QuelboTestsSurface::memoisedCounts()
{
    // The list is shared with the model until it changes, so an unchanged
    // list is recognised without walking it.
    const auto &results = model().results().testResults;
    if (!(results.constData() == countedResults_.constData() && results.size() == countedResults_.size())) {
        countedResults_ = results;
        counts_ = counts(results);
    }
    return counts_;
}

void QuelboTestsSurface::applyInk()
{
    builtInk_ = ink();
    bar_->setInk(ink());
    resultsTab_->setInk(ink());
    outputTab_->setInk(ink());
    QuelboDockStyle::styleTextArea(output_, ink());
    QuelboDockStyle::styleTextArea(static_cast<QScrollArea *>(listPage_), ink());
    static_cast<QScrollArea *>(listPage_)->widget()->setAutoFillBackground(false);
    shownResults_.clear(); // rows take the new colours
    emptyMessage_.clear();
    if (card_)
        card_->setInk(ink());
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
                                  [this, result] { QuelboNativeWorkspaceExecution::attach(model()).runTest(result.id); }, parent);
        row->setAccessibleName(result.name);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(9, 0, 9, 0);
        line->setSpacing(7);
        const QColor colour = statusColour(result.status, ink());
        auto *symbol = new QLabel(row);
        symbol->setFixedWidth(14);
        QPixmap pixmap = QPixmap::fromImage(QuelboSymbols::render(statusSymbol(result.status), colour, int(13 * devicePixelRatioF())));
        pixmap.setDevicePixelRatio(devicePixelRatioF());
        symbol->setPixmap(pixmap);
        line->addWidget(symbol);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(textLabel(result.name, QuelboChromePainting::font(11.5), ink().primaryText(), row));
        texts->addWidget(textLabel(result.relativePath, QuelboChromePainting::font(9.5), ink().tertiaryText(), row));
        line->addLayout(texts, 1);
        line->addSpacing(8);
        if (result.duration)
            line->addWidget(textLabel(durationText(*result.duration), QuelboChromePainting::font(9.5, QFont::Normal, true),
                                      ink().tertiaryText(), row));
        line->addWidget(textLabel(result.status, QuelboChromePainting::font(9.5, QFont::DemiBold), colour, row));
        rowsLayout_->addWidget(row);
        shownIDs_ << result.id;
    }
    rowsLayout_->addStretch(1);
}

void QuelboTestsSurface::refresh()
{
    if (!(builtInk_ == ink()))
        applyInk();
    auto &execution = QuelboNativeWorkspaceExecution::attach(model());
    const auto &results = model().results();
    const auto need = execution.projectNeed(QuelboProjectNeedAction::tests(), results.testOutput);
    const Counts counted = memoisedCounts();

    resultsTab_->setSelected(!showOutput_);
    outputTab_->setSelected(showOutput_);
    resultsTab_->setBadge(QString::number(results.testResults.size()));
    summary_[0]->setText(QString::number(results.testResults.size()) + QStringLiteral(" tests"));
    summary_[1]->setText(QString::number(counted.passed) + QStringLiteral(" passed"));
    summary_[1]->setVisible(counted.passed > 0);
    summary_[2]->setText(QString::number(counted.failed) + QStringLiteral(" failed"));
    summary_[2]->setVisible(counted.failed > 0);
    summary_[3]->setText(results.testExitCode ? QStringLiteral("exit ") + QString::number(*results.testExitCode) : QString());
    summary_[3]->setVisible(results.testExitCode.has_value());
    const QColor colours[] = {ink().secondaryText(), passGreen(), failureRed(), ink().tertiaryText()};
    for (int i = 0; i < 4; ++i) {
        QPalette palette = summary_[i]->palette();
        palette.setColor(QPalette::WindowText, colours[i]);
        summary_[i]->setPalette(palette);
    }
    rerun_->setEnabled(!results.testsRunning && execution.hasFailedTests() && !need);
    run_->setEnabled(!results.testsRunning && !need);
    run_->setToolTip(need ? need->message() : QStringLiteral("Run project tests"));

    if (results.testsRunning) {
        content_ = Content::running;
        stack_->setCurrentWidget(runningPage_);
    } else if (showOutput_) {
        content_ = Content::output;
        const QString text = results.testOutput.isEmpty() ? QStringLiteral("No output.") : results.testOutput;
        if (text != shownOutput_) {
            shownOutput_ = text;
            output_->setPlainText(text);
        }
        stack_->setCurrentWidget(output_);
    } else if (!results.testResults.isEmpty()) {
        content_ = Content::results;
        rebuildRows(results.testResults);
        stack_->setCurrentWidget(listPage_);
    } else if (!need) {
        content_ = Content::empty;
        const QString message = results.testOutput.isEmpty() ? QStringLiteral("No test run yet.") : results.testOutput;
        if (message != emptyMessage_ || !empty_) {
            emptyMessage_ = message;
            clearLayout(emptyLayout_);
            empty_ = new QuelboActionEmptyState(
                ink(), message,
                {QuelboActionEmptyState::Action(QStringLiteral("Run project tests"), std::nullopt,
                                                [this] { QuelboNativeWorkspaceExecution::attach(model()).runTests(defaultTestArguments); })},
                std::nullopt, emptyPage_);
            emptyLayout_->addWidget(empty_);
        }
        stack_->setCurrentWidget(emptyPage_);
    } else {
        content_ = Content::need;
        if (shownNeed_ != need || !card_) {
            shownNeed_ = need;
            if (card_)
                card_->deleteLater();
            card_ = new QuelboRecoveryCard(recoveryModel_.get(), ink(), *need, std::nullopt, {}, needPage_);
            needLayout_->insertWidget(1, card_);
        }
        stack_->setCurrentWidget(needPage_);
    }
}
