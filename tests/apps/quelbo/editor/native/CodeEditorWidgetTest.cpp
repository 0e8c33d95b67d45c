// The native editor over a real workspace model: documents and their view
// state, failed loads, line endings, folds, decorations and the bridge.
#include "CodeEditorFixture.h"
#include "tests/apps/quelbo/workspace/model/SaveKeepingCases.h"
#include "support/EventLoopProbe.h"
#include "support/SpecialEntries.h"

#include "apps/quelbo/editor/native/QuelboCodeEditorFindBar.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTextBlock>

#include <functional>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

using Range = QuelboTextRange;

QString numberedLines(int count, const QString &prefix = QStringLiteral("line"))
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += prefix + QString::number(i) + u'\n';
    return text;
}

TEST_F(NativeEditorTest, SwitchingAToBToARestoresCaretsScrollAndFolds)
{
    write(QStringLiteral("a.py"), (QStringLiteral("def f():\n    return 1\n\n") + numberedLines(200, QStringLiteral("x = "))).toUtf8());
    write(QStringLiteral("b.py"), QByteArray("print('b')\n"));
    makeEditor();
    select(QStringLiteral("a.py"));
    ASSERT_TRUE(view().text().startsWith(QStringLiteral("def f():")));

    view().applySelections({{4, 0}, {30, 0}, {40, 2}});
    coordinator().toggleFold(1);
    ASSERT_FALSE(view().document()->findBlockByNumber(1).isVisible());
    view().verticalScrollBar()->setValue(60);
    const int scrolled = view().verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    select(QStringLiteral("b.py"));
    EXPECT_EQ(view().text(), QStringLiteral("print('b')\n"));
    EXPECT_EQ(view().activeSelections(), (QList<Range>{{0, 0}})); // never shown before: caret at 0
    EXPECT_TRUE(view().document()->findBlockByNumber(1).isVisible());

    select(QStringLiteral("a.py"));
    EXPECT_EQ(view().activeSelections(), (QList<Range>{{4, 0}, {30, 0}, {40, 2}}));
    EXPECT_EQ(view().verticalScrollBar()->value(), scrolled);
    EXPECT_FALSE(view().document()->findBlockByNumber(1).isVisible());
    EXPECT_TRUE(editor->gutterView()->foldedLines.contains(1));
}

// A new font size, from the settings, keeps the line the user was reading at
// the top of the view, wrapped lines above it or not.
TEST_F(NativeEditorTest, AFontSizeChangeKeepsTheTopLine)
{
    QString text;
    for (int i = 1; i <= 400; ++i)
        text += i % 7 == 0 ? QStringLiteral("note_%1 = '%2'\n").arg(i).arg(QStringLiteral("wrap ").repeated(40))
                           : QStringLiteral("line_%1 = %1\n").arg(i);
    write(QStringLiteral("long.py"), text.toUtf8());
    const QuelboEditorSettings original = QuelboEditorSettingsStore::shared().settings();
    struct Restore {
        QuelboEditorSettings settings;
        ~Restore() { QuelboEditorSettingsStore::shared().setSettings(settings); }
    } restore{original};
    makeEditor();
    select(QStringLiteral("long.py"));
    const auto topLine = [&] { return view().cursorForPosition(QPoint(4, 2)).blockNumber() + 1; };

    for (const bool softWrap : {false, true}) {
        SCOPED_TRACE(softWrap ? "soft wrap" : "no wrap");
        QuelboEditorSettings settings = original;
        settings.softWrap = softWrap;
        QuelboEditorSettingsStore::shared().setSettings(settings);
        settle();
        // Scrolled by the bar, as a user drags it, to line 150.
        for (int value = 0; value <= view().verticalScrollBar()->maximum() && topLine() < 150; ++value)
            view().verticalScrollBar()->setValue(value);
        ASSERT_EQ(topLine(), 150);
        for (const int size : {original.fontSize + 8, 9, original.fontSize}) {
            SCOPED_TRACE(size);
            const qreal before = view().font().pointSizeF();
            settings.fontSize = size;
            QuelboEditorSettingsStore::shared().setSettings(settings);
            settle();
            ASSERT_NE(view().font().pointSizeF(), before) << "the editor kept its font";
            EXPECT_EQ(topLine(), 150);
        }
    }
}

