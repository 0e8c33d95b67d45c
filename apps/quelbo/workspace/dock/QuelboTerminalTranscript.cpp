/*
 * Turns a terminal's output stream into rows of characters and a cursor. feed() pairs up UTF-16
 * surrogates and hands single scalars to process(), a state machine that writes them with put(),
 * moves the cursor, or collects a control sequence for handleControlSequence(). The parser's state
 * lives in members, so a sequence cut in two resumes with the next call. Rows are indexed by
 * cursorRow_ without a check, so lines_ must hold at least one row and a change to it must leave
 * the cursor on an existing one.
 */
#include "QuelboTerminalTranscript.h"

#include <QStringList>

#include <algorithm>

QuelboTerminalTranscript::QuelboTerminalTranscript() { reset(); }

// Clears the screen, the parser and a saved main screen but keeps columns_, so the session's width
// need not be set again.
void QuelboTerminalTranscript::reset()
{
    lines_.clear();
    // An empty screen is still one row, because line() indexes lines_ with cursorRow_.
    lines_.emplace_back();
    cursorRow_ = 0;
    cursorColumn_ = 0;
    state_ = ParserState::normal;
    controlSequence_.clear();
    pendingHighSurrogate_ = 0;
    wrapPending_ = false;
    mainScreen_.reset();
}

void QuelboTerminalTranscript::setColumns(int columns)
{
    columns_ = std::clamp(columns, 0, maximumColumns);
    // With a width the cursor is pulled back inside it: from column 100, a change to 80 columns
    // puts it in column 79.
    if (columns_ > 0)
        cursorColumn_ = std::min(cursorColumn_, lastColumn());
    wrapPending_ = false;
}

void QuelboTerminalTranscript::feed(QStringView text)
{
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        // A high surrogate left from the previous unit, possibly from the previous call, is joined
        // with this one: D83D then DE00 gives the one scalar U+1F600. If no low surrogate follows,
        // the high one is processed alone and the current unit goes on below as usual.
        if (pendingHighSurrogate_) {
            const char16_t high = pendingHighSurrogate_;
            pendingHighSurrogate_ = 0;
            if (QChar::isLowSurrogate(unit)) {
                process(QChar::surrogateToUcs4(high, unit));
                continue;
            }
            process(high);
        }
        if (QChar::isHighSurrogate(unit)) {
            pendingHighSurrogate_ = unit;
            continue;
        }
        process(unit);
    }
}

QString QuelboTerminalTranscript::text() const { return joined(false); }

QString QuelboTerminalTranscript::readingText() const { return joined(true); }

QString QuelboTerminalTranscript::joined(bool joinWrappedRows) const
{
    QString result;
    qsizetype size = qsizetype(lines_.size());
    for (const Line &line : lines_)
        size += qsizetype(line.text.size());
    result.reserve(size);
    for (size_t row = 0; row < lines_.size(); ++row) {
        result += QString::fromUcs4(lines_[row].text.data(), qsizetype(lines_[row].text.size()));
        // The last row gets no break, and a wrapped row gets none when rows are joined;
        // readingCursorPosition() must count breaks by the same rule.
        if (row + 1 < lines_.size() && !(joinWrappedRows && lines_[row].wrapped))
            result += u'\n';
    }
    return result;
}

// Counts in UTF-16 units, as QString positions do, so a scalar beyond U+FFFF counts 2 although it
// takes one column. With a wrapped row "abc" above "de" and the cursor in column 1, the position
// is 3 + 0 + 1 = 4; had the program itself ended the first row, it would be 5.
qsizetype QuelboTerminalTranscript::readingCursorPosition() const
{
    qsizetype position = 0;
    const auto utf16Length = [](const std::u32string &text, size_t count) {
        qsizetype length = 0;
        for (size_t i = 0; i < count; ++i)
            length += QChar::requiresSurrogates(text[i]) ? 2 : 1;
        return length;
    };
    for (int row = 0; row < cursorRow_; ++row)
        position += utf16Length(lines_[size_t(row)].text, lines_[size_t(row)].text.size()) + (lines_[size_t(row)].wrapped ? 0 : 1);
    const std::u32string &current = lines_[size_t(cursorRow_)].text;
    return position + utf16Length(current, std::min(current.size(), size_t(std::max(cursorColumn_, 0))));
}

