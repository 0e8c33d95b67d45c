// The engine setting with real windows' models, and the gutter's geometry.
#include "CodeEditorFixture.h"

#include "apps/quelbo/workspace/viewkit/QuelboEditorEngineManager.h"
#include "apps/quelbo/foundation/QuelboEditorSettings.h"

#include <QFontInfo>
#include <QTextBlock>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

TEST_F(NativeEditorTest, EngineSettingReadsOnlyTheExactNativeText)
{
    // The match is exact and case-sensitive: "Native" and an empty value fall back to ace. Each
    // value gets a new manager, so no earlier choice carries over.
    for (const auto &[stored, engine] : std::initializer_list<std::pair<QString, QuelboEditorEngine>>{
             {QStringLiteral("native"), QuelboEditorEngine::native},
             {QStringLiteral("Native"), QuelboEditorEngine::ace},
             {QString(), QuelboEditorEngine::ace},
             {QStringLiteral("ace"), QuelboEditorEngine::ace}}) {
        defaults.setValue(QuelboEditorEngineManager::defaultsKey, stored);
        EXPECT_EQ(QuelboEditorEngineManager(&defaults, &registry).selectedEngine(), engine) << qPrintable(stored);
    }
}

TEST_F(NativeEditorTest, EngineSwitchSavesEveryDirtyWindowFirst)
{
    defaults.setValue(QuelboEditorEngineManager::defaultsKey, QJsonValue());
    QuelboEditorEngineManager manager(&defaults, &registry);
    write(QStringLiteral("s.py"), QByteArray("a = 1\n"));
    makeEditor();
    select(QStringLiteral("s.py"));
    registry.activate(model.session.get());
    QTest::keyClicks(&view(), QStringLiteral("#"));
    ASSERT_TRUE(workspaceParts(*model).documentState.isDirty());

    // The switch isn't finished on return: the unsaved window is saved first, and isSwitching
    // stays true until that ends in the event loop, which QTRY_VERIFY keeps running. The ace
    // request made meanwhile isn't queued for later, so native is the engine at the end.
    manager.switchEngine(QuelboEditorEngine::native);
    EXPECT_TRUE(manager.isSwitching());
    manager.switchEngine(QuelboEditorEngine::ace); // dropped while switching
    QTRY_VERIFY(!manager.isSwitching());
    EXPECT_EQ(manager.selectedEngine(), QuelboEditorEngine::native);
    EXPECT_EQ(defaults.string(QuelboEditorEngineManager::defaultsKey), QStringLiteral("native"));
    EXPECT_EQ(read(QStringLiteral("s.py")), QByteArray("#a = 1\n"));

    // A save that fails keeps the engine.
    QTest::keyClicks(&view(), QStringLiteral("#"));
    // A folder standing at the file's path makes the save fail. The stored setting then has to
    // stay native along with the manager's own choice.
    QFile::remove(file(QStringLiteral("s.py")));
    QDir().mkpath(file(QStringLiteral("s.py")));
    manager.switchEngine(QuelboEditorEngine::ace);
    QTRY_VERIFY(!manager.isSwitching());
    EXPECT_EQ(manager.selectedEngine(), QuelboEditorEngine::native);
    EXPECT_EQ(defaults.string(QuelboEditorEngineManager::defaultsKey), QStringLiteral("native"));
}

TEST(LineNumberRulerTest, WidthGrowsWithTheDigitsOfTheLineCount)
{
    // Room is kept for at least three digits, so 0 and 999 lines both give 80. Each further digit
    // adds 8: 1000 lines have four digits and give 88, 10000 have five and give 96.
    for (const auto &[lines, width] : std::initializer_list<std::pair<qsizetype, double>>{
             {0, 80}, {999, 80}, {1000, 88}, {9999, 88}, {10000, 96}}) {
        EXPECT_EQ(QuelboLineNumberRulerView::thickness(lines), width) << lines;
    }
}

TEST(LineNumberRulerTest, NumbersAndTheirRoomGrowWithALargeText)
{
    // The widths fit 56 plus the digits times the room for one, with 80 as the least. With
    // 18-pixel numbers, 99 lines give 56 + 2 * 14 = 84 and 10000 lines give 56 + 5 * 14 = 126;
    // with 15-pixel numbers, 999 lines give 56 + 3 * 11 = 89.
    const struct {
        int text, numbers;
        qsizetype lines;
        double width;
    } cases[] = {
        {0, 11, 999, 80},   {14, 11, 999, 80},   {16, 11, 99999, 96}, // the usual sizes keep the usual gutter
        {21, 15, 999, 89},  {25, 18, 999, 98},   {25, 18, 99, 84},    // 11, then 14 points a digit
        {25, 18, 10000, 126},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(QuelboLineNumberRulerView::numberPixels(c.text), c.numbers) << c.text;
        EXPECT_EQ(QuelboLineNumberRulerView::thickness(c.lines, c.numbers), c.width) << c.text << " px, " << c.lines << " lines";
    }
}

