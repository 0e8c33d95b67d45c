/*
 * Builds the Ollama pane and keeps its widgets in step with a QuelboOllamaSurfaceModel. Input goes
 * one way: widgets call the model, the model signals a change, and the update and rebuild methods
 * read the model afresh and write the widgets. The constructor builds the widgets first, connects
 * the signals next and fills everything once at the end. Several stacked widgets are switched by
 * page index, so the order in which the build methods add pages is part of the contract. The model
 * can be kept by the window's session, so a rebuilt view picks up a running download.
 */
#include "QuelboOllamaSurface.h"

#include "apps/quelbo/assistant/model/QuelboAssistantChatModel.h"
#include "QuelboOllamaCatalogModelDelegate.h"
#include "QuelboOllamaInstalledModelDelegate.h"
#include "apps/quelbo/assistant/model/QuelboOllamaSurfaceContent.h"
#include "apps/quelbo/assistant/model/QuelboOllamaSurfaceModel.h"

#include "apps/quelbo/foundation/widgets/QuelboAppStyle.h"
#include "apps/quelbo/foundation/QuelboIconName.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboElidedLabel.h"
#include "apps/quelbo/workspace/chrome/QuelboSpinner.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedScrollView.h"
#include "apps/quelbo/workspace/chrome/QuelboUnderlineTabButton.h"
#include "apps/quelbo/workspace/model/QuelboLayoutModel.h"
#include "apps/quelbo/feature_host/QuelboWindowProject.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace Content = QuelboOllamaSurfaceContent;

