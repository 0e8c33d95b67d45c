// Every chrome control in each of its states, in one window, dark or light.
#include "libs/utilities/QuelboApplicationThreadPool.h"
#include "apps/quelbo/foundation/widgets/QuelboIcons.h"
#include "apps/quelbo/project/QuelboProjectStore.h"
#include "apps/quelbo/workspace/chrome/QuelboActionEmptyState.h"
#include "apps/quelbo/workspace/chrome/QuelboKeymap.h"
#include "apps/quelbo/workspace/chrome/QuelboLocalBar.h"
#include "apps/quelbo/workspace/chrome/QuelboLocalCommand.h"
#include "apps/quelbo/workspace/chrome/QuelboPanelHeader.h"
#include "apps/quelbo/workspace/chrome/QuelboPanelManagementMenu.h"
#include "apps/quelbo/workspace/chrome/QuelboRailButton.h"
#include "apps/quelbo/workspace/chrome/QuelboRailDivider.h"
#include "apps/quelbo/workspace/chrome/QuelboRecoveryCard.h"
#include "apps/quelbo/workspace/chrome/QuelboRecoveryCardModel.h"
#include "apps/quelbo/workspace/chrome/QuelboSelectionEdge.h"
#include "apps/quelbo/workspace/chrome/QuelboSplitter.h"
#include "apps/quelbo/workspace/chrome/QuelboThemedScrollView.h"
#include "apps/quelbo/workspace/chrome/QuelboToolIcon.h"
#include "apps/quelbo/workspace/chrome/QuelboUnderlineTabButton.h"
#include "apps/quelbo/workspace/chrome/model/QuelboWorkspacePanelID.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEnterEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Stands in for a window's workspace model: the gallery only shows the cards.
class GalleryModel : public QuelboRecoveryCardModel {
public:
    // Both answers are fixed for the model's life, so a card shows the state it was built with.
    // `GalleryModel(false)` is a project at rest, `GalleryModel(true)` one whose environment is
    // being prepared, and a text as second argument is the reason the helper stopped.
    explicit GalleryModel(bool preparing, std::optional<QString> helperStopped = std::nullopt)
        : preparing_(preparing)
        , helperStopped_(std::move(helperStopped))
    {
    }
    bool environmentPreparing() const override { return preparing_; }
    std::optional<QString> helperStoppedReason() const override { return helperStopped_; }
    std::optional<QString> environmentFailure() const override { return std::nullopt; }
    // From here on the requests a card can make have empty bodies: pressing a card's button in the
    // gallery changes nothing in its model.
    void setHelperSetupPresented(bool) override {}
    void setHelperStatusChecked(bool) override {}
    void refreshHelperDependentState() override {}
    void installProjectDependencies() override {}
    void installProjectTool(const QString &, const QString &) override {}
    void prepareProjectEnvironment() override {}
    void showProjectSettings() override {}
    void dockPanel(QuelboResultsSurface) override {}
    QuelboProjectStore &projectStore() override { return store_; }
    // The callback is dropped and the connection returned is an empty one. That is enough because
    // neither value above changes after construction, so there is nothing to announce.
    QMetaObject::Connection observeChanges(QObject *, std::function<void()>) override { return {}; }

private:
    bool preparing_;
    std::optional<QString> helperStopped_;
    // Each model has a store of its own, and projectStore() hands out a reference to it, so that
    // reference is good only while the model lives.
    QuelboProjectStore store_;
};

// Makes a control look hovered without the pointer being on it. The event is delivered before
// sendEvent returns, so this also works on a control that has no parent yet. No leave event
// follows, so the look stays until the real pointer comes and goes.
void hover(QWidget *widget)
{
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), widget->mapToGlobal(QPointF(4, 4)));
    QApplication::sendEvent(widget, &enter);
}

