#pragma once

#include <QString>
#include <QStringView>

#include <deque>
#include <string>

// The screen model behind the dock's interactive terminals: raw terminal
// output in, lines of characters and a cursor out. It interprets carriage
// return, backspace, tab and line feed, cursor movement along the line and
// up and down, and erasing and deleting in the line and on the screen; it
// drops styling, absolute positioning and operating-system commands. Lines
// only grow downwards, up to a scrollback of 2,000 lines, and are never
// wrapped. One column is one Unicode scalar. Main thread only.
class QuelboTerminalTranscript {
public:
    enum class ParserState { normal, escape, controlSequence, operatingSystemCommand, operatingSystemCommandEscape };

    static constexpr int maximumLines = 2000;
    // Parameter characters a control sequence may carry before it is abandoned.
    static constexpr int maximumControlSequence = 64;

    QuelboTerminalTranscript();

    // Interprets `text`; an escape sequence may be split across calls.
    void feed(QStringView text);
    void reset();
    // The lines joined with "\n", trailing blanks kept.
    QString text() const;

    qsizetype lineCount() const { return qsizetype(lines_.size()); }
    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorColumn_; }
    ParserState parserState() const { return state_; }

private:
    void process(char32_t c);
    void lineFeed(int count);
    void put(char32_t c);
    void handleControlSequence(char32_t final);
    void trimScrollback();
    std::u32string &line() { return lines_[size_t(cursorRow_)]; }

    std::deque<std::u32string> lines_;
    int cursorRow_ = 0;
    int cursorColumn_ = 0;
    ParserState state_ = ParserState::normal;
    QString controlSequence_;
    char16_t pendingHighSurrogate_ = 0; // a pair split between two feeds
};
