// The terminal emulation of the dock: the transcript's escape handling, the
// keys that become bytes, and the size arithmetic of the terminal view.
#include "apps/quelbo/workspace/dock/QuelboInteractiveTerminalView.h"
#include "apps/quelbo/workspace/dock/QuelboTerminalTextView.h"
#include "apps/quelbo/workspace/dock/QuelboTerminalTranscript.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Feeds the pieces in order to one transcript, so a sequence cut off at the end of one piece is
// still open when the next arrives; the split cases below rely on that. No width is set, so the
// transcript keeps the one it was constructed with. Only the text is returned, so these cases say
// nothing directly about the cursor.
QString fed(std::initializer_list<QString> pieces)
{
    QuelboTerminalTranscript transcript;
    for (const QString &piece : pieces)
        transcript.feed(piece);
    return transcript.text();
}
} // namespace

TEST(TerminalTranscript, InterpretsControlCharactersAndSequences)
{
    const QString esc = QStringLiteral("\x1b");
    // An initializer_list does not own its strings. The arrays behind feeds live as long as the
    // cases array because each row is initialised in braces in place; a Case returned from a
    // helper function would point at strings that are gone.
    struct Case {
        const char *name;
        std::initializer_list<QString> feeds;
        QString text;
    };
    // Of the 70 digits 5 are printed, so 65 go with the abandoned sequence, and the final A
    // appears as a letter instead of moving the cursor.
    const QString digits70 = QString(70, u'7');
    // A sequence counts columns from 1, so ESC [3G puts X at index 2 of abcdef and gives abXdef.
    // Erasing the whole line or display also takes the cursor back to the start: hello, ESC [2K
    // and x leave x at column 0. In the erase below case the cursor stands after d, moves up to
    // column 1 of bc and clears from there, which keeps the b and drops the last row.
    const Case cases[] = {
        {"carriage return overwrites", {"abc\rX"}, "Xbc"},
        {"backspace moves without erasing", {"abc\b\bZ"}, "aZc"},
        {"tab at column 0", {"\tx"}, "        x"},
        {"tab from column 2", {"ab\tx"}, "ab      x"},
        {"line feed returns the carriage", {"ab\ncd"}, "ab\ncd"},
        {"erase whole line", {"hello" + esc + "[2Kx"}, "x"},
        {"erase to end of line", {"hello\r" + esc + "[2C" + esc + "[K"}, "he"},
        {"erase to start of line", {"hello\r" + esc + "[3C" + esc + "[1K"}, "   lo"},
        {"colours leave no trace", {esc + "[31mred" + esc + "[0m"}, "red"},
        {"private modes are ignored", {esc + "[?25lok"}, "ok"},
        {"window title ended by BEL", {esc + "]0;title\x07ok"}, "ok"},
        {"window title ended by ST", {esc + "]0;title" + esc + "\\ok"}, "ok"},
        {"erase display", {"a\nb" + esc + "[2Jc"}, "c"},
        {"erase below", {"a\nbc\nd" + esc + "[A" + esc + "[J"}, "a\nb"},
        {"column absolute", {"abcdef" + esc + "[3GX"}, "abXdef"},
        {"column absolute without a number", {"abc" + esc + "[GX"}, "Xbc"},
        {"delete characters", {"abcdef\r" + esc + "[2P"}, "cdef"},
        {"erase characters", {"abcdef\r" + esc + "[2X"}, "  cdef"},
        {"pads a short line", {"abc" + esc + "[7CX"}, "abc       X"},
        {"cursor up and down", {"one\ntwo" + esc + "[AX"}, "oneX\ntwo"},
        {"split sequence", {"ab" + esc, "[", "2", "KX"}, "X"},
        // ncurses programs (top, tput sgr0) end their styling with ESC ( B.
        {"character set designation leaves no trace", {esc + "[m" + esc + "(Bok" + esc + ")0!"}, "ok!"},
        {"character set designation split across feeds", {"a" + esc, "(", "Bb"}, "ab"},
        {"screen alignment test leaves no trace", {esc + "#8ok"}, "ok"},
        {"split surrogate pair", {QString(QChar(0xD83D)), QString(QChar(0xDE00)) + "!"}, QString::fromUtf8("\U0001F600!")},
        {"control sequence of 70 digits is abandoned after 64", {esc + "[" + digits70 + "A"}, QString(5, u'7') + "A"},
        // A pager draws on the alternate screen; when it quits, the shell's
        // screen is back as it was, its cursor where it stood.
        {"a pager's page goes when it quits",
         {"$ git log\n", esc + "[?1049h" + esc + "[?1h" + esc + "=commit 7df2f82\nAuthor: Dev\n:", esc + "[?1049l" + esc + "[?1l", "$ "},
         "$ git log\n$ "},
        {"the alternate screen shows only what was drawn on it", {"prompt$ ", esc + "[?1049hpage one"}, "page one"},
        {"the older mode 47 does the same", {"a", esc + "[?47hpage" + esc + "[?47lb"}, "ab"},
        {"leaving a screen never entered changes nothing", {"a" + esc + "[?1049lb"}, "ab"},
        {"the mode in a list of modes counts", {"a" + esc + "[?1049;25hpage" + esc + "[?25;1049lb"}, "ab"},
    };
    // A mismatch does not stop the loop, so one run reports all failing cases by name.
    for (const Case &c : cases)
        EXPECT_EQ(fed(c.feeds), c.text) << c.name;
}