// A rounded tile in the palette's panel colour, as panels sit on the canvas.
class Tile : public QWidget {
public:
    // Stacks the caption over an empty `body` layout, which the caller fills afterwards. The tile
    // keeps its own copy of the colours for paintEvent.
    Tile(const QuelboChromeColors &ink, const QString &caption, QWidget *parent = nullptr)
        : QWidget(parent)
        , ink_(ink)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 8);
        column->setSpacing(0);
        auto *label = new QLabel(caption.toUpper(), this);
        // A widget's font can only be read or replaced as a whole, so a copy is changed and set
        // back. The palette below goes the same way.
        QFont font = label->font();
        font.setPixelSize(10);
        font.setWeight(QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ink.colour(QuelboColourRole::faint));
        label->setPalette(palette);
        label->setContentsMargins(10, 8, 10, 6);
        column->addWidget(label);
        // Created without a parent, then given to `column`. From then on a widget added to `body`
        // becomes a child of the tile and is deleted with it.
        body = new QVBoxLayout;
        body->setSpacing(8);
        column->addLayout(body);
        // Takes the height left over when a taller neighbour stretches the grid row, so the
        // content stays right under its caption.
        column->addStretch(1);
    }
    QVBoxLayout *body;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ink_.colour(QuelboColourRole::hairline), 1));
        painter.setBrush(ink_.colour(QuelboColourRole::panel));
        // A pen one pixel wide is centred on its path. Moving the path in by half a pixel puts the
        // line on whole pixels: in a tile 100 wide it runs from 0.5 to 99.5 and covers the first
        // and the last column, where it would otherwise be half outside and blurred.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

private:
    QuelboChromeColors ink_;
};

// The label has no parent when it is returned; the layout it is added to gives it one.
QLabel *caption(const QuelboChromeColors &ink, const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPixelSize(10);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ink.colour(QuelboColourRole::muted));
    label->setPalette(palette);
    return label;
}

// Puts one button per row with its description beside it. With the divider between the fourth and
// fifth state the rows are: states in 0 to 3, divider in 4, states in 5 to 7.
QWidget *railColumn(const QuelboChromeColors &ink)
{
    auto *rail = new QWidget;
    auto *grid = new QGridLayout(rail);
    grid->setContentsMargins(10, 0, 10, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    struct State {
        const char *label;
        bool open, active, alwaysBlue, hovered;
        QuelboToolWindowID tool;
    };
    // The flags stand in the order open, active, alwaysBlue, hovered. The first three go to the
    // button's constructor in that same order, the last one decides whether hover() is called.
    const State states[] = {
        {"idle", false, false, false, false, QuelboToolWindowID::search},
        {"hovered", false, false, false, true, QuelboToolWindowID::structure},
        {"open", true, false, false, false, QuelboToolWindowID::commit},
        {"open, hovered", true, false, false, true, QuelboToolWindowID::bookmarks},
        {"active", false, true, false, false, QuelboToolWindowID::project},
        {"always blue", false, false, true, false, QuelboToolWindowID::assistant},
        {"always blue, active", false, true, true, false, QuelboToolWindowID::learn},
    };
    int row = 0;
    for (const State &s : states) {
        // True once only: the divider takes row 4 and the increment in its second line moves on to
        // 5 before the fifth state is placed. The increment stands in the caption's call so that
        // divider and caption share a row, as button and caption do below.
        if (row == 4) {
            grid->addWidget(new QuelboRailDivider(ink), row, 0, Qt::AlignHCenter);
            grid->addWidget(caption(ink, "divider"), row++, 1);
        }
        // The action is empty, here and in the other controls: a click shows how the control
        // reacts and starts nothing.
        auto *button = new QuelboRailButton(QuelboToolWindowIDs::systemImageName(s.tool), QuelboToolWindowIDs::title(s.tool),
                                            ink, s.open, s.active, s.alwaysBlue, [] {});
        if (s.hovered)
            hover(button);
        grid->addWidget(button, row, 0);
        grid->addWidget(caption(ink, s.label), row++, 1);
    }
    return rail;
}

// `owner` is the parent of the menus. They are popups and sit in no layout, so without it nothing
// would delete them.
QWidget *headers(const QuelboChromeColors &ink, QWidget *owner)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // Gives a header the same three actions each time: two plain glyphs and a management button
    // with a menu of its own. It refers to `ink` and `owner` by reference, so it must not outlive
    // this call.
    auto makeActions = [&](QuelboPanelHeader *header) {
        for (const char *symbol : {"arrow.clockwise", "plus"}) {
            auto *glyph = new QuelboToolIcon(QuelboIcon(symbol));
            glyph->setForegroundRole(QPalette::WindowText);
            header->addAction(glyph);
        }
        auto *menu = new QMenu(owner);
        menu->addAction(QStringLiteral("Move to Window"));
        menu->addAction(QStringLiteral("Hide Panel"));
        header->addAction(new QuelboPanelManagementMenu(ink, menu));
    };
    // The last argument says whether the title is shown. The second header gets a title too, but
    // with false it stays hidden and only the actions remain.
    auto *titled = new QuelboPanelHeader(QuelboWorkspacePanelIDs::title(QuelboWorkspacePanelID::structure), ink, true);
    makeActions(titled);
    auto *untitled = new QuelboPanelHeader(QStringLiteral("Untitled"), ink, false);
    makeActions(untitled);
    auto *longTitle = new QuelboPanelHeader(QStringLiteral("A panel title far too long to fit beside its actions"), ink, true);
    makeActions(longTitle);
    // This button goes to the header with the long title as its fourth action, which leaves that
    // title the least room of the three and shows the hovered look in the same row.
    auto *hovered = new QuelboPanelManagementMenu(ink, new QMenu(owner));
    hover(hovered);
    longTitle->addAction(hovered);
    for (QWidget *w : {static_cast<QWidget *>(titled), static_cast<QWidget *>(untitled), static_cast<QWidget *>(longTitle)})
        column->addWidget(w);
    return box;
}