namespace {

QLabel *label(const QString &text, const QFont &font, const QColor &colour, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setFont(font);
    QuelboChromePainting::setTextAndButtonColour(l, colour);
    return l;
}

// The pixmap is rendered once, at the parent's device pixel ratio, and the label is fixed to the
// same size in points, so the layout cannot stretch it.
QLabel *symbol(const QString &name, const QColor &colour, int points, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setPixmap(QuelboIcons::pixmap(name, colour, points, parent->devicePixelRatioF()));
    l->setFixedSize(points, points);
    return l;
}

// A one-point rule in the hairline colour.
QWidget *hairline(const QuelboChromeColors &ink, QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(QuelboLine::hairline);
    // A plain child widget paints no background by itself; without this the palette colour set
    // below would not show.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, ink.colour(QuelboColourRole::hairline));
    line->setPalette(palette);
    return line;
}

// Upper-case section titles with a little letter spacing.
QLabel *sectionTitle(const QString &text, const QuelboChromeColors &ink, QWidget *parent)
{
    QFont font = QuelboStyle::font(QuelboTextSize::footnote, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
    QLabel *title = label(text.toUpper(), font, ink.colour(QuelboColourRole::faint), parent);
    // Clipped rather than widening a narrow column.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return title;
}

QPushButton *smallButton(const QString &title, bool flat, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setFont(QuelboStyle::font(QuelboTextSize::body));
    button->setFlat(flat);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A centred label wrapped at a width its owner sets: a centred item gets no
// height for its width from the layout, so it asks for both, and never
// holds the column wider than that.
class WrappedLabel final : public QLabel {
public:
    WrappedLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
    {
        setWordWrap(true);
        setAlignment(Qt::AlignCenter);
    }
    // The hints below depend on the width, so the layout has to be told to ask for them again;
    // otherwise it would keep the height of the old wrapping.
    void setWrapWidth(int width)
    {
        width_ = width;
        updateGeometry();
    }
    QSize sizeHint() const override { return {width_, heightForWidth(width_)}; }
    // A minimum width of 0 lets the column shrink below the wrap width, while the height still
    // covers the lines the text needs at that width.
    QSize minimumSizeHint() const override { return {0, heightForWidth(width_)}; }

private:
    // Serves until arrangeSetupCard sets a width on the first resize.
    int width_ = 320;
};

} // namespace

// ---- Building ---------------------------------------------------------------------------

QuelboOllamaSurface::QuelboOllamaSurface(Window window, const QuelboChromeColors &ink, QuelboToolSurfaceLayout layout,
                                         QuelboOllamaSurfaceModel *model, QWidget *parent)
    : QWidget(parent), defaults_(window.defaults), assistant_(window.assistant), layoutModel_(window.layout), ink_(ink), layout_(layout), model_(model ? model : new QuelboOllamaSurfaceModel)
{
    // A manager with an owner of its own outlives this view (a theme change
    // rebuilds the view around a running download); a loose one is ours.
    if (!model_->parent())
        model_->setParent(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(hairline(ink_, this));

    // Page 0 is the setup card and page 1 the split view; updateConnection shows one or the other,
    // depending on whether a version is known.
    content_ = new QStackedWidget(this);
    content_->addWidget(buildSetupCard());
    split_ = new QSplitter(layout_ == QuelboToolSurfaceLayout::vertical ? Qt::Vertical : Qt::Horizontal, content_);
    split_->setChildrenCollapsible(false);
    split_->setHandleWidth(1);
    QuelboAppStyle::setHandleFill(split_, ink_.colour(QuelboColourRole::hairline));
    QWidget *list = buildListPane();
    QWidget *details = buildDetailsPane();
    // The list pane is bounded both ways along the splitter's direction and the details pane only
    // from below, so the details can take whatever a large window has to spare.
    if (layout_ == QuelboToolSurfaceLayout::vertical) {
        list->setMinimumHeight(QuelboExtent::regular);
        list->setMaximumHeight(QuelboExtent::tallDialog);
        details->setMinimumHeight(QuelboExtent::narrow);
    } else {
        list->setMinimumWidth(QuelboExtent::regular);
        list->setMaximumWidth(QuelboExtent::wider);
        details->setMinimumWidth(QuelboExtent::medium);
    }
    split_->addWidget(list);
    split_->addWidget(details);
    // When the surface is resized the list keeps its size and the details absorb the difference.
    split_->setStretchFactor(0, 0);
    split_->setStretchFactor(1, 1);
    // The splitter treats these as weights within the space it has: 280 to 400 when horizontal,
    // 320 to 400 when vertical, subject to the limits set above.
    split_->setSizes({layout_ == QuelboToolSurfaceLayout::vertical ? 320 : 280, 400});
    content_->addWidget(split_);
    column->addWidget(content_, 1);

    // The handlers below reach into widgets from nearly every build method, so they are connected
    // once those have run.
    connect(model_, &QuelboOllamaSurfaceModel::connectionChanged, this, &QuelboOllamaSurface::updateConnection);
    // The window's own assistant takes the model chosen here at once.
    connect(model_, &QuelboOllamaSurfaceModel::assistantSelectionRequested, this,
            [this](QuelboAssistantProviderID provider, const QString &name) {
                if (assistant_)
                    assistant_->selectProvider(provider, name);
            });
    // The rows are rebuilt first because restoring the selection looks up positions in them; the
    // tab badge, the status line and the details then read the new list.
    connect(model_, &QuelboOllamaSurfaceModel::installedModelsChanged, this, [this] {
        rebuildInstalledRows();
        updateTabs();
        updateConnection();
        updateDetails();
    });
    connect(model_, &QuelboOllamaSurfaceModel::selectionChanged, this, [this] {
        updateSelection();
        updateDetails();
    });
    connect(model_, &QuelboOllamaSurfaceModel::catalogChanged, this, [this] {
        rebuildCatalog();
        updateTabs();
    });
    connect(model_, &QuelboOllamaSurfaceModel::catalogSearchChanged, this, [this] {
        // Typing already put this text into the field. Setting the same text again would throw the
        // cursor to the end, so the field is written only when the search was changed elsewhere.
        if (catalogSearch_->text() != model_->catalogSearch())
            catalogSearch_->setText(model_->catalogSearch());
        rebuildCatalog();
        updateTabs();
    });
    connect(model_, &QuelboOllamaSurfaceModel::selectedListTabChanged, this, &QuelboOllamaSurface::updateTabs);
    connect(model_, &QuelboOllamaSurfaceModel::modelToPullChanged, this, &QuelboOllamaSurface::updateDownload);
    connect(model_, &QuelboOllamaSurfaceModel::pullChanged, this, [this] {
        updateDownload();
        // The delegate is no widget and its setter merely stores a flag, so the viewport must be
        // repainted for the buttons to dim or light up.
        catalogDelegate_->setDownloadsEnabled(!model_->pullingModel());
        catalogList_->viewport()->update();
    });

    // The signals report later changes only, and a kept model may already hold a version, a
    // selection or a running download, so each part is filled once by hand.
    updateConnection();
    updateTabs();
    rebuildInstalledRows();
    rebuildCatalog();
    updateDownload();
    catalogDelegate_->setDownloadsEnabled(!model_->pullingModel());
    updateDetails();
}

// Leaves the icon, the status text and the spinner without content or state; updateConnection
// supplies these, first at the end of the constructor and then on connectionChanged and
// installedModelsChanged.
QWidget *QuelboOllamaSurface::buildHeader()
{
    auto *header = new QWidget(this);
    header->setFixedHeight(QuelboControlSize::paneHeader);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(QuelboSpacing::wide, 0, QuelboSpacing::regular, 0);
    row->setSpacing(QuelboSpacing::regular);
    headerIcon_ = new QLabel(header);
    headerIcon_->setFixedSize(QuelboControlSize::glyph, QuelboControlSize::glyph);
    row->addWidget(headerIcon_);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(0);
    lines->addStretch(1);
    lines->addWidget(label(QStringLiteral("Ollama"), QuelboStyle::font(QuelboTextSize::callout, QFont::DemiBold), ink_.colour(QuelboColourRole::text), header));
    // One line however narrow the column: the rest is in the tooltip.
    status_ = new QuelboElidedLabel(Qt::ElideRight, header);
    status_->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lines->addWidget(status_);
    lines->addStretch(1);
    row->addLayout(lines, 1);
    // updateConnection shows this spinner and disables the button next to it while a refresh runs,
    // so a second check cannot be started by clicking.
    refreshSpinner_ = new QuelboSpinner(12, header);
    row->addWidget(refreshSpinner_);
    refreshButton_ = new QToolButton(header);
    refreshButton_->setAutoRaise(true);
    refreshButton_->setFixedSize(QuelboControlSize::iconButton, QuelboControlSize::field);
    refreshButton_->setIcon(QIcon(QuelboIcons::pixmap(QuelboIcon("arrow.clockwise"), ink_.colour(QuelboColourRole::muted), 13, devicePixelRatioF())));
    refreshButton_->setToolTip(QStringLiteral("Check Ollama again"));
    refreshButton_->setAccessibleName(QStringLiteral("Check Ollama again"));
    connect(refreshButton_, &QToolButton::clicked, this, [this] { model_->refresh(); });
    row->addWidget(refreshButton_);
    return header;
}

// Shown while no Ollama version is known. Its parts are fixed at build time; arrangeSetupCard
// later adapts the wrapping of the explanation and the direction of the buttons to the surface's
// width.
QWidget *QuelboOllamaSurface::buildSetupCard()
{
    setupCard_ = new QWidget(this);
    auto *outer = new QVBoxLayout(setupCard_);
    outer->setContentsMargins(QuelboSpacing::section, QuelboSpacing::section, QuelboSpacing::section, QuelboSpacing::section);
    outer->addStretch(1);
    auto *card = new QVBoxLayout;
    card->setSpacing(QuelboSpacing::medium);
    card->setAlignment(Qt::AlignHCenter);
    card->addWidget(symbol(QuelboIcon("cpu"), ink_.colour(QuelboColourRole::faint), 40, setupCard_), 0, Qt::AlignHCenter);
    auto *title = label(QStringLiteral("Set up local AI with Ollama"), QuelboStyle::font(QuelboTextSize::headline, QFont::DemiBold), ink_.colour(QuelboColourRole::text), setupCard_);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    card->addWidget(title);
    card->addSpacing(QuelboSpacing::tight);
    // Must remain a WrappedLabel: arrangeSetupCard casts it back with an unchecked static_cast to
    // set the wrap width.
    explanation_ = new WrappedLabel(QStringLiteral("Ollama is optional. Install and start it to download local models and use them in the "
                                                   "AI Assistant. Quelbo Helper is not required."),
                                    setupCard_);
    explanation_->setFont(QuelboStyle::font(QuelboTextSize::callout));
    QuelboChromePainting::setTextAndButtonColour(explanation_, ink_.colour(QuelboColourRole::muted));
    card->addWidget(explanation_, 0, Qt::AlignHCenter);

    // Installed but not running: how to start it here.
    auto *startHint = label(QStringLiteral("To start it, run"), QuelboStyle::font(QuelboTextSize::body), ink_.colour(QuelboColourRole::muted), setupCard_);
    card->addWidget(startHint, 0, Qt::AlignHCenter);
    // The command is worked out once, from the service folders as they are when the card is built;
    // a user service installed later shows up here only after the view is rebuilt.
    startCommand_ = label(Content::startCommand(Content::hasUserService(Content::userServiceFolders())), QuelboStyle::font(QuelboTextSize::body, QFont::Normal, true),
                          ink_.colour(QuelboColourRole::text), setupCard_);
    startCommand_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    startCommand_->setToolTip(QStringLiteral("Run this in a terminal, then check again."));
    card->addWidget(startCommand_, 0, Qt::AlignHCenter);

    auto *buttons = new QWidget(setupCard_);
    // A QBoxLayout rather than a QHBoxLayout, because arrangeSetupCard turns it between a row and
    // a column.
    setupButtons_ = new QBoxLayout(QBoxLayout::LeftToRight, buttons);
    setupButtons_->setContentsMargins(0, 0, 0, 0);
    setupButtons_->setSpacing(QuelboSpacing::regular);
    downloadOllama_ = smallButton(QStringLiteral("Download Ollama"), false, buttons);
    downloadOllama_->setDefault(true);
    connect(downloadOllama_, &QPushButton::clicked, this, [] { QDesktopServices::openUrl(Content::downloadPageURL()); });
    checkAgain_ = smallButton(QStringLiteral("Check Again"), false, buttons);
    connect(checkAgain_, &QPushButton::clicked, this, [this] { model_->refresh(); });
    setupButtons_->addWidget(downloadOllama_);
    setupButtons_->addWidget(checkAgain_);
    // Never holds the column wider than one button: a narrow card stacks them.
    buttons->setMinimumWidth(qMax(downloadOllama_->sizeHint().width(), checkAgain_->sizeHint().width()));
    card->addSpacing(QuelboSpacing::narrow);
    card->addWidget(buttons, 0, Qt::AlignHCenter);
    outer->addLayout(card);
    outer->addStretch(1);
    return setupCard_;
}

QWidget *QuelboOllamaSurface::buildListPane()
{
    auto *pane = new QWidget(this);
    pane->setAutoFillBackground(true);
    QPalette palette = pane->palette();
    palette.setColor(QPalette::Window, QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::panel), 0.2));
    pane->setPalette(palette);
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *tabRow = new QWidget(pane);
    auto *tabs = new QHBoxLayout(tabRow);
    tabs->setContentsMargins(QuelboSpacing::wide, 0, QuelboSpacing::wide, 0);
    tabs->setSpacing(QuelboSpacing::wider);
    // The outer lambda may capture by reference since it is used just below, while tabRow still
    // exists as a local. The click callback outlives this method and therefore takes the tab by
    // value. The badge "0" stands until updateTabs writes the real count.
    const auto tabButton = [&](QuelboOllamaModelListTab tab) {
        return new QuelboUnderlineTabButton(QuelboOllamaModelListTabs::rawValue(tab), QStringLiteral("0"), false, ink_,
                                            [this, tab] { model_->setSelectedListTab(tab); }, tabRow);
    };
    installedTab_ = tabButton(QuelboOllamaModelListTab::installed);
    availableTab_ = tabButton(QuelboOllamaModelListTab::available);
    tabs->addWidget(installedTab_);
    tabs->addWidget(availableTab_);
    tabs->addStretch(1);
    column->addWidget(tabRow);
    column->addWidget(hairline(ink_, pane));

    // Page 0 holds the installed models and page 1 the catalogue with the download form;
    // updateTabs picks the page by these indexes.
    listStack_ = new QStackedWidget(pane);
    listStack_->addWidget(buildInstalledSection());
    auto *available = new QWidget(listStack_);
    auto *availableColumn = new QVBoxLayout(available);
    availableColumn->setContentsMargins(0, 0, 0, 0);
    availableColumn->setSpacing(0);
    availableColumn->addWidget(buildCatalogSection(), 1);
    availableColumn->addWidget(hairline(ink_, available));
    availableColumn->addWidget(buildDownloadSection());
    // The list takes the spare height first, up to its maximum; the rest stays below.
    availableColumn->addStretch(0);
    listStack_->addWidget(available);
    column->addWidget(listStack_, 1);
    return pane;
}

// Stacks an empty-state page at index 0 and the list at index 1. rebuildInstalledRows reaches the
// list page through widget(1), so another page must not be inserted between them.
QWidget *QuelboOllamaSurface::buildInstalledSection()
{
    auto *section = new QWidget(this);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QWidget(section);
    header->setFixedHeight(QuelboControlSize::header);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(QuelboSpacing::wide, 0, QuelboSpacing::wide, 0);
    headerRow->addWidget(sectionTitle(QStringLiteral("Installed models"), ink_, header), 1);
    installedCount_ = label(QStringLiteral("0"), QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true), ink_.colour(QuelboColourRole::faint), header);
    headerRow->addWidget(installedCount_);
    column->addWidget(header);
    column->addWidget(hairline(ink_, section));

