/*
 * Lays out the launcher, paints it and turns keys and clicks into calls on the model. Typing sets
 * the model's query, and the model's changed signal runs the rebuild, which replaces the rows, the
 * count and the empty page from the model's current lists. The view itself owns only the selected
 * index, which counts into both the row widgets and the model's visible projects, so the two must
 * keep the same order. Arrow keys move that index and Enter opens the project at it, while a click
 * opens its own row directly. Colours are applied apart from content, so a theme change recolours
 * the existing rows without rebuilding them.
 */
#include "QuelboProjectLauncherView.h"

#include "QuelboProjectLauncherModel.h"
#include "QuelboProjectLauncherPresentation.h"

#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/foundation/widgets/QuelboIconTile.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/foundation/widgets/QuelboStyle.h"
#include "apps/quelbo/workspace/chrome/QuelboBoxLabel.h"
#include "apps/quelbo/workspace/chrome/QuelboFilledButton.h"
#include "apps/quelbo/workspace/chrome/QuelboChromePainting.h"
#include "apps/quelbo/foundation/widgets/QuelboAppStyle.h"
#include "apps/quelbo/foundation/widgets/QuelboTheme.h"
#include "apps/quelbo/workspace/chrome/QuelboChromeColors.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedScrollView.h"
#include "apps/quelbo/workspace/window/QuelboCloneRepositoryDialog.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QShortcut>
#include <QStackedWidget>
#include <QSvgRenderer>
#include <QToolButton>

