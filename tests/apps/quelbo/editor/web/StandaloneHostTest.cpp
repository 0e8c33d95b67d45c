// The stand-alone editor host: a plain window over the real editor page.
#include "EditorModelFixture.h"

#include "apps/quelbo/editor/web/QuelboStandaloneEditorWindow.h"
#include "apps/quelbo/foundation/QuelboEditorSettings.h"
#include "libs/utilities/QuelboLog.h"

#include <QWebEngineView>

namespace {

// A window manager that shows one file and records what the host tells it.
class RecordingManager : public QuelboEditorHost {
public:
    // While this is empty, fileURLToShow() offers the host no file. Tests set it before the view
    // is shown.
    std::optional<QUrl> file;
    int previews = 0, changes = 0, loads = 0;
    QStringList requests;
    std::optional<QUrl> fileURLToShow() const override { return file; }
    void sendContentToPreview() override { ++previews; }
    void contentDidChange() override { ++changes; }
    void fileLoadingDidEnd() override { ++loads; }
    void projectLanguageRequest(const QString &feature, const QString &, qint64 line, qint64, const std::optional<QString> &content,
                                const std::optional<QString> &, const std::optional<QString> &) override
    {
        // Folds a request into one string, such as "hover 12 é", so a list comparison checks
        // feature, line, content and order at once. "-" stands for content that is absent, which
        // keeps it apart from content that is empty.
        requests << feature + u' ' + QString::number(line) + u' ' + content.value_or("-");
    }
};

// Adds script access to the shared editor fixture, so tests can compare what the host reports with
// what the page really holds.
class StandaloneHostTest : public EditorModelTest {
protected:
    // Runs a script in the page and waits for its value. A call without a result and a script
    // without a value both become an invalid QVariant, which reads as false, 0 or an empty string.
    // That suits polling, where the caller simply asks again.
    QVariant page(QuelboStandaloneEditorWindow &controller, const QString &script)
    {
        auto result = await(runPageScript(controller.editorWebView(), script));
        return result && *result ? **result : QVariant();
    }
};

TEST_F(StandaloneHostTest, ShowsTheManagersFileAndReportsToIt)
{
    // Declared before the controller and therefore destroyed after it. The controller is given a
    // plain pointer to it, so the manager has to live longer.
    RecordingManager manager;
    manager.file = put("shown.py", "one = 1\ntwo = 2\n");
    QuelboStandaloneEditorWindow controller;
    controller.setEditorHost(&manager);
    std::optional<QuelboEditorCaretStatus> status;
    controller.editorStatusDidChange = [&](const QuelboEditorCaretStatus &value) { status = value; };
    controller.view()->resize(600, 300);
    controller.view()->show();
    // Starting the web engine and loading the page can be slow, hence the long limit. The steps
    // below talk to the page and need the file to be in it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.loads == 1; }, 60000)) << "the file loaded";
    EXPECT_EQ(manager.previews, 1);
    EXPECT_TRUE(controller.bridge()->jsAceLoaded);
    EXPECT_EQ(page(controller, "ace.edit('editor').getValue()").toString(), "one = 1\ntwo = 2\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return status.has_value(); }, 10000)) << "the page's caret reaches the callback";

    // Ace's gotoLine() counts lines from 1, so this puts the caret on "one = 1". The comment and
    // duplicate commands below act on the caret's line.
    page(controller, "ace.edit('editor').gotoLine(1, 0)");
    controller.toggleComment();
    // Commands reach the page asynchronously, so the text is polled. Waiting here also keeps the
    // order: the line must already read "# one = 1" before it is duplicated.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page(controller, "ace.edit('editor').getValue()").toString().startsWith("# one"); }, 10000));
    controller.duplicateLine();
    EXPECT_TRUE(QTest::qWaitFor([&] { return page(controller, "ace.edit('editor').getValue()").toString().startsWith("# one = 1\n# one = 1\n"); }, 10000));

    page(controller, "ace.edit('editor').insert('x')");
    EXPECT_TRUE(QTest::qWaitFor([&] { return manager.changes >= 1; }, 10000)) << "typing tells the manager";

    // The line arrives as a JavaScript number and is cut, not rounded: 12.9 becomes 12. The
    // content travels as Base64 of UTF-8 and reaches the manager decoded.
    controller.bridge()->handleScriptMessage("msg", QVariantMap{{"project_language_request",
        QVariantMap{{"feature", "hover"}, {"line", 12.9}, {"content", QString::fromLatin1(QByteArray("é").toBase64())}}}});
    // The same request with bad fields. A line sent as text becomes 0 and content that is not
    // Base64 becomes absent, giving "hover 0 -". The request itself is still passed on.
    controller.bridge()->handleScriptMessage("msg", QVariantMap{{"project_language_request", QVariantMap{{"feature", "hover"}, {"line", "12"}, {"content", "%%"}}}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return manager.requests.size() == 2; }, 5000));
    EXPECT_EQ(manager.requests, (QStringList{"hover 12 é", "hover 0 -"}));

    // Loading the file has already sent one preview, so the check below counts from here and not
    // from zero.
    const int previews = manager.previews;
    controller.bridge()->handleScriptMessage("scriptlog", QVariantMap{{"send_content_to_preview", QVariantMap{{"a", "b"}}}});
    // A message body that is a bare number holds no entries to act on. It must not add to the
    // preview count.
    controller.bridge()->handleScriptMessage("log", QVariant(5));
    EXPECT_TRUE(QTest::qWaitFor([&] { return manager.previews == previews + 1; }, 5000));

    // Clears the status that the page's own caret reported earlier, so a value seen below could
    // come from this message only.
    status.reset();
    // QVariantMap iterates in key order, which puts "editor_status" ahead of "long_press_menu".
    // The menu's priority therefore has to come from the handler, not from the order in which the
    // message was written.
    controller.bridge()->handleScriptMessage("msg", QVariantMap{{"long_press_menu", QVariantMap{}},
        {"editor_status", QVariantMap{{"line", 1}, {"column", 1}, {"lineEnding", "LF"}, {"usesSpaces", true}, {"tabSize", 4}}}});
    EXPECT_FALSE(status.has_value()) << "the menu entry comes first and ends the message";
}

TEST_F(StandaloneHostTest, TheAppearanceChoosesTheSettingsOwnLightOrDarkTheme)
{
    // Starts from the shared settings and gives light and dark two different themes, so each later
    // check can tell which one was picked. The themeCss is cleared to show at the end that the
    // choice is not written back.
    QuelboEditorSettings settings = QuelboEditorSettingsStore::shared().settings();
    settings.themePref.themeCssLight = QStringLiteral("ace/theme/github");
    settings.themePref.themeCssDark = QStringLiteral("ace/theme/twilight");
    settings.isDark = false;
    settings.themeCss.clear();
    QuelboEditorSettingsStore::shared().setSettings(settings);
    RecordingManager manager;
    manager.file = put("look.py", "x = 1\n");
    QuelboStandaloneEditorWindow controller;
    controller.setEditorHost(&manager);
    controller.view()->resize(500, 300);
    controller.view()->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.loads == 1; }, 60000));
    // The steps below go from light to dark and back, so the test stops here if the window does
    // not start out light.
    ASSERT_FALSE(controller.isDarkAppearance());
    const QString darkClass = "document.documentElement.classList.contains('quelbo-dark')";
    EXPECT_EQ(page(controller, "ace.edit('editor').getTheme()").toString(), "ace/theme/github");
    EXPECT_FALSE(page(controller, darkClass).toBool());

    // What the page is sent, as it arrives.
    page(controller, "window.__sent = []; var send = main.update_editorx;"
                     "main.update_editorx = function (b) { __sent.push(JSON.parse(atob(b))); return send(b); }");
    // A dark window colour is what makes the host count as dark. The test then calls
    // appearanceChanged() itself to have the page updated.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(20, 20, 24));
    controller.view()->setPalette(dark);
    controller.appearanceChanged();
    // The page's update function was wrapped above to record each decoded payload and still pass
    // it on. Exactly one entry means one update for one change, and the theme checks below still
    // see the real effect.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page(controller, "__sent.length").toInt() == 1; }, 10000));
    EXPECT_TRUE(page(controller, "__sent[0].is_dark").toBool());
    EXPECT_EQ(page(controller, "__sent[0].theme_css").toString(), "ace/theme/twilight");
    EXPECT_EQ(page(controller, "ace.edit('editor').getTheme()").toString(), "ace/theme/twilight");
    EXPECT_TRUE(page(controller, darkClass).toBool());

    // A default palette drops the dark colour again. The second update must carry the light theme,
    // which shows that the choice is made afresh at each change.
    controller.view()->setPalette(QPalette());
    controller.appearanceChanged();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page(controller, "__sent.length").toInt() == 2; }, 10000));
    EXPECT_FALSE(page(controller, "__sent[1].is_dark").toBool());
    EXPECT_EQ(page(controller, "__sent[1].theme_css").toString(), "ace/theme/github");
    EXPECT_FALSE(page(controller, darkClass).toBool());

    EXPECT_FALSE(QuelboEditorSettingsStore::shared().settings().isDark) << "the page gets a copy; the shared settings stay";
    EXPECT_TRUE(QuelboEditorSettingsStore::shared().settings().themeCss.isEmpty());
}

