/*
 * Shows a project's Python packages: a PyPI search, the installed list, the details of the
 * selected package, and menus and dialogs for installing from elsewhere. Package state lives in
 * the controller and the helper status model. User actions call the controller, and the changed
 * signals of both lead back to refresh, which rewrites the widgets from state and ends in
 * buildList, where a list or a placeholder is put in front. The surface itself keeps the chosen
 * tab, the current placeholder and a flag, followingSelection_, that tells selection moves made by
 * code from those made by the user.
 */
#include "QuelboPackagesSurface.h"

#include "QuelboPackageDetailsPane.h"
#include "QuelboPackageDialogs.h"
#include "QuelboPackageMenu.h"
#include "QuelboInstalledPackageDelegate.h"
#include "QuelboPackageSearchResultDelegate.h"

#include "apps/quelbo/foundation/QuelboAfterStart.h"
#include "apps/quelbo/foundation/widgets/QuelboAppStyle.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/workspace/chrome/QuelboSpinner.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedListView.h"
#include "apps/quelbo/workspace/chrome/QuelboUnderlineTabButton.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/environment/packages/model/QuelboInstalledPackagesModel.h"
#include "apps/quelbo/environment/packages/model/QuelboPackageSearchResultsModel.h"
#include "apps/quelbo/environment/packages/model/QuelboPackagesController.h"
#include "apps/quelbo/environment/services/model/QuelboServicesController.h"
#include "apps/quelbo/workspace/viewkit/QuelboWorkspaceSurfaceFactories.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using QuelboPackagesSurfaceContent::MenuItem;

namespace {
// The line gets its colour from applyColors, which walks dividers_; a new divider has to be
// appended there as well as to its layout.
QWidget *hairline(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(QuelboLine::hairline);
    line->setAttribute(Qt::WA_StyledBackground);
    return line;
}

// Labels draw with WindowText and input widgets with Text, so setting both works for either kind.
// The other palette roles keep their values.
void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

} // namespace

// ---- The chooser of "From Disk…" ------------------------------------------------------------

QuelboPackageSourceChooser::QuelboPackageSourceChooser(QWidget *parent) : QFileDialog(parent)
{
    setWindowTitle(QStringLiteral("Install Package From Disk"));
    // The platform's chooser picks either files or folders; this one takes both.
    setOption(QFileDialog::DontUseNativeDialog);
    // Directory mode makes a folder a valid choice, and switching ShowDirsOnly off lists files
    // beside the folders. Files can then be picked, but it takes the accept() override to let them
    // through.
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly, false);
    setNameFilters({QStringLiteral("Packages and project folders (*)")});
    setLabelText(QFileDialog::Accept, QStringLiteral("Install"));
}

// Closes with the first selected path that exists, file or folder, by going to QDialog::accept and
// past the folder check in QFileDialog's own version. chosen_ must be set before that call, since
// the accepted signal it sends is where the surface reads chosenPath(). QFileDialog's fileSelected
// signals are not sent on this way out, so callers should listen to accepted. With nothing
// selected, or a path that does not exist, QFileDialog decides.
void QuelboPackageSourceChooser::accept()
{
    const QStringList chosen = selectedFiles();
    if (!chosen.isEmpty() && QFileInfo::exists(chosen.first())) {
        chosen_ = chosen.first();
        QDialog::accept();
        return;
    }
    QFileDialog::accept();
}

// ---- The surface ----------------------------------------------------------------------------