namespace {

// Starts from the application font, so the family follows the application. Pixel sizes are whole
// numbers in QFont, so fractions are rounded: 12.5 becomes 13 and 10.5 becomes 11.
QFont sized(qreal pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font = QApplication::font();
    font.setPixelSize(qRound(pixels));
    font.setWeight(weight);
    return font;
}


// Cleaning the path first drops a trailing slash, which would otherwise leave an empty name:
// "/work/demo/" gives "demo".
QString folderName(const QString &path) { return QFileInfo(QDir::cleanPath(path)).fileName(); }

// Renders at device pixels and then marks the pixmap with the ratio, so it stays sharp and keeps
// its logical size: size 16 at ratio 2 is a 32-pixel image that takes up 16 units. Without a
// context widget the ratio is 1.
QPixmap symbolPixmap(const QString &symbol, const QColor &color, int size, const QWidget *context, bool semibold = false)
{
    const qreal ratio = context ? context->devicePixelRatioF() : 1.0;
    QPixmap pixmap = QPixmap::fromImage(QuelboIcons::render(symbol, color, qRound(size * ratio), semibold));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

// One recent project: glyph, name, summary or path, and the open arrow.
class LauncherRow : public QWidget {
public:
    LauncherRow(const QuelboRecentProject &project, const std::optional<QString> &summary, QuelboProjectLauncherView &view)
        : project_(project)
        , view_(view)
    {
        setFixedHeight(QuelboControlSize::toolbar);
        setCursor(Qt::PointingHandCursor);
        // Makes the row repaint when the pointer enters or leaves, which the hover fill in
        // paintEvent depends on.
        setAttribute(Qt::WA_Hover);
        const QString name = folderName(project.url);
        const QString path = QuelboProjectLauncherPresentation::abbreviatedPath(project.url, QDir::homePath());
        // A project without a summary shows its shortened path on the second line. The accessible
        // name ends with that path in either case, so two folders of the same name can be told
        // apart.
        detail_ = summary.value_or(path);
        setToolTip(QStringLiteral("Open ") + name);
        QStringList label{name};
        if (summary)
            label.append(*summary);
        label.append(path);
        setAccessibleName(label.join(QStringLiteral(", ")));

        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(QuelboSpacing::wide, 0, QuelboSpacing::wide, 0);
        layout->setSpacing(QuelboSpacing::medium);
        glyph_ = new QuelboIconTile(&QuelboThemeManager::shared(), QuelboIcon("chevron.left.forwardslash.chevron.right"), false,
                                 false, 26, this);
        // The tile, like the labels below, lets mouse events through, so a release anywhere on the
        // row reaches the row's own handler.
        glyph_->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(glyph_);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(QuelboSpacing::hairline);
        name_ = new QLabel(name, this);
        name_->setFont(sized(12.5, QFont::DemiBold));
        name_->setMinimumWidth(QuelboStyle::textWidth(name_, 6));
        // The horizontal size hint is ignored, so a long name cannot widen the row. The layout
        // decides the width and resizeEvent cuts the text to fit it.
        name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Left empty here: resizeEvent sets the text once the label's width is known.
        detailLabel_ = new QLabel(this);
        detailLabel_->setFont(sized(10.5));
        detailLabel_->setMinimumWidth(QuelboStyle::textWidth(detailLabel_, 6));
        detailLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addStretch();
        texts->addWidget(name_);
        texts->addWidget(detailLabel_);
        texts->addStretch();
        layout->addLayout(texts, 1);
        layout->addSpacing(QuelboSpacing::regular);
        arrow_ = new QLabel(this);
        layout->addWidget(arrow_);
        for (QWidget *child : {static_cast<QWidget *>(name_), static_cast<QWidget *>(detailLabel_), static_cast<QWidget *>(arrow_)})
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QString projectPath() const { return project_.url; }
    // Called for every row whenever the selection is updated, so the early return limits
    // repainting to the rows whose state really changes.
    void setSelected(bool selected)
    {
        if (selected_ == selected)
            return;
        selected_ = selected;
        update();
    }
    bool isSelected() const { return selected_; }

    // Must run again for each change of colours, because the arrow is a pixmap with its colour
    // drawn in. The fill and outline need only the stored ink and a repaint.
    void restyle(const QuelboChromeColors &ink)
    {
        ink_ = ink;
        QuelboChromePainting::setLabelColour(name_, ink.colour(QuelboColourRole::text));
        QuelboChromePainting::setLabelColour(detailLabel_, ink.colour(QuelboColourRole::muted));
        arrow_->setPixmap(symbolPixmap(QuelboIcon("arrow.up.right"), ink.colour(QuelboColourRole::highlight), 11, this, true));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the one-pixel outline on pixel centres and keeps it inside the
        // widget.
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Selection wins over hover: a selected row keeps its 0.16 accent fill under the pointer,
        // and only an unselected one takes the weaker 0.09.
        QColor fill = selected_ ? QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::accent), 0.16) : ink_.colour(QuelboColourRole::hover);
        if (!selected_ && underMouse())
            fill = QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::accent), 0.09);
        painter.setBrush(fill);
        painter.setPen(selected_ ? QPen(QuelboChromeColors::withOpacity(ink_.colour(QuelboColourRole::accent), 0.55), 1) : Qt::NoPen);
        painter.drawRoundedRect(shape, QuelboRadius::popup, QuelboRadius::popup);
    }

    // Cuts from the full strings, not from what the labels show now, so text lost in a narrow
    // window comes back when the row grows.
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // Long paths lose their middle, so both ends stay readable; a long
        // folder name is cut at its end, with an ellipsis.
        detailLabel_->setText(detailLabel_->fontMetrics().elidedText(detail_, Qt::ElideMiddle, detailLabel_->width()));
        name_->setText(name_->fontMetrics().elidedText(folderName(project_.url), Qt::ElideRight, name_->width()));
    }

    // Opens on release, and only while the pointer is still inside the row, so pressing and then
    // dragging away cancels the click.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            view_.model().openProject(project_.url);
    }

    void contextMenuEvent(QContextMenuEvent *event) override
    {
        QMenu menu(this);
        QAction *remove = menu.addAction(QStringLiteral("Remove from Projects"));
        // A dismissed menu returns null, which never equals the action, so nothing is removed.
        // After a removal the model has to be told to reload, since the remove action itself only
        // reaches the function given to the model.
        if (menu.exec(event->globalPos()) == remove) {
            QuelboProjectLauncherModel &model = view_.model();
            const QString bookmarkID = project_.bookmarkID;
            model.removeProject(bookmarkID);
            model.reload();
        }
    }

