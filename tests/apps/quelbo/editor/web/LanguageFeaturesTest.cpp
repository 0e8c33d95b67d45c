// How the web editor words and routes language answers, and the references popover.
#include "FakeEditorWorkspace.h"

#include "apps/quelbo/editor/native/QuelboNativeReferencesPopover.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Coordinator = QuelboACEEditorCoordinator;
using Result = QuelboHelperWire::LanguageFeatureResult;

Result answer(bool ok)
{
    Result result;
    result.ok = ok;
    return result;
}

TEST(LanguageFeatures, FallbackTable)
{
    QuelboHelperWire::LanguageDefinition place{"/p/a.py", std::nullopt, 3, 1};
    Result withDefinition = answer(true);
    withDefinition.definitions = {place};
    Result blankHover = answer(true);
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

    Coordinator::LanguageRequest rename;
    rename.feature = "rename";
    Result renamed = answer(true);
    renamed.changedFiles = {{"/p/a.py", std::nullopt, 3}, {"/p/b.py", std::nullopt, 1}};
    EXPECT_EQ(Coordinator::languageResultText(rename, renamed), "Renamed to symbol\n4 edits across 2 files");
    rename.newName = "total";
    EXPECT_EQ(Coordinator::languageResultText(rename, renamed), "Renamed to total\n4 edits across 2 files");
    EXPECT_EQ(Coordinator::languageResultText(rename, answer(true)),
              "No rename edits were returned. The symbol may not be renameable.");

    EXPECT_EQ(Coordinator::languageFailureMessage("hover", {"The bundled Pyright language server is unavailable.", true}),
              "Quick Documentation could not be answered.\nThe bundled Pyright language server is unavailable.\n"
              "Install pyright or basedpyright in the project environment, or install Quelbo Helper, to use project language features.");
    EXPECT_EQ(Coordinator::languageFailureMessage("format", {"broken", false}), "Language request could not be answered.\nbroken");
}

TEST(LanguageFeatures, RequestsAreFormedFromTheMessage)
{
    FakeEditorWorkspace workspace;
    EXPECT_FALSE(Coordinator::languageRequest({{"feature", "hover"}}, &workspace).has_value()) << "no selected file, no request";
    workspace.selected = QUrl::fromLocalFile("/p/a.py");
    workspace.project = QUrl::fromLocalFile("/p");
    workspace.helper = true;
    const QByteArray content = QString("é = 1").toUtf8().toBase64();
    auto request = Coordinator::languageRequest(
        {{"feature", "completions"}, {"line", 12.9}, {"column", "3"}, {"content", QString::fromLatin1(content)}, {"requestID", "r7"}},
        &workspace);
    ASSERT_TRUE(request.has_value());
    EXPECT_TRUE(request->isCompletion);
    EXPECT_EQ(request->feature, "completions");
    EXPECT_EQ(request->line, 12);
    EXPECT_EQ(request->column, 0) << "a text is not a number";
    EXPECT_EQ(request->content, "é = 1");
    EXPECT_EQ(request->requestID, "r7");
    EXPECT_TRUE(request->useHelper);
    request = Coordinator::languageRequest({{"feature", "hover"}, {"content", "%%%"}}, &workspace);
    EXPECT_EQ(request->content, "") << "content that is not Base64 counts as empty";
}

TEST(LanguageFeatures, ARenameSavesFirstAndALateReplyAfterTypingAsksTheUser)
{
    FakeEditorWorkspace workspace;
    workspace.selected = QUrl::fromLocalFile("/p/a.py");
    Coordinator coordinator(&workspace);
    Coordinator::LanguageRequest request;
    request.feature = "rename";
    request.fileURL = *workspace.selected;
    request.revisionAfterSave = workspace.revision;
    Result renamed = answer(true);
    renamed.changedFiles = {{"/p/a.py", std::nullopt, 2}};

    ++workspace.revision; // the user typed while the answer was on its way
    coordinator.loadedURL = workspace.selected;
    coordinator.presentLanguageResult(request, renamed);
    EXPECT_EQ(workspace.changedOnDisk, QList<QUrl>{*workspace.selected});
    EXPECT_TRUE(coordinator.loadedURL.has_value()) << "no silent reload over the typing";
    EXPECT_EQ(workspace.treeRefreshes, 1);

    workspace.saveSucceeds = false;
    Coordinator::LanguageRequest unsaved = request;
    unsaved.revisionAfterSave.reset();
    QSignalSpy finished(&coordinator, &Coordinator::languageRequestFinished);
    coordinator.runProjectLanguageRequest(unsaved);
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, 5000));
    EXPECT_EQ(workspace.saves, 1) << "the rename asks for a save before anything else";
}