QuelboPackagesSurface::QuelboPackagesSurface(Models models, QWidget *parent)
    : QuelboWorkspaceViewBase(parent)
    , models_(std::move(models))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: the search row and the status line.
    auto *header = new QWidget(this);
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(QuelboSpacing::medium, QuelboSpacing::small, QuelboSpacing::medium, QuelboSpacing::small);
    headerColumn->setSpacing(QuelboSpacing::narrow);
    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(QuelboSpacing::small);
    searchField_ = new QLineEdit(header);
    searchField_->setPlaceholderText(QStringLiteral("Search PyPI packages"));
    searchField_->setFont(QuelboStyle::font(QuelboTextSize::body));
    searchField_->setClearButtonEnabled(true);
    // textEdited reports the user's typing but not setText, so refresh can write the controller's
    // text back into the field without starting a loop.
    connect(searchField_, &QLineEdit::textEdited, this, [this](const QString &text) { packages().setPackageSearchText(text); });
    connect(searchField_, &QLineEdit::returnPressed, this, &QuelboPackagesSurface::startPackageSearch);
    searchButton_ = new QPushButton(header);
    searchButton_->setDefault(true);
    // The button loses its text while a search runs; this minimum, measured for the word it
    // normally shows, keeps it from shrinking then.
    searchButton_->setMinimumWidth(searchButton_->fontMetrics().horizontalAdvance(QStringLiteral("Search")) + 2 * QuelboSpacing::page);
    connect(searchButton_, &QPushButton::clicked, this, &QuelboPackagesSurface::startPackageSearch);
    // The spinner is a child of the button and belongs to no layout, so refresh has to centre it
    // by hand.
    searchSpinner_ = new QuelboSpinner(12, searchButton_);
    searchSpinner_->hide();
    installMenuButton_ = new QToolButton(header);
    installMenuButton_->setAutoRaise(true);
    installMenuButton_->setFixedSize(QuelboControlSize::iconButton, QuelboControlSize::iconButton);
    installMenuButton_->setIconSize(QSize(18, 18));
    installMenuButton_->setPopupMode(QToolButton::InstantPopup);
    QuelboAppStyle::hideMenuIndicator(installMenuButton_);
    installMenuButton_->setToolTip(QStringLiteral("Install from another source or manage package indexes"));
    // The name is empty because these items concern no particular package.
    installMenuButton_->setMenu(makeMenu(QuelboPackagesSurfaceContent::installMenu(), {}, installMenuButton_));
    searchRow->addWidget(searchField_, 1);
    searchRow->addWidget(searchButton_);
    searchRow->addWidget(installMenuButton_);
    headerColumn->addLayout(searchRow);
    status_ = new QLabel(header);
    status_->setFont(QuelboStyle::font(QuelboTextSize::footnote));
    status_->setWordWrap(true);
    // Long pip output stays reachable: the line holds two lines, the
    // tooltip and a selection the whole text.
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Two lines of text and 2 spare pixels: with a line spacing of 14 the label stops at 30.
    status_->setMaximumHeight(QFontMetrics(status_->font()).lineSpacing() * 2 + 2);
    headerColumn->addWidget(status_);
    column->addWidget(header);
    dividers_.append(hairline(this));
    column->addWidget(dividers_.last());

    // The list pane (tabs, the column titles and the list) beside the
    // details of the selected package.
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setChildrenCollapsible(false);
    splitter_->setHandleWidth(QuelboPackagesSurfaceContent::paneHandleWidth);
    auto *listPane = new QWidget(splitter_);
    listPane->setMinimumWidth(QuelboPackagesSurfaceContent::listPaneMinimumWidth);
    auto *listColumn = new QVBoxLayout(listPane);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    auto *tabRow = new QWidget(listPane);
    auto *tabs = new QHBoxLayout(tabRow);
    tabs->setContentsMargins(QuelboSpacing::wide, 0, QuelboSpacing::wide, 0);
    tabs->setSpacing(QuelboSpacing::wider);
    // The badge and the selected state passed here are just first values; refresh rewrites both
    // from the model and selectedTab_.
    pypiTab_ = new QuelboUnderlineTabButton(QuelboPackagesTabs::title(QuelboPackagesTab::pypi), QStringLiteral("0"), true, ink(),
                                            [this] { setSelectedTab(QuelboPackagesTab::pypi); }, tabRow);
    installedTab_ = new QuelboUnderlineTabButton(QuelboPackagesTabs::title(QuelboPackagesTab::installed), QStringLiteral("0"), false,
                                                 ink(), [this] { setSelectedTab(QuelboPackagesTab::installed); }, tabRow);
    tabs->addWidget(pypiTab_);
    tabs->addWidget(installedTab_);
    tabs->addStretch(1);
    listColumn->addWidget(tabRow);
    dividers_.append(hairline(listPane));
    listColumn->addWidget(dividers_.last());

    auto *titles = new QWidget(listPane);
    titles->setFixedHeight(QuelboControlSize::columnHeader);
    auto *titleRow = new QHBoxLayout(titles);
    titleRow->setContentsMargins(QuelboSpacing::wide, 0, QuelboSpacing::wide, 0);
    titleRow->setSpacing(QuelboSpacing::narrow);
    columnIcon_ = new QLabel(titles);
    columnIcon_->setFixedWidth(QuelboControlSize::smallGlyph);
    titleRow->addWidget(columnIcon_);
    // Makes a column title and records it in columnTitles_, through which applyColors reaches it.
    // A width of 0 leaves the label at its natural size; the version titles pass a fixed width to
    // line up with the rows.
    const auto title = [&](const QString &text, int width) {
        auto *label = new QLabel(text, titles);
        label->setFont(QuelboStyle::font(QuelboTextSize::body));
        if (width > 0)
            label->setFixedWidth(width);
        columnTitles_.append(label);
        return label;
    };
    titleRow->addWidget(title(QStringLiteral("Package"), 0));
    titleRow->addStretch(1);
    titleRow->addSpacing(QuelboSpacing::wide);
    titleRow->addWidget(title(QStringLiteral("Installed"), QuelboPackagesSurfaceContent::versionColumnWidth));
    // A box layout adds its own spacing once between two widgets, on top of a spacer between them.
    // Subtracting it makes the total come out right: for a gap of 10 and a spacing of 4, the
    // spacer is 6 and 6 + 4 gives 10.
    titleRow->addSpacing(QuelboPackagesSurfaceContent::versionColumnGap - titleRow->spacing());
    QLabel *latest = title(QStringLiteral("Latest"), QuelboPackagesSurfaceContent::versionColumnWidth);
    latest->setToolTip(QStringLiteral("Latest version reported by the project interpreter through pip."));
    titleRow->addWidget(latest);
    // The rows' trailing control column, so the titles sit over the versions.
    titleRow->addSpacing(QuelboInstalledPackageDelegate::trailingWidth);
    listColumn->addWidget(titles);

    // The two lists over their models, and the page of the searching line
    // or the empty state in their place.
    listStack_ = new QStackedWidget(listPane);
    installedModel_ = new QuelboInstalledPackagesModel(packages(), models_.helperStatus, this);
    searchModel_ = new QuelboPackageSearchResultsModel(packages(), this);
    // Builds one list and its wiring, shared by both tabs. Every handler gets the list it was made
    // for, and choosePackage and openRowMenu compare that pointer with installedList_ to know
    // which model the row belongs to.
    const auto makeList = [&](QAbstractItemModel *rows, const QString &name) {
        auto *list = new QuelboThemedListView(listStack_);
        list->setVerticalPadding(3);
        list->setAccessibleName(name);
        // A removed current row moves the list's current row to a
        // neighbour; that is no choice of the user's. (Connected before the
        // view's selection model is, so the flag is up first.)
        connect(rows, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { followingSelection_ = true; });
        // The selection model moves the current row while the removal is being announced, so the
        // flag can come down once the rows are gone.
        connect(rows, &QAbstractItemModel::rowsRemoved, this, [this] { followingSelection_ = false; });
        list->setModel(rows);
        // setModel gives the view a new selection model, so this connection has to come after it;
        // made earlier, it would listen to an object no longer in use.
        connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this, list](const QModelIndex &current) {
            // Only a row the user chose: Qt also makes rows current unselected.
            if (!followingSelection_ && current.isValid() && list->selectionModel()->isSelected(current))
                choosePackage(list, current);
        });
        // Activating a row ends in the same choosePackage as selecting it; when both happen for
        // one row, the second call finds the name already selected and returns.
        connect(list, &QuelboThemedListView::rowActivated, this,
                [this, list](const QModelIndex &index, const std::optional<QPoint> &) { choosePackage(list, index); });
        connect(list, &QuelboThemedListView::rowContextMenuRequested, this,
                [this, list](const QModelIndex &index, const QPoint &at) { openRowMenu(list, index, at); });
        listStack_->addWidget(list);
        return list;
    };
    installedList_ = makeList(installedModel_, QStringLiteral("Installed packages"));
    installedDelegate_ = new QuelboInstalledPackageDelegate(installedList_);
    installedList_->setItemDelegate(installedDelegate_);
    // Lets the view measure one row and use that height for the rest. The search list must go
    // without this, because its delegate computes each height from the result in the row.
    installedList_->setUniformItemSizes(true);
    // visualRect follows scrolling, so the arrow is tested where the row stands now and not where
    // it was first laid out.
    installedList_->isRowControl = [this](const QModelIndex &index, const QPoint &at) {
        return QuelboInstalledPackageDelegate::isOnUpdateArrow(index, installedList_->visualRect(index), at);
    };
    // The update needs the full package record, while the row holds an entry. The record is looked
    // up by name at the time of the click, and if the status no longer has it, nothing happens.
    connect(installedList_, &QuelboThemedListView::rowControlClicked, this, [this](const QModelIndex &index) {
        // The selection stays as it is; only the update starts.
        if (const auto package = QuelboPackagesSurfaceContent::installedPackage(models_.helperStatus.state().pythonPackages,
                                                                                 installedModel_->rowAt(index.row()).entry.name))
            packages().updatePackage(*package);
    });
    searchList_ = makeList(searchModel_, QStringLiteral("PyPI search results"));
    searchDelegate_ = new QuelboPackageSearchResultDelegate(searchList_);
    searchList_->setItemDelegate(searchDelegate_);
    placeholderPage_ = new QWidget(listStack_);
    placeholderLayout_ = new QVBoxLayout(placeholderPage_);
    placeholderLayout_->setContentsMargins(0, QuelboSpacing::tight, 0, QuelboSpacing::tight);
    placeholderLayout_->setSpacing(0);
    listStack_->addWidget(placeholderPage_);
    listColumn->addWidget(listStack_, 1);

    details_ = new QuelboPackageDetailsPane({models_.packages, models_.helperStatus}, splitter_);
    splitter_->addWidget(listPane);
    splitter_->addWidget(details_);
    // The ideal widths serve both as stretch factors and as starting sizes, so a growing window
    // shares its width between the panes roughly in the proportion they began with.
    splitter_->setStretchFactor(0, QuelboPackagesSurfaceContent::listPaneIdealWidth);
    splitter_->setStretchFactor(1, QuelboPackagesSurfaceContent::detailsPaneIdealWidth);
    splitter_->setSizes({QuelboPackagesSurfaceContent::listPaneIdealWidth, QuelboPackagesSurfaceContent::detailsPaneIdealWidth});
    QuelboAppStyle::setHandleFill(splitter_, Qt::transparent);
    // A narrow dock keeps the list whole: the details step aside.
    splitter_->setMinimumWidth(QuelboPackagesSurfaceContent::listPaneMinimumWidth);
    column->addWidget(splitter_, 1);

    // Bottom bar: the installed count with the environment line, and the updates.
    dividers_.append(hairline(this));
    column->addWidget(dividers_.last());
    auto *bottom = new QWidget(this);
    bottom->setFixedHeight(QuelboControlSize::footer);
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(QuelboSpacing::wide, 0, QuelboSpacing::wide, 0);
    bottomRow->setSpacing(QuelboSpacing::small);
    summary_ = new QLabel(bottom);
    summary_->setFont(QuelboStyle::font(QuelboTextSize::body));
    // With an ignored width the summary can be squeezed to nothing instead of forcing the whole
    // surface to stay wide; refresh puts the full text in the tooltip.
    summary_->setMinimumWidth(0);
    summary_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    updates_ = new QLabel(bottom);
    updates_->setFont(QuelboStyle::font(QuelboTextSize::body));
    bottomRow->addWidget(summary_, 1);
    bottomRow->addSpacing(QuelboSpacing::regular);
    bottomRow->addWidget(updates_);
    column->addWidget(bottom);

    // Kept as a replaceable function that trigger calls if it is set. open() returns at once, so
    // the result arrives through accepted. The chooser is still alive in that handler, because
    // deletion on close waits for the event loop.
    presentDiskChooser = [this] {
        auto *chooser = new QuelboPackageSourceChooser(this);
        chooser->setAttribute(Qt::WA_DeleteOnClose);
        chooser->setDirectory(models_.projectURL.toLocalFile());
        connect(chooser, &QDialog::accepted, this, [this, chooser] { installFromDisk(chooser->chosenPath()); });
        chooser->open();
    };

    // This comes last because refresh uses the lists, delegates, tabs and labels without checking
    // that they exist.
    refreshOn(packages(), &QuelboPackagesController::changed);
    refreshOn(models_.helperStatus, &QuelboHelperStatusModel::changed);
    refreshNow();
}