    installedStack_ = new QStackedWidget(section);
    installedEmpty_ = new QWidget(installedStack_);
    auto *empty = new QVBoxLayout(installedEmpty_);
    empty->setSpacing(QuelboSpacing::small);
    empty->addStretch(1);
    empty->addWidget(symbol(QuelboIcon("cpu"), ink_.colour(QuelboColourRole::faint), 28, installedEmpty_), 0, Qt::AlignHCenter);
    auto *emptyTitle = label(QStringLiteral("No models installed"), QuelboStyle::font(QuelboTextSize::callout, QFont::DemiBold), ink_.colour(QuelboColourRole::text), installedEmpty_);
    empty->addWidget(emptyTitle, 0, Qt::AlignHCenter);
    auto *emptyText = label(QStringLiteral("Download a model below, then use it in the AI Assistant."), QuelboStyle::font(QuelboTextSize::body), ink_.colour(QuelboColourRole::muted),
                            installedEmpty_);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setWordWrap(true);
    empty->addWidget(emptyText);
    empty->addStretch(1);
    installedStack_->addWidget(installedEmpty_);

    installedList_ = new QuelboThemedListView(installedStack_);
    installedList_->setAccessibleName(QStringLiteral("Installed models"));
    installedList_->setVerticalPadding(5);
    installedList_->setMinimumHeight(QuelboExtent::compact);
    // setItemDelegate does not take ownership, so the list is also made the delegate's parent and
    // deletes it.
    installedList_->setItemDelegate(new QuelboOllamaInstalledModelDelegate(ink_, installedList_));
    // The model has to be set before the connection below: setModel gives the view a new selection
    // model, and a connection to the earlier one would never hear of a row change.
    installedList_->setModel(&installedModels_);
    // The details follow the current row, from the pointer and the keyboard alike.
    connect(installedList_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        // The current index turns invalid when the list loses its rows; there is no row to select
        // then, and rowAt needs a real one.
        if (current.isValid())
            model_->select(installedModels_.rowAt(current.row()));
    });
    // Activating the row that is already current raises no currentChanged, so this path selects it
    // again, for instance after the model's selection was cleared.
    connect(installedList_, &QuelboThemedListView::rowActivated, this,
            [this](const QModelIndex &index) { model_->select(installedModels_.rowAt(index.row())); });
    installedStack_->addWidget(installedList_);
    column->addWidget(installedStack_, 1);
    return section;
}