TEST(TerminalTranscript, WrapsAtTheSessionsWidthAsATerminalDoes)
{
    const QString esc = QStringLiteral("\x1b");
    // Row and column are the cursor after the feed, both counted from 0. They are checked beside
    // the text because the text cannot show where the next character goes: abcd at 4 columns
    // leaves the cursor at 3, not at 4.
    struct Case {
        const char *name;
        int columns;
        QString feed;
        QString text;
        int row;
        int column;
    };
    // The fourth character of a 4 column row leaves the cursor on column 3 with a wrap pending,
    // and the row breaks when the next printable character arrives. A carriage return, backspace
    // or erase in line ends the pending wrap: after abcd a backspace steps from column 3 to 2, so
    // X overwrites c and gives abXd. A style sequence does not end it, so X goes to the next row.
    // In the tab case the first tab reaches column 8 and the second is held at 9, where X lands.
    const Case cases[] = {
        {"no width never wraps", 0, "abcdefgh", "abcdefgh", 0, 8},
        {"a full line keeps the cursor in the last column", 4, "abcd", "abcd", 0, 3},
        {"the next character wraps", 4, "abcdef", "abcd\nef", 1, 2},
        {"carriage return after a full line stays on it", 4, "abcd\rX", "Xbcd", 0, 1},
        {"line feed after a full line adds one line", 4, "abcd\nX", "abcd\nX", 1, 1},
        {"backspace from a full line moves into it", 4, "abcd\bX", "abXd", 0, 3},
        {"styles keep the pending wrap", 4, "abcd" + esc + "[0mX", "abcd\nX", 1, 1},
        {"erase in line ends the pending wrap", 4, "abcd" + esc + "[KX", "abcX", 0, 3},
        // readline's redraw of a wrapped command: back up one row, rewrite.
        {"cursor up onto the wrapped line", 4, "$ echo\r" + esc + "[A" + esc + "[2CX", "$ Xc\nho", 0, 3},
        {"cursor forward stops at the last column", 4, esc + "[99CX", "   X", 0, 3},
        {"column absolute stops at the last column", 4, esc + "[99GX", "   X", 0, 3},
        {"tab stops at the last column", 10, "ab\t\tX", "ab       X", 0, 9},
        {"erase characters ends at the last column", 4, "a" + esc + "[999999X", "a   ", 0, 1},
    };
    for (const Case &c : cases) {
        QuelboTerminalTranscript transcript;
        // The width has to be set before the feed, since rows are broken as the text is written
        // and a later setColumns leaves them as they are.
        transcript.setColumns(c.columns);
        transcript.feed(c.feed);
        EXPECT_EQ(transcript.text(), c.text) << c.name;
        EXPECT_EQ(transcript.cursorRow(), c.row) << c.name;
        EXPECT_EQ(transcript.cursorColumn(), c.column) << c.name;
    }
}

