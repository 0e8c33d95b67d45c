// The web code editor in a project window over a temporary project,
// photographed in its main states: a Python file with diagnostics, a
// breakpoint and the debugger's line; the documentation popup; the
// references popover; the Markdown and HTML previews beside their text.
#include "apps/quelbo/editor/web/QuelboAceDiagnosticsPayload.h"
#include "tests/support/OfflineHelperClient.h"
#include "apps/quelbo/editor/web/QuelboACEEditorCoordinator.h"
#include "apps/quelbo/editor/web/QuelboACEKeyRoutingWebView.h"
#include "apps/quelbo/editor/web/QuelboACEWebView.h"
#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/workspace/model/QuelboDocumentStateModel.h"
#include "apps/quelbo/workspace/model/QuelboWorkspaceModel.h"
#include "apps/quelbo/workspace/session/QuelboWorkspaceSession.h"
#include "apps/quelbo/workspace/window/QuelboProjectWindow.h"
#include "tests/support/ShotSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

using ShotSupport::settle;
using ShotSupport::write;

namespace {

// Waits for `done` while events run; false when it did not come in time.
template <typename Done>
bool settleUntil(Done done, int milliseconds = 30000)
{
    // The condition is asked before the clock is read, so one that already holds returns at once
    // without running events, and one that comes true in the last pass still counts.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        // With a time limit, processEvents returns as soon as nothing is pending. The sleep after
        // it keeps the wait from spinning a whole core while the web engine's processes work.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

// What the screen shows of a window: the web engine draws outside the widget
// tree, and popups are windows of their own (raising the window would close
// an open popup, so that shot leaves the window as it is).
QPixmap shot(QWidget &window, bool raise = true)
{
    if (raise) {
        window.raise();
        window.activateWindow();
    }
    // Raising and repainting happen through events, so the picture has to wait for them.
    settle(250);
    // Window 0 is the whole screen, cut to the window's rectangle: whatever lies over the window
    // there, such as an open popup, is in the picture. The other platforms render the widget tree
    // alone.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return window.screen()->grabWindow(0, window.geometry().x(), window.geometry().y(), window.width(), window.height());
    return window.grab();
}

// Null while the window holds no web editor, which callers that run before the first load must
// expect.
QuelboACEEditorCoordinator *editorCoordinator(QWidget &window)
{
    auto *editor = window.findChild<QuelboACEWebView *>();
    return editor ? editor->coordinator() : nullptr;
}

// Waits for the window's editor page to hold `url`.
bool waitForEditor(QWidget &window, const QUrl &url, int milliseconds = 30000)
{
    return settleUntil([&] {
        // Looked up on each pass, because the view may come into being only while the wait runs
        // events.
        QuelboACEEditorCoordinator *coordinator = editorCoordinator(window);
        // Both halves are needed: the editor may still hold the file shown before, fully loaded,
        // and only the URL tells the two apart.
        return coordinator && coordinator->documentLoaded() && coordinator->loadedURL == url;
    }, milliseconds);
}

QuelboProjectDiagnostic diagnostic(const QString &path, int line, int column, const char *severity, const char *message,
                                   const char *rule)
{
    QuelboProjectDiagnostic value;
    value.id = QString::number(line);
    value.filePath = path;
    value.line = line;
    value.column = column;
    value.severity = QString::fromLatin1(severity);
    value.message = QString::fromUtf8(message);
    value.rule = QString::fromLatin1(rule);
    return value;
}

} // namespace

// Goes through the states in one window, each step starting from what the step before left open,
// so moving a step changes the pictures after it. A picture or popup that fails is counted and the
// run goes on; only a first file that does not load ends it early.
int main(int argc, char **argv)
{
    // Declared first and so destroyed last: the project and the library file lie under its home
    // folder, and the window and session are gone before it.
    const ShotSupport::Program program(argc, argv);

    const QString project = program.home.path() + QStringLiteral("/Projects/weather-report");
    write(project + "/report.py",
          "import statistics\n"
          "from dataclasses import dataclass\n"
          "\n"
          "\n"
          "@dataclass\n"
          "class Reading:\n"
          "    city: str\n"
          "    celsius: float\n"
          "\n"
          "\n"
          "def summary(readings: list[Reading]) -> str:\n"
          "    \"\"\"Mean temperature of the readings, one decimal.\"\"\"\n"
          "    values = [reading.celsius for reading in readings]\n"
          "    mean = statistics.mean(values)\n"
          "    return f\"{len(values)} readings, mean {mean:.1f} °C\"\n"
          "\n"
          "\n"
          "def warmest(readings: list[Reading]) -> Reading:\n"
          "    return max(readings, key=lambda reading: reading.celsius)\n"
          "\n"
          "\n"
          "if __name__ == \"__main__\":\n"
          "    week = [Reading(\"Lyon\", 21.5), Reading(\"Oslo\", 12.0), Reading(\"Porto\", 24.25)]\n"
          "    print(summary(week))\n"
          "    print(warmest(wek).city)\n");
    write(project + "/main.py", "from report import Reading, summary\n\nprint(summary([Reading(\"Lyon\", 21.5)]))\n");
    write(project + "/README.md",
          "# Weather report\n\n"
          "A small example that summarises **temperature readings** from a few cities.\n\n"
          "## Running it\n\n"
          "1. Open `report.py`.\n"
          "2. Press *Run*.\n\n"
          "```python\nfrom report import Reading, summary\nprint(summary([Reading(\"Lyon\", 21.5)]))\n```\n\n"
          "| City | °C |\n|---|---|\n| Lyon | 21.5 |\n| Oslo | 12.0 |\n\n"
          "> Readings are in degrees Celsius.\n\n"
          "See the [statistics module](https://docs.python.org/3/library/statistics.html) for `mean`.\n");
    // The "updated" paragraph is empty in the markup, so its sentence is in the picture only if
    // the preview ran the page's script.
    write(project + "/page.html",
          "<!doctype html>\n<html>\n<head>\n  <meta charset=\"utf-8\">\n  <title>Weather</title>\n"
          "  <style>\n    body { font-family: sans-serif; margin: 24px; }\n"
          "    .card { padding: 12px 16px; border-radius: 8px; background: #eef4fb; color: #1d3557; }\n  </style>\n"
          "</head>\n<body>\n  <h1>Weather report</h1>\n  <div class=\"card\">Lyon 21.5 °C · Oslo 12.0 °C</div>\n"
          "  <p id=\"updated\"></p>\n"
          "  <script>document.getElementById('updated').textContent = 'Rendered by the page itself.';</script>\n"
          "</body>\n</html>\n");

    auto session = std::make_shared<QuelboWorkspaceSession>(
        QUrl::fromLocalFile(project), QuelboWorkspaceSession::Services{.model = {.helperClient = &offlineHelperClient()}});
    // Points into the session, which the local shared pointer keeps alive until after the window
    // is destroyed.
    QuelboWorkspaceModel *model = &session->model();
    QuelboProjectWindow window(session);
    window.resize(1200, 780);
    window.show();
    settle(800);
    const QString prefix = program.options.prefix();
    int failures = 0;
    auto save = [&](QWidget &target, const char *name, bool raise = true) {
        if (!shot(target, raise).save(prefix + QString::fromLatin1(name) + ".png")) {
            std::fprintf(stderr, "could not save %s\n", name);
            ++failures;
        }
    };

    const QUrl report = QUrl::fromLocalFile(project + "/report.py");
    workspaceParts(*model).editorTabs.openFile(report);
    // The steps below use the coordinator without a null check, so a failure here has to end the
    // program rather than be counted.
    if (!waitForEditor(window, report)) {
        std::fprintf(stderr, "the editor page did not load report.py\n");
        return 1;
    }
    workspaceParts(*model).layoutModel.minimizeResultsSurface(); // the editor gets the whole column
    workspaceParts(*model).bookmarksModel.toggleBreakpoint(report, 14);
    workspaceParts(*model).runModel.setDebugLocation(QuelboDebugLocation{report, 13});
    QuelboAceDiagnosticsPayload diagnostics;
    diagnostics.diagnostics = {
        diagnostic(report.toLocalFile(), 25, 19, "error", "\"wek\" is not defined", "reportUndefinedVariable"),
        diagnostic(report.toLocalFile(), 19, 5, "warning", "Return type could be narrowed", "reportReturnType"),
    };
    QuelboACEEditorCoordinator *coordinator = editorCoordinator(window);
    // The JSON holds quotes of its own, as in "wek" is not defined. Base64 has no quotes,
    // backslashes or line breaks, so the payload fits between the script's single quotes
    // unchanged.
    coordinator->evaluate(QStringLiteral("main.set_project_diagnostics('")
                          + QuelboTextUtil::base64EncodedUTF8(QString::fromUtf8(QJsonDocument(diagnostics.toJson()).toJson(QJsonDocument::Compact)))
                          + QStringLiteral("')"));
    // The script's result is not awaited; this pause gives the page time to run it and draw the
    // marks.
    settle(1200);
    save(window, "editor-diagnostics");

    coordinator->evaluate(QStringLiteral("main.select_line(11, 6)"));
    settle(300);
    // The text is handed over ready made, so the popup does not depend on a language server's
    // answer.
    coordinator->showProjectHover(QStringLiteral("(function) def summary(readings: list[Reading]) -> str\n\n"
                                                 "Mean temperature of the readings, one decimal."));
    settle(600);
    save(window, "editor-hover");

    // Escape closes the documentation popup, as it does for the user.
    coordinator->evaluate(QStringLiteral("document.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape'}))"));
    coordinator->evaluate(QStringLiteral("main.select_line(11, 6)"));
    settle(300);
    using Reference = QuelboACEEditorCoordinator::LanguageDefinition;
    coordinator->showReferences({
        Reference{report.toLocalFile(), QStringLiteral("report.py"), 11, 5},
        Reference{report.toLocalFile(), QStringLiteral("report.py"), 24, 11},
        Reference{project + "/main.py", QStringLiteral("main.py"), 1, 28},
        Reference{project + "/main.py", QStringLiteral("main.py"), 3, 7},
    });
    settle(800);
    save(window, "editor-references", false);
    // The popup may already be gone. One still open would be in the way of the right-clicks that
    // follow.
    if (coordinator->referencesPopup)
        coordinator->referencesPopup->close();
    settle(200);

    // A right-click in the text: the editor's own menu.
    QWidget *mouse = nullptr;
    // The web engine takes mouse input in an inner widget, its focus proxy; a click sent to the
    // outer view would not reach the page.
    if (auto *editor = window.findChild<QuelboACEWebView *>())
        mouse = editor->webView()->focusProxy() ? editor->webView()->focusProxy() : editor->webView();
    // Finds the first visible window of a class or its subclasses by name, which needs no header
    // for the class. Hidden windows are passed over, since a closed menu may still exist.
    const auto visibleTopLevel = [](const char *className) -> QWidget * {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->inherits(className))
                return widget;
        return nullptr;
    };
    if (mouse) {
        // Fixed pixels in the view: x 260 falls in the text, while x 14 further down falls on the
        // line numbers, at y 12 + 5 * 19 = 107. Another font size or gutter width can move what
        // lies there.
        QTest::mouseClick(mouse, Qt::RightButton, {}, QPoint(260, 120));
        if (settleUntil([&] { return visibleTopLevel("QMenu") != nullptr; }, 10000)) {
            settle(300);
            save(*visibleTopLevel("QMenu"), "editor-context-menu", false);
            // Closed before the next click, which an open menu would take for itself.
            visibleTopLevel("QMenu")->close();
        } else {
            std::fprintf(stderr, "no editor menu\n");
            ++failures;
        }
        // A right-click on a line number: the breakpoint's condition.
        QTest::mouseClick(mouse, Qt::RightButton, {}, QPoint(14, 12 + 5 * 19));
        if (settleUntil([&] { return visibleTopLevel("QuelboBreakpointConditionController") != nullptr; }, 10000)) {
            settle(300);
            // Two pictures of one state: the window with the popup over it, then the popup alone.
            save(window, "editor-breakpoint-condition", false);
            save(*visibleTopLevel("QuelboBreakpointConditionController"), "editor-breakpoint-condition-popup", false);
            visibleTopLevel("QuelboBreakpointConditionController")->close();
        } else {
            std::fprintf(stderr, "no condition popup\n");
            ++failures;
        }
    }
    settle(200);

