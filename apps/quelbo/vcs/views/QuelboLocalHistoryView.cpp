#include "QuelboLocalHistoryView.h"

#include "QuelboGitWorkingTreeDiffView.h"
#include "QuelboVcsStatusPanel.h"

#include "apps/quelbo/foundation/QuelboIconName.h"
#include "apps/quelbo/foundation/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboRuledBar.h"
#include "apps/quelbo/workspace/chrome/QuelboToolIcon.h"
#include "apps/quelbo/workspace/panels/QuelboPanelListView.h"
#include "apps/quelbo/workspace/viewkit/QuelboWindowIconButton.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSplitter>
#include <QtMath>
#include <QVBoxLayout>

namespace {

constexpr int headerHeight = 28;
constexpr int listMinimum = 180;
constexpr int listIdeal = 220;
constexpr int listMaximum = 280;
constexpr int comparisonMinimum = 420;

// One saved version in the list: its save time over the start of its hash,
// tinted while it is the selected one or under the pointer.
QFont timeFont() { return QuelboStyle::font(QuelboTextSize::body, QFont::Medium); }
QFont hashFont() { return QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true); }
constexpr int rowSpacing = 2;
constexpr int listInset = 6;

int snapshotRowHeight()
{
    return 7 + qCeil(QFontMetricsF(timeFont()).height()) + 3 + qCeil(QFontMetricsF(hashFont()).height()) + 7;
}

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace

QuelboLocalHistoryView::QuelboLocalHistoryView(const QuelboLocalHistoryState &state, const QuelboChromeColors &ink, Actions actions,
                                               QWidget *parent)
    : QWidget(parent)
    , state_(state)
    , ink_(ink)
    , actions_(std::move(actions))
{
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);

    header_ = new QuelboRuledBar(this);
    header_->setFixedHeight(headerHeight);
    header_->setObjectName(QStringLiteral("historyHeader"));
    auto *row = new QHBoxLayout(header_);
    row->setContentsMargins(QuelboSpacing::medium, 0, QuelboSpacing::medium, QuelboSpacing::hairline);
    row->setSpacing(QuelboSpacing::regular);
    headerIcon_ = new QuelboToolIcon(QuelboIcon("clock.arrow.circlepath"), header_);
    row->addWidget(headerIcon_);
    headerTitle_ = new QLabel(QStringLiteral("Local History"), header_);
    headerTitle_->setObjectName(QStringLiteral("historyTitle"));
    headerTitle_->setFont(QuelboStyle::font(QuelboTextSize::callout, QFont::DemiBold));
    row->addWidget(headerTitle_);
    headerPath_ = new QuelboElidedLabel(Qt::ElideMiddle, header_);
    headerPath_->setFont(QuelboStyle::font(QuelboTextSize::body, QFont::Normal, true));
    headerPath_->setColour(ink_.secondaryText());
    headerPath_->setObjectName(QStringLiteral("historyPath"));
    row->addWidget(headerPath_);
    row->addSpacing(QuelboSpacing::regular);
    row->addStretch(1);
    if (actions_.restoreSnapshot) {
        restoreButton_ = new QPushButton(QStringLiteral("Restore This Version"), header_);
        restoreButton_->setObjectName(QStringLiteral("restoreSnapshot"));
        restoreButton_->setFont(QuelboStyle::font(QuelboTextSize::footnote));
        restoreButton_->setFixedHeight(20);
        restoreButton_->setFocusPolicy(Qt::NoFocus);
        restoreButton_->setToolTip(QStringLiteral("Replace the file with the selected saved version"));
        connect(restoreButton_, &QPushButton::clicked, this, [this] {
            if (const auto hash = restorableSnapshot(state_))
                actions_.restoreSnapshot(*hash);
        });
        row->addWidget(restoreButton_);
    }
    closeButton_ = new QuelboWindowIconButton(QuelboIcon("xmark"), QSize(22, 20), 10, ink_, [this] {
        if (actions_.close)
            actions_.close();
    }, header_);
    closeButton_->setObjectName(QStringLiteral("closeHistory"));
    closeButton_->setHelp(QStringLiteral("Close Local History and return to the editor"));
    row->addWidget(closeButton_);
    column_->addWidget(header_);
    column_->addStretch(0);

    rebuildHeader();
    rebuildBody();
}