TEST(LineNumberRulerTest, APointBetweenTwoRectanglesGoesToTheNearerMiddleAndTheUpperOnATie)
{
    // The rectangles overlap from y 10 to 14, with their middles at 7 and 17. A point at y 11 is 4
    // from the first and 6 from the second, at 13 the reverse, and at 12 it is 5 from both. QHash
    // has no fixed order, so the tie can't be left to whichever rectangle comes first.
    const QHash<qint64, QRectF> rects{{1, QRectF(0, 0, 15, 14)}, {2, QRectF(0, 10, 15, 14)}};
    EXPECT_EQ(QuelboLineNumberRulerView::lineAt(rects, {5, 11}), 1);
    EXPECT_EQ(QuelboLineNumberRulerView::lineAt(rects, {5, 13}), 2);
    EXPECT_EQ(QuelboLineNumberRulerView::lineAt(rects, {5, 12}), 1);
    EXPECT_EQ(QuelboLineNumberRulerView::lineAt(rects, {15, 5}), std::nullopt); // right edge is outside
}

TEST_F(NativeEditorTest, TheEmptyLineAfterAFinalLineBreakHasNoNumber)
{
    for (const auto &[text, lines] : std::initializer_list<std::pair<QByteArray, QList<qint64>>>{
             {"a\nb", {1, 2}}, {"a\nb\n", {1, 2}}, {"a\n\n", {1, 2}}, {"", {}}, {"\n", {1}}}) {
        write(QStringLiteral("r.py"), text);
        if (!editor)
            makeEditor();
        // From the second case on r.py is already selected, so going to another file and back
        // makes the editor show the text just written.
        select(QStringLiteral("other.py"));
        select(QStringLiteral("r.py"));
        QuelboLineNumberRulerView &gutter = *editor->gutterView();
        gutter.recomputeHitRects();
        QList<qint64> shown = gutter.visibleBreakpointHitRects.keys();
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, lines) << text.constData();
    }
}

TEST_F(NativeEditorTest, GutterClicksRouteByAreaAndShowTheConditionEditor)
{
    write(QStringLiteral("test_g.py"), QByteArray("def test_a():\n    assert True\n"));
    makeEditor();
    select(QStringLiteral("test_g.py"));
    QuelboLineNumberRulerView &gutter = *editor->gutterView();
    QStringList runs;
    QObject::connect(editor.get(), &QuelboCodeEditorWidget::testRunRequested, [&](const QString &id) { runs << id; });
    gutter.recomputeHitRects();
    // The clicks below share this height and differ in x alone, so x decides what they do: 35 runs
    // the test, 20 folds and 8 is the breakpoint column.
    const double mid = gutter.visibleBreakpointHitRects.value(1).center().y();
    gutter.click({35, mid});
    EXPECT_EQ(runs, QStringList{QStringLiteral("test_g.py::test_a")});
    gutter.click({20, mid}); // the fold area is 13 wide beside a test
    EXPECT_TRUE(gutter.foldedLines.contains(1));
    gutter.click({20, mid});
    EXPECT_FALSE(gutter.foldedLines.contains(1));

    // A secondary click sets the breakpoint as well as opening its popup. A condition of blanks is
    // stored as none, and the later one loses its outer blanks.
    gutter.secondaryClick({8, mid});
    EXPECT_EQ(workspaceParts(*model).bookmarksModel.breakpointLines(url(QStringLiteral("test_g.py"))), (QList<qint64>{1}));
    ASSERT_TRUE(gutter.breakpointPopup);
    auto *popover = gutter.breakpointPopup.data();
    popover->conditionField()->setText(QStringLiteral("   "));
    popover->saveCondition();
    EXPECT_TRUE(workspaceParts(*model).bookmarksModel.breakpointConditions(url(QStringLiteral("test_g.py"))).isEmpty());
    gutter.secondaryClick({8, mid});
    gutter.breakpointPopup->conditionField()->setText(QStringLiteral(" x > 1 "));
    gutter.breakpointPopup->saveCondition();
    EXPECT_EQ(workspaceParts(*model).bookmarksModel.breakpointConditions(url(QStringLiteral("test_g.py"))).value(1), QStringLiteral("x > 1"));
}

} // namespace

