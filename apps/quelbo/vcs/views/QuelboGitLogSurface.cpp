#include "QuelboGitLogSurface.h"

#include "apps/quelbo/foundation/QuelboIcons.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"
#include "apps/quelbo/workspace/chrome/QuelboSplitter.h"
#include "apps/quelbo/workspace/dock/QuelboDockStyle.h"
#include "apps/quelbo/workspace/model/QuelboGitModel.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/panels/QuelboPanelListView.h"
#include "apps/quelbo/workspace/panels/QuelboPanelRowPainting.h"
#include "apps/quelbo/workspace/services/QuelboGitController.h"
#include "apps/quelbo/workspace/services/QuelboServicesController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
constexpr double dividerWidth = 7;

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

QString count(qint64 n, const char *unit)
{
    return QString::number(n) + QLatin1Char(' ') + QString::fromLatin1(unit) + (n == 1 ? QString() : QStringLiteral("s"))
           + QStringLiteral(" ago");
}

// The split view places its three columns itself whenever it is resized.
class SplitArea : public QWidget {
public:
    SplitArea(std::function<void()> place, QWidget *parent)
        : QWidget(parent)
        , place_(std::move(place))
    {
    }

protected:
    void resizeEvent(QResizeEvent *) override { place_(); }

private:
    std::function<void()> place_;
};

// The commit's header: a one-point hairline along its bottom.
class DetailHeader : public QWidget {
public:
    DetailHeader(const QuelboChromeColors &ink, QWidget *parent)
        : QWidget(parent)
        , ink_(ink)
    {
    }
    QuelboChromeColors ink_;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QuelboChromePainting::drawBottomRule(painter, rect(), ink_.hairline());
    }
};
} // namespace

QuelboGitLogSurface::Widths QuelboGitLogSurface::widths(double available, double storedListWidth)
{
    Widths w;
    w.greatestList = std::max(smallestListWidth, std::min(520.0, available - 287));
    w.list = std::clamp(storedListWidth, smallestListWidth, w.greatestList);
    w.detail = std::max(0.0, available - w.list - dividerWidth);
    return w;
}

std::pair<QString, QString> QuelboGitLogSurface::emptyStateTexts(const QString &gitStatus, const QString &gitBranch)
{
    if (gitStatus == QLatin1String("Not a Git repository"))
        return {QStringLiteral("This project is not a Git repository."), QStringLiteral("Start a local repository")};
    return {QStringLiteral("No commits on ") + gitBranch + QStringLiteral("."), QStringLiteral("Refresh history")};
}

QString QuelboGitLogSurface::relativeDate(const QDateTime &date, const QDateTime &now)
{
    const qint64 seconds = date.secsTo(now);
    if (seconds < 60)
        return QStringLiteral("just now");
    if (seconds < 3600)
        return count(seconds / 60, "minute");
    if (seconds < 86400)
        return count(seconds / 3600, "hour");
    const qint64 days = seconds / 86400;
    if (days < 7)
        return count(days, "day");
    if (days < 30)
        return count(days / 7, "week");
    if (days < 365)
        return count(days / 30, "month");
    return count(days / 365, "year");
}

QString QuelboGitLogSurface::bylineText(const GitCommit &commit, const QDateTime &now)
{
    if (!commit.date)
        return commit.author;
    return commit.author + QStringLiteral(" \u00B7 ") + relativeDate(*commit.date, now);
}

bool QuelboGitLogSurface::wantsMoreCommits(int scrollValue, int scrollMaximum, int viewportHeight)
{
    return scrollMaximum - scrollValue <= 2 * std::max(viewportHeight, 0);
}