// Each open file keeps its document: with the switch saving the edit, coming
// back still undoes it, with caret and scroll where they were. A file changed
// on disk meanwhile shows the disk's text.
TEST_F(NativeEditorTest, ATabSwitchKeepsTheUndoHistoryOfEachFile)
{
    autoSave = true;
    const QString original = numberedLines(300, QStringLiteral("value_"));
    write(QStringLiteral("a.py"), original.toUtf8());
    write(QStringLiteral("b.py"), QByteArray("print('b')\n"));
    makeEditor();
    select(QStringLiteral("a.py"));
    view().setFocus();
    view().setSelectedRange({original.indexOf(QStringLiteral("value_150")), 0});
    QTest::keyClicks(&view(), QStringLiteral("edited_"));
    const QList<Range> caret = view().activeSelections();
    view().verticalScrollBar()->setValue(80);
    const int scrolled = view().verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    const auto switchTo = [&](const QString &relative, const QString &expected) {
        workspaceParts(*model).editorTabs.openFile(url(relative));
        return QTest::qWaitFor([&] { return workspaceParts(*model).editorBridge.currentText().result().value_or(QString()) == expected; }, 10000);
    };
    ASSERT_TRUE(switchTo(QStringLiteral("b.py"), QStringLiteral("print('b')\n")));
    EXPECT_TRUE(read(QStringLiteral("a.py")).contains("edited_value_150")) << "the switch saved the edit";
    QString edited = original;
    edited.insert(original.indexOf(QStringLiteral("value_150")), QStringLiteral("edited_"));
    ASSERT_TRUE(switchTo(QStringLiteral("a.py"), edited));
    settle();
    EXPECT_EQ(view().activeSelections(), caret);
    EXPECT_EQ(view().verticalScrollBar()->value(), scrolled);
    EXPECT_FALSE(workspaceParts(*model).documentState.isDirty());
    for (int step = 0; step < 10 && view().document()->isUndoAvailable() && view().text() != original; ++step)
        view().undo();
    EXPECT_EQ(view().text(), original) << "the edit made before the switch is undone";
    EXPECT_TRUE(workspaceParts(*model).documentState.isDirty());

    // The other file changes on disk while this one is shown.
    write(QStringLiteral("b.py"), QByteArray("print('c')\n"));
    autoSave = false;
    select(QStringLiteral("b.py")); // the undo in a.py is given up
    EXPECT_EQ(view().text(), QStringLiteral("print('c')\n"));
    EXPECT_FALSE(view().document()->isUndoAvailable());
    select(QStringLiteral("a.py"));
    EXPECT_EQ(view().text(), edited) << "the edit given up is not shown again";
}

// What reads the editor's text (a save, the split preview) right after a file
// is selected must never get the previous file's text or an empty editor's.
TEST_F(NativeEditorTest, TheTextIsOnlyAnsweredOnceTheSelectedFileIsShown)
{
    write(QStringLiteral("a.md"), QByteArray("# A\n"));
    write(QStringLiteral("b.md"), QByteArray("# B\n"));
    workspaceParts(*model).editorTabs.openFile(url(QStringLiteral("a.md")));
    makeEditor();
    const auto text = [&] {
        auto future = workspaceParts(*model).editorBridge.currentText();
        future.waitForFinished();
        return future.result();
    };
    ASSERT_FALSE(text().has_value()) << "a new editor has shown nothing yet";
    settle();
    ASSERT_EQ(text().value_or(QString()), QStringLiteral("# A\n"));

    workspaceParts(*model).editorTabs.openFile(url(QStringLiteral("b.md")));
    EXPECT_FALSE(text().has_value()) << "still showing a.md";
    settle();
    EXPECT_EQ(text().value_or(QString()), QStringLiteral("# B\n"));
}

TEST_F(NativeEditorTest, AFoldSurvivesSaveAndReopen)
{
    write(QStringLiteral("m.py"), QByteArray("class A:\n    x = 1\n    y = 2\n\nz = 3\n"));
    makeEditor();
    select(QStringLiteral("m.py"));
    coordinator().toggleFold(1);
    // Typing after the region keeps its key.
    view().setSelectedRange({view().textLength(), 0});
    QTest::keyClicks(&view(), QStringLiteral("w = 4"));
    ASSERT_TRUE(workspaceParts(*model).documentState.isDirty());
    bool saved = false;
    workspaceParts(*model).documentSaving.saveSelectedFile(false, [&] { saved = true; });
    QTRY_VERIFY(saved);
    EXPECT_EQ(read(QStringLiteral("m.py")), QByteArray("class A:\n    x = 1\n    y = 2\n\nz = 3\nw = 4"));

    // The editor goes (window closed) and a new one shows the same file.
    editor.reset();
    makeEditor();
    select(QStringLiteral("m.py"));
    EXPECT_FALSE(view().document()->findBlockByNumber(1).isVisible());
    EXPECT_FALSE(view().document()->findBlockByNumber(2).isVisible());
    EXPECT_TRUE(view().document()->findBlockByNumber(4).isVisible());
    coordinator().performEditorCommand(QStringLiteral("unfoldAll"));
    EXPECT_TRUE(view().document()->findBlockByNumber(1).isVisible());
    EXPECT_TRUE(workspaceParts(*model).editorTabs.foldKeys(url(QStringLiteral("m.py"))).isEmpty());
}

TEST_F(NativeEditorTest, EditingAboveAFoldChangesItsKeyAndUnfoldsIt)
{
    write(QStringLiteral("m.py"), QByteArray("class A:\n    x = 1\n"));
    makeEditor();
    select(QStringLiteral("m.py"));
    coordinator().toggleFold(1);
    ASSERT_EQ(coordinator().foldedRegionKeys.size(), 1);
    view().setSelectedRange({0, 0});
    QTest::keyClick(&view(), Qt::Key_Return);
    EXPECT_TRUE(coordinator().foldedRegionKeys.isEmpty());
    EXPECT_TRUE(view().document()->findBlockByNumber(2).isVisible());
}

