// A walk of a project window by keyboard alone: each panel, surface and
// dialog is opened the way a keyboard user opens it (its menu item, its
// key), then Tab goes round it. For every stop the report names the widget,
// whether its focus changes what the screen shows, and where Tab left the
// region; it lists the controls a pointer can use that Tab never reached.
// A screenshot of each stop is written beside the report.
#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/helper_setup/QuelboHelperUpdates.h"
#include "apps/quelbo/foundation/widgets/QuelboAppStyle.h"
#include "apps/quelbo/foundation/widgets/QuelboDialogFocusReturn.h"
#include "apps/quelbo/foundation/widgets/QuelboTheme.h"
#include "apps/quelbo/shell/QuelboApplicationController.h"
#include "apps/quelbo/shell/ProjectWindowManager.h"
#include "apps/quelbo/shell/QuelboWorkspaceSurfaceRegistration.h"
#include "apps/quelbo/workspace/chrome/model/QuelboResultsSurface.h"
#include "apps/quelbo/workspace/model/QuelboLayoutModel.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/window/QuelboProjectWindow.h"
#include "tests/apps/quelbo/shell/menus/MenuItemAtPath.h"
#include "tests/support/ShotSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QTextStream>

#include <functional>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

using ShotSupport::settle;

namespace {

// Accepts null, since there may be no focus widget. The text falls back from the control's own
// words to its accessible name and then to 40 characters of its tooltip, so icon buttons can still
// be told apart.
QString describe(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("(nothing)");
    QString text;
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    else if (auto *line = qobject_cast<const QLineEdit *>(widget))
        text = line->placeholderText();
    if (text.isEmpty())
        text = widget->accessibleName();
    if (text.isEmpty())
        text = widget->toolTip().left(40);
    // One arg() call with all three strings fills the places at once, so a percent sign and digit
    // inside a control's text are not taken for a place.
    return QStringLiteral("%1#%2 \"%3\"").arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text);
}

// What a pointer can use: buttons, lists, fields, tabs, or anything that
// shows the pointing hand.
bool pointerControl(const QWidget *widget)
{
    // A widget without a cursor of its own reports its parent's. The attribute test keeps every
    // child of a hand-cursor widget from counting as a control.
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QAbstractItemView *>(widget)
           || qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTabBar *>(widget) || qobject_cast<const QComboBox *>(widget)
           || qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QAbstractSlider *>(widget)
           || qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget)
           || (widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == Qt::PointingHandCursor);
}


QImage screenOf(QWidget *window)
{
    // Lets pending repaints reach the screen before it is read.
    settle(120);
    // Reads the screen rather than rendering the widget, so the shot has what a user sees. It
    // starts at the window's client area, which makes the window's own coordinates valid in the
    // image once scaled.
    return QGuiApplication::primaryScreen()->grabWindow(0, window->geometry().x(), window->geometry().y(), window->width(), window->height()).toImage();
}

// Pixels of `rect` (in the window's own units) that differ between two
// shots of one window; the shots count the screen's pixels.
int changedPixels(const QImage &a, const QImage &b, QRect rect)
{
    const qreal ratio = a.devicePixelRatio();
    // At a ratio of 2, a 20x20 rect at 10,10 becomes 40x40 at 20,20. With fractional ratios the
    // rect is rounded outwards, so no edge pixel is lost.
    rect = QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio).toAlignedRect();
    // Keeps pixelColor() inside both images. If nothing is left, the loops do not run and the
    // result is 0.
    rect = rect.intersected(a.rect()).intersected(b.rect());
    int changed = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            // The three channel differences are added: 20 in each makes 60 and is ignored as
            // noise, 21 in one of them makes 61 and counts.
            if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 60)
                ++changed;
        }
    return changed;
}