// Hides the details pane when the new width cannot hold both panes, and the splitter then gives
// its room to the list. The width is taken from the event, which carries the size being applied.
void QuelboPackagesSurface::resizeEvent(QResizeEvent *event)
{
    QuelboWorkspaceViewBase::resizeEvent(event);
    details_->setVisible(QuelboPackagesSurfaceContent::detailsPaneFits(event->size().width()));
}

// Choosing the tab already shown returns early and rebuilds nothing.
void QuelboPackagesSurface::setSelectedTab(QuelboPackagesTab tab)
{
    if (selectedTab_ == tab)
        return;
    selectedTab_ = tab;
    refreshNow();
}

// The tab is set directly and not through setSelectedTab, which would refresh before the search
// has begun. This way the one refresh here comes after the controller has been told to search.
void QuelboPackagesSurface::startPackageSearch()
{
    selectedTab_ = QuelboPackagesTab::pypi;
    packages().searchPackages();
    refreshNow();
}

// Passes the path on in three forms: the path itself, its last part as the name to show, and a
// file URL. For /tmp/demo-1.0.whl the name is demo-1.0.whl. An empty path means nothing was chosen
// and is dropped.
void QuelboPackagesSurface::installFromDisk(const QString &path)
{
    if (path.isEmpty())
        return;
    const QUrl url = QUrl::fromLocalFile(path);
    packages().installPackageSource(path, QFileInfo(path).fileName(), url);
}

