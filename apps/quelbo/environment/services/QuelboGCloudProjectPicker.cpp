#include "QuelboGCloudProjectPicker.h"

#include "QuelboCloudStatusViews.h"

#include "apps/quelbo/foundation/QuelboIcons.h"
#include "apps/quelbo/foundation/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedScrollView.h"
#include "apps/quelbo/workspace/services/QuelboCloudController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
} // namespace
namespace content = QuelboCloudSurfaceContent;

// ---- Row ---------------------------------------------------------------------------------------

QuelboGCloudProjectRow::QuelboGCloudProjectRow(const content::GCloudProject &project, bool active, const QuelboChromeColors &ink,
                                               QWidget *parent)
    : QAbstractButton(parent)
    , project_(project)
    , active_(active)
    , ink_(ink)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(project.name);
    setToolTip(project.projectID);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize QuelboGCloudProjectRow::sizeHint() const { return {480, 42}; }

void QuelboGCloudProjectRow::enterEvent(QEnterEvent *event)
{
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void QuelboGCloudProjectRow::leaveEvent(QEvent *event)
{
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void QuelboGCloudProjectRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(6, 1, -6, -1);
    if (hovering_ || isDown())
        QuelboChromePainting::fillRounded(painter, bounds, 5, ink_.hoverFill());
    qreal x = bounds.left() + 8;
    const QRectF mark(x, bounds.center().y() - 7, 14, 14);
    QuelboChromePainting::drawSymbol(painter, this, mark, active_ ? QuelboIcon("checkmark.circle.fill") : QuelboIcon("circle"),
                                     active_ ? ink_.palette.blue : ink_.tertiaryText(), 14);
    x = mark.right() + 9;

    const QString state = content::capitalised(project_.lifecycleState);
    const QFont stateFont = QuelboStyle::font(QuelboTextSize::caption);
    const qreal stateWidth = QFontMetricsF(stateFont).horizontalAdvance(state);
    const QRectF stateRect(bounds.right() - 8 - stateWidth, bounds.top(), stateWidth, bounds.height());
    painter.setFont(stateFont);
    painter.setPen(ink_.tertiaryText());
    painter.drawText(stateRect, Qt::AlignVCenter | Qt::AlignRight, state);

    const qreal textWidth = std::max<qreal>(0, stateRect.left() - 9 - x);
    const QFont nameFont = QuelboStyle::font(QuelboTextSize::body, QFont::Medium);
    const QFont idFont = QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true);
    const QFontMetricsF nameMetrics(nameFont), idMetrics(idFont);
    const qreal total = nameMetrics.height() + 2 + idMetrics.height();
    const qreal top = bounds.center().y() - total / 2;
    painter.setFont(nameFont);
    painter.setPen(ink_.primaryText());
    painter.drawText(QRectF(x, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(project_.name, Qt::ElideRight, textWidth));
    painter.setFont(idFont);
    painter.setPen(ink_.secondaryText());
    painter.drawText(QRectF(x, top + nameMetrics.height() + 2, textWidth, idMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     idMetrics.elidedText(project_.projectID, Qt::ElideMiddle, textWidth));
}

// ---- Picker ------------------------------------------------------------------------------------

QuelboGCloudProjectPicker::QuelboGCloudProjectPicker(QuelboCloudController &cloud, const QuelboChromeColors &ink, QWidget *parent)
    : QDialog(parent)
    , cloud_(cloud)
    , ink_(ink)
{
    setWindowTitle(QStringLiteral("Select Google Cloud Project"));
    setFixedSize(520, 480);
    QuelboChromePainting::useDialogColours(this, ink);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(QuelboSpacing::wider, QuelboSpacing::wider, QuelboSpacing::wider, QuelboSpacing::wider);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(QuelboSpacing::tight);
    auto *title = new QLabel(QStringLiteral("Select Google Cloud Project"), header);
    title->setFont(QuelboStyle::font(QuelboTextSize::headline, QFont::DemiBold));
    QuelboChromePainting::setTextAndButtonColour(title, ink.primaryText());
    auto *subtitle = new QLabel(QStringLiteral("Changes the active project in your local gcloud configuration."), header);
    subtitle->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    QuelboChromePainting::setTextAndButtonColour(subtitle, ink.secondaryText());
    titles->addWidget(title);
    titles->addWidget(subtitle);
    headerRow->addLayout(titles, 1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), header);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    cancel_ = cancel;
    headerRow->addWidget(cancel, 0, Qt::AlignVCenter);
    column->addWidget(header);
    column->addWidget(makeCloudHairline(ink, this));

    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Search projects"));
    search_->setClearButtonEnabled(true);
    search_->setFont(QuelboStyle::font(QuelboTextSize::body));
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(QuelboSpacing::wide, QuelboSpacing::medium, QuelboSpacing::wide, QuelboSpacing::small);
    searchRow->addWidget(search_);
    column->addLayout(searchRow);
    connect(search_, &QLineEdit::textChanged, this, &QuelboGCloudProjectPicker::rebuildRows);

    listContent_ = new QWidget;
    list_ = new QVBoxLayout(listContent_);
    list_->setContentsMargins(0, QuelboSpacing::tight, 0, QuelboSpacing::small);
    list_->setSpacing(0);
    // Over the middle of the empty list; the rows go above it.
    empty_ = new QLabel(QStringLiteral("No matching projects"), listContent_);
    empty_->setFont(QuelboStyle::font(QuelboTextSize::body));
    empty_->setAlignment(Qt::AlignCenter);
    QuelboChromePainting::setTextAndButtonColour(empty_, ink.tertiaryText());
    list_->addWidget(empty_, 1);
    list_->addStretch(0);
    auto *scroll = new QuelboThemedScrollView(Qt::Vertical, listContent_, this);
    scroll->setWidgetResizable(true);
    column->addWidget(scroll, 1);

    // The list follows the controller while the sheet is open.
    connect(&cloud_, &QuelboHelperBackedController::changed, this, &QuelboGCloudProjectPicker::rebuildRows);
    rebuildRows();
    search_->setFocus();
}

void QuelboGCloudProjectPicker::rebuildRows()
{
    for (auto *row : std::as_const(rows_)) {
        list_->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
    const auto &state = cloud_.googleCloud();
    const auto shown = content::filteredProjects(state.lists.projects, search_->text());
    for (const auto &project : shown) {
        auto *row = new QuelboGCloudProjectRow(project, content::isActiveProject(project, state.status), ink_, listContent_);
        connect(row, &QAbstractButton::clicked, this, [this, id = project.projectID] { choose(id); });
        list_->insertWidget(list_->count() - 2, row);
        rows_.append(row);
    }
    empty_->setVisible(shown.isEmpty());
    // Rows sit at the top; the stretch takes the rest.
    list_->setStretch(list_->count() - 1, shown.isEmpty() ? 0 : 1);
}

void QuelboGCloudProjectPicker::choose(const QString &projectID)
{
    cloud_.selectGoogleCloudProject(projectID);
    accept();
}
