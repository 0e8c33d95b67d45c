// How the web editor words and routes language answers, and the references popover.
#include "EditorModelFixture.h"

#include "apps/quelbo/editor/common/QuelboReferencesPopup.h"
#include "tests/apps/quelbo/editor/EditorModelsOf.h"

#include <QTemporaryDir>
#include <QApplication>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

namespace {

using Coordinator = QuelboACEEditorCoordinator;
using Result = QuelboHelperWire::LanguageFeatureResult;

// Sets nothing but ok, so answer(true) stands for a request that succeeded and found nothing; the
// tests fill in the one field they need.
Result answer(bool ok)
{
    Result result;
    result.ok = ok;
    return result;
}

// An answer that failed needs the fallback, and so does one that succeeded with nothing in it. The
// exception is format, where an empty success counts as done: its row with answer(true) expects
// false, while rename and references with the same answer expect true.
TEST(LanguageFeatures, FallbackTable)
{
    QuelboHelperWire::LanguageDefinition place{"/p/a.py", std::nullopt, 3, 1};
    Result withDefinition = answer(true);
    withDefinition.definitions = {place};
    Result blankHover = answer(true);
    // Whitespace alone is no documentation, so this answer has to be treated like an empty one
    // although the string has three characters.
    blankHover.hover = " \n\t";
    Result hover = answer(true);
    hover.hover = "doc";
    Result completions = answer(true);
    completions.completions = {QuelboHelperWire::LanguageCompletion{"print", {}, {}, {}}};
    const struct {
        const char *feature;
        bool isCompletion;
        Result result;
        bool fallback;
    } cases[] = {
        {"completions", true, answer(true), true},
        {"completion", true, completions, false},
        {"definition", false, answer(false), true},
        {"definition", false, answer(true), true},
        {"definition", false, withDefinition, false},
        {"hover", false, blankHover, true},
        {"hover", false, hover, false},
        {"references", false, answer(true), true},
        {"rename", false, answer(true), true},
        {"format", false, answer(true), false},
        {"format", false, answer(false), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Coordinator::needsToolchainFallback(c.feature, c.isCompletion, c.result), c.fallback) << c.feature;
}

// A failed answer shows the tool's error output if there is some, and the general sentence only
// when that is empty. A successful hover with nothing but blanks gets its own wording.
TEST(LanguageFeatures, PresentationTexts)
{
    Coordinator::LanguageRequest hover;
    hover.feature = "hover";
    Result blank = answer(true);
    blank.hover = "   ";
    EXPECT_EQ(Coordinator::languageResultText(hover, blank), "No documentation found.");
    Result failed = answer(false);
    EXPECT_EQ(Coordinator::languageResultText(hover, failed), "No language result was returned.");
    failed.stderrText = "pyright crashed";
    EXPECT_EQ(Coordinator::languageResultText(hover, failed), "pyright crashed");

    // The flag in the second argument decides whether the installation advice is added: true gives
    // three lines, false gives two. The feature picks the first line, and format has no title of
    // its own here, so it gets the general one.
    EXPECT_EQ(Coordinator::languageFailureMessage("hover", {"The bundled Pyright language server is unavailable.", true}),
              "Quick Documentation could not be answered.\nThe bundled Pyright language server is unavailable.\n"
              "Install pyright or basedpyright in the project environment, or install Quelbo Helper, to use project language features.");
    EXPECT_EQ(Coordinator::languageFailureMessage("format", {"broken", false}), "Language request could not be answered.\nbroken");
}

TEST_F(EditorModelTest, LanguageRequestsAreFormedFromTheMessage)
{
    // No file has been opened at this point, so there is nothing the request could be about. The
    // check has to come before openInModel.
    EXPECT_FALSE(Coordinator::languageRequest({{"feature", "hover"}}, editorModelsOf(*model)).has_value()) << "no selected file, no request";
    const QUrl fileURL = put("a.py", "x = 1\n");
    openInModel(fileURL);
    const QByteArray content = QString("é = 1").toUtf8().toBase64();
    auto request = Coordinator::languageRequest(
        {{"feature", "completions"}, {"line", 12.9}, {"column", "3"}, {"content", QString::fromLatin1(content)}, {"requestID", "r7"}},
        editorModelsOf(*model));
    ASSERT_TRUE(request.has_value());
    EXPECT_TRUE(request->isCompletion);
    EXPECT_EQ(request->feature, "completions");
    EXPECT_EQ(request->fileURL, fileURL);
    EXPECT_EQ(request->projectURL, model->projectURL());
    EXPECT_EQ(request->line, 12);
    EXPECT_EQ(request->column, 0) << "a text is not a number";
    EXPECT_EQ(request->content, "é = 1");
    EXPECT_EQ(request->requestID, "r7");
    EXPECT_FALSE(request->useHelper) << "the Helper is not running";
    request = Coordinator::languageRequest({{"feature", "hover"}, {"content", "%%%"}}, editorModelsOf(*model));
    EXPECT_EQ(request->content, "") << "content that is not Base64 counts as empty";
}

TEST_F(EditorModelTest, DefinitionsOpenAtLineOneOrMore)
{
    const QUrl first = put("a.py", "import b\n");
    const QUrl target = put("b.py", "def f():\n    pass\n");
    openInModel(first);
    Coordinator coordinator(editorModelsOf(*model));
    Coordinator::LanguageRequest request;
    request.feature = "definition";
    request.fileURL = first;
    Result found = answer(true);
    found.definitions = {{target.toLocalFile(), std::nullopt, 0, 4}};
    coordinator.presentLanguageResult(request, found);
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspaceParts(*model).editorTabs.selectedFileURL() == target; }, 10000));
    ASSERT_TRUE(workspaceParts(*model).navigationModel.currentLocation().has_value());
    EXPECT_EQ(workspaceParts(*model).navigationModel.currentLocation()->line, 1);

    openInModel(first);
    request.fileURL = target; // an answer for a file no longer shown
    // The result still points at b.py while a.py is shown. Were the answer accepted, the selection
    // would move to b.py, so an unchanged selection proves that it was dropped.
    coordinator.presentLanguageResult(request, found);
    // Gives an open that was merely queued time to happen, since the check below looks for
    // something that must not occur.
    QTest::qWait(100);
    EXPECT_EQ(workspaceParts(*model).editorTabs.selectedFileURL(), first) << "is dropped";
}

