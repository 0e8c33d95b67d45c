#pragma once

#include <QString>
#include <QStringView>

#include <deque>
#include <limits>
#include <optional>
#include <string>

// The screen model behind the dock's interactive terminals: raw terminal
// output in, lines of characters and a cursor out. It interprets carriage
// return, backspace, tab and line feed, cursor movement along the line and
// up and down, erasing and deleting in the line and on the screen, and the
// alternate screen of full-screen programs, kept apart from the shell's
// lines; it drops styling, absolute positioning and operating-system
// commands. Lines
// only grow downwards, up to a scrollback of 2,000 lines. Once told the
// session's column count it wraps as a terminal does, because line editors
// such as readline move the cursor on the assumption that it does; without
// one lines are never wrapped. It remembers which rows a wrap continued, so
// what is shown keeps only the program's own line breaks and can wrap anew
// at any width. One column is one Unicode scalar. Main thread only.
class QuelboTerminalTranscript {
public:
    enum class ParserState {
        normal,
        escape,
        // ESC followed by intermediate characters (ESC ( B chooses a
        // character set): dropped up to and with their final character.
        escapeIntermediate,
        controlSequence,
        operatingSystemCommand,
        operatingSystemCommandEscape
    };

    static constexpr int maximumLines = 2000;
    // The widest screen: a session's width beyond it is taken as this, and
    // without a width cursor moves and erases stop here (or at the end of
    // the line's text, when that is further), so a sequence asking for a
    // column far away never pads a line with blanks up to it.
    static constexpr int maximumColumns = 4096;
    // Parameter characters a control sequence may carry before it is abandoned.
    static constexpr int maximumControlSequence = 64;

    QuelboTerminalTranscript();

    // Interprets `text`; an escape sequence may be split across calls.
    void feed(QStringView text);
    void reset();
    // The session's width in columns (at most maximumColumns); 0 turns
    // wrapping off. Lines already
    // written stay as they are, as in a terminal that does not reflow.
    void setColumns(int columns);
    int columns() const { return columns_; }
    // The rows joined with "\n", trailing blanks kept.
    QString text() const;
    // The text as it is read: rows that a wrap continued are joined to the
    // next, so only the program's own line breaks remain.
    QString readingText() const;
    // Where the cursor stands in readingText(), at most its row's end.
    qsizetype readingCursorPosition() const;

    qsizetype lineCount() const { return qsizetype(lines_.size()); }
    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorColumn_; }
    ParserState parserState() const { return state_; }
    // True after a character was written in the last column: the next one
    // goes to the start of the following line.
    bool wrapPending() const { return wrapPending_; }
    // True while a program draws on the alternate screen (ESC [ ? 1049 h
    // until ESC [ ? 1049 l); the shell's lines wait behind it unchanged.
    bool onAlternateScreen() const { return mainScreen_.has_value(); }

private:
    QString joined(bool joinWrappedRows) const;
    void process(char32_t c);
    void lineFeed(int count);
    void put(char32_t c);
    void handleControlSequence(char32_t final);
    void trimScrollback();
    void enterAlternateScreen();
    void leaveAlternateScreen();
    // One row of the screen, and whether the row after it continues it
    // because the text reached the last column.
    struct Line {
        std::u32string text;
        bool wrapped = false;
    };
    std::u32string &line() { return lines_[size_t(cursorRow_)].text; }
    // The last column the cursor may stand on, or none without a width.
    int lastColumn() const { return columns_ > 0 ? columns_ - 1 : std::numeric_limits<int>::max(); }
    // The last column the cursor may be moved or tabbed to.
    int lastReachableColumn();

    std::deque<Line> lines_;
    int cursorRow_ = 0;
    int cursorColumn_ = 0;
    ParserState state_ = ParserState::normal;
    int columns_ = 0;
    bool wrapPending_ = false;
    QString controlSequence_;
    char16_t pendingHighSurrogate_ = 0; // a pair split between two feeds
    struct Screen {
        std::deque<Line> lines;
        int cursorRow = 0;
        int cursorColumn = 0;
        bool wrapPending = false;
    };
    // The shell's screen while the alternate one is shown.
    std::optional<Screen> mainScreen_;
};