// Stacks the search field, an error text, the list and a no-match notice in one column. They are
// not pages of a stack: rebuildCatalog shows and hides them one by one, and hidden widgets give up
// their space in the layout.
QWidget *QuelboOllamaSurface::buildCatalogSection()
{
    auto *section = new QWidget(this);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // No taller than its parts allow, so spare height stays below the section.
    column->setSizeConstraint(QLayout::SetMinAndMaxSize);
    auto *header = new QWidget(section);
    header->setFixedHeight(QuelboControlSize::header);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(QuelboSpacing::wide, 0, QuelboSpacing::wide, 0);
    headerRow->addWidget(sectionTitle(QStringLiteral("From ollama.com"), ink_, header), 1);
    // The spinner and the count share this corner: rebuildCatalog shows the spinner while there is
    // no count text and the count otherwise.
    catalogSpinner_ = new QuelboSpinner(10, header);
    headerRow->addWidget(catalogSpinner_);
    catalogCount_ = label(QString(), QuelboStyle::font(QuelboTextSize::footnote, QFont::Normal, true), ink_.colour(QuelboColourRole::faint), header);
    headerRow->addWidget(catalogCount_);
    column->addWidget(header);
    column->addWidget(hairline(ink_, section));

    auto *searchHolder = new QWidget(section);
    auto *searchRow = new QHBoxLayout(searchHolder);
    searchRow->setContentsMargins(QuelboSpacing::medium, QuelboSpacing::small, QuelboSpacing::medium, QuelboSpacing::small);
    catalogSearch_ = new QLineEdit(searchHolder);
    catalogSearch_->setPlaceholderText(QStringLiteral("Search models not installed"));
    catalogSearch_->setFont(QuelboStyle::font(QuelboTextSize::body));
    catalogSearch_->setClearButtonEnabled(true);
    // textEdited fires for the user's typing but not for setText, so writing the model's text back
    // into the field cannot start a loop.
    connect(catalogSearch_, &QLineEdit::textEdited, this, [this](const QString &text) { model_->setCatalogSearch(text); });
    searchRow->addWidget(catalogSearch_);
    // Only the list grows with the pane.
    searchHolder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column->addWidget(searchHolder);
    column->addWidget(hairline(ink_, section));

    catalogError_ = label(QString(), QuelboStyle::font(QuelboTextSize::body), ink_.colour(QuelboColourRole::muted), section);
    catalogError_->setWordWrap(true);
    catalogError_->setContentsMargins(QuelboSpacing::wide, QuelboSpacing::regular, QuelboSpacing::wide, QuelboSpacing::regular);
    catalogError_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    column->addWidget(catalogError_);

    catalogList_ = new QuelboThemedListView(section);
    catalogList_->setObjectName(QStringLiteral("catalogList"));
    catalogList_->setAccessibleName(QStringLiteral("Models from ollama.com"));
    catalogList_->setVerticalPadding(4);
    catalogList_->setMinimumHeight(QuelboExtent::compact);
    catalogList_->setMaximumHeight(QuelboExtent::narrow);
    catalogList_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // Kept in a member, unlike the installed list's delegate, because its enabled flag has to
    // follow the model's downloads.
    catalogDelegate_ = new QuelboOllamaCatalogModelDelegate(ink_, catalogList_);
    catalogList_->setItemDelegate(catalogDelegate_);
    catalogList_->setModel(&catalogModels_);
    // The button is painted by the delegate and is not a child widget, so the list needs this test
    // to tell a click on it from a click on the row. The delegate computes the same rectangle from
    // the row's visual rect, which is in viewport coordinates; the position must be too.
    catalogList_->isRowControl = [this](const QModelIndex &index, const QPoint &position) {
        return QuelboOllamaCatalogModelDelegate::downloadButtonRect(catalogList_->visualRect(index)).contains(position);
    };
    // The dimmed button is only paint and still receives clicks, so the running download is
    // checked here as well. Both connections below take a copy of this lambda.
    const auto download = [this](const QModelIndex &index) {
        if (index.isValid() && !model_->pullingModel())
            model_->pull(catalogModels_.rowAt(index.row()).name);
    };
    connect(catalogList_, &QuelboThemedListView::rowControlClicked, this, download);
    connect(catalogList_, &QuelboThemedListView::rowActivated, this, [download](const QModelIndex &index, const std::optional<QPoint> &position) {
        // A click elsewhere on the row only makes it current.
        if (!position)
            download(index);
    });
    column->addWidget(catalogList_, 1);

    noMatch_ = new QWidget(section);
    auto *noMatch = new QVBoxLayout(noMatch_);
    noMatch->setContentsMargins(QuelboSpacing::wide, QuelboSpacing::medium, QuelboSpacing::wide, QuelboSpacing::medium);
    noMatch->setSpacing(QuelboSpacing::narrow);
    noMatch->addWidget(label(QStringLiteral("No catalog match"), QuelboStyle::font(QuelboTextSize::callout, QFont::Medium), ink_.colour(QuelboColourRole::muted), noMatch_), 0,
                       Qt::AlignHCenter);
    auto *noMatchText = label(QStringLiteral("No model in the catalog matches that text. Enter an exact model name below to download it anyway."),
                              QuelboStyle::font(QuelboTextSize::body), ink_.colour(QuelboColourRole::faint), noMatch_);
    noMatchText->setAlignment(Qt::AlignCenter);
    noMatchText->setWordWrap(true);
    noMatch->addWidget(noMatchText);
    noMatch_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    column->addWidget(noMatch_);
    return section;
}