TEST_F(NativeEditorTest, AnUnchangedDecorationUpdateAppliesNothing)
{
    playTheCheckers(*model);
    write(QStringLiteral("t.py"), QByteArray("import os\n\ndef test_one():\n    assert os\n"));
    makeEditor();
    select(QStringLiteral("t.py"));
    workspaceParts(*model).toolResults.setDiagnostics({
        {QStringLiteral("1"), file(QStringLiteral("t.py")), std::nullopt, 1, 8, QStringLiteral("Warning"), QStringLiteral("unused"), {}},
        {QStringLiteral("2"), file(QStringLiteral("other.py")), QStringLiteral("t.py"), 1, 200, QStringLiteral("error"), QStringLiteral("bad"), {}},
    });
    settle();
    const int applied = coordinator().decorationApplications;
    const auto selections = view().layerSelections(QuelboCodeEditorView::Layer::decorations);
    ASSERT_EQ(selections.size(), 2);
    EXPECT_EQ(selections[1].cursor.selectionStart(), 9); // column 200 marks the line's last character
    EXPECT_EQ(editor->gutterView()->diagnosticLines.value(1), QuelboProjectDiagnosticSeverity::error);
    EXPECT_EQ(editor->gutterView()->runnableTests.value(3), QStringLiteral("t.py::test_one"));

    for (int i = 0; i < 3; ++i) {
        Q_EMIT workspaceParts(*model).editorTabs.tabsChanged();
        settle();
        coordinator().updateDecorations();
    }
    EXPECT_EQ(coordinator().decorationApplications, applied);

    // A change of the text applies again.
    QTest::keyClicks(&view(), QStringLiteral(" "));
    coordinator().updateDecorations();
    EXPECT_EQ(coordinator().decorationApplications, applied + 1);
}