// Shows a plain, a hovered, a tinted and a disabled command. The last two differ only in the
// enabled flag, so side by side they show the tint giving way to the faint colour.
QWidget *localBar(const QuelboChromeColors &ink)
{
    auto *bar = new QuelboLocalBar(ink);
    bar->addWidget(new QuelboLocalCommand("Add bookmark", QuelboIcon("plus"), ink, true, std::nullopt, [] {}));
    auto *hovered = new QuelboLocalCommand("Refresh", QuelboIcon("arrow.clockwise"), ink, true, std::nullopt, [] {});
    hover(hovered);
    bar->addWidget(hovered);
    bar->addWidget(new QuelboLocalCommand("Breakpoint", QuelboIcon("stop.fill"), ink, true, QColor(235, 87, 87), [] {}));
    bar->addWidget(new QuelboLocalCommand("Breakpoint", QuelboIcon("stop.fill"), ink, false, QColor(235, 87, 87), [] {}));
    return bar;
}

// Covers selected, with a badge, hovered, and selected and hovered together, which a real pointer
// could show for one tab at a time only. The stretch at the end keeps the tabs at their own width
// on the left.
QWidget *tabs(const QuelboChromeColors &ink)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(12);
    layout->addWidget(new QuelboUnderlineTabButton("Output", std::nullopt, true, ink, [] {}));
    layout->addWidget(new QuelboUnderlineTabButton("Failures", QStringLiteral("12"), false, ink, [] {}));
    auto *hovered = new QuelboUnderlineTabButton("Durations", std::nullopt, false, ink, [] {});
    hover(hovered);
    layout->addWidget(hovered);
    auto *both = new QuelboUnderlineTabButton("Selected, hovered", QStringLiteral("3"), true, ink, [] {});
    hover(both);
    layout->addWidget(both);
    layout->addStretch(1);
    return row;
}