private:
    // A copy, not a reference into the model's list: a row can outlive the list it was built from,
    // because its deletion is deferred.
    QuelboRecentProject project_;
    // The way to the model for clicks and the menu. The view must outlive its rows.
    QuelboProjectLauncherView &view_;
    // The uncut second line, kept as the source for each new cut.
    QString detail_;
    QuelboIconTile *glyph_ = nullptr;
    QLabel *name_ = nullptr;
    QLabel *detailLabel_ = nullptr;
    QLabel *arrow_ = nullptr;
    // Starts from the shared theme, so the row has usable colours before its first restyle.
    QuelboChromeColors ink_ = QuelboChromeColors::fromPalette(QuelboThemeManager::shared().palette());
    bool selected_ = false;
};

// The rounded field around the search line.
class SearchBox : public QWidget {
public:
    using QWidget::QWidget;
    // Set from outside by the view's restyle. The box keeps no other state and asks for the focus
    // each time it paints.
    QuelboChromeColors ink = QuelboChromeColors::fromPalette(QuelboThemeManager::shared().palette());

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // True while the line edit or the clear button inside has the focus, and false when
        // nothing has it. The box does not get a focus event of its own for this, so the view
        // repaints it on the application's focusChanged signal.
        const bool focused = isAncestorOf(QApplication::focusWidget());
        painter.setBrush(QuelboChromeColors::withOpacity(ink.colour(QuelboColourRole::text), 0.07));
        painter.setPen(QPen(QuelboChromeColors::withOpacity(ink.colour(QuelboColourRole::accent), focused ? 0.55 : 0.2), 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), QuelboRadius::window, QuelboRadius::window);
    }
};

} // namespace

