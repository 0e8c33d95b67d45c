// The native editor shown a place with a length (a search result): the
// occurrence is selected, in the file shown and in one it loads for it.
#include "CodeEditorFixture.h"
#include "tests/apps/quelbo/workspace/WorkspaceTestParts.h"

using Range = QuelboTextRange;

TEST_F(NativeEditorTest, ARevealWithALengthSelectsTheOccurrence)
{
    write(QStringLiteral("r.py"), "x = 1\ny = compute(total)\n");
    write(QStringLiteral("s.py"), "a = 1\nb = 2\nvalue = helper(PRINTER)\n");
    makeEditor();
    select(QStringLiteral("r.py"));
    workspaceParts(*model).editorBridge.reveal(url(QStringLiteral("r.py")), 2, 13, 5);
    EXPECT_EQ(view().selectedRange(), (Range{6 + 12, 5}));
    EXPECT_EQ(view().textCursor().selectedText(), QStringLiteral("total"));

    workspaceParts(*model).editorBridge.reveal(url(QStringLiteral("s.py")), 3, 16, 7);
    EXPECT_EQ(coordinator().loadedURL, url(QStringLiteral("s.py")));
    EXPECT_EQ(view().textCursor().selectedText(), QStringLiteral("PRINTER"));

    // A length past the line's end stops at it; a later plain move selects nothing.
    workspaceParts(*model).editorBridge.reveal(url(QStringLiteral("s.py")), 1, 5, 40);
    EXPECT_EQ(view().textCursor().selectedText(), QStringLiteral("1"));
    workspaceParts(*model).editorBridge.reveal(url(QStringLiteral("s.py")), 2, 1);
    EXPECT_EQ(view().selectedRange().length, 0);
}