QuelboGitLogSurface::QuelboGitLogSurface(QuelboWorkspaceSession &session, QWidget *parent)
    : QuelboWorkspaceViewBase(session, parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    emptyPage_ = new QWidget(stack_);
    (new QVBoxLayout(emptyPage_))->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(emptyPage_);

    split_ = new SplitArea([this] { placeColumns(); }, stack_);
    list_ = new QuelboPanelListView(rowHeight + 1, [this](QPainter &p, const QRect &r, int row, bool hovered) { paintRow(p, r, row, hovered); },
                                    split_);
    list_->setVerticalPadding(4);
    list_->setAccessibleTexts([this](int row) { return row < commits_.size() ? commits_[row].subject : QString(); });
    list_->setTooltips([this](int row, const QPoint &) { return row < commits_.size() ? commits_[row].hash : QString(); });
    const QPointer<QuelboGitLogSurface> self(this);
    connect(list_, &QuelboPanelListView::rowClicked, this, [self](int row, const QPoint &) {
        if (self && row >= 0 && row < self->commits_.size())
            self->services().git().selectGitCommit(self->commits_[row]);
    });
    // Older commits are asked for as the user scrolls towards the end.
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { loadMoreWhenNearTheEnd(); });
    const Widths start = widths(width(), commitListWidth_);
    splitter_ = new QuelboSplitter(QuelboSplitter::Axis::columns, ink(), start.list, {smallestListWidth, start.greatestList}, false,
                                   std::min(start.greatestList, initialListWidth), {}, split_);
    connect(splitter_, &QuelboSplitter::valueChanged, this, [self](double value) {
        if (!self)
            return;
        self->commitListWidth_ = value;
        self->placeColumns();
    });

    detail_ = new QStackedWidget(split_);
    noSelection_ = new QuelboActionEmptyState(ink(), QStringLiteral("Select a commit to inspect its changes."), {}, std::nullopt, detail_);
    detail_->addWidget(noSelection_);
    commitDetail_ = new QWidget(detail_);
    auto *detailColumn = new QVBoxLayout(commitDetail_);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailColumn->setSpacing(0);
    auto *header = new DetailHeader(ink(), commitDetail_);
    header->setFixedHeight(25);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(10, 0, 10, 0);
    headerRow->setSpacing(8);
    subject_ = new QuelboElidedLabel(Qt::ElideRight, header);
    subject_->setFont(QuelboChromePainting::font(12, QFont::DemiBold));
    subject_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    headerRow->addWidget(subject_, 1);
    hash_ = new QLabel(header);
    hash_->setFont(QuelboChromePainting::font(10, QFont::Normal, true));
    hash_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    headerRow->addWidget(hash_);
    detailColumn->addWidget(header);
    diff_ = new QPlainTextEdit(commitDetail_);
    diff_->setReadOnly(true);
    diff_->setLineWrapMode(QPlainTextEdit::NoWrap);
    diff_->setFrameShape(QFrame::NoFrame);
    diff_->setFont(QuelboChromePainting::font(10.5, QFont::Normal, true));
    diff_->document()->setDocumentMargin(10);
    diff_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    diff_->viewport()->setAutoFillBackground(false);
    detailColumn->addWidget(diff_, 1);
    detail_->addWidget(commitDetail_);
    stack_->addWidget(split_);
    column->addWidget(stack_);

    // The ages in the rows move on as time passes.
    ageTimer_.setInterval(60 * 1000);
    connect(&ageTimer_, &QTimer::timeout, list_->viewport(), qOverload<>(&QWidget::update));
    ageTimer_.start();

    refreshOn(model().gitModel(), &QuelboGitModel::changed);
    refreshOn(services().git(), &QuelboGitController::changed);
    refreshNow();
}

void QuelboGitLogSurface::loadHistory() { services().git().loadGitHistory(); }

void QuelboGitLogSurface::loadMoreWhenNearTheEnd()
{
    if (!isVisible() || commits_.isEmpty() || !services().git().state().gitHistoryContinues)
        return;
    const QScrollBar *bar = list_->verticalScrollBar();
    if (wantsMoreCommits(bar->value(), bar->maximum(), list_->viewport()->height()))
        services().git().loadMoreGitHistory();
}

void QuelboGitLogSurface::showEvent(QShowEvent *event)
{
    QuelboWorkspaceViewBase::showEvent(event);
    // Every time the surface comes into view, the history is read afresh.
    const QPointer<QuelboGitLogSurface> self(this);
    QMetaObject::invokeMethod(this, [self] {
        if (self)
            self->loadHistory();
    }, Qt::QueuedConnection);
}

void QuelboGitLogSurface::placeColumns()
{
    if (!list_ || !splitter_ || !detail_)
        return; // still being built
    const Widths w = widths(split_->width(), commitListWidth_);
    const int height = split_->height();
    const int list = qRound(w.list);
    list_->setGeometry(0, 0, list, height);
    splitter_->setGeometry(list, 0, qRound(dividerWidth), height);
    splitter_->setValue(w.list);
    splitter_->setRange({smallestListWidth, w.greatestList});
    splitter_->setReset(std::min(w.greatestList, initialListWidth));
    detail_->setGeometry(list + qRound(dividerWidth), 0, qRound(w.detail), height);
}