void QuelboTerminalTranscript::process(char32_t c)
{
    switch (state_) {
    case ParserState::normal:
        switch (c) {
        case 8:
            wrapPending_ = false;
            cursorColumn_ = std::max(cursorColumn_ - 1, 0);
            return;
        case 9: {
            // A tab never wraps: it stops at the last column.
            const int stop = std::min((cursorColumn_ / 8) * 8 + 8, lastReachableColumn());
            // From column 3 the stop is 8 and five blanks are written. With 80 columns, column 75
            // gives min(80, 79) = 79, so the loop ends before put() writes in the last column,
            // where the cursor would no longer advance.
            while (cursorColumn_ < stop)
                put(U' ');
            return;
        }
        case 10:
            // A line feed also returns to column 0, so lines ended by a bare line feed read the
            // same as those with a carriage return before it.
            lineFeed(1);
            cursorColumn_ = 0;
            wrapPending_ = false;
            return;
        case 13:
            cursorColumn_ = 0;
            wrapPending_ = false;
            return;
        case 27:
            state_ = ParserState::escape;
            return;
        default:
            if (c >= 32)
                put(c);
            return; // other control characters are ignored
        }
    case ParserState::escape:
        if (c == U']') {
            state_ = ParserState::operatingSystemCommand;
        } else if (c == U'[') {
            controlSequence_.clear();
            state_ = ParserState::controlSequence;
        } else if (c >= 0x20 && c <= 0x2f) {
            state_ = ParserState::escapeIntermediate;
        } else {
            // Any other character completes a two-character sequence, which is dropped without
            // effect.
            state_ = ParserState::normal;
        }
        return;
    case ParserState::escapeIntermediate:
        // More intermediates may follow; anything else ends the sequence.
        if (c < 0x20 || c > 0x2f)
            state_ = ParserState::normal;
        return;
    case ParserState::controlSequence:
        // A character from @ to ~ ends the sequence and selects its function; what came before it
        // are the parameters.
        if (c >= 64 && c <= 126) {
            handleControlSequence(c);
            state_ = ParserState::normal;
        } else if (controlSequence_.size() > maximumControlSequence - 1) {
            // A stray ESC [ costs at most the characters read so far.
            state_ = ParserState::normal;
        } else {
            controlSequence_ += QString::fromUcs4(&c, 1);
        }
        return;
    case ParserState::operatingSystemCommand:
        if (c == 27)
            state_ = ParserState::operatingSystemCommandEscape;
        else if (c == 7)
            state_ = ParserState::normal;
        return;
    case ParserState::operatingSystemCommandEscape:
        state_ = c == U'\\' ? ParserState::normal : ParserState::operatingSystemCommand;
        return;
    }
}

void QuelboTerminalTranscript::put(char32_t c)
{
    // A character written in the last column leaves the cursor there; only
    // the next character moves to the following line, as xterm does.
    if (wrapPending_) {
        wrapPending_ = false;
        // With 80 columns the 80th character stands in column 79 and sets wrapPending_; the 81st
        // gets here and starts the next row. The mark must be set before lineFeed(), which changes
        // cursorRow_.
        lines_[size_t(cursorRow_)].wrapped = true;
        lineFeed(1);
        cursorColumn_ = 0;
    }
    std::u32string &current = line();
    // Cursor movements write nothing, so the gap is filled here: with "ab" and the cursor in
    // column 5, three blanks go in before the character.
    if (current.size() < size_t(cursorColumn_))
        current.append(size_t(cursorColumn_) - current.size(), U' ');
    if (size_t(cursorColumn_) < current.size())
        current[size_t(cursorColumn_)] = c;
    else
        current.push_back(c);
    if (cursorColumn_ >= lastColumn())
        wrapPending_ = true;
    else
        ++cursorColumn_;
}

int QuelboTerminalTranscript::lastReachableColumn()
{
    if (columns_ > 0)
        return lastColumn();
    return std::max(maximumColumns - 1, int(std::min<size_t>(line().size(), size_t(std::numeric_limits<int>::max()))));
}

void QuelboTerminalTranscript::lineFeed(int count)
{
    // Moving further down than the scrollback holds leaves the same blank
    // lines as moving down by the scrollback: the lines are never made.
    cursorRow_ += std::clamp(count, 1, maximumLines);
    // Rows are added until the cursor's own exists; trimming comes last, because it shifts
    // cursorRow_ along with the rows.
    while (size_t(cursorRow_) >= lines_.size())
        lines_.emplace_back();
    trimScrollback();
}

void QuelboTerminalTranscript::trimScrollback()
{
    if (lines_.size() <= size_t(maximumLines))
        return;
    const size_t excess = lines_.size() - size_t(maximumLines);
    lines_.erase(lines_.begin(), lines_.begin() + std::ptrdiff_t(excess));
    // The cursor moves up with its row: a feed from row 1999 makes 2001 rows, one is dropped, and
    // the cursor is on 1999 again.
    cursorRow_ = std::max(0, cursorRow_ - int(excess));
}