QString QuelboLocalHistoryView::savedAtText(const QDateTime &savedAt)
{
    const QLocale locale;
    const QDateTime local = savedAt.toLocalTime();
    // The locale's own time pattern, with the seconds it leaves out of its short form.
    QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
    if (!timeFormat.contains(QLatin1Char('s')))
        timeFormat.replace(QLatin1String("mm"), QLatin1String("mm:ss"));
    return locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') + locale.toString(local.time(), timeFormat);
}

std::optional<QString> QuelboLocalHistoryView::restorableSnapshot(const QuelboLocalHistoryState &state)
{
    const auto *listing = state.as<QuelboLocalHistoryListing>();
    if (!listing || !listing->selectedID || !listing->diff)
        return std::nullopt;
    for (const auto &snapshot : listing->snapshots) {
        if (snapshot.contentHash == *listing->selectedID)
            return snapshot.content ? std::optional<QString>(snapshot.contentHash) : std::nullopt;
    }
    return std::nullopt;
}

void QuelboLocalHistoryView::setState(const QuelboLocalHistoryState &state)
{
    if (state == state_)
        return;
    state_ = state;
    rebuildHeader();
    rebuildBody();
}

void QuelboLocalHistoryView::setColors(const QuelboChromeColors &ink)
{
    if (ink == ink_)
        return;
    ink_ = ink;
    closeButton_->setColors(ink_);
    rebuildHeader();
    delete body_;
    split_ = nullptr;
    list_ = nullptr;
    comparison_ = nullptr;
    rebuildBody();
    update();
}

void QuelboLocalHistoryView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ink_.palette.canvas);
}

void QuelboLocalHistoryView::rebuildHeader()
{
    header_->setRuleColour(ink_.hairline());
    setTextColour(headerIcon_, ink_.palette.gold);
    setTextColour(headerTitle_, ink_.primaryText());
    closeButton_->setColour(ink_.secondaryText());
    headerPath_->setColour(ink_.secondaryText());
    headerPath_->setText(state_.isHidden() ? QString() : std::visit(
                                                             [](const auto &s) -> QString {
                                                                 if constexpr (requires { s.path; })
                                                                     return s.path;
                                                                 else
                                                                     return {};
                                                             },
                                                             state_.value));
    headerPath_->setVisible(!state_.isHidden());
    if (restoreButton_) {
        const auto *listing = state_.as<QuelboLocalHistoryListing>();
        restoreButton_->setVisible(listing && !listing->snapshots.isEmpty());
        restoreButton_->setEnabled(restorableSnapshot(state_).has_value());
    }
}