// One leg of the walk. It holds functions rather than widgets because the list is built before any
// region is opened, and a root can be found only once its opener has run.
struct Region {
    // Used in WALK_ONLY, in the report's headings and in the screenshot file names, so it must be
    // unique and valid in a file name.
    QString name;
    std::function<void()> open;             // as the keyboard user opens it
    std::function<QWidget *()> root;         // what Tab should stay in
    // By default nothing is closed: a panel stays up until a later region changes it.
    std::function<void()> close = [] {};
    // How long the part may take to put the keyboard in itself (a debugged
    // program reaching its first prompt).
    int waitMs = 900;
};

} // namespace

int main(int argc, char **argv)
{
    // Comes before everything else, because the code below needs a running application object.
    const ShotSupport::Program program(argc, argv);
    // As the application starts: its style (the focus ring) and the
    // keyboard's return after dialogs.
    QApplication::setStyle(new QuelboAppStyle);
    new QuelboDialogFocusReturn(*qApp);
    // The built Helper, installed where the application looks for it.
    const QString helper = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/QuelboHelper/bin/quelbo-helper");
    // QFile::copy() creates no directories and does not overwrite, so the path is made first, and
    // a Helper already there stays in place.
    QDir().mkpath(QFileInfo(helper).path());
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/quelbo-helper"), helper);
    const QString theme = qEnvironmentVariable("WALK_THEME", QStringLiteral("midnight"));
    // Only the variable's presence counts: an empty value or 0 also selects the smallest size.
    const bool smallest = qEnvironmentVariableIsSet("WALK_SMALLEST");
    const QString only = qEnvironmentVariable("WALK_ONLY");
    // An unknown theme name leaves the current theme in use, though the output files still carry
    // the name that was asked for.
    if (const auto chosen = QuelboAppThemes::fromRaw(theme))
        QuelboThemeManager::shared().applyTheme(*chosen);
    // Every output file starts with this, for example midnight-smallest-walk.txt or
    // midnight-search-07.png after the program's own prefix.
    const QString out = program.options.prefix() + theme + (smallest ? "-smallest-" : "-");

    const QString project = program.home.path() + QStringLiteral("/code/weather");
    ShotSupport::write(project + "/main.py", "import report\n\nname = input('Your name? ')\nprint(report.summary(name))\n");
    ShotSupport::write(project + "/report.py", "def summary(name):\n    return f'sunny for {name}'\n");
    ShotSupport::write(project + "/test_report.py", "import report\n\n\ndef test_summary():\n    assert report.summary('a')\n");
    ShotSupport::write(project + "/README.md", "# Weather\n");

    // The application's own client: the Helper installed above answers it.
    QuelboHelperClient helperClient;
    // The objects from the client down to the window manager are each given earlier ones. Locals
    // are destroyed in reverse order, so the client must stay declared first to outlive its users.
    QuelboHelperUpdates helperUpdates(helperClient);
    QuelboApplicationController delegate(QuelboApplicationServices{.helperClient = &helperClient});
    registerWorkspaceSurfaces(delegate.surfaces(), delegate.helperClient(), helperUpdates);
    ProjectWindowManager windows(delegate);
    windows.install(false);
    delegate.openProject(project);
    QuelboProjectWindow *window = windows.projectWindow(project);
    window->move(0, 0);
    if (smallest)
        window->resize(window->minimumSize());
    // The editor needs an open file before the walk: the debug-prompt region runs the menu item
    // for the current file, and the editor card is walked with no opener of its own.
    workspaceParts(window->model()).editorTabs.openFile(QUrl::fromLocalFile(project + "/main.py"));
    ShotSupport::waitFor([&] { return workspaceParts(window->model()).editorTabs.selectedFileURL().has_value(); });
    settle(2500);
    window->raise();
    window->activateWindow();
    // Focus belongs to the active window, so without this wait the first region could find no
    // focus widget.
    QTest::qWaitForWindowActive(window);

    QMenuBar *bar = window->menuBar();
    QuelboLayoutModel &layout = workspaceParts(window->model()).layoutModel;
    // The menu item is looked up when the region opens, not here. A wrong path only prints a
    // warning, and the walk goes on with whatever the region's root function finds.
    const auto byMenu = [bar](QStringList path) {
        return [bar, path] {
            if (QAction *item = menuItemAtPath(bar, path))
                item->trigger();
            else
                qWarning("walk: no menu item %s", qPrintable(path.join(" > ")));
        };
    };
    // Finds a shown widget by class name, subclasses included. Without the keyboard in any match
    // the first visible one is taken, and with no match the null result is reported as NOT SHOWN.
    const auto byClass = [window](const char *name) {
        // The one that holds the keyboard, when two are shown (the left
        // column's two slots).
        return [window, name]() -> QWidget * {
            QWidget *first = nullptr;
            for (QWidget *widget : window->findChildren<QWidget *>())
                if (widget->isVisible() && widget->inherits(name)) {
                    if (widget->isAncestorOf(QApplication::focusWidget()))
                        return widget;
                    if (!first)
                        first = widget;
                }
            return first;
        };
    };
    const QStringList tools{"View", "Tool Windows"};
    // tool("Browse", "Bookmarks") follows View > Tool Windows > Browse > Bookmarks.
    const auto tool = [&](const QString &group, const QString &item) { return byMenu(tools + QStringList{group, item}); };
    const auto surface = [&layout](QuelboResultsSurface which) { return [&layout, which] { layout.showResultsSurface(which); }; };
    // The order matters. Regions with an empty opener are walked as the earlier ones left them,
    // and a panel without a close function stays open for the next. With WALK_ONLY the skipped
    // regions are not opened, so the surroundings can differ from those of a full walk.
    const QList<Region> regions{
        {"toolbar", [window] { window->setFocus(); }, byClass("QuelboWorkspaceToolbar")},
        {"left-rail", [] {}, byClass("QuelboToolRail")},
        {"project-files", tool("Browse", "Project Files"), byClass("QuelboLeftColumn")},
        {"search", tool("Browse", "Search Workspace"), byClass("QuelboLeftColumn")},
        {"structure", tool("Browse", "Code Structure"), byClass("QuelboLeftColumn")},
        {"bookmarks", tool("Browse", "Bookmarks"), byClass("QuelboLeftColumn")},
        {"commit", tool("Project Systems", "Commit"), byClass("QuelboLeftColumn")},
        {"learn", tool("Project Systems", "Learn"), byClass("QuelboLeftColumn")},
        {"editor-card", [] {}, byClass("QuelboEditorCard")},
        {"run", tool("Execute", "Run Output"), byClass("QuelboResultsDock")},
        {"debug", surface(QuelboResultsSurface::debug), byClass("QuelboResultsDock")},
        {"tests", tool("Execute", "Tests"), byClass("QuelboResultsDock")},
        {"coverage", tool("Execute", "Coverage"), byClass("QuelboResultsDock")},
        {"profiler", surface(QuelboResultsSurface::profiler), byClass("QuelboResultsDock")},
        {"problems", tool("Execute", "Diagnostics"), byClass("QuelboResultsDock")},
        {"console", tool("Execute", "Python Console"), byClass("QuelboResultsDock")},
        {"terminal", tool("Execute", "Terminal"), byClass("QuelboResultsDock")},
        {"packages", tool("Project Systems", "Packages"), byClass("QuelboResultsDock")},
        {"git-log", tool("Project Systems", "Git Log"), byClass("QuelboResultsDock")},
        {"debug-prompt", byMenu({"Run", "Debug Current File"}), byClass("QuelboResultsDock"), [] {}, 20000},
        {"assistant", tool("Project Systems", "AI Assistant"), byClass("QuelboRightColumn")},
        {"services", tool("Project Systems", "Services"), byClass("QuelboRightColumn")},
        {"ollama", tool("Project Systems", "Ollama"), byClass("QuelboRightColumn")},
        {"right-rail", [] {}, byClass("QuelboRightToolRail")},
        {"status-bar", [] {}, byClass("QuelboStatusBar")},
        {"settings", [window] {
             // The key goes to the widget that has the keyboard, as a real key press would. The
             // root function below returns null while the project window is still active, so a
             // settings window that did not open is reported instead of the project window being
             // walked.
             QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Comma, Qt::ControlModifier);
         },
         [] { return QApplication::activeWindow() != nullptr && QApplication::activeWindow()->inherits("QuelboProjectWindow") ? nullptr : QApplication::activeWindow(); },
         [] { if (QWidget *w = QApplication::activeWindow(); w && !w->inherits("QuelboProjectWindow")) w->close(); }},
        {"project-settings", byMenu({"File", "Project Settings…"}), [] { return QApplication::activeModalWidget(); },
         [] { if (QWidget *w = QApplication::activeModalWidget()) w->close(); }},
        {"project-overview", byMenu({"View", "Project Overview"}),
         [] { return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow(); },
         [] { if (QWidget *w = QApplication::activeWindow(); w && !w->inherits("QuelboProjectWindow")) w->close(); }},
    };

    QFile reportFile(out + "walk.txt");
    reportFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QTextStream report(&reportFile);
    report << "window " << window->width() << "x" << window->height() << " scale " << qEnvironmentVariable("QT_SCALE_FACTOR", "1") << "\n";

    for (const Region &region : regions) {
        // Names must match exactly between commas: search,terminal picks two regions, but a space
        // after the comma would keep the second from matching.
        if (!only.isEmpty() && !only.split(',').contains(region.name))
            continue;
        // The previous region may have been a dialog with the activation, and the openers expect
        // the project window to have it.
        window->raise();
        window->activateWindow();
        settle(200);
        // A menu item runs with the keyboard where it was: in the editor.
        region.open();
        settle(900);
        // The 900 ms already spent come off the region's allowance: the default leaves nothing,
        // and the debug prompt's 20000 leaves 19100 ms. The wait ends early once a line edit
        // inside the region has the keyboard. Its result is not used, so a region that never gets
        // there is still walked from wherever the focus is.
        ShotSupport::waitFor([&] {
            QWidget *root = region.root();
            return root && root->isAncestorOf(QApplication::focusWidget()) && QApplication::focusWidget()->inherits("QLineEdit");
        }, region.waitMs - 900);
        QWidget *root = region.root();
        report << "\n== " << region.name << "\n";
        if (!root) {
            report << "  NOT SHOWN\n";
            region.close();
            continue;
        }
        // The region may be in a dialog, so shots and coordinates refer to its own window and not
        // to the project window.
        QWidget *top = root->window();
        QWidget *focused = QApplication::focusWidget();
        const bool took = focused && (focused == root || root->isAncestorOf(focused));
        report << "  opened; keyboard on " << describe(focused) << (took ? "  [in region]" : "  [OUTSIDE]") << "\n";
        if (!took) {
            // Start at the first stop of the region, as a Tab into it would.
            QWidget *first = root;
            // The focus chain is a ring through the whole window, so the search always ends, at
            // the latest back on the root. In that case the region has no stop for Tab and the
            // focus is left where it was.
            do
                first = first->nextInFocusChain();
            while (first != root && !(root->isAncestorOf(first) && first->isVisible() && first->isEnabled() && (first->focusPolicy() & Qt::TabFocus)));
            if (first != root) {
                // As a Tab key would: the window then shows where the keyboard is.
                first->window()->setAttribute(Qt::WA_KeyboardFocusChange);
                first->setFocus(Qt::TabFocusReason);
            }
            settle(200);
        }
        // The two collections differ on purpose: this set also takes in the ancestors of each
        // stop, while the list has only the widgets that held the keyboard themselves.
        QSet<QWidget *> reached;
        QList<QWidget *> stops;
        QImage before = screenOf(top);
        // Coming back to this widget means that Tab has gone full circle.
        QWidget *start = QApplication::focusWidget();
        // The limit ends a walk whose Tab order loops without passing the starting widget again.
        for (int step = 0; step < 40; ++step) {
            QWidget *at = QApplication::focusWidget();
            if (!at)
                break;
            QImage now = screenOf(top);
            // The step is padded to two digits so that the files sort in walking order, as in
            // search-07.png.
            now.save(out + region.name + QStringLiteral("-%1.png").arg(step, 2, 10, QLatin1Char('0')));
            stops << at;
            reached.insert(at);
            for (QWidget *up = at; up; up = up->parentWidget())
                reached.insert(up);
            // Tab in a code editor indents: the editor is the last stop.
            if (at->inherits("QQuickWidget") || at->inherits("QuelboCodeEditorView")) {
                report << "  " << step << ": " << describe(at) << "  (the code editor: Tab indents there)\n";
                break;
            }
            // The key press may delete the stop or its window, and these pointers then turn null,
            // where plain ones would dangle. Inside this loop the name window means the region's
            // window, not the project window.
            const QPointer<QWidget> stop(at), window(top);
            QTest::keyClick(at, Qt::Key_Tab);
            settle(150);
            // Tab may close what it stood on (a dialog's last button).
            if (!stop || !window) {
                report << "  " << step << ": the stop closed at Tab\n";
                break;
            }
            QWidget *next = QApplication::focusWidget();
            const QImage after = screenOf(top);
            // Three pixels are added on each side so that a focus ring drawn just outside the
            // widget is counted.
            const QRect rect = QRect(at->mapTo(top, QPoint(0, 0)), at->size()).adjusted(-3, -3, 3, 3);
            // Compares the stop with the keyboard on it and after Tab has moved on, so the
            // difference is what focus looks like. A stop that is no longer visible gets -1, which
            // is not marked as faint.
            const int shown = at->isVisible() ? changedPixels(now, after, rect) : -1;
            // Fewer than 20 changed pixels are marked: 12 reads FAINT, 20 does not.
            report << "  " << step << ": " << describe(at) << "  focus-shows=" << shown << (shown >= 0 && shown < 20 ? "  [FAINT]" : "")
                   << "\n";
            before = now;
            // Tested before the checks below, so a region with a single stop, where Tab returns to
            // that stop at once, ends as a completed round and not as one where Tab stayed.
            if (!next || next == start)
                break;
            if (!(next == root || root->isAncestorOf(next))) {
                report << "  Tab left the region to " << describe(next) << "\n";
                break;
            }
            if (next == at) {
                report << "  Tab stayed on it\n";
                break;
            }
        }
        // A control a pointer uses that Tab never reached.
        for (QWidget *widget : root->findChildren<QWidget *>()) {
            if (!widget->isVisible() || !widget->isEnabled() || !pointerControl(widget) || reached.contains(widget))
                continue;
            // A widget that passes its focus to another counts as reached when that other one was.
            if (widget->focusProxy() && reached.contains(widget->focusProxy()))
                continue;
            // The parts of a reached control (a list's viewport, a field's buttons).
            bool part = false;
            // Looks in stops and not in reached: reached also has plain containers around a stop,
            // and these would excuse every untouched control beside it.
            for (QWidget *up = widget->parentWidget(); up && up != root; up = up->parentWidget())
                if (stops.contains(up))
                    part = true;
            if (part)
                continue;
            // The policy hints at the cause: 0 means the control takes no focus at all, 2 only by
            // a click, and 11 that Tab is allowed, so something else kept it out of the round.
            report << "  MOUSE ONLY? " << describe(widget) << " policy=" << int(widget->focusPolicy()) << "\n";
        }
        // The closers for the settings and overview windows spare the project window, so a dialog
        // that never opened, or that Tab already closed, does not end the walk.
        region.close();
        settle(300);
        // Written out after each region, so the finished ones are on disk even if a later region
        // brings the program down.
        report.flush();
    }
    report.flush();
    window->close();
    return 0;
}