void QuelboGitLogSurface::showEmptyState()
{
    const auto &git = model().git();
    const auto texts = emptyStateTexts(git.gitStatus, git.gitBranch);
    if (emptyState_ && shownEmptyTexts_ == texts)
        return;
    shownEmptyTexts_ = texts;
    clearLayout(emptyPage_->layout());
    const QPointer<QuelboGitLogSurface> self(this);
    const bool initialize = git.gitStatus == QLatin1String("Not a Git repository");
    emptyState_ = new QuelboActionEmptyState(ink(), texts.first,
                                             {QuelboActionEmptyState::Action(texts.second, std::nullopt, [self, initialize] {
                                                 if (!self)
                                                     return;
                                                 if (initialize)
                                                     self->services().git().initializeGitRepository();
                                                 else
                                                     self->loadHistory();
                                             })},
                                             std::nullopt, emptyPage_);
    emptyPage_->layout()->addWidget(emptyState_);
}

void QuelboGitLogSurface::refresh()
{
    const auto &state = services().git().state();
    commits_ = state.gitCommits;
    if (commits_.isEmpty()) {
        showEmptyState();
        stack_->setCurrentWidget(emptyPage_);
        return;
    }
    stack_->setCurrentWidget(split_);
    list_->setRowCount(commits_.size());
    list_->viewport()->update();
    splitter_->setColors(ink());
    placeColumns();
    // A list whose end is already in view (or near it) goes on at once.
    loadMoreWhenNearTheEnd();
    if (!state.selectedGitCommit) {
        detail_->setCurrentWidget(noSelection_);
        return;
    }
    detail_->setCurrentWidget(commitDetail_);
    subject_->setText(state.selectedGitCommit->subject);
    subject_->setToolTip(state.selectedGitCommit->subject);
    subject_->setColour(ink().primaryText());
    hash_->setText(state.selectedGitCommit->shortHash);
    setTextColour(hash_, ink().tertiaryText());
    if (styledInk_ != ink()) {
        // The dock's thin scroll indicators instead of the system's bars.
        styledInk_ = ink();
        QuelboDockStyle::styleTextArea(diff_, ink());
    }
    if (diff_->toPlainText() != state.selectedGitCommitDiff)
        diff_->setPlainText(state.selectedGitCommitDiff);
    setTextColour(diff_, ink().primaryText());
}

void QuelboGitLogSurface::paintRow(QPainter &painter, const QRect &rect, int row, bool)
{
    using namespace QuelboPanelRowPainting;
    if (row < 0 || row >= commits_.size())
        return;
    const GitCommit &commit = commits_[row];
    const auto &selected = services().git().state().selectedGitCommit;
    const bool isSelected = selected && selected->hash == commit.hash;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect).adjusted(5, 0, -5, -1);
    if (isSelected) {
        QuelboChromePainting::fillRounded(painter, shape, 6, QuelboChromeColors::withOpacity(ink().palette.gold, 0.2));
        QuelboChromePainting::fillRounded(painter, QRectF(shape.left(), shape.top(), 2, shape.height()), 1, ink().palette.gold);
    }
    const QRectF content = shape.adjusted(8, 5, -8, -5);
    const QFont subjectFont = QuelboChromePainting::font(11.5, QFont::Medium);
    const QFont hashFont = QuelboChromePainting::font(9.5, QFont::Normal, true);
    const QFont bylineFont = QuelboChromePainting::font(9.5);
    const qreal firstHeight = 16;
    const QRectF first(content.left(), content.top(), content.width(), firstHeight);
    paintSymbol(painter, list_->viewport(), QRectF(first.left(), first.top(), 6, first.height()), QuelboIcon("circle.fill"),
                isSelected ? ink().palette.gold : ink().palette.blue, 6);
    const qreal hashWidth = textWidth(commit.shortHash, hashFont);
    paintText(painter, QRectF(first.right() - hashWidth, first.top(), hashWidth, first.height()), commit.shortHash, hashFont,
              ink().tertiaryText(), Qt::ElideNone);
    const qreal subjectLeft = first.left() + 6 + 6;
    paintText(painter, QRectF(subjectLeft, first.top(), std::max<qreal>(0, first.right() - hashWidth - 4 - subjectLeft), first.height()),
              commit.subject, subjectFont, isSelected ? strongText(ink()) : ink().primaryText());
    const QRectF second(content.left() + 12, first.bottom() + 2, content.width() - 12, content.bottom() - first.bottom() - 2);
    paintText(painter, second, bylineText(commit, QDateTime::currentDateTime()), bylineFont, ink().secondaryText());
    painter.restore();
}