// What the view shows keeps only the program's own line breaks, so a wider
// or narrower view wraps earlier output anew.
TEST(TerminalTranscript, ReadingTextJoinsTheRowsAWrapContinued)
{
    const QString esc = QStringLiteral("\x1b");
    // The cursor here is an index into the reading text, in UTF-16 units, with a line break
    // counted as one: abcdefgh, the break and xy give 8 + 1 + 2 = 11.
    struct Case {
        const char *name;
        QString feed;
        QString reading;
        qsizetype cursor;
    };
    // At 4 columns, $ echo is stored as the rows "$ ec" and "ho". The carriage return, one row up
    // and two columns right put X over the e, and joining the rows gives $ Xcho with the cursor at
    // 3. In the cleared row case abcd and ef start as one line, but clearing the upper row cuts
    // the link, so Z and ef read as two lines and the cursor, at the start of ef, is at 2.
    const Case cases[] = {
        {"a long line is one line", "abcdefghij", "abcdefghij", 10},
        {"its own line breaks stay", "abcdefgh\r\nxy", "abcdefgh\nxy", 11},
        {"a full line then a line feed is no wrap", "abcd\nX", "abcd\nX", 6},
        {"readline's rewrite of a wrapped command", "$ echo\r" + esc + "[A" + esc + "[2CX", "$ Xcho", 3},
        {"a cleared row no longer continues", "abcdef" + esc + "[A" + esc + "[2KZ\n", "Z\nef", 2},
        {"a cleared screen starts anew", "abcdef" + esc + "[2Jxy", "xy", 2},
        {"characters beyond the basic plane count twice", QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"),
         QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"), 10},
    };
    for (const Case &c : cases) {
        QuelboTerminalTranscript transcript;
        transcript.setColumns(4);
        transcript.feed(c.feed);
        EXPECT_EQ(transcript.readingText(), c.reading) << c.name;
        EXPECT_EQ(transcript.readingCursorPosition(), c.cursor) << c.name;
    }
    // A new width changes nothing already written: it was never broken.
    QuelboTerminalTranscript transcript;
    // The first ten letters take three rows at 4 columns (abcd, efgh, ij), the next ten take two
    // at 8 (klmnopqr, st). text() keeps both layouts, while readingText() shows just the one line
    // feed that was fed.
    transcript.setColumns(4);
    transcript.feed(QStringLiteral("abcdefghij\n"));
    transcript.setColumns(8);
    transcript.feed(QStringLiteral("klmnopqrst"));
    EXPECT_EQ(transcript.readingText(), QStringLiteral("abcdefghij\nklmnopqrst"));
    EXPECT_EQ(transcript.text(), QStringLiteral("abcd\nefgh\nij\nklmnopqr\nst"));
}

TEST(TerminalTranscript, KeepsTwoThousandLinesOfScrollback)
{
    QuelboTerminalTranscript transcript;
    // 2500 line feeds make 2501 rows, so the oldest 501 are dropped and the cursor stands on the
    // last row kept, index 1999.
    transcript.feed(QString(2500, u'\n'));
    EXPECT_EQ(transcript.lineCount(), 2000);
    EXPECT_EQ(transcript.cursorRow(), 1999);
    // Erasing the display discards the scrollback as well. One empty row remains rather than none,
    // so the cursor still has a row to stand on.
    transcript.feed(QStringLiteral("\x1b[2J"));
    EXPECT_EQ(transcript.lineCount(), 1);
    EXPECT_EQ(transcript.cursorRow(), 0);
    EXPECT_EQ(transcript.cursorColumn(), 0);
}

// Sequences a program may print to exhaust the window's memory: each asks
// for a line or column billions away. With or without a known width the
// transcript stays within its scrollback and the widest screen.
TEST(TerminalTranscript, HostileMovesAndPaddingStayWithinTheScreen)
{
    const QString esc = QStringLiteral("\x1b");
    // The largest value of a 32 bit int. It can be parsed as an int, but its sum with a cursor
    // already past 0 no longer fits in one, which is why several cases print a character or make a
    // move first.
    const QString far = QStringLiteral("2147483647");
    struct Case {
        const char *name;
        QString feed;
    };
    // If its moves simply added up, the repeated case would ask for 200 x 99999999, close to 20
    // billion rows and as many columns.
    const Case cases[] = {
        {"cursor down two billion lines", "top" + esc + "[2000000000Bbottom"},
        {"cursor down the most an int holds, twice", esc + "[" + far + "B" + esc + "[" + far + "Bx"},
        {"cursor forward two billion columns", "a" + esc + "[" + far + "Cb"},
        {"column absolute two billion", "a" + esc + "[" + far + "Gb"},
        {"erase two billion characters", "a" + esc + "[" + far + "X"},
        {"erase from a far column", esc + "[" + far + "G" + esc + "[" + far + "Xb"},
        {"many far moves in a row", (esc + "[99999999B" + esc + "[99999999C*").repeated(200)},
        {"a number too large for an int", esc + "[99999999999999999999Cx"},
    };
    // 0 stands for no known width and 80 for an ordinary one. The largest int is a width that
    // gives no useful limit, so there the bound has to come from maximumColumns.
    for (const int columns : {0, 80, std::numeric_limits<int>::max()}) {
        for (const Case &c : cases) {
            QuelboTerminalTranscript transcript;
            transcript.setColumns(columns);
            transcript.feed(c.feed);
            EXPECT_LE(transcript.lineCount(), QuelboTerminalTranscript::maximumLines) << c.name << " at " << columns;
            EXPECT_LE(transcript.cursorColumn(), QuelboTerminalTranscript::maximumColumns + 8) << c.name << " at " << columns;
            // No line is padded beyond the widest screen (a few printed
            // characters may follow the far column).
            qsizetype longest = 0;
            // Each row is measured, since the cursor check would miss a row that was padded
            // earlier and then left behind.
            for (const QString &line : transcript.text().split(u'\n'))
                longest = std::max(longest, line.size());
            EXPECT_LE(longest, QuelboTerminalTranscript::maximumColumns + 8) << c.name << " at " << columns;
        }
    }
    // The text after a far move still lands where a terminal puts it.
    QuelboTerminalTranscript transcript;
    transcript.setColumns(10);
    // The move starts at column 2 and is held at 9, the last of the 10 columns, which gives ab,
    // seven spaces and z.
    transcript.feed("ab" + esc + "[" + far + "Cz");
    EXPECT_EQ(transcript.text(), "ab       z");
}

TEST(TerminalTextView, KeysBecomeTerminalBytes)
{
    // An empty optional means the key yields no bytes for the shell and is left to the window. A
    // NUL is a real value, built as QByteArray(1, '\0') because a QByteArray made from the literal
    // "\0" would be empty.
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        std::optional<QByteArray> bytes;
    };
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, "\r", QByteArray("\r")},
        {Qt::Key_Return, Qt::ShiftModifier, "\r", QByteArray("\r")},
        {Qt::Key_Return, Qt::ControlModifier, "", QByteArray("\r")},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", QByteArray("\r")},
        {Qt::Key_Tab, Qt::NoModifier, "\t", QByteArray("\t")},
        {Qt::Key_Backspace, Qt::NoModifier, "\b", QByteArray("\x7f")},
        {Qt::Key_Delete, Qt::NoModifier, "", QByteArray("\x7f")},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", QByteArray("\x1b")},
        {Qt::Key_Up, Qt::NoModifier, "", QByteArray("\x1b[A")},
        {Qt::Key_Down, Qt::NoModifier, "", QByteArray("\x1b[B")},
        {Qt::Key_Right, Qt::NoModifier, "", QByteArray("\x1b[C")},
        {Qt::Key_Left, Qt::ControlModifier, "", QByteArray("\x1b[D")},
        {Qt::Key_Left, Qt::AltModifier, "", std::nullopt}, // Back
        {Qt::Key_C, Qt::ControlModifier, "\x03", QByteArray("\x03")},
        {Qt::Key_D, Qt::ControlModifier, "", QByteArray("\x04")},
        {Qt::Key_Z, Qt::ControlModifier, "", QByteArray("\x1a")},
        {Qt::Key_BracketLeft, Qt::ControlModifier, "", QByteArray("\x1b")},
        {Qt::Key_Space, Qt::ControlModifier, "", QByteArray(1, '\0')},
        {Qt::Key_K, Qt::ControlModifier, "\x0b", QByteArray("\x0b")}, // the shell's kill to the end of the line
        // Flow control would freeze the view's output: Quit and Save stay the window's.
        {Qt::Key_Q, Qt::ControlModifier, "\x11", std::nullopt},
        {Qt::Key_S, Qt::ControlModifier, "\x13", std::nullopt},
        // Punctuation without a control byte: Settings, Project Settings, Toggle Line Comment.
        {Qt::Key_Comma, Qt::ControlModifier, ",", std::nullopt},
        {Qt::Key_Semicolon, Qt::ControlModifier, ";", std::nullopt},
        {Qt::Key_Slash, Qt::ControlModifier, "/", std::nullopt},
        {Qt::Key_Backslash, Qt::ControlModifier, "\x1c", QByteArray("\x1c")},
        // Window keys that are not letters: Show Next Tab, Editor only.
        {Qt::Key_BraceRight, Qt::ControlModifier | Qt::ShiftModifier, "\x1d", std::nullopt},
        {Qt::Key_1, Qt::ControlModifier | Qt::AltModifier, "1", std::nullopt},
        {Qt::Key_A, Qt::ShiftModifier, "A", QByteArray("A")},
        // Ctrl with Shift or Alt and a letter is the window's (Run Current
        // File, Go to File, Debug), as in desktop terminals.
        {Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier, "\x12", std::nullopt},
        {Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier, "", std::nullopt},
        {Qt::Key_D, Qt::ControlModifier | Qt::AltModifier, "", std::nullopt},
        {Qt::Key_At, Qt::ControlModifier | Qt::ShiftModifier, "", QByteArray(1, '\0')},
        {Qt::Key_Underscore, Qt::ControlModifier | Qt::ShiftModifier, "", QByteArray("\x1f")},
        {Qt::Key_Eacute, Qt::NoModifier, QString::fromUtf8("é"), QByteArray("\xc3\xa9")},
        {Qt::Key_Home, Qt::NoModifier, "", std::nullopt},
        {Qt::Key_Shift, Qt::ShiftModifier, "", std::nullopt},
    };
    // The key is printed in hex, the form in which Qt lists its key codes.
    for (const Case &c : cases)
        EXPECT_EQ(QuelboTerminalTextView::bytesForKey(c.key, c.modifiers, c.text), c.bytes) << "key " << std::hex << c.key;
}