    // Another program writes the file while it has unsaved typing: the question.
    coordinator->evaluate(QStringLiteral("ace.edit('editor').navigateFileStart(); ace.edit('editor').insert('# my note\\n')"));
    // The typing reaches the model only while events run. The file must not be rewritten before
    // the model counts it as unsaved, or there would be no conflict to ask about.
    settleUntil([&] { return workspaceParts(*model).documentState.isDirty(); }, 10000);
    write(project + "/report.py", "\"\"\"Weather readings, formatted by another program.\"\"\"\n");
    if (settleUntil([&] { return visibleTopLevel("QMessageBox") != nullptr; }, 20000)) {
        settle(400);
        // The window may be raised here: a message box is a dialog, not a popup, and stays open.
        save(window, "editor-outside-change");
        save(*visibleTopLevel("QMessageBox"), "editor-outside-change-question", false);
        // The button is found by its exact text, so a changed label would leave the question
        // unanswered and on screen in the next picture.
        for (QAbstractButton *button : visibleTopLevel("QMessageBox")->findChildren<QAbstractButton *>())
            if (button->text() == QStringLiteral("Reload"))
                button->click();
    } else {
        std::fprintf(stderr, "no question about the outside change\n");
        ++failures;
    }
    settle(800);
    save(window, "editor-outside-change-reloaded");