// While a save's check of the shown file runs, its marks are the check
// before's: they are drawn faint and the text says a check runs; a check of
// another file leaves them as they are, and the answer brings them back.
TEST_F(NativeEditorTest, ARunningCheckOfTheShownFileFadesItsMarksAndSaysSo)
{
    playTheCheckers(*model);
    write(QStringLiteral("t.py"), QByteArray("import os\nvalue = missing\n"));
    write(QStringLiteral("other.py"), QByteArray("x = 1\n"));
    makeEditor();
    select(QStringLiteral("t.py"));
    workspaceParts(*model).toolResults.setDiagnostics({
        {QStringLiteral("1"), file(QStringLiteral("t.py")), std::nullopt, 2, 9, QStringLiteral("error"), QStringLiteral("missing"), {}},
    });
    settle();
    const auto underline = [&] {
        const auto selections = view().layerSelections(QuelboCodeEditorView::Layer::decorations);
        return selections.isEmpty() ? QColor() : selections.first().format.underlineColor();
    };
    ASSERT_TRUE(underline().isValid());
    const auto shown = [&] { return std::tuple{underline().alphaF() < 1, editor->gutterView()->diagnosticsStale, view().cornerNote()}; };
    ASSERT_EQ(shown(), std::tuple(false, false, QString()));

    workspaceParts(*model).toolResults.beginFileCheck(file(QStringLiteral("other.py")));
    settle();
    EXPECT_EQ(shown(), std::tuple(false, false, QString())) << "another file's check";

    workspaceParts(*model).toolResults.beginFileCheck(file(QStringLiteral("t.py")));
    settle();
    EXPECT_EQ(shown(), std::tuple(true, true, QStringLiteral("Checking t.py\u2026")));
    // The note sits inside the text area, in its lower right corner.
    const auto *note = view().findChild<QLabel *>(QStringLiteral("cornerNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    const QRect area = view().viewport()->geometry();
    EXPECT_TRUE(area.contains(note->geometry())) << "note " << note->geometry().x() << "," << note->geometry().y();
    EXPECT_GT(note->geometry().center().x(), area.center().x());
    EXPECT_GT(note->geometry().center().y(), area.center().y());

    workspaceParts(*model).toolResults.endFileCheck(file(QStringLiteral("t.py")));
    workspaceParts(*model).toolResults.setDiagnostics({});
    settle();
    EXPECT_TRUE(view().layerSelections(QuelboCodeEditorView::Layer::decorations).isEmpty());
    EXPECT_EQ(view().cornerNote(), QString());
    EXPECT_FALSE(editor->gutterView()->diagnosticsStale);
}

TEST_F(NativeEditorTest, TheGutterTogglesBreakpointsThroughTheModel)
{
    write(QStringLiteral("b.py"), QByteArray("a = 1\nb = 2\n"));
    makeEditor();
    select(QStringLiteral("b.py"));
    QuelboLineNumberRulerView &gutter = *editor->gutterView();
    gutter.recomputeHitRects();
    const QRectF second = gutter.visibleBreakpointHitRects.value(2);
    ASSERT_FALSE(second.isEmpty());
    gutter.click(QPointF(10, second.center().y()));
    EXPECT_EQ(workspaceParts(*model).bookmarksModel.breakpointLines(url(QStringLiteral("b.py"))), (QList<qint64>{2}));
    EXPECT_TRUE(gutter.breakpointLines.contains(2));
    gutter.onSetBreakpointCondition(2, QStringLiteral("a > 0"));
    EXPECT_EQ(workspaceParts(*model).bookmarksModel.breakpointConditions(url(QStringLiteral("b.py"))).value(2), QStringLiteral("a > 0"));
}

TEST_F(NativeEditorTest, AFileThatFailsToLoadLeavesAnEmptyReadOnlyViewThatIsNeverSaved)
{
    write(QStringLiteral("good.py"), QByteArray("good = 1\n"));
    // Binary bytes that are no text in any encoding.
    const QByteArray binary("bad\x00\xff\xfe\xfd\x80", 8);
    write(QStringLiteral("bad.py"), binary);
    makeEditor();
    select(QStringLiteral("good.py"));
    select(QStringLiteral("bad.py"));
    EXPECT_TRUE(view().text().isEmpty());
    EXPECT_TRUE(view().isReadOnly());
    ASSERT_TRUE(model->errorMessage().has_value());
    EXPECT_TRUE(model->errorMessage()->contains(QStringLiteral("bad.py")));

    QTest::keyClicks(&view(), QStringLiteral("typed"));
    EXPECT_TRUE(view().text().isEmpty());
    bool finished = false;
    auto text = workspaceParts(*model).editorBridge.currentText();
    text.waitForFinished();
    EXPECT_FALSE(text.result().has_value());
    workspaceParts(*model).documentSaving.saveSelectedFile(true, [&] { finished = true; });
    QTRY_VERIFY(finished);
    EXPECT_EQ(read(QStringLiteral("bad.py")), binary);
}

TEST_F(NativeEditorTest, UnsavedChangesFollowTheTextThroughEdits)
{
    const QString saved = numberedLines(400, QStringLiteral("value_"));
    write(QStringLiteral("d.py"), saved.toUtf8());
    makeEditor();
    select(QStringLiteral("d.py"));
    view().setFocus();
    const qsizetype middle = saved.indexOf(QStringLiteral("value_200"));
    const struct {
        const char *name;
        std::function<void()> act;
        bool dirty;
    } steps[] = {
        {"typed in the middle", [&] { view().setSelectedRange({middle, 0}); QTest::keyClicks(&view(), QStringLiteral("x")); }, true},
        {"deleted again", [&] { QTest::keyClick(&view(), Qt::Key_Backspace); }, false},
        {"typed at the end", [&] { view().setSelectedRange({view().textLength(), 0}); QTest::keyClicks(&view(), QStringLiteral("#")); }, true},
        {"typed at the start", [&] { view().setSelectedRange({0, 0}); QTest::keyClicks(&view(), QStringLiteral("#")); }, true},
        {"the start deleted", [&] { QTest::keyClick(&view(), Qt::Key_Backspace); }, true},
        {"the end deleted", [&] { view().setSelectedRange({view().textLength(), 0}); QTest::keyClick(&view(), Qt::Key_Backspace); }, false},
        {"a word pasted over itself",
         [&] {
             QApplication::clipboard()->setText(QStringLiteral("value_200"));
             view().setSelectedRange({middle, 9});
             view().paste();
         },
         false},
        {"a word replaced", [&] { view().setSelectedRange({middle, 5}); QTest::keyClicks(&view(), QStringLiteral("other")); }, true},
        {"the saved word pasted back",
         [&] {
             QApplication::clipboard()->setText(QStringLiteral("value"));
             view().setSelectedRange({middle, 5});
             view().paste();
         },
         false},
        {"two carets typing", [&] { view().applySelections({{0, 0}, {middle, 0}}); QTest::keyClicks(&view(), QStringLiteral("a")); }, true},
        {"both deleted", [&] { QTest::keyClick(&view(), Qt::Key_Backspace); }, false},
    };
    for (const auto &step : steps) {
        step.act();
        ASSERT_EQ(view().text() != saved, step.dirty) << step.name << ": the edit did not do what the step says";
        EXPECT_EQ(workspaceParts(*model).documentState.isDirty(), step.dirty) << step.name;
    }
}

TEST_F(NativeEditorTest, LineEndingsAndStatus)
{
    write(QStringLiteral("w.py"), QByteArray("a = 1\r\nb = 2\r\n"));
    makeEditor();
    select(QStringLiteral("w.py"));
    EXPECT_EQ(workspaceParts(*model).documentState.editorStatus().lineEnding, QStringLiteral("CRLF"));
    EXPECT_EQ(coordinator().text(), QStringLiteral("a = 1\r\nb = 2\r\n"));
    view().setSelectedRange({6, 0});
    EXPECT_EQ(workspaceParts(*model).documentState.editorStatus().line, 2);
    EXPECT_EQ(workspaceParts(*model).documentState.editorStatus().column, 1);
    QTest::keyClicks(&view(), QStringLiteral("#"));
    EXPECT_TRUE(workspaceParts(*model).documentState.isDirty());
    view().undo();
    EXPECT_FALSE(workspaceParts(*model).documentState.isDirty()); // typed back: the CR LF text equals the disk again
}

// A UTF-8 byte-order mark stays out of the view's text and is written back
// on save, with either line ending; typing back to the disk's text is clean.
TEST_F(NativeEditorTest, AByteOrderMarkSurvivesEditAndSave)
{
    const struct {
        const char *name;
        QByteArray disk, saved;
    } cases[] = {
        {"LF", "\xEF\xBB\xBF" "a = 1\n", "\xEF\xBB\xBF#a = 1\n"},
        {"CR LF", "\xEF\xBB\xBF" "a = 1\r\nb = 2\r\n", "\xEF\xBB\xBF#a = 1\r\nb = 2\r\n"},
    };
    makeEditor();
    for (const auto &c : cases) {
        const QString name = QStringLiteral("bom-%1.py").arg(QString::fromLatin1(c.name).remove(u' '));
        write(name, c.disk);
        select(name);
        EXPECT_FALSE(view().text().startsWith(QChar(0xFEFF))) << c.name << ": the mark is not text to edit";
        view().setSelectedRange({0, 0});
        QTest::keyClicks(&view(), QStringLiteral("#"));
        ASSERT_TRUE(workspaceParts(*model).documentState.isDirty()) << c.name;
        view().undo();
        EXPECT_FALSE(workspaceParts(*model).documentState.isDirty()) << c.name << ": typed back, the text equals the disk again";
        view().redo();
        bool saved = false;
        workspaceParts(*model).documentSaving.saveSelectedFile(false, [&] { saved = true; });
        QTRY_VERIFY(saved);
        EXPECT_EQ(read(name), c.saved) << c.name;
        ASSERT_TRUE(coordinator().replaceContentUndoable(coordinator().text()).has_value());
        EXPECT_EQ(coordinator().text().toUtf8(), c.saved) << c.name << ": a replacement read from the editor adds no second mark";
    }
}

// A save writes the edit and nothing else: every other line keeps its own
// break (LF, CR LF or lone CR), the file keeps its mode, and a read-only file
// is left alone while the window asks where to save instead.
TEST_F(NativeEditorTest, SavingKeepsEverythingButTheEdit)
{
    makeEditor();
    int row = 0;
    for (const SaveKeepingCase &c : saveKeepingCases) {
        const QString name = QStringLiteral("keep%1.py").arg(++row);
        write(name, QByteArray(c.onDisk));
        ASSERT_EQ(::chmod(QFile::encodeName(file(name)).constData(), c.mode), 0);
        select(name);
        const bool readOnly = c.saved == nullptr;
        EXPECT_EQ(workspaceParts(*model).documentState.readOnlyReason(url(name)).has_value(), readOnly) << c.name;
        EXPECT_FALSE(view().isReadOnly()) << c.name << ": a file the user may not write can still be edited and saved elsewhere";
        const qsizetype at = view().text().indexOf(QStringLiteral("b = 2"));
        ASSERT_GE(at, 0) << c.name;
        view().setSelectedRange({at, 0});
        QTest::keyClicks(&view(), QStringLiteral("#"));
        ASSERT_TRUE(workspaceParts(*model).documentState.isDirty()) << c.name;
        bool saved = false;
        workspaceParts(*model).documentSaving.saveSelectedFile(false, [&] { saved = true; });
        QTRY_VERIFY(saved);
        EXPECT_EQ(read(name), QByteArray(readOnly ? c.onDisk : c.saved)) << c.name;
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(file(name)).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, c.mode) << c.name;
        EXPECT_EQ(workspaceParts(*model).documentSaving.readOnlySaveConfirmationURL().has_value(), readOnly) << c.name;
        EXPECT_EQ(workspaceParts(*model).documentState.isDirty(), readOnly) << c.name;
        workspaceParts(*model).documentSaving.dismissReadOnlySave();
    }
}

// A file outside the project (a bundled stub, the standard library reached
// by Go to Definition) is shown for reading only; a stray key changes nothing.
TEST_F(NativeEditorTest, AFileOutsideTheProjectOpensReadOnly)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString stub = elsewhere.filePath(QStringLiteral("builtins.pyi"));
    {
        QFile out(stub);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("def len(obj) -> int: ...\n");
    }
    // A sibling folder whose name only starts like the project's is outside too.
    const QString sibling = projectPath + QStringLiteral("2/mod.py");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(sibling).path()));
    {
        QFile out(sibling);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("x = 1\n");
    }
    makeEditor();
    for (const auto &[path, text] : {std::pair{stub, QStringLiteral("def len(obj) -> int: ...\n")},
                                     std::pair{sibling, QStringLiteral("x = 1\n")}}) {
        workspaceParts(*model).editorTabs.openFile(QUrl::fromLocalFile(path));
        settle();
        ASSERT_EQ(view().text(), text);
        EXPECT_EQ(workspaceParts(*model).documentState.readOnlyReason(QUrl::fromLocalFile(path)),
                  QuelboDocumentStateModel::ReadOnlyReason::outsideProject) << path.toStdString();
        EXPECT_TRUE(view().isReadOnly()) << path.toStdString();
        const QString before = view().text();
        view().setSelectedRange({0, 0});
        QTest::keyClicks(&view(), QStringLiteral("zz"));
        QTest::keyClick(&view(), Qt::Key_Return);
        EXPECT_EQ(view().text(), before) << path.toStdString();
        EXPECT_FALSE(workspaceParts(*model).documentState.isDirty()) << path.toStdString();
    }
    QDir(projectPath + QStringLiteral("2")).removeRecursively();

    // Back in the project the editor takes typing again.
    write(QStringLiteral("own.py"), QByteArray("y = 2\n"));
    select(QStringLiteral("own.py"));
    EXPECT_FALSE(view().isReadOnly());
    EXPECT_FALSE(workspaceParts(*model).documentState.readOnlyReason(url(QStringLiteral("own.py"))).has_value());
}