QWidget *splitters(const QuelboChromeColors &ink)
{
    auto *box = new QWidget;
    // Bounds the length of the two upright handles and gives the stretches in the right half a
    // height to share.
    box->setFixedHeight(90);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(14);
    // The numbers are the length, its range, whether dragging is inverted, and the length a double
    // click goes back to: from 200, within 100 to 400, back to 216. The handle can be dragged, but
    // no one listens to its value, so nothing beside it is resized.
    auto *idle = new QuelboSplitter(QuelboSplitter::Axis::columns, ink, 200, {100, 400}, false, 216, [] {});
    auto *hovered = new QuelboSplitter(QuelboSplitter::Axis::columns, ink, 200, {100, 400}, false, 216, [] {});
    hover(hovered);
    layout->addWidget(idle);
    layout->addWidget(caption(ink, "at rest"));
    layout->addWidget(hovered);
    layout->addWidget(caption(ink, "hovered"));
    auto *rows = new QWidget;
    auto *rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->addStretch(1);
    // Inverted, as for a panel below its handle: dragging down makes the length smaller. Start and
    // reset length are both 190, so a double click shows a change only after a drag.
    rowsLayout->addWidget(new QuelboSplitter(QuelboSplitter::Axis::rows, ink, 190, {120, 600}, true, 190, [] {}));
    rowsLayout->addWidget(caption(ink, "rows"));
    auto *rowsHovered = new QuelboSplitter(QuelboSplitter::Axis::rows, ink, 190, {120, 600}, true, 190, [] {});
    hover(rowsHovered);
    rowsLayout->addWidget(rowsHovered);
    rowsLayout->addWidget(caption(ink, "rows, hovered"));
    rowsLayout->addStretch(1);
    layout->addWidget(rows, 1);
    return box;
}

// A list of rows in a themed scroll view, the second row selected with its gold edge.
QWidget *scrollList(const QuelboChromeColors &ink)
{
    // The content has no parent here; it is handed to the scroll view below once all its rows are
    // in.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(6, 4, 6, 4);
    column->setSpacing(1);
    // 24 rows of 24 pixels, 23 gaps of 1 and margins of 4 above and below make 607 pixels, about
    // four times the view's 150, so there is something to scroll and an indicator to see.
    for (int i = 0; i < 24; ++i) {
        auto *row = new QLabel(QStringLiteral("main.py:%1  bookmark %2").arg(i * 7 + 3).arg(i + 1));
        row->setFixedHeight(24);
        row->setContentsMargins(10, 0, 0, 0);
        QPalette palette = row->palette();
        palette.setColor(QPalette::WindowText, i == 1 ? ink.colour(QuelboColourRole::text) : ink.colour(QuelboColourRole::muted));
        row->setPalette(palette);
        if (i == 1) {
            // A label does not paint its window colour unless told to. The palette has to be set a
            // second time because the label took a copy of it above, before the background colour
            // was changed.
            row->setAutoFillBackground(true);
            palette.setColor(QPalette::Window, QuelboChromeColors::withOpacity(ink.colour(QuelboColourRole::highlight), 0.1));
            row->setPalette(palette);
            auto *edge = new QuelboSelectionEdge(ink, 2, 5, row);
            // The edge is a child of the row but in no layout, so nothing else gives it a size.
            // Its height has to match the row's fixed 24.
            edge->resize(300, 24);
        }
        column->addWidget(row);
    }
    auto *view = new QuelboThemedScrollView(Qt::Vertical, content);
    view->setFixedHeight(150);
    // Until the view is laid out its scroll bar has no range and would hold the value at 0, so the
    // scrolling waits for the event loop. At 12 the first row is cut by 8 pixels and the selected
    // one, which starts at 29, is still in sight. With `view` as context the call is dropped if
    // the view is gone by then.
    QTimer::singleShot(0, view, [view] { view->verticalScrollBar()->setValue(12); });
    return view;
}