// Page 0 is the form for typing a name and page 1 the progress of a running download;
// updateDownload and showsProgress rely on that order.
QWidget *QuelboOllamaSurface::buildDownloadSection()
{
    downloadStack_ = new QStackedWidget(this);

    auto *form = new QWidget(downloadStack_);
    auto *formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(QuelboSpacing::medium, QuelboSpacing::regular, QuelboSpacing::medium, QuelboSpacing::regular);
    formColumn->setSpacing(QuelboSpacing::small);
    auto *fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(QuelboSpacing::small);
    modelName_ = new QLineEdit(form);
    modelName_->setPlaceholderText(QStringLiteral("Model name, for example model:tag"));
    modelName_->setFont(QuelboStyle::font(QuelboTextSize::body));
    // The model owns the typed name. updateDownload reads it back to enable the button, and
    // pullTypedModel takes no argument because the name is already there.
    connect(modelName_, &QLineEdit::textEdited, this, [this](const QString &text) { model_->setModelToPull(text); });
    connect(modelName_, &QLineEdit::returnPressed, this, [this] { model_->pullTypedModel(); });
    fieldRow->addWidget(modelName_, 1);
    download_ = smallButton(QStringLiteral("Download"), false, form);
    connect(download_, &QPushButton::clicked, this, [this] { model_->pullTypedModel(); });
    fieldRow->addWidget(download_);
    formColumn->addLayout(fieldRow);
    auto *link = new QLabel(form);
    link->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    // Both values go into a single arg call, which replaces the markers in one pass; with two
    // chained calls, a percent sequence such as %2F inside the address could be taken for the
    // second marker.
    link->setText(QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: none;\">Browse the Ollama model library</a>")
                      .arg(Content::libraryPageURL().toString(), ink_.colour(QuelboColourRole::accent).name()));
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link->setCursor(Qt::PointingHandCursor);
    // QLabel does not open links by itself unless told to; it emits linkActivated, and the address
    // is opened here in the user's browser.
    connect(link, &QLabel::linkActivated, this, [](const QString &url) { QDesktopServices::openUrl(QUrl(url)); });
    formColumn->addWidget(link);
    // Sits on the form page, so the outcome of a download can be read once updateDownload has
    // switched back from the progress page.
    pullOutcome_ = label(QString(), QuelboStyle::font(QuelboTextSize::footnote, QFont::Medium), ink_.colour(QuelboColourRole::muted), form);
    pullOutcome_->setObjectName(QStringLiteral("pullOutcome"));
    pullOutcome_->setWordWrap(true);
    pullOutcome_->hide();
    formColumn->addWidget(pullOutcome_);
    downloadStack_->addWidget(form);

    auto *progress = new QWidget(downloadStack_);
    auto *progressRow = new QHBoxLayout(progress);
    progressRow->setContentsMargins(QuelboSpacing::wide, QuelboSpacing::regular, QuelboSpacing::medium, QuelboSpacing::regular);
    progressRow->setSpacing(QuelboSpacing::regular);
    auto *progressColumn = new QVBoxLayout;
    progressColumn->setSpacing(QuelboSpacing::narrow);
    progressTitle_ = label(QString(), QuelboStyle::font(QuelboTextSize::callout, QFont::Medium), ink_.colour(QuelboColourRole::text), progress);
    progressColumn->addWidget(progressTitle_);
    progressBar_ = new QProgressBar(progress);
    // A thousand steps let the bar move by tenths of a per cent; updateDownload scales the
    // fraction by this maximum.
    progressBar_->setRange(0, 1000);
    progressBar_->setTextVisible(false);
    progressBar_->setFixedHeight(QuelboControlSize::bar);
    progressColumn->addWidget(progressBar_);
    // Takes the bar's place while the progress has no fraction to show.
    progressSpinner_ = new QuelboSpinner(12, progress);
    progressColumn->addWidget(progressSpinner_);
    progressStatus_ = label(QString(), QuelboStyle::font(QuelboTextSize::footnote), ink_.colour(QuelboColourRole::faint), progress);
    progressColumn->addWidget(progressStatus_);
    progressRow->addLayout(progressColumn, 1);
    cancel_ = smallButton(QStringLiteral("Cancel"), true, progress);
    connect(cancel_, &QPushButton::clicked, this, [this] { model_->cancelPull(); });
    progressRow->addWidget(cancel_, 0, Qt::AlignTop);
    downloadStack_->addWidget(progress);
    return downloadStack_;
}