// The lessons and examples the user opens from the Learn panel are their
// own copy in the data folder: typed in, saved there, and kept when the next
// launch adds the shipped examples again. Only that folder is theirs: a
// folder named like it, or a link from it to a file elsewhere, stays
// read-only like any other file outside the project.
TEST_F(NativeEditorTest, TheUsersCopyOfALessonIsEditedAndKeptOverARelaunch)
{
    const QString examples = QuelboAppFolders::examplesFolderURL->toLocalFile();
    const QString lesson = examples + QStringLiteral("/L03_Loops.py");
    ASSERT_TRUE(QFileInfo::exists(lesson)) << "the launch copied the shipped lessons";
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString stub = elsewhere.filePath(QStringLiteral("builtins.pyi"));
    const QString lookalike = examples + QStringLiteral("-old/notes.py");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(lookalike).path()));
    for (const QString &path : {stub, lookalike}) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("x = 1\n");
    }
    const QString linked = examples + QStringLiteral("/linked_stub.py");
    ASSERT_TRUE(QFile::link(stub, linked));
    makeEditor();

    const struct {
        QString path;
        bool editable;
    } cases[] = {
        {lesson, true},
        {stub, false},
        {lookalike, false},
        {linked, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        workspaceParts(*model).editorTabs.openFile(QUrl::fromLocalFile(c.path));
        settle();
        EXPECT_EQ(workspaceParts(*model).documentState.readOnlyReason(QUrl::fromLocalFile(c.path)).has_value(), !c.editable);
        EXPECT_EQ(view().isReadOnly(), !c.editable);
        const QString before = view().text();
        view().setSelectedRange({0, 0});
        QTest::keyClicks(&view(), QStringLiteral("# mine"));
        QTest::keyClick(&view(), Qt::Key_Return);
        EXPECT_EQ(view().text() != before, c.editable);
        EXPECT_EQ(workspaceParts(*model).documentState.isDirty(), c.editable);
        if (!c.editable)
            continue;
        bool saved = false;
        workspaceParts(*model).documentSaving.saveSelectedFile(false, [&] { saved = true; });
        QTRY_VERIFY(saved);
        QFile written(c.path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_TRUE(written.readAll().startsWith("# mine\n")) << "the edit is in the user's copy";
        EXPECT_FALSE(workspaceParts(*model).documentState.isDirty());
    }

    // The next launch adds what is missing and keeps the user's edit.
    QFile::remove(examples + QStringLiteral("/L01_Output_and_Variables.py"));
    ASSERT_TRUE(QuelboAppFolders::setupAppSupportFolders().has_value());
    EXPECT_TRUE(QFileInfo::exists(examples + QStringLiteral("/L01_Output_and_Variables.py")));
    QFile kept(lesson);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().startsWith("# mine\n"));
    QDir(examples + QStringLiteral("-old")).removeRecursively();
}

