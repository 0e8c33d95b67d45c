#include "QuelboProblemsSurface.h"

#include "QuelboFileSymbolName.h"
#include "QuelboPanelListView.h"
#include "QuelboPanelRowPainting.h"

#include "apps/quelbo/foundation/QuelboIcons.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboRecoveryCard.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceOrder.h"
#include "apps/quelbo/workspace/run/QuelboRunController.h"
#include "apps/quelbo/workspace/run/QuelboToolRunController.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceOperations.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceRecoveryModel.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

constexpr int rowHeight = 22; // 21 and the 1-point gap

QColor errorColour() { return QColor(229, 115, 90); }

QColor severityColour(const QString &severity, const QuelboChromeColors &ink)
{
    const QString level = severity.toLower();
    if (level == QStringLiteral("error"))
        return errorColour();
    if (level == QStringLiteral("warning"))
        return ink.palette.gold;
    return ink.secondaryText();
}

QLabel *label(const QString &text, const QFont &font, const QColor &colour, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setFont(font);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, colour);
    l->setPalette(palette);
    return l;
}

std::optional<QuelboProjectNeed> analysisNeed(const QuelboRunController &execution, const std::optional<QString> &failure)
{
    return execution.projectNeed(QuelboProjectNeedAction::projectTask(QuelboProjectTask::analyze), failure);
}

} // namespace

QList<QuelboProblemsSurface::ProblemFile> QuelboProblemsSurface::problemFiles(const QList<QuelboProjectDiagnostic> &diagnostics)
{
    QList<ProblemFile> files;
    QHash<QString, qsizetype> index;
    for (const auto &diagnostic : diagnostics) {
        auto found = index.constFind(diagnostic.filePath);
        if (found == index.cend()) {
            ProblemFile file;
            file.id = diagnostic.filePath;
            file.url = QUrl::fromLocalFile(diagnostic.filePath);
            file.name = file.url.fileName();
            file.relativePath = diagnostic.relativePath.value_or(diagnostic.filePath);
            found = index.insert(diagnostic.filePath, files.size());
            files.append(std::move(file));
        }
        files[*found].items.append(diagnostic);
    }
    for (auto &file : files)
        std::stable_sort(file.items.begin(), file.items.end(), [](const QuelboProjectDiagnostic &a, const QuelboProjectDiagnostic &b) {
            return a.line != b.line ? a.line < b.line : a.column < b.column;
        });
    std::stable_sort(files.begin(), files.end(), [](const ProblemFile &a, const ProblemFile &b) {
        return QuelboWorkspaceOrder::localizedCompare(a.relativePath, b.relativePath) < 0;
    });
    return files;
}

QString QuelboProblemsSurface::fileHelp(const ProblemFile &file)
{
    qint64 errors = 0, warnings = 0;
    for (const auto &item : file.items) {
        const QString level = item.severity.toLower();
        errors += level == QStringLiteral("error");
        warnings += level == QStringLiteral("warning");
    }
    QStringList parts;
    if (errors)
        parts << QString::number(errors) + (errors == 1 ? QStringLiteral(" error") : QStringLiteral(" errors"));
    if (warnings)
        parts << QString::number(warnings) + (warnings == 1 ? QStringLiteral(" warning") : QStringLiteral(" warnings"));
    return parts.isEmpty() ? file.relativePath : file.relativePath + QStringLiteral(" \u2014 ") + parts.join(QStringLiteral(" \u00B7 "));
}

QString QuelboProblemsSurface::severityLabel(const QString &severity)
{
    const QString level = severity.toLower();
    if (level == QStringLiteral("error"))
        return QStringLiteral("Error");
    if (level == QStringLiteral("warning"))
        return QStringLiteral("Warning");
    return QStringLiteral("Info");
}

QuelboProblemsSurface::QuelboProblemsSurface(QuelboWorkspaceSession &session, QWidget *parent)
    : QuelboWorkspaceViewBase(session, parent)
    , recovery_(std::make_unique<QuelboWorkspaceRecoveryModel>(session))
{
    QuelboWorkspaceModel &model = session.model();
    refreshOn(model.toolResults(), &QuelboToolResultsModel::changed);
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    list_ = new QuelboPanelListView(rowHeight, [this](QPainter &p, const QRect &r, int row, bool hovered) { paintRow(p, r, row, hovered); },
                                    this);
    list_->setVerticalPadding(4);
    list_->setTooltips([this](int row, const QPoint &) { return rowTooltip(row); });
    connect(list_, &QuelboPanelListView::rowClicked, this, [this](int row, const QPoint &) { clickRow(row); });
    stack_->addWidget(list_);
    refreshNow();
}

QuelboProblemsSurface::~QuelboProblemsSurface() = default;

void QuelboProblemsSurface::analyze()
{
    tools().runProjectTask(QuelboProjectTask::analyze);
}