TEST_F(StandaloneHostTest, AFileThatCannotBeReadIsPresented)
{
    RecordingManager manager;
    manager.file = url("missing.py");
    QuelboStandaloneEditorWindow controller;
    controller.setEditorHost(&manager);
    // Attached before the view is shown, so the error cannot be emitted before anyone is
    // listening.
    QSignalSpy presented(&controller, &QuelboStandaloneEditorWindow::errorPresented);
    controller.view()->show();
    ASSERT_TRUE(presented.wait(60000));
    // A failed read does not count as a finished load, and jsAceLoaded stays false; in the first
    // test it is true once the file has loaded.
    EXPECT_EQ(manager.loads, 0);
    EXPECT_FALSE(controller.bridge()->jsAceLoaded);
}

TEST_F(StandaloneHostTest, WithoutAManagerThePageLoadsButHearsNothing)
{
    QStringList lines;
    // The log is shared by the whole process. Its environment is kept here and put back below, so
    // other tests do not inherit the dev setting.
    const QuelboAppEnvironment before = ALog().env();
    ALog().configure(QuelboAppEnvironment::dev);
    ALog().setObserver([&](const QuelboLogEntry &entry) { lines.append(entry.message); });
    QuelboStandaloneEditorWindow controller;
    controller.view()->show();
    QSignalSpy loaded(controller.editorWebView(), &QWebEngineView::loadFinished);
    EXPECT_TRUE(QTest::qWaitFor([&] { return controller.editorWebView()->url().fileName() == "index.html"; }, 30000));
    // There is no manager and so no file to show. The command finds no page to run in and leaves a
    // log line instead of failing.
    controller.toggleComment();
    EXPECT_TRUE(QTest::qWaitFor([&] { return lines.contains("run_editor_js missing wk"); }, 5000));
    // The observer holds a reference to the local list. It has to be removed before this function
    // returns, or a later log entry would write to a list that is gone.
    ALog().setObserver(std::nullopt);
    ALog().configure(before);
    EXPECT_TRUE(lines.contains("no gui_delegatex"));
}

TEST_F(StandaloneHostTest, ClosingWhilePageCallsAreUnderwayIsSafe)
{
    RecordingManager manager;
    manager.file = put("closing.py", "x = 1\n");
    // Held by pointer so the test can destroy the window at a chosen moment, while the manager
    // lives on.
    auto controller = std::make_unique<QuelboStandaloneEditorWindow>();
    controller->setEditorHost(&manager);
    controller->view()->resize(500, 300);
    controller->view()->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.loads == 1; }, 60000));
    // A QPointer turns null when its object is destroyed, so it can be asked about the view after
    // the controller is gone.
    QPointer<QWebEngineView> inner = controller->editorWebView();
    // Starts two calls into the page whose answers are not awaited, so they may still be open when
    // the window is destroyed.
    controller->prefUpdated();
    controller->duplicateLine();
    QCoreApplication::processEvents(); // the calls leave for the page
    controller.reset();
    // The web view must go together with the controller and not in a later deleteLater() round,
    // since no events have been processed in between.
    EXPECT_TRUE(inner.isNull());
    QTest::qWait(50); // late replies find nothing to call
}

} // namespace