QList<QuelboPackageEntry> QuelboPackagesSurface::installedEntries() const
{
    const auto &helper = models_.helperStatus.state();
    return QuelboPackagesSurfaceContent::installedEntries(helper.pythonPackages, helper.installedPackages);
}

QuelboUnderlineTabButton *QuelboPackagesSurface::tabButton(QuelboPackagesTab tab) const
{
    return tab == QuelboPackagesTab::pypi ? pypiTab_ : installedTab_;
}

// Null while the placeholder page is in front, since the cast fails for a plain widget.
QuelboThemedListView *QuelboPackagesSurface::shownList() const
{
    auto *list = qobject_cast<QuelboThemedListView *>(listStack_->currentWidget());
    return list;
}

// The stack is checked first because a placeholder stays alive behind a list after it was last
// shown. The result is also null while the searching line is up, as that is no
// QuelboActionEmptyState.
QuelboActionEmptyState *QuelboPackagesSurface::emptyState() const
{
    return listStack_->currentWidget() == placeholderPage_ ? qobject_cast<QuelboActionEmptyState *>(placeholder_.data()) : nullptr;
}

// Tells the controller of a choice made in either list. The second argument of selectPackage is
// true for a row of the installed list, which asks for the details from the environment instead of
// the index.
void QuelboPackagesSurface::choosePackage(QuelboThemedListView *list, const QModelIndex &index)
{
    const QString name = index.data(Qt::DisplayRole).toString();
    // Choosing the selected row again loads nothing again.
    if (name.isEmpty() || QuelboPackagesSurfaceContent::isSelectedPackage(packages().state().selectedPackageName, name))
        return;
    packages().selectPackage(name, list == installedList_);
}