void QuelboProblemsSurface::present(QWidget *widget, const QString &key)
{
    if (shown_ && shown_ != list_) {
        stack_->removeWidget(shown_);
        shown_->deleteLater();
    }
    shown_ = widget;
    shownKey_ = key;
    if (widget != list_)
        stack_->addWidget(widget);
    stack_->setCurrentWidget(widget);
}

void QuelboProblemsSurface::refresh()
{
    auto &model = this->model();
    const auto &results = model.results();
    const QString project = model.projectURL().fileName();
    files_ = problemFiles(results.diagnostics);
    const QPointer<QuelboProblemsSurface> self(this);
    const auto retry = [self] {
        if (self)
            self->analyze();
    };
    if (results.runningProjectTask == QuelboProjectTask::analyze) {
        content_ = Content::analyzing;
        if (shownKey_ == QStringLiteral("analyzing"))
            return;
        auto *view = new QWidget(this);
        auto *row = new QHBoxLayout(view);
        row->setContentsMargins(14, 14, 14, 14);
        row->setSpacing(9);
        auto *spinner = new QProgressBar(view);
        spinner->setRange(0, 0);
        spinner->setFixedSize(32, 6);
        spinner->setTextVisible(false);
        row->addWidget(spinner, 0, Qt::AlignTop | Qt::AlignLeft);
        auto *texts = new QVBoxLayout();
        texts->setSpacing(3);
        texts->addWidget(label(QStringLiteral("Analyzing ") + project + QStringLiteral("\u2026"),
                               QuelboChromePainting::font(11.5, QFont::Medium), ink().primaryText(), view));
        texts->addWidget(label(QStringLiteral("Pyright is checking the project files."), QuelboChromePainting::font(11),
                               ink().tertiaryText(), view));
        row->addLayout(texts, 1);
        auto *outer = new QWidget(this);
        auto *column = new QVBoxLayout(outer);
        column->setContentsMargins(0, 0, 0, 0);
        view->setParent(outer);
        column->addWidget(view);
        column->addStretch(1);
        present(outer, QStringLiteral("analyzing"));
        return;
    }
    if (results.analysisError) {
        content_ = Content::failure;
        const auto need = analysisNeed(execution(), results.analysisError);
        const QString key = QStringLiteral("failure:") + *results.analysisError + (need ? QStringLiteral(":need") : QString());
        if (shownKey_ == key)
            return;
        auto *view = new QWidget(this);
        auto *column = new QVBoxLayout(view);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(8);
        auto *text = label(QStringLiteral("Analysis failed: ") + *results.analysisError, QuelboChromePainting::font(10.5, QFont::Normal, true),
                           errorColour(), view);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(text);
        if (!need) {
            auto *buttons = new QHBoxLayout();
            buttons->setSpacing(6);
            auto *again = new QPushButton(QStringLiteral("Try Again"), view);
            auto *openRun = new QPushButton(QStringLiteral("Open Run"), view);
            connect(again, &QPushButton::clicked, this, retry);
            const QPointer<QuelboWorkspaceModel> weak(&model);
            connect(openRun, &QPushButton::clicked, this, [weak] {
                if (weak)
                    weak->layoutModel().dockPanel(QuelboResultsSurface::run);
            });
            buttons->addWidget(again);
            buttons->addWidget(openRun);
            buttons->addStretch(1);
            column->addLayout(buttons);
        } else {
            column->addWidget(new QuelboRecoveryCard(recovery_.get(), ink(), *need, QStringLiteral("Try Again"), retry, view));
        }
        column->addStretch(1);
        present(view, key);
        return;
    }
    if (!files_.isEmpty()) {
        content_ = Content::list;
        rebuildRows();
        if (shown_ != list_)
            present(list_, QStringLiteral("list"));
        return;
    }
    // An analysis that came back (the check after a save, through the
    // language server) shows analysis can run: its clean answer is "No
    // problems", whatever the project environment still lacks.
    const auto &record = model.projectStore().project.lastTaskResult;
    const bool analyzed = record && record->task == QuelboProjectTask::analyze;
    const std::optional<QuelboProjectNeed> need = analyzed ? std::nullopt : analysisNeed(execution(), std::nullopt);
    if (need) {
        content_ = Content::notReady;
        const QString key = QStringLiteral("notReady:") + need->title() + need->message();
        if (shownKey_ == key)
            return;
        auto *view = new QWidget(this);
        auto *column = new QVBoxLayout(view);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(8);
        column->addWidget(label(QStringLiteral("Project analysis is not ready."), QuelboChromePainting::font(11.5, QFont::Medium),
                                ink().primaryText(), view));
        column->addWidget(new QuelboRecoveryCard(recovery_.get(), ink(), *need, std::nullopt, {}, view));
        column->addStretch(1);
        present(view, key);
        return;
    }
    content_ = Content::empty;
    const QString key = analyzed ? QStringLiteral("empty:analyzed") : QStringLiteral("empty");
    if (shownKey_ == key)
        return;
    present(new QuelboActionEmptyState(
             ink(),
             analyzed ? QStringLiteral("No problems found in ") + project + u'.'
                      : QStringLiteral("The ") + project + QStringLiteral(" project has not been analyzed yet."),
             {QuelboActionEmptyState::Action(analyzed ? QStringLiteral("Analyze Again") : QStringLiteral("Analyze Now"), std::nullopt, retry)},
             analyzed ? QStringLiteral("Result from the latest analysis. The complete output remains available in Run.")
                      : QStringLiteral("Pyright will check the project and publish errors and warnings here."),
             this),
         key);
}