// Creates every widget first, then the connections, and fills in colours and content last. The
// model and the helper are kept as references and must outlive the view; the helper is only handed
// on to the clone dialog.
QuelboProjectLauncherView::QuelboProjectLauncherView(QuelboProjectLauncherModel &model, QuelboHelperClient &helper,
                                                     QWidget *parent)
    : QWidget(parent)
    , model_(model)
    , helper_(helper)
{
    setMinimumSize(QuelboExtent::launcher, QuelboExtent::window);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(QuelboSpacing::page, QuelboSpacing::page, QuelboSpacing::page, QuelboSpacing::page);
    outer->setSpacing(0);

    // Header group.
    auto *header = new QVBoxLayout;
    header->setSpacing(QuelboSpacing::wider);
    header->setAlignment(Qt::AlignHCenter);
    icon_ = new QLabel(this);
    icon_->setFixedSize(QuelboControlSize::appIcon, QuelboControlSize::appIcon);
    header->addWidget(icon_, 0, Qt::AlignHCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(QuelboSpacing::narrow);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(QuelboSpacing::regular);
    title_ = new QLabel(QStringLiteral("Quelbo"), this);
    QFont titleFont = sized(23, QFont::Bold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    title_->setFont(titleFont);
    version_ = new QuelboBoxLabel(appVersion(), this);
    version_->setPadding({QuelboSpacing::small, QuelboSpacing::tight, QuelboSpacing::small, QuelboSpacing::tight});
    version_->setFont(sized(9, QFont::DemiBold));
    titleRow->addStretch();
    titleRow->addWidget(title_);
    titleRow->addWidget(version_, 0, Qt::AlignVCenter);
    titleRow->addStretch();
    titles->addLayout(titleRow);
    subtitle_ = new QLabel(QStringLiteral("Code, run, and understand Python locally."), this);
    subtitle_->setFont(sized(12));
    titles->addWidget(subtitle_, 0, Qt::AlignHCenter);
    header->addLayout(titles);

    // Search box.
    searchBox_ = new SearchBox(this);
    searchBox_->setFixedSize(QuelboExtent::broad, QuelboControlSize::toolbar);
    auto *searchRow = new QHBoxLayout(searchBox_);
    searchRow->setContentsMargins(QuelboSpacing::wider, 0, QuelboSpacing::wider, 0);
    searchRow->setSpacing(QuelboSpacing::medium);
    searchIcon_ = new QLabel(searchBox_);
    searchRow->addWidget(searchIcon_);
    search_ = new QLineEdit(searchBox_);
    search_->setPlaceholderText(QStringLiteral("Search your projects…"));
    // The surrounding SearchBox paints the field's outline and fill, so the line edit draws no
    // frame of its own.
    search_->setFrame(false);
    QuelboAppStyle::setSeeThrough(search_);
    search_->setFont(sized(14));
    search_->setAccessibleName(QStringLiteral("projectLauncherSearch"));
    search_->setObjectName(QStringLiteral("projectLauncherSearch"));
    // Lets the view see the arrow keys before the line edit does, so the selection moves while the
    // focus stays in the search field.
    search_->installEventFilter(this);
    searchRow->addWidget(search_, 1);
    clear_ = new QToolButton(searchBox_);
    clear_->setAutoRaise(true);
    clear_->setToolTip(QStringLiteral("Clear workspace search"));
    clear_->setAccessibleName(QStringLiteral("Clear workspace search"));
    clear_->setCursor(Qt::ArrowCursor);
    QuelboAppStyle::setBare(clear_);
    QuelboAppStyle::setPadding(clear_, QuelboSpacing::hairline, QuelboSpacing::hairline);
    connect(clear_, &QToolButton::clicked, this, &QuelboProjectLauncherView::clearSearch);
    searchRow->addWidget(clear_);
    hint_ = new QuelboBoxLabel(QStringLiteral("Ctrl+K"), searchBox_);
    hint_->setPadding({QuelboSpacing::small, QuelboSpacing::tight, QuelboSpacing::small, QuelboSpacing::tight});
    QFont hintFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    hintFont.setPointSizeF(QuelboStyle::qtPointSize(QuelboTextSize::footnote));
    hint_->setFont(hintFont);
    searchRow->addWidget(hint_, 0, Qt::AlignVCenter);
    header->addSpacing(QuelboSpacing::narrow);
    header->addWidget(searchBox_, 0, Qt::AlignHCenter);

    // The three buttons.
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(QuelboSpacing::medium);
    buttonRow->addStretch();
    struct ButtonSpec {
        const char *title;
        const char *symbol;
        std::function<void()> action;
    };
    // The order carries meaning: restyle gives the first button the prominent look, and the last
    // one gets the Open Project tooltip below. A new button belongs between them unless those two
    // places change as well.
    const QList<ButtonSpec> specs{
        {"New Python Project", "plus", [this] { model_.createNewPythonProject(); }},
        {"Clone Repository", "square.and.arrow.down", [this] { showCloneRepository(); }},
        {"Open Project", "folder", [this] { model_.chooseProject(); }},
    };
    for (const ButtonSpec &spec : specs) {
        auto *button = new QuelboFilledButton(QString::fromUtf8(spec.title), this);
        button->setPadding({QuelboSpacing::wider, QuelboSpacing::small, QuelboSpacing::wider, QuelboSpacing::small});
        // The symbol name travels with the button because restyle has to draw the icon again in
        // the current text colour.
        button->setProperty("symbol", QString::fromLatin1(spec.symbol));
        button->setFont(sized(12, QFont::DemiBold));
        button->setMinimumHeight(QuelboControlSize::paneHeader);
        button->setCursor(Qt::PointingHandCursor);
        button->setIconSize(QSize(14, 14));
        connect(button, &QPushButton::clicked, this, spec.action);
        buttonRow->addWidget(button);
        buttons_.append(button);
    }
    static_cast<QPushButton *>(buttons_.last())->setToolTip(QStringLiteral("Open Project (Ctrl+O)"));
    buttonRow->addStretch();
    header->addLayout(buttonRow);
    outer->addLayout(header);

    // The project list.
    auto *section = new QWidget(this);
    section->setFixedWidth(QuelboExtent::broad);
    auto *sectionLayout = new QVBoxLayout(section);
    sectionLayout->setContentsMargins(0, QuelboSpacing::broad, 0, 0);
    sectionLayout->setSpacing(QuelboSpacing::regular);
    auto *sectionHeader = new QHBoxLayout;
    sectionHeader->setContentsMargins(QuelboSpacing::narrow, 0, QuelboSpacing::narrow, 0);
    sectionTitle_ = new QLabel(section);
    QFont sectionFont = sized(10, QFont::Bold);
    sectionFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    sectionTitle_->setFont(sectionFont);
    count_ = new QLabel(section);
    count_->setFont(sized(10));
    sectionHeader->addWidget(sectionTitle_);
    sectionHeader->addStretch();
    sectionHeader->addWidget(count_);
    sectionLayout->addLayout(sectionHeader);
    listStack_ = new QStackedWidget(section);
    rowsHost_ = new QWidget;
    rowsLayout_ = new QVBoxLayout(rowsHost_);
    rowsLayout_->setContentsMargins(0, QuelboSpacing::hairline, 0, QuelboSpacing::hairline);
    rowsLayout_->setSpacing(QuelboSpacing::narrow);
    // The stretch stays the last item of the layout, so a few rows gather at the top instead of
    // spreading out. The rebuild inserts its rows before it.
    rowsLayout_->addStretch();
    scroll_ = new QuelboThemedScrollView(Qt::Vertical, rowsHost_, listStack_);
    // The scroll view becomes page 0 and the empty page, added further down, page 1. The rebuild
    // and showsEmptyState use these numbers, so the order of the two calls must stay.
    listStack_->addWidget(scroll_);
    auto *empty = new QWidget(listStack_);
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(0, QuelboSpacing::page, 0, QuelboSpacing::page);
    emptyLayout->setSpacing(QuelboSpacing::regular);
    emptySymbol_ = new QLabel(empty);
    emptyTitle_ = new QLabel(empty);
    emptyTitle_->setFont(sized(13, QFont::DemiBold));
    emptyMessage_ = new QLabel(empty);
    emptyMessage_->setFont(sized(11));
    for (QLabel *label : {emptySymbol_, emptyTitle_, emptyMessage_}) {
        label->setAlignment(Qt::AlignCenter);
        emptyLayout->addWidget(label);
    }
    emptyLayout->addStretch();
    listStack_->addWidget(empty);
    sectionLayout->addWidget(listStack_, 1);
    outer->addWidget(section, 1, Qt::AlignHCenter);
    outer->addSpacing(QuelboSpacing::page);

    // textEdited reports only the user's typing, not setText, so the rebuild can write the query
    // back into the field without starting another round.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString &text) { model_.setQuery(text); });
    connect(search_, &QLineEdit::returnPressed, this, &QuelboProjectLauncherView::openSelectedProject);
    connect(&model_, &QuelboProjectLauncherModel::changed, this, &QuelboProjectLauncherView::rebuild);
    connect(&QuelboThemeManager::shared(), &QuelboThemeManager::changed, this, &QuelboProjectLauncherView::restyle);
    connect(qApp, &QApplication::focusChanged, searchBox_, qOverload<>(&QWidget::update));

    auto *findShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), this);
    // Ctrl+K works wherever the focus is within this window, not only while the view itself has
    // it.
    findShortcut->setContext(Qt::WindowShortcut);
    connect(findShortcut, &QShortcut::activated, this, &QuelboProjectLauncherView::focusSearch);

    // Both calls touch nearly all the widgets made above, so they have to stay at the end.
    restyle();
    rebuild();
}

