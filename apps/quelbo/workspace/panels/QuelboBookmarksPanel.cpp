#include "QuelboBookmarksPanel.h"
#include "apps/quelbo/foundation/QuelboStyle.h"
#include "apps/quelbo/workspace/model/QuelboDocumentsModel.h"

#include "QuelboPanelListView.h"
#include "QuelboPanelRowPainting.h"

#include "apps/quelbo/foundation/QuelboIcons.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboKeymap.h"
#include "apps/quelbo/workspace/chrome/QuelboLocalBar.h"
#include "apps/quelbo/workspace/chrome/QuelboLocalCommand.h"
#include "apps/quelbo/workspace/model/QuelboBookmarksModel.h"

#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
constexpr int rowHeight = 22; // 21 and the 1-point gap

QString tooltipWithKey(const QString &text, QuelboShortcutID key)
{
    const QString shortcut = QuelboKeymap::text(key);
    return shortcut.isEmpty() ? text : text + QStringLiteral(" \u00B7 ") + shortcut;
}
} // namespace

QString QuelboBookmarksPanel::breakpointLabel(const QuelboBookmark &entry)
{
    if (entry.kind != QuelboBookmark::Kind::breakpoint)
        return {};
    return entry.condition ? QStringLiteral("if ") + *entry.condition : QStringLiteral("Breakpoint");
}