TEST(LanguageFeatures, DefinitionsOpenAtLineOneOrMore)
{
    FakeEditorWorkspace workspace;
    workspace.selected = QUrl::fromLocalFile("/p/a.py");
    Coordinator coordinator(&workspace);
    Coordinator::LanguageRequest request;
    request.feature = "definition";
    request.fileURL = *workspace.selected;
    Result found = answer(true);
    found.definitions = {{"/p/b.py", std::nullopt, 0, 4}};
    coordinator.presentLanguageResult(request, found);
    ASSERT_EQ(workspace.opened.size(), 1);
    EXPECT_EQ(workspace.opened[0], (std::pair<QUrl, qint64>{QUrl::fromLocalFile("/p/b.py"), 1}));

    workspace.selected = QUrl::fromLocalFile("/p/other.py");
    coordinator.presentLanguageResult(request, found);
    EXPECT_EQ(workspace.opened.size(), 1) << "an answer for a file no longer shown is dropped";
}

TEST(ReferencesPopover, SizesTitlesAndClicks)
{
    const struct {
        qsizetype count;
        int height;
    } sizes[] = {{0, 150}, {1, 150}, {2, 162}, {7, 402}, {8, 420}, {20, 420}};
    for (const auto &c : sizes)
        EXPECT_EQ(QuelboNativeReferencesPopover::popoverSize(c.count), QSize(470, c.height)) << c.count;

    const QuelboHelperWire::LanguageDefinition bare{"/home/u/proj/pkg/mod.py", std::nullopt, 0, 0};
    EXPECT_EQ(QuelboNativeReferencesPopover::rowTitle(bare), "mod.py");
    EXPECT_EQ(QuelboNativeReferencesPopover::rowLocation(bare), "Line 1, column 1");
    EXPECT_EQ(QuelboNativeReferencesPopover::rowAccessibleName(bare), "Open /home/u/proj/pkg/mod.py, line 1");
    const QuelboHelperWire::LanguageDefinition relative{"/home/u/proj/pkg/mod.py", QString("pkg/mod.py"), 12, 5};
    EXPECT_EQ(QuelboNativeReferencesPopover::rowTitle(relative), "pkg/mod.py");
    EXPECT_EQ(QuelboNativeReferencesPopover::rowAccessibleName(relative), "Open pkg/mod.py, line 12");

    QList<std::pair<QUrl, qint64>> revealed;
    QuelboNativeReferencesPopover popover({bare, relative}, [&](const QUrl &url, qint64 line) { revealed.append({url, line}); },
                                          QuelboInk::fromPalette(QuelboAppThemes::palette(QuelboAppTheme::midnight)));
    popover.show();
    popover.activate(0);
    ASSERT_EQ(revealed.size(), 1);
    EXPECT_EQ(revealed[0], (std::pair<QUrl, qint64>{QUrl::fromLocalFile("/home/u/proj/pkg/mod.py"), 1}));
    EXPECT_FALSE(popover.isVisible()) << "a click closes the popover";
}

TEST(ReferencesPopover, AClickAfterTheEditorWentAwayOpensNothing)
{
    FakeEditorWorkspace workspace;
    auto *coordinator = new Coordinator(&workspace);
    QWidget anchor;
    anchor.resize(300, 200);
    anchor.show();
    QPointer<Coordinator> weak(coordinator);
    auto *popover = QuelboNativeReferencesPopover::present(&anchor, QRect(10, 10, 1, 16),
                                                           {{"/p/a.py", std::nullopt, 3, 1}}, [weak, &workspace](const QUrl &url, qint64 line) {
                                                               if (weak)
                                                                   workspace.openFile(url, line);
                                                           });
    delete coordinator;
    popover->activate(0);
    EXPECT_TRUE(workspace.opened.isEmpty());
}

} // namespace
