// The plain mode of the native editor: a file with very long lines is shown
// with those lines cut into pieces, and nothing that leaves the editor (the
// model's text, the saved bytes, copies, find, line and column) ever carries
// a cut.
#include "CodeEditorFixture.h"
#include "apps/quelbo/editor/native/QuelboCodeEditorFindBar.h"
#include "support/EventLoopProbe.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTextBlock>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

using Range = QuelboTextRange;

// A minified line long enough for the plain mode, and a short line after it.
QByteArray longLineFile() { return oneLineJson(25'000) + "\nnext = 1\n"; }

class PlainModeTest : public NativeEditorTest {
protected:
    void save()
    {
        bool saved = false;
        workspaceParts(*model).documentSaving.saveSelectedFile(false, [&] { saved = true; });
        QTRY_VERIFY_WITH_TIMEOUT(saved, 30000);
    }
    const QuelboPieceMap &pieces() const { return view().pieceMap(); }
};

// Each edit, made with the keys a user presses, changes the file's text by
// exactly that edit, wherever it falls against a cut; undo gives the file's
// text and the cuts back as they were.
TEST_F(PlainModeTest, EditsAroundCutsChangeOnlyTheFileTextTheyTouch)
{
    const QString original = QString::fromUtf8(longLineFile());
    write(QStringLiteral("data.json"), original.toUtf8());
    makeEditor();
    select(QStringLiteral("data.json"));
    ASSERT_TRUE(coordinator().isPlainMode());
    ASSERT_GE(pieces().cuts().size(), 5);
    const QuelboPieceMap loaded = pieces();
    ASSERT_EQ(coordinator().text(), original);
    // The second cut, so that pieces lie on both sides of it.
    const qsizetype cut = loaded.cuts()[1];
    const qsizetype fileCut = loaded.fileOffset(cut);

    struct Case {
        const char *what;
        Range selection; // shown
        std::function<void(QuelboCodeEditorView &)> keys;
        Range replaced;  // in the file
        QString replacement;
    };
    const auto type = [](const QString &typed) { return [typed](QuelboCodeEditorView &v) { QTest::keyClicks(&v, typed); }; };
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return [key, modifiers](QuelboCodeEditorView &v) { QTest::keyClick(&v, key, modifiers); };
    };
    const qsizetype middle = cut - 700;
    const QList<Case> cases = {
        {"type inside a piece", {middle, 0}, type("XY"), {loaded.fileOffset(middle), 0}, "XY"},
        {"type at the end of a piece", {cut, 0}, type("X"), {fileCut, 0}, "X"},
        {"type at the start of a piece", {cut + 1, 0}, type("X"), {fileCut, 0}, "X"},
        {"Return at a cut", {cut + 1, 0}, press(Qt::Key_Return), {fileCut, 0}, "\n"},
        {"Backspace after a cut", {cut + 1, 0}, press(Qt::Key_Backspace), {fileCut - 1, 1}, ""},
        {"Delete before a cut", {cut, 0}, press(Qt::Key_Delete), {fileCut, 1}, ""},
        {"delete across a cut", {cut - 2, 5}, press(Qt::Key_Backspace), {fileCut - 2, 4}, ""},
        {"type over a selection across a cut", {cut - 2, 5}, type("Z"), {fileCut - 2, 4}, "Z"},
        {"paste lines inside a piece", {middle, 0}, press(Qt::Key_V, Qt::ControlModifier), {loaded.fileOffset(middle), 0}, "1\n2\n"},
        {"paste lines at the end of a piece", {cut, 0}, press(Qt::Key_V, Qt::ControlModifier), {fileCut, 0}, "1\n2\n"},
        {"paste lines at the start of a piece", {cut + 1, 0}, press(Qt::Key_V, Qt::ControlModifier), {fileCut, 0}, "1\n2\n"},
        {"paste lines over a selection across a cut", {cut - 2, 5}, press(Qt::Key_V, Qt::ControlModifier), {fileCut - 2, 4}, "1\n2\n"},
    };
    view().setFocus();
    for (const Case &c : cases) {
        QApplication::clipboard()->setText(QStringLiteral("1\n2\n"));
        view().setSelectedRange(c.selection);
        c.keys(view());
        QString expected = original;
        expected.replace(c.replaced.location, c.replaced.length, c.replacement);
        EXPECT_EQ(coordinator().text(), expected) << c.what;
        EXPECT_EQ(workspaceParts(*model).editorBridge.currentText().result().value_or(QString()), expected) << c.what;
        while (view().document()->isUndoAvailable())
            view().undo();
        EXPECT_EQ(coordinator().text(), original) << c.what << ": undone";
        EXPECT_EQ(pieces(), loaded) << c.what << ": the cuts are back as cuts";
        EXPECT_FALSE(workspaceParts(*model).documentState.isDirty()) << c.what;
    }

    // Undone and redone, a deletion across a cut stays exact.
    view().setSelectedRange({cut - 2, 5});
    QTest::keyClick(&view(), Qt::Key_Backspace);
    view().undo();
    view().redo();
    QString deleted = original;
    deleted.remove(fileCut - 2, 4);
    EXPECT_EQ(coordinator().text(), deleted);
    view().undo();
    EXPECT_EQ(coordinator().text(), original);

    // A line break typed where a piece was emptied is a line break.
    view().setSelectedRange({cut + 1, loaded.cuts()[2] - cut - 1});
    QTest::keyClick(&view(), Qt::Key_Backspace);
    QTest::keyClick(&view(), Qt::Key_Return);
    QString emptied = original;
    emptied.replace(fileCut, loaded.fileOffset(loaded.cuts()[2]) - fileCut, QStringLiteral("\n"));
    EXPECT_EQ(coordinator().text(), emptied);
}

// Where two long texts part, for a readable failure.
std::string firstDifference(const QString &actual, const QString &expected)
{
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return QStringLiteral("lengths %1 and %2, first difference at %3: \"%4\" where \"%5\" was expected")
        .arg(actual.size())
        .arg(expected.size())
        .arg(at)
        .arg(actual.mid(std::max<qsizetype>(0, at - 10), 30), expected.mid(std::max<qsizetype>(0, at - 10), 30))
        .toStdString();
}

// A Python module with a generated table on one indented line of 20,000
// characters between short lines, a line above them all.
struct LongLineModule {
    QString header = QStringLiteral("# Generated rows.");
    QString first = QStringLiteral("import json");
    QString table = [] {
        QString line = QStringLiteral("    ROWS = [");
        for (int i = 0; line.size() < 20'000; ++i)
            line += QStringLiteral("{'name': 'item %1', 'size': %1}, ").arg(i);
        return line + u']';
    }();
    QString third = QStringLiteral("    x = 1");
    QString fourth = QStringLiteral("end = 2");
    QString text(const QStringList &lines) const { return header + u'\n' + lines.join(u'\n') + u'\n'; }
    QString whole() const { return text({first, table, third, fourth}); }
    qsizetype tableStart() const { return header.size() + 1 + first.size() + 1; }
};

// The commands that work on the caret's line take the whole file line, never
// the piece the caret is in, and no command writes a cut into the text; undo
// gives back the text and its cuts as they were.
TEST_F(PlainModeTest, LineCommandsTakeTheWholeFileLine)
{
    const LongLineModule module;
    const QString original = module.whole();
    write(QStringLiteral("rows.py"), original.toUtf8());
    makeEditor();
    select(QStringLiteral("rows.py"));
    ASSERT_TRUE(coordinator().isPlainMode());
    const QuelboPieceMap loaded = pieces();
    const qsizetype start = module.tableStart();
    const qsizetype end = start + module.table.size();
    // A caret in the third piece of the table, between a space and "{".
    const qsizetype caret = start + module.table.indexOf(QStringLiteral(", {"), 7000) + 2;
    ASSERT_GT(loaded.shownPosition(caret), loaded.cuts()[1]);
    const qsizetype cut = loaded.cuts()[3];
    const qsizetype fileCut = loaded.fileOffset(cut);
    const qsizetype column = caret - start;

    const auto command = [this](const char *name) { return [this, name] { coordinator().performEditorCommand(QString::fromLatin1(name)); }; };
    const auto keys = [this](QList<std::pair<Qt::Key, Qt::KeyboardModifiers>> presses) {
        return [this, presses] {
            for (const auto &[key, modifiers] : presses)
                QTest::keyClick(&view(), key, modifiers);
        };
    };
    const auto with = [&](qsizetype at, const QString &inserted) { return QString(original).insert(at, inserted); };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const QString table = module.table;
    const QString uncommented = table.mid(4);
    struct Case {
        const char *what;
        Range selection; // in the file
        std::function<void()> act;
        QString expected;
        std::optional<Range> selectionAfter; // in the file
    };
    const QList<Case> cases = {
        {"Toggle Line Comment", {caret, 0}, command("togglecomment"), module.whole().replace(start, 4, QStringLiteral("    # ")), {}},
        {"Duplicate Line", {caret, 0}, command("duplicateSelection"), module.text({module.first, table, table, module.third, module.fourth}), {}},
        {"Move Line Up", {caret, 0}, command("movelinesup"), module.text({table, module.first, module.third, module.fourth}), {}},
        {"Move Line Down", {caret, 0}, command("movelinesdown"), module.text({module.first, module.third, table, module.fourth}), {}},
        {"Join Lines", {caret, 0}, command("joinlines"), module.text({module.first, table + QStringLiteral(" x = 1"), module.fourth}), {}},
        {"Toggle Case across a cut", {fileCut - 20, 40}, command("togglecase"),
         QString(original).replace(fileCut - 20, 40, original.mid(fileCut - 20, 40).toUpper()), {}},
        {"Tab over two lines", {caret, end + 6 - caret}, keys({{Qt::Key_Tab, none}}),
         module.text({module.first, QStringLiteral("    ") + table, QStringLiteral("    ") + module.third, module.fourth}), {}},
        {"Backtab", {caret, 0}, keys({{Qt::Key_Backtab, Qt::ShiftModifier}}), module.text({module.first, uncommented, module.third, module.fourth}), {}},
        {"Return keeps the line's indentation", {caret, 0}, keys({{Qt::Key_Return, none}}), with(caret, QStringLiteral("\n    ")), {}},
        {"Tab goes to the file column's stop", {caret, 0}, keys({{Qt::Key_Tab, none}}), with(caret, QString(4 - column % 4, u' ')), {}},
        {"Backspace after spaces typed at a piece's start", loaded.fileRange({cut + 1, 0}),
         keys({{Qt::Key_Space, none}, {Qt::Key_Space, none}, {Qt::Key_Space, none}, {Qt::Key_Space, none}, {Qt::Key_Backspace, none}}),
         with(fileCut, QStringLiteral("   ")), {}},
        {"Home twice", {caret, 0}, keys({{Qt::Key_Home, none}, {Qt::Key_Home, none}}), original, Range{start, 0}},
        {"End twice", {caret, 0}, keys({{Qt::Key_End, none}, {Qt::Key_End, none}}), original, Range{end, 0}},
        {"Shift+Home twice", {caret, 0}, keys({{Qt::Key_Home, Qt::ShiftModifier}, {Qt::Key_Home, Qt::ShiftModifier}}), original,
         Range{start, caret - start}},
        {"Extend Selection", {caret, 0}, keys({{Qt::Key_Up, Qt::AltModifier}}), original, Range{start, table.size() + 1}},
    };
    view().setFocus();
    for (const Case &c : cases) {
        view().setSelectedRange(pieces().shownRange(c.selection));
        c.act();
        EXPECT_TRUE(coordinator().text() == c.expected) << c.what << ": " << firstDifference(coordinator().text(), c.expected);
        EXPECT_TRUE(workspaceParts(*model).editorBridge.currentText().result().value_or(QString()) == c.expected) << c.what;
        if (c.selectionAfter) {
            EXPECT_EQ(pieces().fileRange(view().selectedRange()), *c.selectionAfter) << c.what;
        }
        // The table is still shown in pieces, whatever the command moved.
        qsizetype longest = 0;
        for (QTextBlock block = view().document()->begin(); block.isValid(); block = block.next())
            longest = std::max<qsizetype>(longest, block.length() - 1);
        EXPECT_LE(longest, 2 * QuelboPieceMap::defaultPieceLength) << c.what;
        while (view().document()->isUndoAvailable())
            view().undo();
        EXPECT_TRUE(coordinator().text() == original) << c.what << ": undone; " << firstDifference(coordinator().text(), original);
        EXPECT_TRUE(pieces() == loaded) << c.what << ": the cuts are back as cuts";
    }
}

// A whole new text handed in (a formatter's output) is cut as a loaded one
// is, is one undo step, and keeps the caret's place in the file.
TEST_F(PlainModeTest, AReplacedTextIsCutAndUndoneWhole)
{
    const QString original = QString::fromUtf8(longLineFile());
    write(QStringLiteral("data.json"), original.toUtf8());
    makeEditor();
    select(QStringLiteral("data.json"));
    ASSERT_TRUE(coordinator().isPlainMode());
    const QuelboPieceMap loaded = pieces();
    view().setSelectedRange({pieces().shownPosition(10'000), 0});
    const QString replaced = QStringLiteral("[0,") + original.mid(1);
    ASSERT_TRUE(coordinator().replaceContentUndoable(replaced).has_value());
    EXPECT_EQ(coordinator().text(), replaced);
    for (QTextBlock block = view().document()->begin(); block.isValid(); block = block.next())
        ASSERT_LE(block.length() - 1, QuelboPieceMap::defaultPieceLength) << "the new line is cut too";
    EXPECT_EQ(pieces().fileOffset(view().selectedRange().location), 10'000);
    view().undo();
    EXPECT_EQ(coordinator().text(), original);
    EXPECT_EQ(pieces(), loaded);
}

// Switching to another tab and back keeps the document as it was: its cuts
// and its undo history, the edit saved on the way without a cut.
TEST_F(PlainModeTest, ATabSwitchKeepsTheCutsAndTheUndo)
{
    autoSave = true;
    const QString original = QString::fromUtf8(longLineFile());
    write(QStringLiteral("data.json"), original.toUtf8());
    write(QStringLiteral("other.py"), QByteArray("x = 1\n"));
    makeEditor();
    select(QStringLiteral("data.json"));
    ASSERT_TRUE(coordinator().isPlainMode());
    const QuelboPieceMap loaded = pieces();
    const qsizetype cut = loaded.cuts()[1];
    view().setFocus();
    view().setSelectedRange({cut + 1, 0});
    QTest::keyClicks(&view(), QStringLiteral("X"));
    const QuelboPieceMap edited = pieces();
    QString expected = original;
    expected.insert(loaded.fileOffset(cut), u'X');
    const auto switchTo = [&](const QString &relative, const QString &text) {
        workspaceParts(*model).editorTabs.openFile(url(relative));
        return QTest::qWaitFor([&] { return workspaceParts(*model).editorBridge.currentText().result().value_or(QString()) == text; }, 10000);
    };
    ASSERT_TRUE(switchTo(QStringLiteral("other.py"), QStringLiteral("x = 1\n")));
    EXPECT_EQ(read(QStringLiteral("data.json")), expected.toUtf8()) << "saved on the switch, without a cut";
    EXPECT_FALSE(coordinator().isPlainMode());
    EXPECT_TRUE(pieces().isEmpty());
    ASSERT_TRUE(switchTo(QStringLiteral("data.json"), expected));
    EXPECT_TRUE(coordinator().isPlainMode());
    EXPECT_EQ(pieces(), edited);
    view().undo();
    EXPECT_EQ(coordinator().text(), original);
    EXPECT_EQ(pieces(), loaded);
}

// Copy, find, go to a line and the status's line and column all speak of the
// file's text; the gutter numbers the file's lines.
TEST_F(PlainModeTest, CopyFindLinesAndColumnsUseTheFileText)
{
    const QString original = QString::fromUtf8(longLineFile());
    write(QStringLiteral("data.json"), original.toUtf8());
    makeEditor();
    select(QStringLiteral("data.json"));
    ASSERT_TRUE(coordinator().isPlainMode());
    const qsizetype cut = pieces().cuts()[1];
    const qsizetype fileCut = pieces().fileOffset(cut);

    view().setSelectedRange({cut - 3, 7});
    view().copy();
    EXPECT_EQ(QApplication::clipboard()->text(), original.mid(fileCut - 3, 6));

    // A match across a cut is found and selected whole.
    const QString needle = original.mid(fileCut - 4, 9);
    editor->findBar()->present(false);
    editor->findBar()->searchField()->setText(needle);
    view().setSelectedRange({0, 0});
    int found = 0;
    for (qsizetype from = 0; (from = original.indexOf(needle, from, Qt::CaseInsensitive)) >= 0; from += needle.size())
        ++found;
    ASSERT_TRUE(editor->findBar()->findNext(false));
    EXPECT_EQ(view().fileTextIn(view().selectedRange()), needle);
    EXPECT_EQ(view().pieceMap().fileRange(view().selectedRange()).location, original.indexOf(needle, 0, Qt::CaseInsensitive));
    EXPECT_EQ(editor->findBar()->statusText(), found == 1 ? QStringLiteral("1 match") : QStringLiteral("%1 matches").arg(found));

    // The status: line 1 at the file's column, on either side of a cut.
    for (const qsizetype shown : {cut, cut + 1, cut + 10}) {
        view().setSelectedRange({shown, 0});
        EXPECT_EQ(workspaceParts(*model).documentState.editorStatus().line, 1) << shown;
        EXPECT_EQ(workspaceParts(*model).documentState.editorStatus().column, pieces().fileOffset(shown) + 1) << shown;
    }
    // An arrow key beside a cut moves by one character of the file.
    view().setFocus();
    for (const auto &[from, key, to] : {std::tuple{cut, Qt::Key_Right, fileCut + 1}, std::tuple{cut + 1, Qt::Key_Left, fileCut - 1},
                                        std::tuple{cut - 1, Qt::Key_Right, fileCut}}) {
        view().setSelectedRange({from, 0});
        QTest::keyClick(&view(), key);
        EXPECT_EQ(pieces().fileOffset(view().selectedRange().location), to) << from;
    }
    view().setSelectedRange({cut, 0});
    QTest::keyClick(&view(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(view().fileTextIn(view().selectedRange()), original.mid(fileCut, 1)) << "Shift extends by the character";

    // Go to a line and column: the second line, and a column past a cut.
    coordinator().moveCaret(2, 3);
    EXPECT_EQ(view().pieceMap().fileOffset(view().selectedRange().location), original.indexOf(u'\n') + 3);
    EXPECT_EQ(workspaceParts(*model).documentState.editorStatus().line, 2);
    EXPECT_EQ(workspaceParts(*model).documentState.editorStatus().column, 3);
    coordinator().moveCaret(1, fileCut + 6);
    EXPECT_EQ(view().pieceMap().fileOffset(view().selectedRange().location), fileCut + 5);
    EXPECT_EQ(workspaceParts(*model).documentState.editorStatus().column, fileCut + 6);

    // The gutter: the line's pieces carry no numbers of their own.
    view().setSelectedRange({view().textLength(), 0});
    view().ensureCursorVisible();
    editor->gutterView()->recomputeHitRects();
    const QList<qint64> numbered = editor->gutterView()->visibleBreakpointHitRects.keys();
    EXPECT_TRUE(numbered.contains(2));
    EXPECT_FALSE(numbered.contains(qint64(view().document()->blockCount()))) << "no number counts the pieces";
}

// The saved bytes keep the file as it was but for the edit: the byte-order
// mark, CR LF endings and a missing final line break, with no cut written.
TEST_F(PlainModeTest, SavingWritesTheEditAndNoCut)
{
    const QByteArray line = oneLineJson(25'000);
    const struct {
        const char *name;
        QByteArray disk, saved;
    } cases[] = {
        {"LF", line + "\nb = 2\n", line + "\n#b = 2\n"},
        {"CR LF, mark, no final break", "\xEF\xBB\xBF" + line + "\r\nb = 2", "\xEF\xBB\xBF" + line + "\r\n#b = 2"},
    };
    makeEditor();
    int row = 0;
    for (const auto &c : cases) {
        const QString name = QStringLiteral("plain%1.json").arg(++row);
        write(name, c.disk);
        select(name);
        ASSERT_TRUE(coordinator().isPlainMode()) << c.name;
        coordinator().moveCaret(2, 1);
        QTest::keyClicks(&view(), QStringLiteral("#"));
        save();
        EXPECT_EQ(read(name), c.saved) << c.name;
    }
}

// The 5.7 MB one-line file opens in pieces, takes typing and saves with only
// the typed characters added.
TEST_F(PlainModeTest, AMegabytesLongLineOpensEditsAndSavesByteForByte)
{
    const QByteArray json = oneLineJson(5'700'000);
    write(QStringLiteral("data.json"), json);
    makeEditor();
    QSignalSpy loaded(&coordinator(), &QuelboCodeEditorController::documentLoaded);
    workspaceParts(*model).editorTabs.openFile(url(QStringLiteral("data.json")));
    ASSERT_TRUE(loaded.wait(60000));
    ASSERT_TRUE(coordinator().isPlainMode());
    EXPECT_GT(view().document()->blockCount(), 1000) << "the line is shown in pieces";
    for (QTextBlock block = view().document()->begin(); block.isValid(); block = block.next())
        ASSERT_LE(block.length() - 1, QuelboPieceMap::defaultPieceLength);
    // No colours and no bracket marks, with the caret beside the opening bracket.
    view().setSelectedRange({1, 0});
    coordinator().highlightNow(true);
    for (QTextBlock block = view().document()->begin(); block.isValid() && block.blockNumber() < 20; block = block.next())
        EXPECT_TRUE(block.layout()->formats().isEmpty()) << block.blockNumber();
    EXPECT_TRUE(view().layerSelections(QuelboCodeEditorView::Layer::brackets).isEmpty());

    const qsizetype at = 3'000'001;
    view().setFocus();
    view().setSelectedRange(view().pieceMap().shownRange({at, 0}));
    QTest::keyClicks(&view(), QStringLiteral("\"k\":0,"));
    save();
    QByteArray expected = json;
    expected.insert(at, "\"k\":0,");
    const QByteArray saved = read(QStringLiteral("data.json"));
    EXPECT_EQ(saved.size(), expected.size());
    EXPECT_TRUE(saved == expected) << "only the typed characters were added";
    EXPECT_FALSE(saved.contains('\n'));
}

} // namespace