namespace {

// The rows a line's text occupies on screen, in the gutter's coordinates:
// from the top of its first row to the bottom of that row.
std::pair<int, int> textRowOf(QuelboCodeEditorView &view, QWidget &gutter, int line)
{
    // Block numbers start at 0 and lines at 1. The cursor stands at the start of the block, so in
    // a wrapped line this is the first row.
    const QRect caret = view.cursorRect(QTextCursor(view.document()->findBlockByNumber(line - 1)));
    // The text and the gutter are separate widgets, so both positions are taken to the window's
    // coordinates before they are subtracted.
    const int top = view.viewport()->mapTo(view.window(), caret.topLeft()).y() - gutter.mapTo(view.window(), QPoint(0, 0)).y();
    return {top, top + caret.height()};
}

// The vertical extent of the breakpoint dot's red in the gutter, or none.
std::optional<std::pair<int, int>> redDotRows(QWidget &gutter)
{
    // The image is in device pixels, so positions are scaled by its ratio: at a ratio of 2, x runs
    // from 10 to 21 and image row 31 is reported as row 15.
    const QImage image = gutter.grab().toImage();
    std::optional<std::pair<int, int>> rows;
    const qreal ratio = image.devicePixelRatio();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = int(5 * ratio); x < int(11 * ratio); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 110 && c.blue() < 110) {
                const int row = int(y / ratio);
                // Rows come from top to bottom, so the first stays fixed and the last moves down.
                // Red on two lines would give one long span, which the caller's limits would then
                // reject.
                rows = rows ? std::pair{rows->first, row} : std::pair{row, row};
                break;
            }
        }
    }
    return rows;
}

} // namespace

// A click beside a line's text toggles that line's breakpoint, and its dot is
// drawn beside that line, however the lines above are wrapped, folded, sized
// or scrolled.
TEST_F(NativeEditorTest, AGutterClickTogglesAndDrawsTheBreakpointOfTheLineBesideIt)
{
    struct Case {
        const char *name;
        int fontSize;
        int scroll;
        bool foldAbove;
        bool typeIntoWrappedLine = false; // one more row, laid out by the editor's own one-line path
    };
    // One editor goes through the cases in turn, so text typed in one stays for the next. The
    // typing cases therefore come last.
    const QList<Case> cases{
        {"at the top", 14, 0, false},         {"one row down", 14, 1, false},
        {"inside the wrapped line", 14, 3, false}, {"past the wrapped line", 14, 9, false},
        {"a fold above", 14, 0, true},         {"a fold above, scrolled", 14, 2, true},
        {"small type", 8, 0, false},           {"small type, scrolled", 8, 4, false},
        {"typed into the wrapped line", 14, 0, false, true}, {"typed into it, scrolled", 14, 2, false, true},
    };
    QString text = QStringLiteral("def f():\n    a = 1\n    return a\n");                 // lines 1-3, a fold
    text += QStringLiteral("message = '") + QStringLiteral("wrap ").repeated(60) + QStringLiteral("'\n"); // line 4
    text += QStringLiteral("emoji = '\U0001F40D\U0001F680'\ncjk = '\u6F22\u5B57'\n");      // lines 5-6, taller glyphs
    for (int i = 7; i <= 60; ++i)
        text += QStringLiteral("value_%1 = %1\n").arg(i);
    write(QStringLiteral("g.py"), text.toUtf8());
    const QuelboEditorSettings before = QuelboEditorSettingsStore::shared().settings();
    makeEditor();
    select(QStringLiteral("g.py"));
    QuelboLineNumberRulerView &gutter = *editor->gutterView();

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QuelboEditorSettings settings = before;
        settings.fontSize = c.fontSize;
        QuelboEditorSettingsStore::shared().setSettings(settings);
        settle();
        // The fold carries over from the case before, so it is toggled only where it differs from
        // what this case wants.
        if (c.foldAbove != gutter.foldedLines.contains(1))
            coordinator().toggleFold(1);
        if (c.typeIntoWrappedLine) {
            const QTextBlock wrapped = view().document()->findBlockByNumber(3);
            const int rows = wrapped.layout()->lineCount();
            view().setTextCursor(QTextCursor(view().document()->findBlock(wrapped.position() + 20)));
            // Typing goes on until the line takes one more row. The cap of 200 words turns a line
            // that doesn't grow into a failed assertion instead of an endless loop.
            for (int i = 0; i < 200 && view().document()->findBlockByNumber(3).layout()->lineCount() == rows; ++i)
                QTest::keyClicks(&view(), QStringLiteral("more "));
            ASSERT_GT(view().document()->findBlockByNumber(3).layout()->lineCount(), rows);
        }
        // Scrolling comes after the font, fold and typing, which change the layout it applies to,
        // and the hit rectangles are computed once the view has settled.
        view().verticalScrollBar()->setValue(c.scroll);
        settle();
        gutter.recomputeHitRects();
        QList<qint64> lines = gutter.visibleBreakpointHitRects.keys();
        std::sort(lines.begin(), lines.end());
        ASSERT_GE(lines.size(), 6);
        for (const qint64 line : lines.mid(0, 10)) {
            const auto [top, bottom] = textRowOf(view(), gutter, int(line));
            if (top < 0 || bottom > gutter.height())
                continue; // partly scrolled out
            // The height comes from the drawn text and not from the hit rectangles, so rectangles
            // that have drifted from the text are caught. Comparing the full list also shows a
            // breakpoint set on a neighbour.
            gutter.click(QPointF(8, (top + bottom) / 2.0));
            ASSERT_EQ(workspaceParts(*model).bookmarksModel.breakpointLines(url(QStringLiteral("g.py"))), QList<qint64>{line}) << "clicked beside line " << line;
            settle();
            const auto dot = redDotRows(gutter);
            ASSERT_TRUE(dot) << "no dot drawn for line " << line;
            EXPECT_TRUE(dot->first >= top && dot->second < bottom)
                << "line " << line << " is at rows " << top << "-" << bottom << ", its dot at " << dot->first << "-" << dot->second;
            // The second click clears the breakpoint, so the next line starts without a dot.
            gutter.click(QPointF(8, (top + bottom) / 2.0));
            ASSERT_TRUE(workspaceParts(*model).bookmarksModel.breakpointLines(url(QStringLiteral("g.py"))).isEmpty());
        }
    }
    // The shared settings outlive this test, so the old font size is put back for those that
    // follow.
    QuelboEditorSettingsStore::shared().setSettings(before);
}

