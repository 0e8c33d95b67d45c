#pragma once

// A project window over a test session with one file open in the chosen
// real editor, and keys typed into that editor as the keyboard sends them,
// without waiting for the editor to take them.
#include "tests/apps/quelbo/workspace/model/TestSession.h"

#include "apps/quelbo/editor/native/QuelboCodeEditorView.h"
#include "apps/quelbo/editor/native/QuelboCodeEditorWidget.h"
#include "apps/quelbo/editor/web/QuelboACEEditorCoordinator.h"
#include "apps/quelbo/editor/web/QuelboACEKeyRoutingWebView.h"
#include "apps/quelbo/editor/web/QuelboACEWebView.h"
#include "apps/quelbo/foundation/QuelboAppFolders.h"
#include "apps/quelbo/workspace/model/QuelboActiveEditor.h"
#include "apps/quelbo/workspace/window/QuelboEditorCard.h"
#include "apps/quelbo/workspace/window/QuelboStatusBar.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceCentreArea.h"
#include "apps/quelbo/workspace/window/QuelboWorkspaceView.h"
#include "libs/platform/QuelboResources.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QWebEnginePage>

#include <memory>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

class TypingWindow {
public:
    // The page the web editor loads.
    static void useEditorPage() { QuelboAppFolders::aceFolderURL = QUrl::fromLocalFile(QuelboResources::path(QStringLiteral("ace"))); }

    // Shows the window, opens the file and puts the caret at `caret` (a
    // character offset) with the keyboard focus in the editor.
    TypingWindow(TestSession &model, QuelboEditorEngine engine, const QUrl &fileURL, qsizetype caret) : model_(model), engine_(engine)
    {
        workspaceParts(*model).editorBridge.activeEngine = engine;
        view_ = std::make_unique<QuelboWorkspaceView>(QuelboWorkspaceWindowParts::fromSession(model));
        view_->resize(1200, 780);
        view_->show();
        workspaceParts(*model).editorTabs.openFile(fileURL);
        auto *card = view_->centreArea()->editorCard();
        if (web()) {
            const bool loaded = QTest::qWaitFor([&] {
                page_ = qobject_cast<QuelboACEWebView *>(card->contentWidget());
                return page_ && page_->coordinator()->documentLoaded() && page_->coordinator()->loadedURL == fileURL;
            }, 60000);
            EXPECT_TRUE(loaded) << "the page loaded no document: " << pageState().toStdString();
            if (!loaded)
                return;
            evaluate(QStringLiteral("var e = ace.edit('editor'); var p = e.session.doc.indexToPosition(%1, 0);"
                                    "e.moveCursorToPosition(p); e.clearSelection(); e.focus(); true").arg(caret));
            keys_ = page_->webView()->focusProxy() ? page_->webView()->focusProxy() : page_->webView();
        } else {
            const bool shown = QTest::qWaitFor([&] {
                native_ = qobject_cast<QuelboCodeEditorWidget *>(card->contentWidget());
                return native_ && native_->coordinator().loadedURL == fileURL && native_->textView()->textLength() > 0;
            }, 30000);
            EXPECT_TRUE(shown) << "the native editor showed nothing";
            if (!shown)
                return;
            native_->textView()->setSelectedRange({caret, 0});
            keys_ = native_->textView();
        }
        keys_->setFocus();
    }

    bool ready() const { return keys_ != nullptr; }
    // The widget the editor's keys go to (the web engine's own child for the page).
    QWidget *keyTarget() const { return keys_; }
    bool web() const { return engine_ == QuelboEditorEngine::ace; }
    QuelboWorkspaceView &view() const { return *view_; }

    // Types the line and a line break at the caret.
    void typeLine(const QString &line)
    {
        QTest::keyClicks(keys_, line);
        QTest::keyClick(keys_, Qt::Key_Return);
    }

    // A key with its modifiers, as the keyboard sends it to the editor.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(keys_, key, modifiers); }

    // What the editor shows now (the page asked directly, not the window's copy).
    QString editorText()
    {
        if (web())
            return evaluate(QStringLiteral("ace.edit('editor').getValue()")).toString();
        return native_ ? native_->textView()->text() : QString();
    }

    QString statusText()
    {
        view_->statusBar()->refreshNow();
        return view_->statusBar()->shownStatusText();
    }

    // Where the page stands, for a failure to say.
    QString pageState() const
    {
        if (!page_)
            return QStringLiteral("no web editor in the card");
        QObject *page = page_->webView()->page();
        return QStringLiteral("url %1 (asked %2, loading %3), renderer %4, document ready %5, loaded %6, requested %7")
            .arg(page->property("url").toUrl().toString(), page->property("requestedUrl").toUrl().toString(),
                 page->property("loading").toString(), QString::number(page->property("renderProcessPid").toLongLong()),
                 page_->coordinator()->documentReady ? QStringLiteral("yes") : QStringLiteral("no"),
                 page_->coordinator()->loadedURL ? page_->coordinator()->loadedURL->toString() : QStringLiteral("none"),
                 page_->coordinator()->requestedURL ? page_->coordinator()->requestedURL->toString() : QStringLiteral("none"));
    }

    QVariant evaluate(const QString &script)
    {
        auto answer = page_->coordinator()->evaluate(script);
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.isFinished(); }, 30000));
        return answer.result() ? *answer.result() : QVariant();
    }

private:
    TestSession &model_;
    QuelboEditorEngine engine_;
    std::unique_ptr<QuelboWorkspaceView> view_;
    QPointer<QuelboACEWebView> page_;
    QPointer<QuelboCodeEditorWidget> native_;
    QPointer<QWidget> keys_;
};

// Names the parameters of a test run in both editors.
inline std::string editorEngineName(const ::testing::TestParamInfo<QuelboEditorEngine> &info)
{
    return info.param == QuelboEditorEngine::ace ? "WebEditor" : "NativeEditor";
}