// popup returns while the menu is still open, and the lists may change before an item is picked.
// The row is therefore copied here, and makeMenu keeps the name by value instead of holding on to
// the index.
void QuelboPackagesSurface::openRowMenu(QuelboThemedListView *list, const QModelIndex &index, const QPoint &at)
{
    const auto &helper = models_.helperStatus.state();
    const auto &updating = packages().state().updatingPackage;
    QMenu *menu = nullptr;
    if (list == installedList_) {
        const QuelboPackageEntry entry = installedModel_->rowAt(index.row()).entry;
        menu = makeMenu(QuelboPackagesSurfaceContent::installedRowMenu(entry, helper.pythonPackages, updating), entry.name, this);
    } else {
        const auto result = searchModel_->rowAt(index.row());
        menu = makeMenu(QuelboPackagesSurfaceContent::searchRowMenu(result, helper.pythonPackages, updating), result.name, this);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
}

// Carries out a menu item for the named package; the row menus and the install menu all end here.
// Updates and installs select their package first, so the details pane is already on the package
// being worked on.
void QuelboPackagesSurface::trigger(const MenuItem &item, const QString &name)
{
    auto &controller = packages();
    switch (item.kind) {
    case MenuItem::Kind::showDetails:
        // An installed row asks for the environment's details, a search row for the index's.
        controller.selectPackage(name, selectedTab_ == QuelboPackagesTab::installed);
        break;
    case MenuItem::Kind::update:
        // The record is optional; an update item without one does nothing.
        if (item.package) {
            controller.selectPackage(item.package->name, true);
            controller.updatePackage(*item.package);
        }
        break;
    case MenuItem::Kind::install:
        controller.selectPackage(name, false);
        controller.installPackage(name);
        break;
    case MenuItem::Kind::refresh:
        // Runs on the next turn of the event loop, after the menu's handler has returned. With the
        // controller as context, the call is dropped if the controller is destroyed first.
        QTimer::singleShot(0, &controller, &QuelboPackagesController::refreshPackages);
        break;
    case MenuItem::Kind::openProjectPage:
        if (item.url)
            QDesktopServices::openUrl(*item.url);
        break;
    case MenuItem::Kind::copyName: {
        // The clipboard takes ownership of the data object, so it must not be deleted here.
        auto *data = new QMimeData;
        data->setText(name);
        QGuiApplication::clipboard()->setMimeData(data);
        break;
    }
    case MenuItem::Kind::fromDisk:
        if (presentDiskChooser)
            presentDiskChooser();
        break;
    // Both kinds share one path since they differ just in the dialog's class; the cast gives the
    // two arms of the conditional a common pointer type.
    case MenuItem::Kind::fromVersionControl:
    case MenuItem::Kind::packageSources: {
        // Made afresh each time, so every opening starts with empty fields.
        QDialog *dialog = item.kind == MenuItem::Kind::fromVersionControl
                              ? static_cast<QDialog *>(new QuelboVersionControlInstallDialog(controller, ink(), this))
                              : new QuelboPackageSourcesDialog(controller, ink(), this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::WindowModal);
        dialog->open();
        break;
    }
    // These rows are marks and dividers with nothing to run. Naming them instead of using a
    // default lets the compiler warn when a new kind has no case here.
    case MenuItem::Kind::installedMark:
    case MenuItem::Kind::separator:
    case MenuItem::Kind::section:
        break;
    }
}

// The handler holds the surface through a QPointer, so an item that fires after the surface is
// gone does nothing. The name is captured by value and outlives the row it came from.
QMenu *QuelboPackagesSurface::makeMenu(const QList<MenuItem> &items, const QString &name, QWidget *parent)
{
    return QuelboPackageMenu::make(items, ink(), parent, [self = QPointer(this), name](const MenuItem &item) {
        if (self)
            self->trigger(item, name);
    });
}

// Puts a placeholder in front of the lists, calling make just when none exists or the key differs
// from the last one. The key must therefore cover everything that varies in the widget, its button
// handlers included; whatever it leaves out stays as it was first made.
void QuelboPackagesSurface::showPlaceholder(const QString &key, bool fill, const std::function<QWidget *()> &make)
{
    // Made again only when what it says changed, so a refresh leaves it alone.
    if (!placeholder_ || key != placeholderKey_) {
        if (placeholder_) {
            // deleteLater leaves the old widget in the layout until the event loop runs; hiding it
            // keeps it from taking up room beside its successor.
            placeholder_->hide();
            placeholder_->deleteLater();
        }
        placeholderKey_ = key;
        placeholder_ = make();
        // A filling widget gets all the stretch and no alignment, so it covers the page; otherwise
        // it keeps its own height at the top.
        placeholderLayout_->insertWidget(0, placeholder_, fill ? 1 : 0, fill ? Qt::Alignment() : Qt::AlignTop);
    }
    listStack_->setCurrentWidget(placeholderPage_);
}

// Brings a list to the front and matches its selection to the controller's selected package. The
// row is empty when nothing is selected or this list lacks that name, and the selection is then
// cleared. The flag is up throughout, so none of this is taken for a choice and sent back to the
// controller.
void QuelboPackagesSurface::showList(QuelboThemedListView *list)
{
    listStack_->setCurrentWidget(list);
    const auto &selected = packages().state().selectedPackageName;
    const std::optional<int> row = !selected                ? std::nullopt
                                   : list == installedList_ ? installedModel_->rowOfName(*selected)
                                                            : searchModel_->rowOfName(*selected);
    followingSelection_ = true;
    if (row) {
        // Both tests are needed: clearSelection below removes the highlight but leaves the current
        // row, so a row can be current without being selected and must then be set again.
        if (list->currentRow() != *row || !list->selectionModel()->isRowSelected(*row))
            list->setCurrentRow(*row);
    } else {
        list->selectionModel()->clearSelection();
    }
    followingSelection_ = false;
}

// Decides what stands in the list's place: the installed list, the search results, a searching
// line or an empty state with actions. It runs at the end of each refresh, so every path has to be
// cheap when nothing has changed, which the placeholder key and the checks in showList provide.
void QuelboPackagesSurface::buildList()
{
    const auto &state = packages().state();
    const auto emptyState = [&](const QString &message, const QList<QuelboActionEmptyState::Action> &actions, const QString &footnote) {
        // Message, footnote and action titles form the key. The install action captures a package
        // name, and that name is also in its title, so going from flask to flask2 changes the key
        // and rebuilds the button with the new handler.
        QStringList key{message, footnote};
        for (const auto &action : actions)
            key.append(action.title);
        showPlaceholder(key.join(u'\n'), true, [&] {
            auto *empty = new QuelboActionEmptyState(ink(), message, actions, footnote, placeholderPage_);
            empty->setMinimumHeight(QuelboExtent::narrow);
            return empty;
        });
    };

    if (selectedTab_ == QuelboPackagesTab::installed) {
        if (installedModel_->rowCount() == 0) {
            // The environment status is the message and so part of the key; when it changes, the
            // empty state is rebuilt with the new text.
            emptyState(packages().environmentStatus(),
                       {QuelboActionEmptyState::Action(QStringLiteral("Prepare Environment"), std::nullopt,
                                                       [this] { packages().prepareProjectEnvironment(); }),
                        QuelboActionEmptyState::Action(QStringLiteral("Refresh Packages"), std::nullopt,
                                                       [this] {
                                                           // Deferred so the button's click is over before the
                                                           // refresh can lead to its placeholder being
                                                           // replaced.
                                                           QTimer::singleShot(0, &packages(), &QuelboPackagesController::refreshPackages);
                                                       })},
                       QStringLiteral("The project interpreter did not report any installed packages."));
            return;
        }
        showList(installedList_);
        return;
    }

    switch (QuelboPackagesSurfaceContent::searchListState(state.searchingPackages, state.packageSearchResults.isEmpty())) {
    case QuelboPackagesSurfaceContent::SearchListState::searching:
        // The text of this line never varies, so a fixed key keeps the same widget, and its
        // spinner running, through every refresh during a search.
        showPlaceholder(QStringLiteral("searching"), false, [&] {
            auto *line = new QWidget(placeholderPage_);
            auto *row = new QHBoxLayout(line);
            row->setContentsMargins(QuelboSpacing::wider, QuelboSpacing::wider, QuelboSpacing::wider, QuelboSpacing::wider);
            row->setSpacing(QuelboSpacing::regular);
            row->addWidget(new QuelboSpinner(14, line));
            auto *text = new QLabel(QStringLiteral("Searching the cached PyPI index\u2026"), line);
            text->setFont(QuelboStyle::font(QuelboTextSize::body));
            setTextColour(text, ink().colour(QuelboColourRole::muted));
            row->addWidget(text, 1);
            return line;
        });
        return;
    case QuelboPackagesSurfaceContent::SearchListState::results:
        showList(searchList_);
        return;
    case QuelboPackagesSurfaceContent::SearchListState::empty: {
        // A search that could not use the index (no network, say) still
        // lets the user install the exact name they typed.
        QList<QuelboActionEmptyState::Action> actions;
        if (const auto exact = QuelboPackagesSurfaceContent::exactNameInstall(state.packageSearchText, state.packageSearchStatus)) {
            // Copied because the action's handler runs long after exact has gone out of scope.
            const QString name = *exact;
            actions.append(QuelboActionEmptyState::Action(QStringLiteral("Install \u201c") + name + QStringLiteral("\u201d"),
                                                          std::nullopt, [this, name] {
                                                              packages().selectPackage(name, false);
                                                              packages().installPackage(name);
                                                          }));
        }
        emptyState(QStringLiteral("Search PyPI by package name or prefix."), actions,
                   QStringLiteral("The package-name index is cached locally and reused between searches."));
        return;
    }
    }
}

// Rewrites the widgets from the current state, whatever changed, so it can run at any time and any
// number of times. Colours go first and buildList last: an existing placeholder is recoloured, and
// one made afterwards starts with the current ink.
void QuelboPackagesSurface::refresh()
{
    const auto &state = packages().state();
    const auto &helper = models_.helperStatus.state();

    // Setting the text moves the cursor to the end, so it is done just when the field and the
    // state differ. Someone typing in the middle of a word has already sent the same text to the
    // controller and keeps their place.
    if (searchField_->text() != state.packageSearchText)
        searchField_->setText(state.packageSearchText);
    searchButton_->setEnabled(QuelboPackagesSurfaceContent::searchEnabled(state.packageSearchText, state.searchingPackages));
    // Text and icon are both emptied during a search, leaving the button's face to the spinner.
    searchButton_->setText(state.searchingPackages ? QString() : QStringLiteral("Search"));
    searchButton_->setIcon(state.searchingPackages
                               ? QIcon()
                               : QIcon(QuelboIcons::pixmap(QuelboIcon("magnifyingglass"), palette().color(QPalette::ButtonText), 12,
                                                           devicePixelRatioF())));
    searchSpinner_->setVisible(state.searchingPackages);
    // For a button of 80 by 24 and a spinner of 12 this gives 34 and 6. It is worked out on each
    // refresh, as the button may have changed size since the last.
    searchSpinner_->move((searchButton_->width() - searchSpinner_->width()) / 2,
                         (searchButton_->height() - searchSpinner_->height()) / 2);

    status_->setVisible(!state.packageSearchStatus.isEmpty());
    status_->setText(state.packageSearchStatus);
    status_->setToolTip(state.packageSearchStatus);
    setTextColour(status_, QuelboPackagesSurfaceContent::statusIsWarning(state.searchingPackages, state.packageSearchResults.isEmpty())
                               ? ink().colour(QuelboColourRole::error)
                               : ink().colour(QuelboColourRole::muted));

    pypiTab_->setSelected(selectedTab_ == QuelboPackagesTab::pypi);
    installedTab_->setSelected(selectedTab_ == QuelboPackagesTab::installed);
    pypiTab_->setBadge(QString::number(state.packageSearchResults.size()));
    installedTab_->setBadge(QString::number(installedModel_->rowCount()));

    summary_->setText(QuelboPackagesSurfaceContent::summaryText(int(helper.installedPackages.size()), packages().environmentStatus(),
                                                                helper.latestVersionsFailure));
    summary_->setToolTip(summary_->text());
    // The update count stays faint until it is final: 3 updates while versions are still being
    // fetched are faint, 0 afterwards also, and 3 afterwards get the highlight colour. After a
    // failed lookup the label is hidden, and the failure goes into the summary text.
    const int updates = QuelboPackagesSurfaceContent::availableUpdateCount(helper.pythonPackages);
    updates_->setText(QuelboPackagesSurfaceContent::updatesText(updates, helper.latestVersionsPending));
    updates_->setVisible(!helper.latestVersionsFailure);
    setTextColour(updates_, updates < 1 || helper.latestVersionsPending ? ink().colour(QuelboColourRole::faint) : ink().colour(QuelboColourRole::highlight));

    applyColors();
    buildList();
}

// Hands the current ink to whatever keeps its own copy of a colour: palettes, fills, tabs,
// delegates and the placeholder. Icons are rendered in their colour, so they have to be made anew
// instead of recoloured.
void QuelboPackagesSurface::applyColors()
{
    for (QWidget *line : std::as_const(dividers_))
        QuelboChromePainting::setFill(line, ink().colour(QuelboColourRole::hairline));
    for (QLabel *title : std::as_const(columnTitles_))
        setTextColour(title, ink().colour(QuelboColourRole::muted));
    setTextColour(summary_, ink().colour(QuelboColourRole::muted));
    columnIcon_->setPixmap(QuelboIcons::pixmap(QuelboIcon("shippingbox"), ink().colour(QuelboColourRole::muted), 12, devicePixelRatioF()));
    installMenuButton_->setIcon(
        QIcon(QuelboIcons::pixmap(QuelboIcon("ellipsis.circle"), ink().colour(QuelboColourRole::muted), 18, devicePixelRatioF())));
    pypiTab_->setColors(ink());
    installedTab_->setColors(ink());
    installedDelegate_->setInk(ink());
    searchDelegate_->setInk(ink());
    if (auto *empty = qobject_cast<QuelboActionEmptyState *>(placeholder_.data()))
        empty->setColors(ink());
    // setInk on the delegates just stores the colours; without these calls, rows already on screen
    // would keep the old ones until something else repainted them.
    installedList_->viewport()->update();
    searchList_->viewport()->update();
}

// Registers the function that makes this surface for a session. The surface works on the session's
// own controller and status model, so it must not outlive the session. The colours and layout
// passed to the function go unused, since the surface reads its colours through ink().
void registerPackagesSurface(QuelboWorkspaceSurfaceFactories &factories)
{
    factories.resultsSurfaces[QuelboResultsSurface::packages] = [](QuelboWorkspaceSession &session, const QuelboChromeColors &,
                                                                   QuelboToolSurfaceLayout, QWidget *parent) -> QWidget * {
        QuelboWorkspaceModel &model = session.model();
        return new QuelboPackagesSurface({session.services().packages(), session.parts().helperStatus, model.projectURL()}, parent);
    };
}

// Runs each time the surface comes on screen, not just the first time, so the call below is
// repeated over the surface's life.
void QuelboPackagesSurface::showEvent(QShowEvent *event)
{
    QuelboWorkspaceViewBase::showEvent(event);
    // pip's list waits after a start for the user's first act; a surface on
    // screen showing that list (restored open, say) is that act already.
    QuelboAfterStart::used();
}