void QuelboProblemsSurface::rebuildRows()
{
    rows_.clear();
    for (int f = 0; f < files_.size(); ++f) {
        rows_.append({f, -1});
        if (collapsed_.contains(files_[f].id))
            continue;
        for (int p = 0; p < files_[f].items.size(); ++p)
            rows_.append({f, p});
    }
    list_->setRowCount(int(rows_.size()));
}

void QuelboProblemsSurface::toggleFile(const ProblemFile &file)
{
    if (!collapsed_.remove(file.id))
        collapsed_.insert(file.id);
    rebuildRows();
}

void QuelboProblemsSurface::selectProblem(const QuelboProjectDiagnostic &problem, const ProblemFile &file)
{
    selected_ = problem.id;
    list_->viewport()->update();
    model().documentsModel().openFile(file.url, problem.line);
}

void QuelboProblemsSurface::clickRow(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    const Row item = rows_[row];
    const ProblemFile file = files_[item.file];
    if (item.problem < 0)
        toggleFile(file);
    else
        selectProblem(file.items[item.problem], file);
}

QString QuelboProblemsSurface::rowTooltip(int row) const
{
    if (row < 0 || row >= rows_.size())
        return {};
    const ProblemFile &file = files_[rows_[row].file];
    if (rows_[row].problem < 0)
        return fileHelp(file);
    const auto &item = file.items[rows_[row].problem];
    return severityLabel(item.severity) + QStringLiteral(" \u00B7 ") + item.locationText() + u'\n' + item.displayMessage();
}

void QuelboProblemsSurface::paintRow(QPainter &painter, const QRect &rect, int row, bool hovered) const
{
    if (row < 0 || row >= rows_.size())
        return;
    using namespace QuelboPanelRowPainting;
    const QuelboChromeColors &ink = this->ink();
    const ProblemFile &file = files_[rows_[row].file];
    const QRectF box = QRectF(rect).adjusted(5, 0, -5, -1);
    const qreal cy = box.center().y();
    const QFont mono = QuelboChromePainting::font(10, QFont::Normal, true);
    if (rows_[row].problem < 0) {
        if (hovered)
            QuelboChromePainting::fillRounded(painter, box, 5, ink.hoverFill());
        qreal x = box.left() + 6;
        paintSymbol(painter, list_->viewport(), QRectF(x, cy - 5, 10, 10),
                    collapsed_.contains(file.id) ? QuelboIcon("chevron.right") : QuelboIcon("chevron.down"), ink.tertiaryText(), 8, true);
        x += 15;
        const bool python = QFileInfo(file.url.path()).suffix().toLower() == QStringLiteral("py");
        paintSymbol(painter, list_->viewport(), QRectF(x, cy - 6.5, 13, 13), fileSymbolName(file.url),
                    python ? QuelboChromeColors::withOpacity(ink.palette.gold, 0.8) : ink.secondaryText(), 11);
        x += 18;
        const QString count = QString::number(file.items.size());
        const qreal countWidth = textWidth(count, mono) + 1;
        const qreal nameRoom = box.right() - 6 - 4 - countWidth - x;
        x += paintText(painter, QRectF(x, box.top(), nameRoom, box.height()), file.name, QuelboChromePainting::font(11.5, QFont::Medium),
                       ink.primaryText(), Qt::ElideMiddle);
        paintText(painter, QRectF(x + 5, box.top(), countWidth, box.height()), count, mono, ink.tertiaryText(), Qt::ElideNone);
        return;
    }
    const auto &item = file.items[rows_[row].problem];
    const bool selected = selected_ == item.id;
    if (selected)
        paintSelection(painter, box, ink);
    else if (hovered)
        QuelboChromePainting::fillRounded(painter, box, 5, ink.hoverFill());
    qreal x = box.left() + 24;
    paintSymbol(painter, list_->viewport(), QRectF(x, cy - 6, 12, 12), QuelboIcon("exclamationmark.circle"), severityColour(item.severity, ink),
                11);
    x += 17;
    const QString location = QString::number(item.line) + u':' + QString::number(item.column);
    const qreal locationWidth = textWidth(location, mono) + 1;
    paintText(painter, QRectF(box.right() - 6 - locationWidth, box.top(), locationWidth, box.height()), location, mono, ink.tertiaryText(),
              Qt::ElideNone);
    paintText(painter, QRectF(x, box.top(), box.right() - 6 - locationWidth - 6 - x, box.height()), item.message,
              QuelboChromePainting::font(11.5), selected ? strongText(ink) : ink.primaryText());
}