QuelboBookmarksPanel::QuelboBookmarksPanel(Models models, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , models_(std::move(models))
{
    refreshOn(models_.documents, &QuelboDocumentsModel::changed);
    refreshOn(models_.bookmarks, &QuelboBookmarksModel::changed);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new QuelboLocalBar(ink(), this);
    const QPointer<QuelboBookmarksModel> weak(&models_.bookmarks);
    add_ = new QuelboLocalCommand(QStringLiteral("Add bookmark"), QuelboIcon("plus"), ink(), false, std::nullopt, [weak] {
        if (weak)
            weak->addBookmarkAtCursor();
    }, bar);
    add_->setToolTip(tooltipWithKey(QStringLiteral("Add bookmark at the current cursor"), QuelboShortcutID::hintAddBookmark));
    breakpoint_ = new QuelboLocalCommand(QStringLiteral("Breakpoint"), QuelboIcon("circle.fill"), ink(), false, breakpointColour(), [weak] {
        if (weak)
            weak->toggleBreakpointAtCursor();
    }, bar);
    breakpoint_->setToolTip(tooltipWithKey(QStringLiteral("Toggle breakpoint at the current line"), QuelboShortcutID::hintToggleBreakpoint));
    bar->addWidget(add_);
    bar->addWidget(breakpoint_);
    column->addWidget(bar);

    auto *body = new QWidget(this);
    stack_ = new QStackedLayout(body);
    list_ = new QuelboPanelListView(rowHeight, [this](QPainter &p, const QRect &r, int row, bool hovered) { paintRow(p, r, row, hovered); },
                                    body);
    list_->setVerticalPadding(4);
    list_->setTooltips([this](int row, const QPoint &position) -> QString {
        const auto &entries = models_.bookmarks.bookmarks();
        if (row < 0 || row >= entries.size())
            return {};
        const QuelboBookmark &entry = entries[row];
        if (removeRect(row).contains(position))
            return entry.kind == QuelboBookmark::Kind::breakpoint ? QStringLiteral("Remove breakpoint") : QStringLiteral("Remove bookmark");
        return entry.relativePath + u':' + QString::number(entry.line) + u':' + QString::number(entry.column);
    });
    connect(list_, &QuelboPanelListView::rowClicked, this, [this](int row, const QPoint &position) {
        const auto entries = models_.bookmarks.bookmarks();
        if (row < 0 || row >= entries.size())
            return;
        if (removeRect(row).contains(position))
            models_.bookmarks.removeBookmark(entries[row]);
        else
            openBookmark(entries[row]);
    });
    stack_->addWidget(list_);
    const QString shortcut = QuelboKeymap::text(QuelboShortcutID::hintAddBookmark);
    empty_ = new QuelboActionEmptyState(ink(), QStringLiteral("No bookmarks in this project."),
                                        {QuelboActionEmptyState::Action(QStringLiteral("Add at cursor"),
                                                                        shortcut.isEmpty() ? std::nullopt : std::optional(shortcut),
                                                                        [weak] {
                                                                            if (weak)
                                                                                weak->addBookmarkAtCursor();
                                                                        })},
                                        QStringLiteral("Bookmarks appear here with their file:line reference."), body);
    stack_->addWidget(empty_);
    column->addWidget(body, 1);
    refreshNow();
}

QRect QuelboBookmarksPanel::removeRect(int row) const
{
    const QRect rect = list_->rowRect(row);
    return QRect(rect.right() - 8 - 16, rect.top() + (rect.height() - 1 - 16) / 2, 16, 16);
}

void QuelboBookmarksPanel::refresh()
{
    const auto &selected = models_.documents.state().selectedFileURL;
    add_->setEnabled(selected.has_value());
    breakpoint_->setEnabled(selected && QFileInfo(selected->path()).suffix().toLower() == QStringLiteral("py"));
    const auto &entries = models_.bookmarks.bookmarks();
    list_->setRowCount(int(entries.size()));
    stack_->setCurrentWidget(entries.isEmpty() ? static_cast<QWidget *>(empty_) : list_);
}

void QuelboBookmarksPanel::openBookmark(const QuelboBookmark &entry)
{
    models_.documents.openFile(QUrl::fromLocalFile(models_.projectURL.toLocalFile() + u'/' + entry.relativePath), entry.line);
}

void QuelboBookmarksPanel::paintRow(QPainter &painter, const QRect &rect, int row, bool hovered) const
{
    const auto &entries = models_.bookmarks.bookmarks();
    if (row < 0 || row >= entries.size())
        return;
    using namespace QuelboPanelRowPainting;
    const QuelboChromeColors &ink = this->ink();
    const QuelboBookmark &entry = entries[row];
    const QRectF box = QRectF(rect).adjusted(8, 0, -8, -1);
    if (hovered)
        QuelboChromePainting::fillRounded(painter, box.adjusted(-3, 0, 3, 0), 5, ink.hoverFill());
    const qreal cy = box.center().y();
    const bool breakpoint = entry.kind == QuelboBookmark::Kind::breakpoint;
    qreal x = box.left();
    paintSymbol(painter, list_->viewport(), QRectF(x, cy - 5, 10, 10), breakpoint ? QuelboIcon("circle.fill") : QuelboIcon("bookmark.fill"),
                breakpoint ? breakpointColour() : ink.palette.gold, 10);
    x += 15;
    const QRectF remove = removeRect(row);
    paintSymbol(painter, list_->viewport(), remove, QuelboIcon("xmark"), ink.tertiaryText(), 9, true);
    const qreal openRight = remove.left() - 5;
    const QFont mono = QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true);
    const QString location = QString::number(entry.line) + u':' + QString::number(entry.column);
    const qreal locationWidth = textWidth(location, mono) + 1;
    paintText(painter, QRectF(openRight - locationWidth, box.top(), locationWidth, box.height()), location, mono, ink.tertiaryText(),
              Qt::ElideNone);
    qreal right = openRight - locationWidth - 4;
    const QString label = breakpointLabel(entry);
    const QFont labelFont = QuelboStyle::font(QuelboTextSize::caption, QFont::Medium);
    const qreal labelWidth = label.isEmpty() ? 0 : std::min(textWidth(label, labelFont) + 1, (right - x) / 2);
    const qreal pathWidth = paintText(painter, QRectF(x, box.top(), right - x - (labelWidth ? labelWidth + 5 : 0), box.height()),
                                      entry.relativePath, QuelboStyle::font(QuelboTextSize::body), ink.primaryText(), Qt::ElideMiddle);
    if (labelWidth > 0)
        paintText(painter, QRectF(x + pathWidth + 5, box.top(), labelWidth, box.height()), label, labelFont, breakpointColour());
}