    // A library file opened read-only names its package.
    const QString library = program.home.path() + "/venv/lib/python3.11/site-packages/flask/app.py";
    // The path is outside the project folder, which makes the file read-only, and the folder after
    // site-packages, flask, is the package.
    write(library, "class Flask:\n    \"\"\"The application object.\"\"\"\n");
    workspaceParts(*model).editorTabs.openFile(QUrl::fromLocalFile(library));
    waitForEditor(window, QUrl::fromLocalFile(library));
    settle(1200);
    save(window, "editor-read-only-library");

    const QUrl readme = QUrl::fromLocalFile(project + "/README.md");
    workspaceParts(*model).editorTabs.openFile(readme);
    workspaceParts(*model).editorTabs.setEditorViewMode(QuelboEditorViewMode::split, readme);
    waitForEditor(window, readme);
    // waitForEditor knows only about the text; the preview beside it renders on its own, hence the
    // longer pause.
    settle(2500);
    save(window, "markdown-preview");

    const QUrl html = QUrl::fromLocalFile(project + "/page.html");
    workspaceParts(*model).editorTabs.openFile(html);
    workspaceParts(*model).editorTabs.setEditorViewMode(QuelboEditorViewMode::split, html);
    waitForEditor(window, html);
    settle(2500);
    save(window, "html-preview");