// With the largest text the gutter's numbers grow with it and keep clear of
// the markers beside them; the usual sizes keep the usual numbers.
TEST_F(NativeEditorTest, TheGutterNumbersGrowWithTheTextSize)
{
    QString text;
    for (int i = 1; i <= 120; ++i)
        text += QStringLiteral("value_%1 = %1\n").arg(i);
    write(QStringLiteral("n.py"), text.toUtf8());
    const QuelboEditorSettings before = QuelboEditorSettingsStore::shared().settings();
    makeEditor();
    select(QStringLiteral("n.py"));
    QuelboLineNumberRulerView &gutter = *editor->gutterView();
    QMap<int, int> numberPixels;
    for (const int size : {14, 25}) {
        SCOPED_TRACE(size);
        QuelboEditorSettings settings = before;
        settings.fontSize = size;
        QuelboEditorSettingsStore::shared().setSettings(settings);
        settle();
        numberPixels[size] = gutter.numberFont().pixelSize();
        // The run-test triangle ends 41 pixels in; numbers stand 9 from the edge.
        const double widest = QFontMetricsF(gutter.numberFont()).horizontalAdvance(QStringLiteral("120"));
        // The digits have the gutter's width less 50 pixels: a gutter of 80 leaves them 30, and
        // one of 98 leaves 48.
        EXPECT_LE(41 + widest, gutter.width() - 9) << "a " << gutter.width() << " px gutter";
    }
    EXPECT_EQ(numberPixels[14], QuelboLineNumberRulerView::leastNumberPixels);
    EXPECT_GE(numberPixels[25], 17);
    QuelboEditorSettingsStore::shared().setSettings(before);
}

// The text size setting draws the same size in both editors: the web editor
// takes it as CSS pixels, so the native editor counts one point to one pixel.
TEST_F(NativeEditorTest, TheTextSizeSettingIsDrawnInPixelsAsInTheWebEditor)
{
    write(QStringLiteral("s.py"), "x = 1\n");
    const QuelboEditorSettings before = QuelboEditorSettingsStore::shared().settings();
    makeEditor();
    select(QStringLiteral("s.py"));
    for (const int size : {9, 13, 18}) {
        SCOPED_TRACE(size);
        QuelboEditorSettings settings = before;
        settings.fontSize = size;
        QuelboEditorSettingsStore::shared().setSettings(settings);
        settle();
        // QFontInfo gives the size of the font in use, where QFont::pixelSize would be -1 for a
        // font set in points. The document's default font and the view's own are separate, so each
        // is checked.
        EXPECT_EQ(QFontInfo(view().document()->defaultFont()).pixelSize(), size);
        EXPECT_EQ(QFontInfo(view().font()).pixelSize(), size);
    }
    QuelboEditorSettingsStore::shared().setSettings(before);
}
