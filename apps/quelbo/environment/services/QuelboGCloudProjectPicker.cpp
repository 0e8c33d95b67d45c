/*
 * Lets the user search the controller's Google Cloud projects and pick the one to make active.
 * showProjects() is the single path to the list: it filters the controller's projects by the
 * search text, marks the active one and hands the entries to the model, both on typing and
 * whenever the controller reports a change. The delegate paints each entry straight from that
 * model. Activating a row goes through choose(), which passes the project's ID to the controller
 * and closes the dialog.
 */
#include "QuelboGCloudProjectPicker.h"

#include "QuelboCloudStatusViews.h"

#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/environment/services/model/QuelboCloudController.h"
#include "apps/quelbo/environment/services/model/QuelboGCloudProjectsModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
} // namespace
namespace content = QuelboCloudSurfaceContent;

// ---- Rows --------------------------------------------------------------------------------------

QuelboGCloudProjectDelegate::QuelboGCloudProjectDelegate(const QuelboChromeColors &ink, QObject *parent)
    : QStyledItemDelegate(parent)
    , ink_(ink)
{
}

// The same height for each row, as setUniformItemSizes(true) on the list requires: the view may
// measure one row and use the result for the rest.
QSize QuelboGCloudProjectDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), 42};
}

void QuelboGCloudProjectDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast is unchecked, so the view must use QuelboGCloudProjectsModel directly; a proxy
    // model in between would break it.
    const auto &entry = static_cast<const QuelboGCloudProjectsModel *>(index.model())->rowAt(index.row());
    const auto &project = entry.project;
    // The view uses one painter for many rows, so the font, pen and render hint set here are
    // undone by restore() at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(option.rect).adjusted(6, 1, -6, -1);
    // Selection is tested first, so a selected row under the mouse keeps its selection colour.
    if (option.state & QStyle::State_Selected)
        QuelboChromePainting::fillRounded(*painter, bounds, QuelboRadius::control, QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::accent), 0.18));
    else if (option.state & QStyle::State_MouseOver)
        QuelboChromePainting::fillRounded(*painter, bounds, QuelboRadius::control, ink_.colour(QuelboColourRole::hover));
    qreal x = bounds.left() + 8;
    // For a row starting at 0, bounds start at 6, the mark runs from 14 to 28, and the text begins
    // at 37.
    const QRectF mark(x, bounds.center().y() - 7, 14, 14);
    QuelboChromePainting::drawSymbol(*painter, option.widget, mark, entry.active ? QuelboIcon("checkmark.circle.fill") : QuelboIcon("circle"),
                                     entry.active ? ink_.colour(QuelboColourRole::accent) : ink_.colour(QuelboColourRole::faint), 14);
    x = mark.right() + 9;

    const QString state = content::capitalised(project.lifecycleState);
    const QFont stateFont = QuelboStyle::font(QuelboTextSize::caption);
    const qreal stateWidth = QFontMetricsF(stateFont).horizontalAdvance(state);
    // The state is measured and placed before the name and ID, because they get only the width it
    // leaves. In a row 400 wide, bounds end at 394, and a state 50 wide starts at 336.
    const QRectF stateRect(bounds.right() - 8 - stateWidth, bounds.top(), stateWidth, bounds.height());
    painter->setFont(stateFont);
    painter->setPen(ink_.colour(QuelboColourRole::faint));
    painter->drawText(stateRect, Qt::AlignVCenter | Qt::AlignRight, state);

    // With those numbers, 336 - 9 - 37 leaves 290 for the text. In a very narrow row the result
    // would be negative, so it stops at 0.
    const qreal textWidth = std::max<qreal>(0, stateRect.left() - 9 - x);
    const QFont nameFont = QuelboStyle::font(QuelboTextSize::body, QFont::Medium);
    const QFont idFont = QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true);
    const QFontMetricsF nameMetrics(nameFont), idMetrics(idFont);
    // Name and ID are centred as one block with a gap of 2. Heights of 16 and 14 make 32, so in a
    // row from 0 to 42 the block starts at 21 - 16 = 5.
    const qreal total = nameMetrics.height() + 2 + idMetrics.height();
    const qreal top = bounds.center().y() - total / 2;
    painter->setFont(nameFont);
    painter->setPen(ink_.colour(QuelboColourRole::text));
    painter->drawText(QRectF(x, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(project.name, Qt::ElideRight, textWidth));
    // The ID is elided in the middle, since similar IDs often differ at their ends; the name loses
    // its end instead.
    painter->setFont(idFont);
    painter->setPen(ink_.colour(QuelboColourRole::muted));
    painter->drawText(QRectF(x, top + nameMetrics.height() + 2, textWidth, idMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      idMetrics.elidedText(project.projectID, Qt::ElideMiddle, textWidth));
    painter->restore();
}

// ---- Picker ------------------------------------------------------------------------------------

QuelboGCloudProjectPicker::QuelboGCloudProjectPicker(QuelboCloudController &cloud, const QuelboChromeColors &ink, QWidget *parent)
    : QDialog(parent)
    , cloud_(cloud)
    , ink_(ink)
{
    setWindowTitle(QStringLiteral("Select Google Cloud Project"));
    setFixedSize(QuelboExtent::dialog, QuelboExtent::tallDialog);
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
    QuelboChromePainting::setTextAndButtonColour(title, ink.colour(QuelboColourRole::text));
    auto *subtitle = new QLabel(QStringLiteral("Changes the active project in your local gcloud configuration."), header);
    subtitle->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    QuelboChromePainting::setTextAndButtonColour(subtitle, ink.colour(QuelboColourRole::muted));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    headerRow->addLayout(titles, 1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), header);
    // Push buttons in a dialog are auto-default, so without this Return in the search field could
    // press Cancel.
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
    // Filters again on each edit, including the clear button, which empties the text.
    connect(search_, &QLineEdit::textChanged, this, &QuelboGCloudProjectPicker::showProjects);

    projects_ = new QuelboGCloudProjectsModel(this);
    listView_ = new QuelboThemedListView(this);
    listView_->setModel(projects_);
    listView_->setItemDelegate(new QuelboGCloudProjectDelegate(ink, listView_));
    listView_->setUniformItemSizes(true);
    listView_->setVerticalPadding(2);
    listView_->setAccessibleName(QStringLiteral("Projects"));
    // The row number refers to the filtered list, so the project is looked up in the model and not
    // in the controller's full list. The click position is not needed.
    connect(listView_, &QuelboThemedListView::rowActivated, this,
            [this](const QModelIndex &index, const std::optional<QPoint> &) { choose(projects_->rowAt(index.row()).project.projectID); });
    column->addWidget(listView_, 1);
    // In the middle of the sheet while nothing matches.
    empty_ = new QLabel(QStringLiteral("No matching projects"), this);
    empty_->setFont(QuelboStyle::font(QuelboTextSize::body));
    empty_->setAlignment(Qt::AlignCenter);
    QuelboChromePainting::setTextAndButtonColour(empty_, ink.colour(QuelboColourRole::faint));
    column->addWidget(empty_, 1);

    // The list follows the controller while the sheet is open.
    connect(&cloud_, &QuelboHelperBackedController::changed, this, &QuelboGCloudProjectPicker::showProjects);
    // Fills the list for the first time. It has to come after the search field, model, list and
    // empty label are made, since showProjects() uses all four.
    showProjects();
    search_->setFocus();
}

void QuelboGCloudProjectPicker::showProjects()
{
    const auto &state = cloud_.googleCloud();
    QList<QuelboGCloudProjectEntry> entries;
    for (const auto &project : content::filteredProjects(state.lists.projects, search_->text()))
        entries.append({project, content::isActiveProject(project, state.status)});
    // The whole list is replaced on each call, so the active mark is renewed along with the rows
    // when the controller's status changes.
    projects_->setProjects(entries);
    // Exactly one of the two is visible and takes the space below the search field. The label also
    // appears when the controller has no projects at all, even with an empty search.
    listView_->setVisible(!entries.isEmpty());
    empty_->setVisible(entries.isEmpty());
}

void QuelboGCloudProjectPicker::choose(const QString &projectID)
{
    // The request is made before accept() closes the dialog, so code that runs on acceptance finds
    // it already passed to the controller. Cancel goes through reject() and never gets here.
    cloud_.selectGoogleCloudProject(projectID);
    accept();
}