TEST(TerminalTextView, TypingAndPastingSendBytesAndLeaveTheTextAlone)
{
    QuelboTerminalTextView view;
    view.setPlainText(QStringLiteral("$ "));
    QByteArray sent;
    // Collects what the view would send to the shell. Keys must end up here and not in the
    // document, because what a terminal displays is the program's own echo; the text therefore has
    // to read "$ " after each step.
    view.onInput = [&](const QByteArray &bytes) { sent += bytes; };
    view.show();
    QTest::keyClicks(&view, "ls");
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(sent, QByteArray("ls\x03\r"));
    EXPECT_EQ(view.toPlainText(), "$ ");

    sent.clear();
    QApplication::clipboard()->setText(QStringLiteral("echo a\necho b"));
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    // Pasted line feeds pass through unchanged, unlike the Return key, which sends a carriage
    // return.
    EXPECT_EQ(sent, QByteArray("echo a\necho b"));
    EXPECT_EQ(view.toPlainText(), "$ ");

    // Copy takes the selection; nothing is sent.
    sent.clear();
    view.selectAll();
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "$ ");
    EXPECT_TRUE(sent.isEmpty());

    // Edit > Cut reaches the view as its cut slot: the selection is copied,
    // the text stays, nothing is sent.
    QApplication::clipboard()->clear();
    view.selectAll();
    // The slot is looked up by name at run time, and invokeMethod returns false if there is no
    // invokable method called cut. The clipboard was emptied just before, so the "$ " found below
    // cannot be left over from the copy above.
    ASSERT_TRUE(QMetaObject::invokeMethod(&view, "cut"));
    EXPECT_EQ(QApplication::clipboard()->text(), "$ ");
    EXPECT_EQ(view.toPlainText(), "$ ");
    EXPECT_TRUE(sent.isEmpty());

    // Without a receiver, typing changes nothing.
    view.onInput = nullptr;
    QTest::keyClicks(&view, "x");
    EXPECT_EQ(view.toPlainText(), "$ ");
}