// The first state has an action with a shortcut, one without, and one with no function to run,
// which is drawn dimmed. The second has neither actions nor a footnote, only its message.
QWidget *emptyStates(const QuelboChromeColors &ink)
{
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new QuelboActionEmptyState(
        ink, QStringLiteral("This project has no files yet."),
        {{QStringLiteral("New Python file"), QuelboKeymap::text(QuelboShortcutID::hintNewPythonFile), [] {}},
         {QStringLiteral("Reload the tree"), std::nullopt, [] {}},
         {QStringLiteral("Add at cursor"), QuelboKeymap::text(QuelboShortcutID::hintAddBookmark), {}}},
        QStringLiteral("Files you add on disk appear here as soon as the tree is reloaded.")));
    layout->addWidget(new QuelboActionEmptyState(ink, QStringLiteral("Run shows the output of a Python file. Select one to run it."),
                                                 {}, std::nullopt));
    return box;
}

// The cards refer to models that have no parent, so the models are also put into `models` for the
// caller to keep while the cards are shown and to delete afterwards. `idle` serves three cards,
// the other two models one each.
QWidget *recoveryCards(const QuelboChromeColors &ink, QList<GalleryModel *> &models)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(10, 0, 10, 0);
    column->setSpacing(10);
    auto *idle = new GalleryModel(false);
    auto *busy = new GalleryModel(true);
    // An installed Helper that could not be started again.
    auto *stopped = new GalleryModel(false, QStringLiteral("Quelbo Helper ended 3 times within a minute, so Quelbo stopped starting it."));
    models << idle << busy << stopped;
    column->addWidget(new QuelboRecoveryCard(idle, ink, QuelboProjectNeed::helper(QStringLiteral("the debugger"))));
    column->addWidget(new QuelboRecoveryCard(stopped, ink, QuelboProjectNeed::helper(QStringLiteral("Python Console"))));
    column->addWidget(new QuelboRecoveryCard(busy, ink, QuelboProjectNeed::dependencies({"numpy", "pandas", "requests", "rich", "httpx"})));
    auto *narrow = new QWidget;
    auto *narrowRow = new QHBoxLayout(narrow);
    narrowRow->setContentsMargins(0, 0, 0, 0);
    narrowRow->setSpacing(10);
    auto *tool = new QuelboRecoveryCard(idle, ink, QuelboProjectNeed::tool(QStringLiteral("pytest"), QStringLiteral("pytest")),
                                        QStringLiteral("Run Again"), [] {});
    auto *environment = new QuelboRecoveryCard(idle, ink, QuelboProjectNeed::environment());
    // Two cards of at most 330 and the gap of 10 need 670 pixels, so they fit side by side and
    // show how the texts wrap in a narrow card. The stretch takes the rest of the row, and the top
    // alignment lets each card keep its own height.
    tool->setMaximumWidth(330);
    environment->setMaximumWidth(330);
    narrowRow->addWidget(tool, 0, Qt::AlignTop);
    narrowRow->addWidget(environment, 0, Qt::AlignTop);
    narrowRow->addStretch(1);
    column->addWidget(narrow);
    return box;
}