QString QuelboProjectLauncherView::appVersion() { return QApplication::applicationVersion(); }

// Takes all three counts from the model at the moment of the call. While there is a query the
// matches are counted, not the rows shown: 9 matches among 12 projects give "9 of 12" however many
// rows fit.
QString QuelboProjectLauncherView::countText() const
{
    return QuelboProjectLauncherPresentation::countText(model_.query(), int(model_.filteredProjects().size()),
                                                        int(model_.visibleProjects().size()), int(model_.projects().size()));
}

QString QuelboProjectLauncherView::sectionTitleText() const { return sectionTitle_->text(); }

// Page 1 is the empty page, by the order in which the constructor adds the pages.
bool QuelboProjectLauncherView::showsEmptyState() const { return listStack_->currentIndex() == 1; }

void QuelboProjectLauncherView::openSelectedProject()
{
    const QList<QuelboRecentProject> visible = model_.visibleProjects();
    // Guards against an empty list, where index 0 is already past the end, and against an index
    // left over from a longer list. Enter then does nothing.
    if (selectedIndex_ >= 0 && selectedIndex_ < visible.size())
        model_.openProject(visible.at(selectedIndex_).url);
}

// At either end, or with no rows, the index comes back unchanged and nothing is updated or
// signalled.
void QuelboProjectLauncherView::moveSelection(int step)
{
    const int moved = QuelboProjectLauncherPresentation::movedSelection(selectedIndex_, step, int(rows_.size()));
    if (moved == selectedIndex_)
        return;
    selectedIndex_ = moved;
    updateSelection();
}