TEST(TerminalTextView, WindowShortcutsWithShiftReachTheWindow)
{
    QWidget window;
    auto *view = new QuelboTerminalTextView(&window);
    QByteArray sent;
    view->onInput = [&](const QByteArray &bytes) { sent += bytes; };
    int runs = 0;
    auto *run = new QAction(&window);
    run->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    QObject::connect(run, &QAction::triggered, [&] { ++runs; });
    // Adding the action to the window makes its shortcut work while a child of that window, here
    // the view, has the focus.
    window.addAction(run);
    window.show();
    QApplication::setActiveWindow(&window);
    view->setFocus();
    // Focus can arrive through the event loop, so the test waits for it; the point is that the
    // focused view gives the shortcut up.
    QTRY_VERIFY(view->hasFocus());

    QTest::keyClick(view, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(sent.isEmpty());
    // Plain Ctrl+R stays the shell's history search.
    QTest::keyClick(view, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(runs, 1);
    // R is 0x52, and less 0x40 that is 0x12. The count of runs stays at 1, so the plain key did
    // not trigger the window's action.
    EXPECT_EQ(sent, QByteArray("\x12"));
}

TEST(InteractiveTerminalView, ColumnsAndRowsFromTheContentSize)
{
    using Size = QuelboInteractiveTerminalView::Size;
    struct Case {
        qreal width, height, cell, line;
        Size size;
    };
    // 900 / 6.3 would be 142 whole cells, but some of the width is kept free: 139 cells take 875.7
    // and a 140th would need 882. The second size is smaller than the minimums, so 120 / 6.3 gives
    // 19 and 60 / 12.6 gives 4. In the third the cell of 2 counts as 6 and the line of 5 as 12, so
    // 146 cells take 876 and 32 lines take 384.
    const Case cases[] = {
        {900, 400, 6.3, 12.6, {139, 30}},
        {100, 50, 6.3, 12.6, {19, 4}},  // the 120 and 60 point minimums
        {900, 400, 2, 5, {146, 32}},     // cells never narrower than 6, lines never lower than 12
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuelboInteractiveTerminalView::terminalSize(c.width, c.height, c.cell, c.line), c.size)
            << c.width << "x" << c.height;
}