TEST(ReferencesPopup, SizesTitlesLineTextsAndKeys)
{
    const struct {
        // The heights in the middle grow by 48 for each row: 162 for two rows, 162 + 5 * 48 = 402
        // for seven. Eight would give 450 and is held at 420, while one would give 114 and is
        // raised to 150.
        qsizetype count;
        int height;
    } sizes[] = {{0, 150}, {1, 150}, {2, 162}, {7, 402}, {8, 420}, {20, 420}};
    for (const auto &c : sizes)
        EXPECT_EQ(QuelboReferencesPopup::popoverSize(c.count), QSize(470, c.height)) << c.count;

    QTemporaryDir folder;
    const QString path = folder.filePath("mod.py");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Three lines, each with its own difficulty: the first ends in a carriage return and line
        // feed, the second has 20000 characters, the third has blanks on both sides. None of those
        // blanks or line ends may show up in the row's text.
        file.write("import os\r\n" + QByteArray(20000, 'x') + "\n    total = compute(items)  \n");
    }
    // Without a relative path the title falls back to the file name and the accessible name to the
    // full path. Line and column 0 count as 1.
    const QuelboHelperWire::LanguageDefinition bare{path, std::nullopt, 0, 0};
    const QuelboHelperWire::LanguageDefinition relative{path, QString("pkg/mod.py"), 3, 13};
    EXPECT_EQ(QuelboReferencesPopup::rowTitle(bare), "mod.py");
    EXPECT_EQ(QuelboReferencesPopup::rowTitle(relative), "pkg/mod.py");
    EXPECT_EQ(QuelboReferencesPopup::rowAccessibleName(bare), "Open " + path + ", line 1");
    EXPECT_EQ(QuelboReferencesPopup::rowAccessibleName(relative), "Open pkg/mod.py, line 3");
    const struct {
        qint64 line;
        const char *location;
    } lines[] = {
        {0, "Line 1: import os"},
        {1, "Line 1: import os"},
        {3, "Line 3: total = compute(items)"}, // after a line longer than one read
        {4, "Line 4"},                         // past the end
    };
    for (const auto &c : lines) {
        QuelboHelperWire::LanguageDefinition at{path, std::nullopt, c.line, 1};
        EXPECT_EQ(QuelboReferencesPopup::rowLocation(at, QuelboReferencesPopup::lineText(path, c.line)), c.location) << c.line;
    }
    EXPECT_EQ(QuelboReferencesPopup::lineText(folder.filePath("missing.py"), 1), QString());

    struct Revealed {
        QUrl url;
        qint64 line, column;
        bool operator==(const Revealed &) const = default;
    };
    // Shared by the three popovers below, so the expected sizes add up: 1 after the click, 2 after
    // Return, and still 2 after Escape.
    QList<Revealed> revealed;
    const auto reveal = [&](const QUrl &url, qint64 line, qint64 column) { revealed.append({url, line, column}); };
    const auto ink = QuelboChromeColors::fromPalette(QuelboAppThemes::palette(QuelboAppTheme::midnight));
    {
        QuelboReferencesPopup popover({bare, relative}, reveal, ink);
        popover.show();
        popover.activate(0);
        ASSERT_EQ(revealed.size(), 1);
        EXPECT_EQ(revealed[0], (Revealed{QUrl::fromLocalFile(path), 1, 1}));
        EXPECT_FALSE(popover.isVisible()) << "a click closes the popover";
    }
    // The keyboard: the first row has the focus, Down moves, Return opens at the reference's column.
    {
        QuelboReferencesPopup popover({bare, relative}, reveal, ink);
        popover.show();
        QApplication::setActiveWindow(&popover);
        // The keys are sent straight to the row that focusWidget names, so the test has to wait
        // until there is one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return popover.focusWidget() != nullptr; }, 5000));
        QWidget *first = popover.focusWidget();
        QTest::keyClick(first, Qt::Key_Down);
        QWidget *second = popover.focusWidget();
        EXPECT_NE(second, first);
        QTest::keyClick(second, Qt::Key_Down);
        EXPECT_EQ(popover.focusWidget(), second) << "the last row stays";
        QTest::keyClick(second, Qt::Key_Return);
        ASSERT_EQ(revealed.size(), 2);
        EXPECT_EQ(revealed[1], (Revealed{QUrl::fromLocalFile(path), 3, 13}));
        EXPECT_FALSE(popover.isVisible());
    }
    {
        QuelboReferencesPopup popover({bare}, reveal, ink);
        popover.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return popover.focusWidget() != nullptr; }, 5000));
        QTest::keyClick(popover.focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(popover.isVisible());
        EXPECT_EQ(revealed.size(), 2) << "Escape opens nothing";
    }
}

// The callback holds its own QPointer to the coordinator, which turns null on deletion. The
// popover outlives the coordinator here, so a click still reaches the callback, and the null check
// is what keeps the file from being opened.
TEST_F(EditorModelTest, AReferenceClickAfterTheEditorWentAwayOpensNothing)
{
    auto *coordinator = new Coordinator(editorModelsOf(*model));
    QWidget anchor;
    anchor.resize(300, 200);
    anchor.show();
    QPointer<Coordinator> weak(coordinator);
    auto *popover = QuelboReferencesPopup::present(&anchor, QRect(10, 10, 1, 16),
                                                           {{"/p/a.py", std::nullopt, 3, 1}}, [weak, this](const QUrl &url, qint64 line, qint64) {
                                                               if (weak)
                                                                   workspaceParts(*model).editorTabs.openFile(url, line);
                                                           });
    delete coordinator;
    popover->activate(0);
    // Lets any open that was queued by the click run before the selection is checked.
    QTest::qWait(50);
    EXPECT_FALSE(workspaceParts(*model).editorTabs.selectedFileURL().has_value());
}

} // namespace