    // Quick Documentation in a module too large for the language server:
    // the reason, at the cursor, at once.
    QByteArray table = "# Generated: one reading a line.\nREADINGS = [\n";
    // Rows are added until the text passes 3 MiB. Row 1000 reads ("station-3", 20, 1000), from
    // 1000 % 997 = 3 and 1000 % 400 / 10.0 = 20. The short rows matter: a file of very long lines
    // opens in the native editor, and the wait for the page would run out.
    for (int i = 0; table.size() <= 3 * 1024 * 1024; ++i)
        table += "    (\"station-" + QByteArray::number(i % 997) + "\", " + QByteArray::number(i % 400 / 10.0) + ", " + QByteArray::number(i) + "),\n";
    table += "]\n";
    write(project + "/readings_table.py", table);
    const QUrl large = QUrl::fromLocalFile(project + "/readings_table.py");
    workspaceParts(*model).editorTabs.setEditorViewMode(QuelboEditorViewMode::editor, html);
    workspaceParts(*model).editorTabs.openFile(large);
    if (waitForEditor(window, large, 120000)) {
        // Looked up again, so that the calls go to the editor just seen holding the large file.
        coordinator = editorCoordinator(window);
        coordinator->evaluate(QStringLiteral("main.select_line(2, 6)"));
        settle(300);
        // The spy has to exist before the command: the refusal comes without a server's delay, and
        // a signal sent earlier would be missed.
        QSignalSpy finished(coordinator, &QuelboACEEditorCoordinator::languageRequestFinished);
        workspaceParts(*model).editorBridge.performCommand(QStringLiteral("projectQuickDocumentation"));
        settleUntil([&] { return !finished.isEmpty(); });
        settle(600);
        save(window, "editor-language-too-large");
    } else {
        std::fprintf(stderr, "the editor page did not load the large file\n");
        ++failures;
    }
    // The exit code says only whether something failed; what failed is on the error output.
    return failures == 0 ? 0 : 1;
}
