#include "QuelboConflictBanner.h"

#include "apps/quelbo/foundation/QuelboIcons.h"
#include "apps/quelbo/foundation/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"
#include "apps/quelbo/workspace/model/QuelboDocumentsModel.h"
#include "apps/quelbo/workspace/model/QuelboGitModel.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/services/QuelboGitController.h"
#include "apps/quelbo/workspace/services/QuelboGitWorkingTreeController.h"
#include "apps/quelbo/workspace/services/QuelboServicesController.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

namespace {
constexpr int listMaximumHeight = 120;

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

// A conflicted path: its symbol and the path, shortened in the middle when
// the banner is narrow, so the file name stays readable.
class PathButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const int iconRoom = option.icon.isNull() ? 0 : option.iconSize.width() + 4;
        option.text = fontMetrics().elidedText(text(), Qt::ElideMiddle, std::max(0, width() - iconRoom - 2));
        painter.drawControl(QStyle::CE_PushButton, option);
    }
};
} // namespace

QString QuelboConflictBanner::title(std::optional<QuelboGitConflictOperation> operation)
{
    return operation == QuelboGitConflictOperation::rebase ? QStringLiteral("Rebase conflicts") : QStringLiteral("Merge conflicts");
}

std::optional<QString> QuelboConflictBanner::abortTitle(std::optional<QuelboGitConflictOperation> operation)
{
    if (!operation)
        return std::nullopt;
    return *operation == QuelboGitConflictOperation::rebase ? QStringLiteral("Abort Rebase") : QStringLiteral("Abort Merge");
}

QuelboConflictBanner::QuelboConflictBanner(QuelboWorkspaceSession &session, QWidget *parent)
    : QuelboWorkspaceViewBase(session, parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(QuelboSpacing::regular, QuelboSpacing::regular, QuelboSpacing::regular, QuelboSpacing::medium); // the bottom hairline below the inset
    column->setSpacing(QuelboSpacing::small);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(QuelboSpacing::small);
    mark_ = new QLabel(this);
    titleRow->addWidget(mark_);
    title_ = new QuelboElidedLabel(Qt::ElideRight, this);
    title_->setFont(QuelboStyle::font(QuelboTextSize::body, QFont::DemiBold));
    titleRow->addWidget(title_, 0);
    count_ = new QLabel(this);
    count_->setFont(QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true));
    titleRow->addWidget(count_);
    titleRow->addStretch(1);
    titleRow->addSpacing(QuelboSpacing::regular);
    abort_ = new QPushButton(this);
    abort_->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    const QPointer<QuelboConflictBanner> self(this);
    connect(abort_, &QPushButton::clicked, this, [self] {
        if (self)
            self->services().git().abortGitMergeOrRebase();
    });
    titleRow->addWidget(abort_);
    column->addLayout(titleRow);

    rows_ = new QWidget;
    rowsColumn_ = new QVBoxLayout(rows_);
    rowsColumn_->setContentsMargins(0, 0, 0, 0);
    rowsColumn_->setSpacing(QuelboSpacing::narrow);
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(rows_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    rows_->setAutoFillBackground(false);
    column->addWidget(scroll_);

    refreshOn(model().gitModel(), &QuelboGitModel::changed);
    refreshOn(services().workingTree(), &QuelboGitWorkingTreeController::changed);
    refreshNow();
}

void QuelboConflictBanner::rebuildRows(const QStringList &paths)
{
    shownPaths_ = paths;
    clearLayout(rowsColumn_);
    pathButtons_.clear();
    resolveButtons_.clear();
    const QPointer<QuelboConflictBanner> self(this);
    for (const QString &path : paths) {
        auto *row = new QWidget(rows_);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(QuelboSpacing::small);
        auto *open = new PathButton(path, row);
        open->setFlat(true);
        open->setFont(QuelboStyle::font(QuelboTextSize::footnote));
        open->setToolTip(QStringLiteral("Open conflict markers in ") + path);
        open->setStyleSheet(QuelboStyle::sheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: space(hairline) 0; }")));
        open->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        open->setCursor(Qt::PointingHandCursor);
        connect(open, &QPushButton::clicked, this, [self, path] {
            if (!self)
                return;
            const QUrl url = QUrl::fromLocalFile(QDir(self->model().projectURL().toLocalFile()).filePath(path));
            self->model().documentsModel().openFile(url, 1);
        });
        line->addWidget(open, 1);
        auto *resolve = new QPushButton(QStringLiteral("Mark Resolved"), row);
        resolve->setFont(QuelboStyle::font(QuelboTextSize::caption));
        resolve->setToolTip(QStringLiteral("Save this file and stage it as resolved"));
        connect(resolve, &QPushButton::clicked, this, [self, path] {
            if (self)
                self->services().git().markGitConflictResolved(path);
        });
        line->addWidget(resolve);
        rowsColumn_->addWidget(row);
        pathButtons_ << open;
        resolveButtons_ << resolve;
    }
    rowsColumn_->addStretch(1);
}

void QuelboConflictBanner::refresh()
{
    const auto &git = model().git();
    const auto operation = services().workingTree().gitConflictOperation();
    const bool busy = git.gitOperationInProgress;

    mark_->setPixmap(QuelboIcons::pixmap(QuelboIcon("exclamationmark.triangle.fill"), ink().palette.gold, 12, devicePixelRatioF()));
    title_->setText(title(operation));
    title_->setColour(ink().primaryText());
    count_->setText(QString::number(git.gitConflictPaths.size()));
    setTextColour(count_, ink().secondaryText());
    const auto abort = abortTitle(operation);
    abort_->setVisible(abort.has_value());
    abort_->setText(abort.value_or(QString()));
    abort_->setEnabled(!busy);

    if (git.gitConflictPaths != shownPaths_)
        rebuildRows(git.gitConflictPaths);
    const QPixmap document = QuelboIcons::pixmap(QuelboIcon("doc.badge.ellipsis"), ink().primaryText(), 11, devicePixelRatioF());
    for (QPushButton *open : std::as_const(pathButtons_)) {
        open->setIcon(QIcon(document));
        setTextColour(open, ink().primaryText());
    }
    for (QPushButton *resolve : std::as_const(resolveButtons_))
        resolve->setEnabled(!busy);
    rows_->adjustSize();
    const int rowsHeight = rows_->sizeHint().height();
    scroll_->setFixedHeight(qMin(listMaximumHeight, rowsHeight));
    scroll_->setVerticalScrollBarPolicy(rowsHeight > listMaximumHeight ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    update();
}

void QuelboConflictBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QuelboChromeColors::withOpacity(ink().palette.gold, 0.08));
    QuelboChromePainting::drawBottomRule(painter, rect(), ink().dividerLine());
}