// The 5.7 MB one-line JSON file opens, and the caret beside its first
// bracket, without the window freezing (bracket matching once walked the
// line for minutes). The benchmark shows the window's widest gap beside the
// plain text widget; a freeze outlasts the test's time limit.
TEST_F(NativeEditorTest, AOneLineJsonFileOfMegabytesOpensWithoutFreezingTheWindow)
{
    const QByteArray json = oneLineJson(5'700'000);
    write(QStringLiteral("data.json"), json);
    makeEditor();
    QSignalSpy loaded(&coordinator(), &QuelboCodeEditorController::documentLoaded);
    workspaceParts(*model).editorTabs.openFile(url(QStringLiteral("data.json")));
    ASSERT_TRUE(loaded.wait(60000));
    view().setSelectedRange({1, 0});
    view().viewport()->repaint();
    EXPECT_TRUE(coordinator().text().toUtf8() == json) << "the file's text, whatever the view shows";
    EXPECT_TRUE(workspaceParts(*model).documentState.isPlainDocument(url(QStringLiteral("data.json")))) << "shown with the plain-mode notice";
    EXPECT_FALSE(view().isReadOnly()) << "the plain mode stays editable";
}

// Opening a named pipe or a socket is refused at once with what it is; the
// editor never waits on the pipe for a writer.
TEST_F(NativeEditorTest, APipeOrSocketIsRefusedWithoutWaiting)
{
    SpecialEntries special(projectPath);
    ASSERT_TRUE(special.made());
    // Were the editor to wait on the pipe, it goes on after a while and the test fails instead of hanging.
    std::jthread watchdog([&special](std::stop_token stop) {
        for (int i = 0; i < 300 && !stop.stop_requested(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!stop.stop_requested())
            special.release();
    });
    makeEditor();
    for (const auto &[name, kind] : {std::pair{"pipe.py", "a named pipe"}, std::pair{"socket.py", "a socket"}}) {
        model->setErrorMessage(std::nullopt);
        select(QString::fromLatin1(name));
        ASSERT_TRUE(model->errorMessage().has_value()) << name;
        EXPECT_EQ(*model->errorMessage(), QStringLiteral("The file \u201c%1\u201d couldn\u2019t be opened. It is %2, not a file "
                                                         "Quelbo can open.")
                                              .arg(QString::fromLatin1(name), QString::fromLatin1(kind)));
        EXPECT_FALSE(coordinator().hasTextView()) << name << ": nothing to save over it";
    }
}

TEST_F(NativeEditorTest, RevealAndReloadFromDisk)
{
    write(QStringLiteral("r.py"), numberedLines(50).toUtf8());
    write(QStringLiteral("s.py"), numberedLines(50).toUtf8());
    makeEditor();
    select(QStringLiteral("r.py"));
    view().applySelections({{7, 0}, {14, 0}});
    workspaceParts(*model).editorBridge.reveal(url(QStringLiteral("r.py")), 3, 2);
    EXPECT_EQ(view().activeSelections(), (QList<Range>{{13, 0}}));

    // Another file: loaded at the given place, its stored state not restored.
    workspaceParts(*model).editorBridge.reveal(url(QStringLiteral("s.py")), 40, 100);
    EXPECT_EQ(coordinator().loadedURL, url(QStringLiteral("s.py")));
    const QTextBlock line40 = view().document()->findBlockByNumber(39);
    EXPECT_EQ(view().selectedRange(), (Range{line40.position() + line40.length() - 1, 0}));

    view().applySelections({{7, 0}, {14, 0}});
    write(QStringLiteral("s.py"), numberedLines(60).toUtf8());
    workspaceParts(*model).editorBridge.reloadDocumentFromDisk();
    EXPECT_EQ(view().text(), numberedLines(60));
    EXPECT_EQ(view().activeSelections(), (QList<Range>{{7, 0}, {14, 0}}));
}

TEST_F(NativeEditorTest, AMovedFileKeepsItsViewState)
{
    write(QStringLiteral("old.py"), numberedLines(10).toUtf8());
    makeEditor();
    select(QStringLiteral("old.py"));
    view().setSelectedRange({12, 0});
    QDir().rename(file(QStringLiteral("old.py")), file(QStringLiteral("new.py")));
    workspaceParts(*model).editorBridge.documentDidMove(url(QStringLiteral("old.py")), url(QStringLiteral("new.py")));
    select(QStringLiteral("new.py"));
    EXPECT_EQ(view().selectedRange(), (Range{12, 0}));
}

TEST_F(NativeEditorTest, BridgeReplacementIsUndoableAndClampsTheCaret)
{
    write(QStringLiteral("p.py"), QByteArray("0123456789\n"));
    makeEditor();
    select(QStringLiteral("p.py"));
    view().setSelectedRange({9, 0});
    auto done = workspaceParts(*model).editorBridge.replaceContentUndoable(QStringLiteral("abc"));
    done.waitForFinished();
    ASSERT_TRUE(done.result().has_value());
    EXPECT_EQ(view().text(), QStringLiteral("abc"));
    EXPECT_EQ(view().selectedRange(), (Range{3, 0}));
    view().undo();
    EXPECT_EQ(view().text(), QStringLiteral("0123456789\n"));
}

TEST_F(NativeEditorTest, LongTextsFoldOffTheMainThreadAndDropStaleResults)
{
    QString text;
    while (text.size() <= QuelboCodeEditorController::sizeLimit)
        text += QStringLiteral("def f():\n    return 1\n");
    write(QStringLiteral("big.py"), text.toUtf8());
    makeEditor();
    select(QStringLiteral("big.py"));
    QSignalSpy applied(&coordinator(), &QuelboCodeEditorController::foldRegionsApplied);
    // The regions come from the background.
    // A big text: give the background work room on a loaded machine.
    constexpr int backgroundWaitMs = 30000;
    QTRY_VERIFY_WITH_TIMEOUT(!coordinator().foldRegions.isEmpty(), backgroundWaitMs);
    const auto regions = coordinator().foldRegions;

    // An edit while a computation runs makes its result be dropped. The
    // computation starts on the next turn of the event loop; the edit comes
    // after it, and both the dropped and the fresh result are announced.
    const int announcedBefore = applied.count();
    const qint64 revision = coordinator().documentRevision;
    coordinator().scheduleFoldRecompute(true);
    QCoreApplication::processEvents();
    view().setSelectedRange({0, 0});
    QTest::keyClicks(&view(), QStringLiteral("#"));
    EXPECT_GT(coordinator().documentRevision, revision);
    QTRY_VERIFY_WITH_TIMEOUT(applied.count() >= announcedBefore + 2, backgroundWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(coordinator().foldRegions.size(), regions.size() - 1, backgroundWaitMs);
}

TEST_F(NativeEditorTest, CommandNamesAreExactAndTeardownDetachesOnlyItself)
{
    write(QStringLiteral("c.py"), QByteArray("x = 1\n"));
    makeEditor();
    select(QStringLiteral("c.py"));
    workspaceParts(*model).editorBridge.performCommand(QStringLiteral("TOGGLECOMMENT"));
    EXPECT_EQ(view().text(), QStringLiteral("x = 1\n"));
    workspaceParts(*model).editorBridge.performCommand(QStringLiteral("togglecomment"));
    EXPECT_EQ(view().text(), QStringLiteral("# x = 1\n"));

    EXPECT_EQ(workspaceParts(*model).editorBridge.nativeCoordinator(), &coordinator());
    editor.reset();
    EXPECT_EQ(workspaceParts(*model).editorBridge.nativeCoordinator(), nullptr);
}

} // namespace

namespace {

TEST_F(NativeEditorTest, ALargeFileIsBuiltOffTheMainThreadAndCannotBeSavedMeanwhile)
{
    QString text;
    while (text.size() <= QuelboCodeEditorController::backgroundLoadBytes)
        text += QStringLiteral("value = 'x' * 10\n");
    write(QStringLiteral("large.py"), text.toUtf8());
    write(QStringLiteral("small.py"), QByteArray("small = 1\n"));
    makeEditor();
    select(QStringLiteral("small.py"));
    QSignalSpy loaded(&coordinator(), &QuelboCodeEditorController::documentLoaded);
    workspaceParts(*model).editorTabs.openFile(url(QStringLiteral("large.py")));
    QTRY_COMPARE_WITH_TIMEOUT(coordinator().loadedURL, std::optional(url(QStringLiteral("large.py"))), 30000);
    if (loaded.isEmpty()) {
        // Still building: nothing of the previous file, and no text to save.
        EXPECT_TRUE(view().text().isEmpty());
        EXPECT_TRUE(view().isReadOnly());
        auto current = workspaceParts(*model).editorBridge.currentText();
        current.waitForFinished();
        EXPECT_FALSE(current.result().has_value());
    }
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 30000);
    EXPECT_EQ(view().text(), text);
    EXPECT_FALSE(view().isReadOnly());
    QTest::keyClicks(&view(), QStringLiteral("#"));
    EXPECT_EQ(view().text(), QStringLiteral("#") + text);
    EXPECT_TRUE(workspaceParts(*model).documentState.isDirty());
    view().undo();
    EXPECT_FALSE(workspaceParts(*model).documentState.isDirty());
}

// Any change of the text view's width lays the whole document out again, so
// a long file's gutter width and scroll bar are settled while the view is
// still empty, never after its text is in.
TEST_F(NativeEditorTest, OpeningALongFileNeverResizesTheTextWhileItHoldsIt)
{
    write(QStringLiteral("short.py"), QByteArray("x = 1\n"));
    write(QStringLiteral("long.py"), numberedLines(1500, QStringLiteral("v = ")).toUtf8());
    makeEditor();
    select(QStringLiteral("short.py"));
    struct ResizeWatch : QObject {
        QuelboCodeEditorView *view;
        int withText = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Resize && view->document()->blockCount() > 1)
                ++withText;
            return false;
        }
    } watch;
    watch.view = &view();
    view().viewport()->installEventFilter(&watch);
    select(QStringLiteral("long.py"));
    QTRY_COMPARE(view().document()->blockCount(), 1501);
    settle();
    EXPECT_EQ(watch.withText, 0);
    EXPECT_EQ(editor->gutterView()->width(), 88); // four digits
    EXPECT_TRUE(view().verticalScrollBar()->isVisibleTo(&view()));
    EXPECT_EQ(view().verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

// The view keeps its text up to date from each change instead of copying
// the whole document out again; whatever the edit, it reads as the document.
TEST_F(NativeEditorTest, TheTextFollowsEveryKindOfEdit)
{
    write(QStringLiteral("t.py"), QByteArray("alpha\nbeta\ngamma\n"));
    makeEditor();
    select(QStringLiteral("t.py"));
    auto documentText = [this] {
        return view().document()->toRawText().replace(QChar::ParagraphSeparator, u'\n');
    };
    const QList<std::pair<const char *, std::function<void()>>> edits{
        {"typing", [this] { QTest::keyClicks(&view(), QStringLiteral("xy")); }},
        {"a line break", [this] { QTest::keyClick(&view(), Qt::Key_Return); }},
        {"backspace over a line break", [this] {
             view().setSelectedRange({6, 0});
             QTest::keyClick(&view(), Qt::Key_Backspace);
         }},
        {"three carets", [this] {
             view().applySelections({{0, 0}, {4, 0}, {8, 0}});
             QTest::keyClicks(&view(), QStringLiteral("#"));
         }},
        {"a selection over lines replaced", [this] { view().applyChange({2, 7}, QStringLiteral("one\ntwo\nthree"), std::nullopt); }},
        {"a non-breaking space", [this] { view().applyChange({0, 0}, QString(QChar::Nbsp), std::nullopt); }},
        {"undo", [this] { view().undo(); }},
        {"undo again", [this] { view().undo(); }},
        {"redo", [this] { view().redo(); }},
        {"replace all", [this] { view().replaceAllText(QStringLiteral("new\ntext")); }},
        {"delete everything", [this] { view().applyChange({0, view().textLength()}, QString(), std::nullopt); }},
        {"typing into nothing", [this] { QTest::keyClicks(&view(), QStringLiteral("z")); }},
    };
    for (const auto &[name, edit] : edits) {
        view().text(); // the cached text is current before the edit
        edit();
        EXPECT_EQ(view().text(), documentText()) << name;
    }
}

TEST(NativeEditorLoadTest, LargeLoadPiecesAimAtAboutAFrame)
{
    using C = QuelboCodeEditorController;
    const qsizetype k = 1024;
    struct Case {
        qsizetype size;
        qint64 elapsedMs;
        qsizetype next;
    };
    for (const Case &c : std::initializer_list<Case>{
             {64 * k, 8, 64 * k},        // on budget: the same
             {64 * k, 16, 32 * k},       // twice as slow: half
             {64 * k, 4, 128 * k},       // twice as fast: double
             {64 * k, 0, 256 * k},       // no time at all: at most fourfold
             {512 * k, 1, 1024 * k},     // never above a megabyte
             {64 * k, 500, 16 * k},      // a stalled machine: never below 16 KiB
         }) {
        EXPECT_EQ(C::nextLoadPieceSize(c.size, c.elapsedMs * 1'000'000), c.next) << c.size << " " << c.elapsedMs;
    }
}

} // namespace

// What was typed into the find field before a document came (Ctrl+F right
// after opening a large file) is counted in that document once it is shown.
TEST_F(NativeEditorTest, TheFindCountFollowsTheDocumentThatCame)
{
    write(QStringLiteral("a.md"), QByteArray("# A\n"));
    write(QStringLiteral("b.md"), QByteArray("beta, then beta again\n"));
    workspaceParts(*model).editorTabs.openFile(url(QStringLiteral("a.md")));
    makeEditor();
    settle();
    editor->findBar()->present(false);
    QTest::keyClicks(editor->findBar()->searchField(), QStringLiteral("beta"));
    EXPECT_EQ(editor->findBar()->statusText(), QStringLiteral("No matches"));
    select(QStringLiteral("b.md"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->findBar()->statusText() == QStringLiteral("2 matches"); }, 10000))
        << editor->findBar()->statusText().toStdString();
    EXPECT_EQ(editor->findBar()->searchField()->text(), QStringLiteral("beta"));
}
