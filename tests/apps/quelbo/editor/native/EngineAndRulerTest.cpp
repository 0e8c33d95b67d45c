// The engine setting with real windows' models, and the gutter's geometry.
#include "NativeEditorFixture.h"

#include "apps/quelbo/editor/native/QuelboEditorEngineManager.h"

namespace {

TEST_F(NativeEditorTest, EngineSettingReadsOnlyTheExactNativeText)
{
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
    registry.activate(model.get());
    QTest::keyClicks(&view(), QStringLiteral("#"));
    ASSERT_TRUE(model->documents().isDirty);

    manager.switchEngine(QuelboEditorEngine::native);
    EXPECT_TRUE(manager.isSwitching());
    manager.switchEngine(QuelboEditorEngine::ace); // dropped while switching
    QTRY_VERIFY(!manager.isSwitching());
    EXPECT_EQ(manager.selectedEngine(), QuelboEditorEngine::native);
    EXPECT_EQ(defaults.string(QuelboEditorEngineManager::defaultsKey), QStringLiteral("native"));
    EXPECT_EQ(read(QStringLiteral("s.py")), QByteArray("#a = 1\n"));

    // A save that fails keeps the engine.
    QTest::keyClicks(&view(), QStringLiteral("#"));
    QFile::remove(file(QStringLiteral("s.py")));
    QDir().mkpath(file(QStringLiteral("s.py")));
    manager.switchEngine(QuelboEditorEngine::ace);
    QTRY_VERIFY(!manager.isSwitching());
    EXPECT_EQ(manager.selectedEngine(), QuelboEditorEngine::native);
    EXPECT_EQ(defaults.string(QuelboEditorEngineManager::defaultsKey), QStringLiteral("native"));
}

TEST(LineNumberRulerTest, WidthGrowsWithTheDigitsOfTheLineCount)
{
    for (const auto &[lines, width] : std::initializer_list<std::pair<qsizetype, double>>{
             {0, 80}, {999, 80}, {1000, 88}, {9999, 88}, {10000, 96}}) {
        EXPECT_EQ(QuelboLineNumberRulerView::thickness(lines), width) << lines;
    }
}

TEST(LineNumberRulerTest, APointBetweenTwoRectanglesGoesToTheNearerMiddleAndTheUpperOnATie)
{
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
    QObject::connect(editor.get(), &QuelboNativeTextEditor::testRunRequested, [&](const QString &id) { runs << id; });
    gutter.recomputeHitRects();
    const double mid = gutter.visibleBreakpointHitRects.value(1).center().y();
    gutter.click({35, mid});
    EXPECT_EQ(runs, QStringList{QStringLiteral("test_g.py::test_a")});
    gutter.click({20, mid}); // the fold area is 13 wide beside a test
    EXPECT_TRUE(gutter.foldedLines.contains(1));
    gutter.click({20, mid});
    EXPECT_FALSE(gutter.foldedLines.contains(1));

    gutter.secondaryClick({8, mid});
    EXPECT_EQ(model->breakpointLines(url(QStringLiteral("test_g.py"))), (QList<qint64>{1}));
    ASSERT_TRUE(gutter.breakpointPopover);
    auto *popover = gutter.breakpointPopover.data();
    popover->conditionField()->setText(QStringLiteral("   "));
    popover->saveCondition();
    EXPECT_TRUE(model->breakpointConditions(url(QStringLiteral("test_g.py"))).isEmpty());
    gutter.secondaryClick({8, mid});
    gutter.breakpointPopover->conditionField()->setText(QStringLiteral(" x > 1 "));
    gutter.breakpointPopover->saveCondition();
    EXPECT_EQ(model->breakpointConditions(url(QStringLiteral("test_g.py"))).value(1), QStringLiteral("x > 1"));
}

} // namespace