void QuelboProjectLauncherView::clearSearch()
{
    search_->clear();
    // Clearing the field from code does not emit textEdited, so the model has to be given the
    // empty query here.
    model_.setQuery(QString());
}

void QuelboProjectLauncherView::focusSearch()
{
    search_->setFocus(Qt::ShortcutFocusReason);
    // With the old text selected, the next key typed replaces the previous query.
    search_->selectAll();
}

void QuelboProjectLauncherView::showCloneRepository()
{
    // The trailing slash makes the URL stand for a folder; without it the last part would read as
    // a file name when something is resolved against the URL.
    const QUrl destination = QUrl::fromLocalFile(QuelboProjectLauncherModel::proposedProjectsFolder() + u'/');
    auto *sheet = new QuelboCloneRepositoryDialog(std::nullopt, destination, QuelboChromeColors::current(this),
                                                 [this](const QUrl &folder) { model_.openProject(folder.toLocalFile()); },
                                                 helper_, window());
    // open() returns at once and no pointer to the dialog is kept, so the dialog deletes itself on
    // closing. Meanwhile it blocks the launcher window but not the application's other windows.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}

// Brings everything that depends on the query or the project list in line with the model. Rows are
// made anew each time and never reused, so no pointer to a row may be kept across this call.
void QuelboProjectLauncherView::rebuild()
{
    const QString query = model_.query();
    // Only a changed query moves the selection back to the first row. A reload under the same
    // query, as after removing a project, keeps the index, which may then lie past the end of a
    // shorter list; its users check the range.
    if (query != lastQuery_) {
        lastQuery_ = query;
        selectedIndex_ = 0;
    }
    // Left alone when the texts already match, since setText would move the cursor to the end
    // while the user types in the middle.
    if (search_->text() != query)
        search_->setText(query);
    // The clear button and the shortcut hint take turns at the right end of the field.
    clear_->setVisible(!query.isEmpty());
    hint_->setVisible(query.isEmpty());
    sectionTitle_->setText(QuelboProjectLauncherPresentation::sectionTitle(query));
    count_->setText(countText());

    // A row may be the one whose click or menu caused this rebuild and still
    // be inside its own event handler: it leaves the list now and is deleted
    // once that handler has returned.
    for (QWidget *row : std::as_const(rows_)) {
        rowsLayout_->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
    const QList<QuelboRecentProject> visible = model_.visibleProjects();
    const QuelboChromeColors ink = QuelboChromeColors::current(this);
    for (const QuelboRecentProject &project : visible) {
        auto *row = new LauncherRow(project, model_.summary(project), *this);
        row->restyle(ink);
        // The position before the last item keeps the stretch at the bottom: with only the stretch
        // present the count is 1 and the first row goes to 0, the next to 1, so rows follow the
        // model's order. Inserting also gives the row its parent.
        rowsLayout_->insertWidget(rowsLayout_->count() - 1, row);
        rows_.append(row);
    }
    if (visible.isEmpty()) {
        const auto empty = QuelboProjectLauncherPresentation::emptyState(query);
        emptySymbol_->setPixmap(symbolPixmap(empty.symbol, ink.colour(QuelboColourRole::muted), 26, this));
        emptyTitle_->setText(empty.title);
        emptyMessage_->setText(empty.message);
        listStack_->setCurrentIndex(1);
    } else {
        listStack_->setCurrentIndex(0);
    }
    // Comes last because it needs the new rows, which all start unselected.
    updateSelection();
}

void QuelboProjectLauncherView::updateSelection()
{
    // Visits every row, so the old selection is cleared in the same pass that sets the new one. An
    // index out of range leaves no row selected.
    for (qsizetype i = 0; i < rows_.size(); ++i)
        static_cast<LauncherRow *>(rows_.at(i))->setSelected(i == selectedIndex_);
    if (selectedIndex_ >= 0 && selectedIndex_ < rows_.size()) {
        QWidget *row = rows_.at(selectedIndex_);
        // The margin asks for the row to be centred. With a viewport 300 high and a row of 40 it
        // is 150 - 20 = 130, and 130 + 40 + 130 fills the viewport; near the ends of the list the
        // scroll range limits this.
        scroll_->ensureWidgetVisible(row, 0, scroll_->viewport()->height() / 2 - row->height() / 2);
    }
    // Sent on every call, rebuilds included, even when the index is the same as before or has no
    // row.
    Q_EMIT selectionChanged(selectedIndex_);
}

// Applies the current colours to everything that does not look them up while painting: label
// colours, button looks and the pixmaps, whose colour is fixed once they are drawn. It changes no
// content, so it can run at any time after construction.
void QuelboProjectLauncherView::restyle()
{
    const QuelboChromeColors ink = QuelboChromeColors::current(this);
    // Registers the resources once, on the first call, before the icon below is read.
    // Q_INIT_RESOURCE is needed when resources sit in a static library, where the linker may
    // otherwise leave them out.
    static bool resources = [] {
        Q_INIT_RESOURCE(shell);
        return true;
    }();
    Q_UNUSED(resources);
    const qreal ratio = devicePixelRatioF();
    QPixmap iconPixmap(QSize(50, 50) * ratio);
    iconPixmap.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is changed and handed on. The ratio is set
        // only afterwards, so the drawing covers the full device size: 100 by 100 pixels at ratio
        // 2.
        QPainter painter(&iconPixmap);
        QSvgRenderer(QStringLiteral(":/quelbo/quelbo.svg")).render(&painter);
    }
    iconPixmap.setDevicePixelRatio(ratio);
    icon_->setPixmap(iconPixmap);
    QuelboChromePainting::setLabelColour(title_, ink.colour(QuelboColourRole::text));
    version_->setTextColour(ink.colour(QuelboColourRole::highlight));
    version_->setLook({QuelboChromeColors::withOpacity(ink.colour(QuelboColourRole::highlight), 0.12), Qt::transparent, 0, QuelboRadius::panel});
    version_->setVisible(true);
    QuelboChromePainting::setLabelColour(subtitle_, ink.colour(QuelboColourRole::muted));
    // The cast holds because the constructor always makes this widget a SearchBox.
    static_cast<SearchBox *>(searchBox_)->ink = ink;
    searchIcon_->setPixmap(symbolPixmap(QuelboIcon("text.magnifyingglass"), ink.colour(QuelboColourRole::accent), 16, this));
    // Changes a copy of the field's own palette, so the roles not named here keep their values.
    QPalette searchPalette = search_->palette();
    searchPalette.setColor(QPalette::Text, ink.colour(QuelboColourRole::text));
    searchPalette.setColor(QPalette::PlaceholderText, ink.colour(QuelboColourRole::faint));
    search_->setPalette(searchPalette);
    clear_->setIcon(QIcon(symbolPixmap(QuelboIcon("xmark.circle.fill"), ink.colour(QuelboColourRole::faint), 16, this)));
    hint_->setTextColour(ink.colour(QuelboColourRole::faint));
    hint_->setLook({Qt::transparent, QuelboChromeColors::withOpacity(ink.colour(QuelboColourRole::text), 0.14), QuelboLine::hairline, QuelboRadius::control});
    for (qsizetype i = 0; i < buttons_.size(); ++i) {
        auto *button = static_cast<QuelboFilledButton *>(buttons_.at(i));
        // Only the first button takes the solid accent fill. The others tint the text colour, from
        // 0.08 at rest to 0.13 under the pointer and 0.14 when pressed.
        const bool prominent = i == 0;
        const QColor text = prominent ? ink.colour(QuelboColourRole::onAccent) : ink.colour(QuelboColourRole::text);
        button->setIcon(QIcon(symbolPixmap(button->property("symbol").toString(), text, 14, this, true)));
        const QColor fill = prominent ? ink.colour(QuelboColourRole::accent) : QuelboChromeColors::withOpacity(ink.colour(QuelboColourRole::text), 0.08);
        const QColor hover = prominent ? ink.colour(QuelboColourRole::accent).lighter(112) : QuelboChromeColors::withOpacity(ink.colour(QuelboColourRole::text), 0.13);
        const QColor border = prominent ? ink.colour(QuelboColourRole::accent).darker(115) : QuelboChromeColors::withOpacity(ink.colour(QuelboColourRole::text), 0.14);
        // Reached with Tab, a button shows a clear ring (the style's dotted
        // focus frame does not show on these fills).
        const QColor ring = prominent ? QuelboChromeColors::withOpacity(ink.colour(QuelboColourRole::onAccent), 0.85) : ink.colour(QuelboColourRole::accent).lighter(125);
        const auto look = [&](const QColor &colour) { return QuelboButtonLook{{colour, border, QuelboLine::hairline, QuelboRadius::panel}, text}; };
        button->setLook(QuelboButtonState::normal, look(fill));
        button->setLook(QuelboButtonState::hover, look(hover));
        // The pressed fill is the border colour, so the outline merges into the button while it is
        // held down.
        button->setLook(QuelboButtonState::pressed, look(border));
        button->setFocusOutline(ring, QuelboLine::strong);
    }
    QuelboChromePainting::setLabelColour(sectionTitle_, ink.colour(QuelboColourRole::muted));
    QuelboChromePainting::setLabelColour(count_, ink.colour(QuelboColourRole::faint));
    QuelboChromePainting::setLabelColour(emptyTitle_, ink.colour(QuelboColourRole::text));
    QuelboChromePainting::setLabelColour(emptyMessage_, ink.colour(QuelboColourRole::muted));
    // Neither the viewport nor the rows' host fills its background, so the light pools painted by
    // the view show through behind the list.
    scroll_->viewport()->setAutoFillBackground(false);
    rowsHost_->setAutoFillBackground(false);
    // Recolours the rows in place, which keeps the selection and the scroll position.
    for (QWidget *row : std::as_const(rows_))
        static_cast<LauncherRow *>(row)->restyle(ink);
    update();
}

void QuelboProjectLauncherView::paintEvent(QPaintEvent *)
{
    const QuelboChromeColors ink = QuelboChromeColors::current(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), ink.colour(QuelboColourRole::canvas));
    // Two soft light pools, blue at the top left and gold at the bottom right.
    const QPointF centre = QRectF(rect()).center();
    // Fades from the given opacity at the centre to 0.6 of it at 45% of the radius and to nothing
    // at the edge: 0.18, then 0.108, then 0. Because the edge is fully clear, the corners of the
    // filled square do not show.
    const auto pool = [&painter](QPointF at, qreal radius, QColor color, qreal opacity) {
        QRadialGradient gradient(at, radius);
        gradient.setColorAt(0, QuelboChromeColors::withOpacity(color, opacity));
        gradient.setColorAt(0.45, QuelboChromeColors::withOpacity(color, opacity * 0.6));
        gradient.setColorAt(1, QuelboChromeColors::withOpacity(color, 0));
        painter.fillRect(QRectF(at.x() - radius, at.y() - radius, radius * 2, radius * 2), gradient);
    };
    // The offsets count from the centre, not from the corners, so the pools stay beside the
    // content as the window grows. In a view of 840 by 700 the centre is (420, 350) and this pool
    // sits at (60, 90).
    pool(centre + QPointF(-360, -260), 310, ink.colour(QuelboColourRole::accent), ink.isDark ? 0.18 : 0.12);
    pool(centre + QPointF(390, 280), 290, ink.colour(QuelboColourRole::highlight), ink.isDark ? 0.11 : 0.10);
}

void QuelboProjectLauncherView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Reads the list again on each showing, so projects opened or removed while the launcher was
    // hidden are up to date. The focus then goes to the search field, ready for typing.
    model_.reload();
    focusSearch();
}

void QuelboProjectLauncherView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ThemeChange)
        restyle();
}

bool QuelboProjectLauncherView::eventFilter(QObject *watched, QEvent *event)
{
    // Only Up and Down are taken from the field, by returning true. All other keys go on to the
    // line edit, Enter among them, whose returnPressed signal opens the selected project.
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            moveSelection(key == Qt::Key_Up ? -1 : 1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