void QuelboLocalHistoryView::rebuildBody()
{
    const auto *listing = state_.as<QuelboLocalHistoryListing>();
    if (listing && !listing->snapshots.isEmpty() && split_) {
        rebuildRows();
        return;
    }
    delete body_;
    split_ = nullptr;
    list_ = nullptr;
    comparison_ = nullptr;
    QWidget *made = nullptr;
    using State = QuelboLocalHistoryState;
    const QColor idle = ink_.secondaryText();
    if (const auto *loading = state_.as<State::Loading>()) {
        made = new QuelboVcsStatusPanel({true, QuelboIcon("clock.arrow.circlepath"), ink_.palette.gold,
                                         QStringLiteral("Loading local history\u2026"), loading->path},
                                        ink_, this);
    } else if (const auto *failed = state_.as<State::Failed>()) {
        made = new QuelboVcsStatusPanel({false, QuelboIcon("clock.badge.questionmark"), idle, QStringLiteral("Local History unavailable"),
                                         failed->path + QLatin1Char('\n') + failed->message},
                                        ink_, this);
    } else if (listing && listing->snapshots.isEmpty()) {
        made = new QuelboVcsStatusPanel({false, QuelboIcon("clock.badge.questionmark"), idle, QStringLiteral("No saved snapshots"),
                                         QStringLiteral("Save ") + listing->path + QStringLiteral(" to start its local history.")},
                                        ink_, this);
    } else if (listing) {
        split_ = new QSplitter(Qt::Horizontal, this);
        split_->setObjectName(QStringLiteral("historySplit"));
        split_->setChildrenCollapsible(false);
        split_->setHandleWidth(1);
        QPalette splitPalette = split_->palette();
        splitPalette.setColor(QPalette::Window, ink_.dividerLine());
        split_->setPalette(splitPalette);

        // Only the rows in view are laid out and painted, however many versions the store keeps.
        list_ = new QuelboPanelListView(snapshotRowHeight() + rowSpacing,
                                        [this](QPainter &painter, const QRect &rect, int row, bool hovered) {
                                            paintRow(painter, rect, row, hovered);
                                        },
                                        split_);
        list_->setObjectName(QStringLiteral("snapshotList"));
        list_->setVerticalPadding(listInset);
        list_->setAccessibleTexts([this](int row) {
            const auto snapshot = snapshotAt(row);
            return snapshot ? savedAtText(snapshot->savedAt) : QString();
        });
        list_->viewport()->setCursor(Qt::PointingHandCursor);
        connect(list_, &QuelboPanelListView::rowClicked, this, [this](int row, const QPoint &) {
            const auto snapshot = snapshotAt(row);
            if (snapshot && actions_.selectSnapshot)
                actions_.selectSnapshot(snapshot->contentHash);
        });
        list_->setMinimumWidth(listMinimum);
        list_->setMaximumWidth(listMaximum);
        split_->addWidget(list_);

        comparison_ = new QuelboGitWorkingTreeDiffView(QuelboGitWorkingTreeDiffState::hidden(), ink_, [] {},
                                                       {QStringLiteral("Local History"), QStringLiteral("Saved Version"),
                                                        QStringLiteral("Current")},
                                                       false, split_);
        comparison_->setObjectName(QStringLiteral("historyComparison"));
        comparison_->setMinimumWidth(comparisonMinimum);
        split_->addWidget(comparison_);
        split_->setStretchFactor(0, 0);
        split_->setStretchFactor(1, 1);
        split_->setSizes({listIdeal, 100000});
        made = split_;
        rebuildRows();
    }
    body_ = made;
    if (made)
        column_->insertWidget(column_->count() - 1, made, 1);
}

std::optional<QuelboLocalHistorySnapshot> QuelboLocalHistoryView::snapshotAt(int row) const
{
    const auto *listing = state_.as<QuelboLocalHistoryListing>();
    if (!listing || row < 0 || row >= listing->snapshots.size())
        return std::nullopt;
    return listing->snapshots[row];
}

void QuelboLocalHistoryView::paintRow(QPainter &painter, const QRect &rect, int row, bool hovered)
{
    const auto snapshot = snapshotAt(row);
    if (!snapshot)
        return;
    const auto *listing = state_.as<QuelboLocalHistoryListing>();
    const bool selected = listing->selectedID && *listing->selectedID == snapshot->contentHash;
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect).adjusted(listInset, 0, -listInset, -rowSpacing);
    if (selected)
        QuelboChromePainting::fillRounded(painter, shape, 6, QuelboChromeColors::withOpacity(ink_.palette.gold, 0.14));
    else if (hovered)
        QuelboChromePainting::fillRounded(painter, shape, 6, ink_.hoverFill());
    const QRectF inner = shape.adjusted(9, 7, -9, -7);
    const QFontMetricsF timeMetrics(timeFont());
    painter.setFont(timeFont());
    painter.setPen(ink_.primaryText());
    painter.drawText(QRectF(inner.left(), inner.top(), inner.width(), timeMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     timeMetrics.elidedText(savedAtText(snapshot->savedAt), Qt::ElideRight, inner.width()));
    painter.setFont(hashFont());
    painter.setPen(ink_.secondaryText());
    painter.drawText(QRectF(inner.left(), inner.top() + timeMetrics.height() + 3, inner.width(), QFontMetricsF(hashFont()).height()),
                     Qt::AlignLeft | Qt::AlignVCenter, snapshot->contentHash.left(10));
}

void QuelboLocalHistoryView::rebuildRows()
{
    const auto &listing = *state_.as<QuelboLocalHistoryListing>();
    list_->setRowCount(listing.snapshots.size());
    list_->viewport()->update();
    // The comparison shows only once it is ready; until then the list stands alone.
    comparison_->setVisible(listing.diff.has_value());
    comparison_->setState(listing.diff ? QuelboGitWorkingTreeDiffState::loaded(*listing.diff) : QuelboGitWorkingTreeDiffState::hidden());
}