void QuelboTerminalTranscript::handleControlSequence(char32_t final)
{
    // A full-screen program (a pager, an editor) draws on the alternate
    // screen and, when it ends, the shell's screen comes back as it was.
    if ((final == U'h' || final == U'l') && controlSequence_.startsWith(u'?')) {
        // One sequence may carry several modes, as in ESC [ ? 1049 ; 25 h; the first screen mode
        // found switches the screen and the others are ignored.
        for (const QStringView mode : QStringView(controlSequence_).mid(1).split(u';'))
            if (mode == u"1049" || mode == u"1047" || mode == u"47") {
                if (final == U'h')
                    enterAlternateScreen();
                else
                    leaveAlternateScreen();
                return;
            }
    }
    // Private-mode markers are dropped from both ends only.
    QStringView parameters(controlSequence_);
    const auto marker = [](QChar ch) { return ch == u'?' || ch == u'<' || ch == u'>' || ch == u'!'; };
    while (!parameters.isEmpty() && marker(parameters.front()))
        parameters = parameters.mid(1);
    while (!parameters.isEmpty() && marker(parameters.back()))
        parameters.chop(1);
    const QStringView firstPiece = parameters.left(parameters.indexOf(u';') < 0 ? parameters.size() : parameters.indexOf(u';'));
    bool ok = false;
    const int parsed = firstPiece.toInt(&ok);
    // p is the first parameter as given, or 0 if it is absent or no number, and selects what K and
    // J erase. n is the count for the other functions and at least 1, so ESC [ C moves by one
    // column.
    const int p = ok ? parsed : 0;
    int n = std::max(p, 1);
    // Moving and erasing end a pending wrap; styles do not.
    if (QStringView(u"ABCDGKJPX").contains(QChar(char16_t(final))))
        wrapPending_ = false;
    std::u32string &current = line();
    const size_t column = size_t(cursorColumn_);
    const auto blankBefore = [&](std::u32string &text) {
        const size_t end = std::min(text.size(), column);
        std::fill(text.begin(), text.begin() + std::ptrdiff_t(end), U' ');
    };
    switch (final) {
    case U'A':
        cursorRow_ = std::max(cursorRow_ - n, 0);
        break;
    case U'B':
        lineFeed(n);
        break;
    case U'C':
        // Added in 64 bits, since n may be as large as an int can hold.
        cursorColumn_ = int(std::min<qint64>(qint64(cursorColumn_) + n, lastReachableColumn()));
        break;
    case U'D':
        cursorColumn_ = std::max(cursorColumn_ - n, 0);
        break;
    case U'G':
        cursorColumn_ = std::min(n - 1, lastReachableColumn());
        break;
    case U'K':
        if (p == 1) {
            blankBefore(current);
        } else if (p == 2) {
            current.clear();
            lines_[size_t(cursorRow_)].wrapped = false;
            cursorColumn_ = 0;
        } else if (column < current.size()) {
            current.erase(column);
        }
        break;
    case U'J':
        if (p == 2 || p == 3) {
            lines_.clear();
            lines_.emplace_back();
            cursorRow_ = 0;
            cursorColumn_ = 0;
        } else if (p == 1) {
            // The rows above are emptied rather than removed, so the cursor keeps its row number.
            for (int row = 0; row < cursorRow_; ++row)
                lines_[size_t(row)] = Line{};
            blankBefore(current);
        } else {
            if (column < current.size())
                current.erase(column);
            lines_.erase(lines_.begin() + cursorRow_ + 1, lines_.end());
            // This row is now the last one; a mark left from before would join it to whatever is
            // written below it later.
            lines_[size_t(cursorRow_)].wrapped = false;
        }
        break;
    case U'P':
        // The rest of the line moves left: "abcdef" with the cursor in column 2 and n = 2 becomes
        // "abef".
        if (current.size() > column)
            current.erase(column, std::min(size_t(n), current.size() - column));
        break;
    case U'X':
        // The erase ends at the line's last column, or without a width where
        // the cursor could move to.
        n = std::min(n, std::max(lastReachableColumn() + 1 - cursorColumn_, 0));
        // Unlike deletion this shifts nothing. The line is first made long enough for the fill:
        // "abc" from column 1 with n = 4 ends as "a" and four blanks.
        if (current.size() < column + size_t(n))
            current.append(column + size_t(n) - current.size(), U' ');
        std::fill(current.begin() + std::ptrdiff_t(column), current.begin() + std::ptrdiff_t(column + size_t(n)), U' ');
        break;
    default:
        break; // styles, absolute positioning and the rest leave no trace
    }
}

void QuelboTerminalTranscript::enterAlternateScreen()
{
    // A second switch must not save again, or the program's screen would replace the shell's lines
    // held in mainScreen_.
    if (mainScreen_)
        return;
    mainScreen_ = Screen{std::move(lines_), cursorRow_, cursorColumn_, wrapPending_};
    // A moved-from deque has unspecified contents, so it is cleared before the one empty row is
    // added.
    lines_.clear();
    lines_.emplace_back();
    cursorRow_ = 0;
    cursorColumn_ = 0;
    wrapPending_ = false;
}

void QuelboTerminalTranscript::leaveAlternateScreen()
{
    if (!mainScreen_)
        return;
    lines_ = std::move(mainScreen_->lines);
    cursorRow_ = mainScreen_->cursorRow;
    cursorColumn_ = mainScreen_->cursorColumn;
    wrapPending_ = mainScreen_->wrapPending;
    mainScreen_.reset();
}