// Page 0 is the placeholder and page 1 the scrolling details; updateDetails switches on whether a
// model is selected, and showsDetails reads the index. The value labels start out empty and are
// filled by updateDetails.
QWidget *QuelboOllamaSurface::buildDetailsPane()
{
    detailsStack_ = new QStackedWidget(this);

    auto *placeholder = new QWidget(detailsStack_);
    auto *placeholderColumn = new QVBoxLayout(placeholder);
    placeholderColumn->setSpacing(QuelboSpacing::small);
    placeholderColumn->addStretch(1);
    placeholderColumn->addWidget(symbol(QuelboIcon("cpu"), ink_.colour(QuelboColourRole::faint), 28, placeholder), 0, Qt::AlignHCenter);
    placeholderColumn->addWidget(label(QStringLiteral("Select an installed model"), QuelboStyle::font(QuelboTextSize::callout, QFont::DemiBold), ink_.colour(QuelboColourRole::text), placeholder),
                                 0, Qt::AlignHCenter);
    auto *hint = label(QStringLiteral("You can make it the active model in the AI Assistant."), QuelboStyle::font(QuelboTextSize::body), ink_.colour(QuelboColourRole::muted), placeholder);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    placeholderColumn->addWidget(hint);
    placeholderColumn->addStretch(1);
    detailsStack_->addWidget(placeholder);

    auto *details = new QWidget;
    auto *column = new QVBoxLayout(details);
    column->setContentsMargins(QuelboSpacing::broad, QuelboSpacing::wider, QuelboSpacing::broad, QuelboSpacing::wider);
    column->setSpacing(QuelboSpacing::wide);
    // The identity block and the hand-off button: one row when both fit,
    // else the button below.
    detailsIdentity_ = new QWidget(details);
    auto *identity = new QHBoxLayout(detailsIdentity_);
    identity->setContentsMargins(0, 0, 0, 0);
    identity->setSpacing(QuelboSpacing::medium);
    identity->addWidget(symbol(QuelboIcon("cpu"), ink_.colour(QuelboColourRole::highlight), 22, detailsIdentity_), 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(QuelboSpacing::tight);
    detailsName_ = label(QString(), QuelboStyle::font(QuelboTextSize::headline, QFont::DemiBold), ink_.colour(QuelboColourRole::text), detailsIdentity_);
    detailsName_->setWordWrap(true);
    detailsName_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    names->addWidget(detailsName_);
    detailsSize_ = label(QString(), QuelboStyle::font(QuelboTextSize::body), ink_.colour(QuelboColourRole::muted), detailsIdentity_);
    names->addWidget(detailsSize_);
    identity->addLayout(names, 1);
    useInAssistant_ = smallButton(QStringLiteral("Use in AI Assistant"), false, details);
    useInAssistant_->setDefault(true);
    useInAssistant_->setToolTip(QStringLiteral("Make this the model of the AI Assistant"));
    // The selection is read at the time of the click, not when the button is built, and may be
    // empty.
    connect(useInAssistant_, &QPushButton::clicked, this, [this] {
        if (const auto selected = model_->selectedModel())
            handOffToAssistant(*selected);
    });
    // Another plain QBoxLayout, so that arrangeDetailsHeader can put the button beside the
    // identity block or below it.
    detailsHeader_ = new QBoxLayout(QBoxLayout::LeftToRight);
    detailsHeader_->setSpacing(QuelboSpacing::medium);
    detailsHeader_->addWidget(detailsIdentity_, 1, Qt::AlignTop);
    detailsHeader_->addWidget(useInAssistant_, 0, Qt::AlignTop | Qt::AlignLeft);
    column->addLayout(detailsHeader_);

    auto *rows = new QGridLayout;
    rows->setHorizontalSpacing(QuelboSpacing::regular);
    rows->setVerticalSpacing(QuelboSpacing::small);
    rows->setColumnMinimumWidth(0, 76);
    rows->setColumnStretch(1, 1);
    // A default-constructed model supplies the captions and the number of rows; its values are not
    // used. Since updateDetails later writes values by position and leaves the captions alone,
    // detailRows has to return the same rows in the same order for any model.
    const QList<Content::DetailRow> blank = Content::detailRows(QuelboOllamaModel{});
    for (int i = 0; i < blank.size(); ++i) {
        rows->addWidget(label(blank[i].label, QuelboStyle::font(QuelboTextSize::body, QFont::Medium), ink_.colour(QuelboColourRole::faint), details), i, 0, Qt::AlignLeft | Qt::AlignBaseline);
        auto *value = label(QString(), QuelboStyle::font(QuelboTextSize::body, QFont::Normal, true), ink_.colour(QuelboColourRole::text), details);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setWordWrap(true);
        rows->addWidget(value, i, 1, Qt::AlignLeft | Qt::AlignBaseline);
        // The index in this list is the grid row, which is what updateDetails counts on.
        detailValues_.append(value);
    }
    column->addLayout(rows);
    auto *privacy = label(QStringLiteral("Prompts and enabled project context stay on this computer when the selected Ollama server runs locally."),
                          QuelboStyle::font(QuelboTextSize::footnote), ink_.colour(QuelboColourRole::muted), details);
    privacy->setWordWrap(true);
    column->addWidget(privacy);
    column->addStretch(1);
    auto *scroll = new QuelboThemedScrollView(Qt::Vertical, details, detailsStack_);
    scroll->setWidgetResizable(true);
    detailsStack_->addWidget(scroll);
    // The stack's width also changes when the splitter handle is dragged, which does not resize
    // the surface itself, so its resizes are watched directly.
    detailsStack_->installEventFilter(this);
    return detailsStack_;
}

// ---- Following the model ----------------------------------------------------------------

void QuelboOllamaSurface::updateConnection()
{
    // A known version is the sole sign of a connection here: it colours the icon and decides
    // between the setup card and the split view. During a refresh the card or the split view stays
    // as it is for as long as the model keeps its version value.
    const bool connected = model_->version().has_value();
    headerIcon_->setPixmap(
        QuelboIcons::pixmap(QuelboIcon("cpu"), connected ? ink_.colour(QuelboColourRole::success) : ink_.colour(QuelboColourRole::muted), 16, devicePixelRatioF()));
    const Content::StatusLine line = Content::statusLine(*model_);
    status_->setText(line.text);
    status_->setToolTip(line.text);
    status_->setColour(line.isError ? ink_.colour(QuelboColourRole::error) : ink_.colour(QuelboColourRole::muted));
    refreshSpinner_->setVisible(model_->isRefreshing());
    refreshButton_->setEnabled(!model_->isRefreshing());
    content_->setCurrentWidget(connected ? static_cast<QWidget *>(split_) : setupCard_);
}

void QuelboOllamaSurface::updateTabs()
{
    const QuelboOllamaModelListTab tab = model_->selectedListTab();
    installedTab_->setSelected(tab == QuelboOllamaModelListTab::installed);
    availableTab_->setSelected(tab == QuelboOllamaModelListTab::available);
    installedTab_->setBadge(QString::number(model_->models().size()));
    // Counts the filtered catalogue, so it follows the search: with 40 models of which 3 match the
    // text, the badge reads 3. That is why the search handler calls this method too.
    availableTab_->setBadge(QString::number(model_->filteredCatalogModels().size()));
    listStack_->setCurrentIndex(tab == QuelboOllamaModelListTab::installed ? 0 : 1);
}

void QuelboOllamaSurface::rebuildInstalledRows()
{
    // Has to come before updateSelection, which translates the selected model's ID into a row of
    // this list; with the old rows it could mark the wrong one.
    installedModels_.setRows(model_->models());
    installedCount_->setText(QString::number(model_->models().size()));
    installedStack_->setCurrentWidget(model_->models().isEmpty() ? installedEmpty_ : installedStack_->widget(1));
    updateSelection();
}

// Carries the model's selection over to the list. An ID that is no longer among the rows is
// treated like no selection at all.
void QuelboOllamaSurface::updateSelection()
{
    const std::optional<int> row = model_->selectedModelID() ? installedModels_.rowOf(*model_->selectedModelID()) : std::nullopt;
    if (!row) {
        // clearSelection removes the highlight but leaves the current index where it was, which is
        // why the test below looks at more than the current row.
        installedList_->clearSelection();
        return;
    }
    // Setting the current row makes the list call model_->select, whose change signal can lead
    // back here; the test ends that circle once row and highlight agree. Checking the highlight
    // matters after a clear: if row 2 is still current but no longer selected, comparing row
    // numbers alone would leave it unmarked.
    if (installedList_->currentRow() != *row || !installedList_->selectionModel()->isRowSelected(*row))
        installedList_->setCurrentRow(*row);
}

void QuelboOllamaSurface::rebuildCatalog()
{
    // No text means there is no count to show yet, so the spinner stands in for it.
    const std::optional<QString> count = Content::catalogCountText(*model_);
    catalogSpinner_->setVisible(!count);
    catalogCount_->setVisible(count.has_value());
    catalogCount_->setText(count.value_or(QString()));

    const bool failed = model_->catalogErrorMessage().has_value();
    catalogError_->setVisible(failed);
    catalogError_->setText(model_->catalogErrorMessage().value_or(QString()));
    // Only the rows that came or went change; the list keeps its place.
    catalogModels_.setRows(model_->filteredCatalogModels());
    const bool noMatch = Content::showsNoCatalogMatch(*model_);
    // The list gives way to the error text or to the no-match notice, so an empty frame is not
    // left standing beside either of them.
    catalogList_->setVisible(!failed && !noMatch);
    noMatch_->setVisible(noMatch);
}

void QuelboOllamaSurface::updateDownload()
{
    // As with the search field, text that the user has just typed is not written back, which keeps
    // the cursor in place.
    if (modelName_->text() != model_->modelToPull())
        modelName_->setText(model_->modelToPull());
    // A name made of spaces counts as empty: "  " trims to nothing and leaves the button disabled.
    download_->setEnabled(!model_->modelToPull().trimmed().isEmpty());
    pullOutcome_->setText(model_->pullOutcome().value_or(QString()));
    pullOutcome_->setVisible(model_->pullOutcome().has_value());
    // Without a running download the method stops here, and the progress widgets keep their last
    // values on the hidden page. Past this point pullingModel has a value, which the dereference
    // below depends on.
    if (!model_->pullingModel()) {
        downloadStack_->setCurrentIndex(0);
        return;
    }
    downloadStack_->setCurrentIndex(1);
    progressTitle_->setText(QStringLiteral("Downloading ") + *model_->pullingModel());
    const std::optional<double> fraction = Content::progressFraction(model_->pullProgress());
    progressBar_->setVisible(fraction.has_value());
    progressSpinner_->setVisible(!fraction);
    // The fraction is expected to run from 0 to 1: 0.4567 times the maximum of 1000 rounds to 457.
    if (fraction)
        progressBar_->setValue(qRound(*fraction * progressBar_->maximum()));
    progressStatus_->setText(Content::progressStatus(model_->pullProgress()));
}

// Runs on a changed selection and on a changed list of installed models, since the latter can
// remove the selected model or alter its data.
void QuelboOllamaSurface::updateDetails()
{
    const std::optional<QuelboOllamaModel> selected = model_->selectedModel();
    detailsStack_->setCurrentIndex(selected ? 1 : 0);
    if (!selected)
        return;
    detailsName_->setText(selected->name);
    detailsSize_->setText(Content::byteCountText(selected->size));
    // Comes after the name is set, because the header's direction depends on how wide that text
    // is.
    arrangeDetailsHeader();
    const QList<Content::DetailRow> rows = Content::detailRows(*selected);
    // Stops at the shorter of the two lists, so a differing row count cannot run past the labels
    // made in buildDetailsPane.
    for (int i = 0; i < rows.size() && i < detailValues_.size(); ++i) {
        detailValues_[i]->setText(rows[i].value);
        detailValues_[i]->setToolTip(rows[i].value); // a digest can be wider than the pane
    }
}

// The wrap width is the surface's width less 40, held between 120 and 520: a surface 700 wide
// gives 520, one 400 wide gives 360, and one 140 wide gives 120 rather than 100.
void QuelboOllamaSurface::arrangeSetupCard()
{
    // A centred wrapped label gets no height for its width from the layout:
    // it is given both, at most 520 points wide.
    static_cast<WrappedLabel *>(explanation_)->setWrapWidth(qMax(120, qMin(520, width() - 40)));
    // Side by side when both fit the card, else one above the other.
    const int needed = downloadOllama_->sizeHint().width() + setupButtons_->spacing() + checkAgain_->sizeHint().width() + 40;
    // With buttons of 130 and 100 and a spacing of 8, needed is 278: a surface 300 wide keeps them
    // side by side and one 260 wide stacks them. Asking the size hints keeps this right when the
    // font or the titles change.
    setupButtons_->setDirection(width() >= needed ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// Called with each new selection and on each resize of the details stack, as either the name's
// width or the room for it may have changed.
void QuelboOllamaSurface::arrangeDetailsHeader()
{
    // The name may wrap, so the identity needs only its icon and a short name.
    const int identity = 22 + 10 + qMin(QFontMetrics(detailsName_->font()).horizontalAdvance(detailsName_->text()), 220);
    // For a name 150 wide, identity is 22 + 10 + 150 = 182; a button of 140 and a spacing of 10
    // then bring the total to 364. A name 400 wide counts as 220 and brings it to 434, as the rest
    // of it can wrap. These figures are written out by hand and do not follow the layout's spacing
    // constants.
    const int needed = 16 + identity + detailsHeader_->spacing() + useInAssistant_->sizeHint().width() + 16;
    detailsHeader_->setDirection(detailsStack_->width() >= needed ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// Records the choice through the model before the assistant is brought up. The running assistant
// is not touched here: it switches when the model emits assistantSelectionRequested, which the
// constructor connects. Without a window's defaults the model's own overload decides where the
// choice is stored.
void QuelboOllamaSurface::handOffToAssistant(const QuelboOllamaModel &model)
{
    if (defaults_)
        model_->useInAssistant(model, *defaults_);
    else
        model_->useInAssistant(model);
    // This surface may be the right column's, which the assistant replaces:
    // the column drops it later, never inside this click.
    if (layoutModel_)
        layoutModel_->showRightColumn(QuelboRightColumnSurface::assistant);
}

// ---- Questions for tests ----------------------------------------------------------------

bool QuelboOllamaSurface::showsSetupCard() const { return content_->currentWidget() == setupCard_; }

QuelboUnderlineTabButton *QuelboOllamaSurface::tabButton(QuelboOllamaModelListTab tab) const
{
    return tab == QuelboOllamaModelListTab::installed ? installedTab_ : availableTab_;
}

// Reads the page index rather than the visibility of a widget, so the answer holds even while the
// surface is not on screen; showsDetails works the same way.
bool QuelboOllamaSurface::showsProgress() const { return downloadStack_->currentIndex() == 1; }

bool QuelboOllamaSurface::showsDetails() const { return detailsStack_->currentIndex() == 1; }

// Reports the direction last set by arrangeDetailsHeader, without measuring again.
bool QuelboOllamaSurface::detailsHeaderIsWide() const { return detailsHeader_->direction() == QBoxLayout::LeftToRight; }

// Reacts to the resize and passes the event on, so the stack still lays out its pages.
bool QuelboOllamaSurface::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == detailsStack_ && event->type() == QEvent::Resize)
        arrangeDetailsHeader();
    return QWidget::eventFilter(watched, event);
}

// A spontaneous show event comes from the window system, for example when a minimised window is
// restored, and does not count as appearing. A kept model that already has a version, or is asking
// for one, is not asked again when the view is rebuilt.
void QuelboOllamaSurface::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each time the surface appears it asks once, unless it knows already.
    if (!event->spontaneous() && !model_->version() && !model_->isRefreshing())
        model_->refresh();
}

// Qt delivers the pending resize before a widget is first shown, so the setup card is arranged by
// the time it can be seen.
void QuelboOllamaSurface::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrangeSetupCard();
}

// Gathers plain pointers into the session's parts and hands over no ownership, so the session has
// to outlive the surface. The surface tests each of the three for null before using it and can
// therefore also be built without them.
QuelboOllamaSurface::Window QuelboOllamaSurface::windowOf(QuelboWorkspaceSession &session)
{
    return {&session.parts().project.defaults(), &session.assistantChat(), &session.parts().layoutModel};
}

// Finds or makes the model for one window and one layout. A surface that is rebuilt in the same
// place gets the same model back, along with its search text, selection and running download.
QuelboOllamaSurfaceModel *QuelboOllamaSurface::managerOf(QuelboWorkspaceSession &session, QuelboToolSurfaceLayout layout,
                                                         const std::function<QuelboOllamaSurfaceModel *(QObject *owner)> &make)
{
    // Kept beside the window's assistant, which lives as long as the window.
    QObject *owner = &session.assistantChat();
    // The name is the lookup key. Having one for each layout gives the column and the dock a model
    // of their own, so a selection in one does not move the other.
    const QString name = layout == QuelboToolSurfaceLayout::vertical ? QStringLiteral("ollamaManagerInColumn")
                                                                     : QStringLiteral("ollamaManagerInDock");
    if (auto *kept = owner->findChild<QuelboOllamaSurfaceModel *>(name, Qt::FindDirectChildrenOnly))
        return kept;
    // The maker may be empty, in which case a plain model is created; when given, it is called
    // only if nothing was kept.
    QuelboOllamaSurfaceModel *made = make ? make(owner) : new QuelboOllamaSurfaceModel(owner);
    // Repeated for the maker's sake, which may return a model without a parent. With an owner set,
    // the surface's constructor leaves the model alone instead of adopting it and deleting it
    // along with the view.
    made->setParent(owner);
    // Without the name the next call would not find this model and would make a second one.
    made->setObjectName(name);
    return made;
}

// Enters the surface in the factory table. The function stored there runs anew for each surface
// that is built, while managerOf returns the kept model, so view and model have separate
// lifetimes.
void registerOllamaSurface(QuelboWorkspaceSurfaceFactories &factories)
{
    factories.resultsSurfaces[QuelboResultsSurface::ollama] = [](QuelboWorkspaceSession &session, const QuelboChromeColors &ink,
                                                                 QuelboToolSurfaceLayout layout, QWidget *parent) -> QWidget * {
        return new QuelboOllamaSurface(QuelboOllamaSurface::windowOf(session), ink, layout,
                                       QuelboOllamaSurface::managerOf(session, layout), parent);
    };
}