// Builds all the samples in its constructor, with colours that stay as they were given: a theme
// applied later does not reach them through `ink_`.
class Gallery : public QWidget {
public:
    explicit Gallery(const QuelboChromeColors &ink)
        : ink_(ink)
    {
        setWindowTitle(QStringLiteral("Quelbo chrome gallery"));
        auto *grid = new QGridLayout(this);
        grid->setContentsMargins(16, 16, 16, 16);
        grid->setSpacing(14);
        // Wraps a sample in a captioned tile and places it. The grid belongs to the gallery, so
        // tile and sample become its children and are deleted with it.
        auto tile = [&](const QString &title, QWidget *content, int row, int col, int rowSpan = 1, int colSpan = 1) {
            auto *t = new Tile(ink, title);
            t->body->addWidget(content);
            grid->addWidget(t, row, col, rowSpan, colSpan);
        };
        // The rail column spans rows 0 and 1 and the splitters rows 2 and 3, beside four tiles of
        // one row each in column 1. The last two tiles take both columns. A new tile has to fit
        // these spans or it lies over another.
        tile("Rail buttons", railColumn(ink), 0, 0, 2, 1);
        tile("Panel headers", headers(ink, this), 0, 1);
        tile("Local bar and commands", localBar(ink), 1, 1);
        tile("Underline tabs", tabs(ink), 2, 1);
        tile("Splitters", splitters(ink), 2, 0, 2, 1);
        tile("Themed scroll view and selection edge", scrollList(ink), 3, 1);
        tile("Action empty states", emptyStates(ink), 4, 0, 1, 2);
        tile("Recovery cards", recoveryCards(ink, models_), 5, 0, 1, 2);
        // Extra width goes to the second column, so the rail and splitter tiles stay narrow.
        grid->setColumnStretch(1, 1);
    }
    ~Gallery() override { qDeleteAll(models_); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The tiles paint after this, being children, and leave their corners unpainted, so the
        // canvas colour shows around each rounded tile.
        painter.fillRect(rect(), ink_.colour(QuelboColourRole::canvas));
    }

private:
    QuelboChromeColors ink_;
    QList<GalleryModel *> models_;
};

// Only the window colour differs from Fusion's own palette. It matters most, because
// QuelboChromeColors::make tells light from dark by it.
QPalette lightPalette()
{
    QPalette light = QStyleFactory::create(QStringLiteral("Fusion"))->standardPalette();
    light.setColor(QPalette::Window, QColor(0xf3, 0xf3, 0xf4));
    return light;
}

} // namespace

int main(int argc, char **argv)
{
    // The gallery never touches the user's own settings.
    QTemporaryDir home;
    // Has to come before the application object and anything that looks up a settings or cache
    // path. Each variable gets its own folder inside `home`, which is declared first and so
    // removed last, after everything that may still write there.
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, (home.path() + "/" + variable).toUtf8());

    QApplication app(argc, argv);
    // Declared after the application and before the gallery, so it outlives the widgets and is
    // gone before the application is.
    const QuelboApplicationThreadPool threadPool;
    QApplication::setApplicationName(QStringLiteral("Quelbo"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"appearance", "dark or light", "appearance", "dark"});
    parser.addOption({"theme", "obsidian, midnight, pythonBlue or warmGraphite", "theme", "midnight"});
    parser.addOption({"screenshot", "save the window to this PNG and quit", "file"});
    // Ends the program itself for --help and for an option it does not know.
    parser.process(app);

    // Only the exact word "light" is compared, here and below, so any other value gives the dark
    // appearance.
    if (parser.value("appearance") == QLatin1String("light"))
        QApplication::setPalette(lightPalette());
    else
        QuelboThemeManager::applyDarkAppearance();
    // An unknown theme name gives midnight, the same as no name at all.
    const QuelboAppTheme theme = QuelboAppThemes::fromRaw(parser.value("theme")).value_or(QuelboAppTheme::midnight);
    QuelboThemeManager::shared().applyTheme(theme);
    if (parser.value("appearance") == QLatin1String("light"))
        QApplication::setPalette(lightPalette()); // applying a theme makes the application dark again

    // Theme and palette must be final by now: the colours are worked out once from both and copied
    // into the controls.
    Gallery gallery(QuelboChromeColors::make(QuelboThemeManager::shared().palette(), QApplication::palette()));
    gallery.resize(980, 1100);
    gallery.show();
    if (parser.isSet("screenshot")) {
        const QString file = parser.value("screenshot");
        // The delay gives the window time to be laid out and the list's own timer time to scroll
        // before the picture is taken. `file` is captured by value because it ends with this
        // block, while the gallery lives until exec() has returned.
        QTimer::singleShot(300, &gallery, [&gallery, file] {
            gallery.grab().save(file);
            QApplication::quit();
        });
    }
    return app.exec();
}
