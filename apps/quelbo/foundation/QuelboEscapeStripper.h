#pragma once

#include <QString>
#include <QStringView>

// Takes terminal escape sequences out of a program's output as it streams:
// control sequences (ESC [ … final byte: colours, cursor moves, erasing),
// operating-system commands and other strings (ESC ] … ended by BEL or
// ESC \), and two-character escapes. The Run output shows text as written,
// so colour codes would otherwise show as stray characters. A sequence split
// between two chunks is held back until the rest arrives, so stripping
// chunk by chunk gives what stripping the whole text gives.
class QuelboEscapeStripper {
public:
    // The text of `chunk` without escape sequences, given what came before.
    QString strip(QStringView chunk);
    // Forgets a sequence left open (a new run).
    void reset() { state_ = State::text; }

    // The whole of `text` stripped; an unfinished sequence at its end is dropped.
    static QString stripped(QStringView text);
    // The same for a whole string; one without an escape comes back shared,
    // so a finished run's megabytes of output are not copied to be checked.
    static QString stripped(const QString &text);
    // What a terminal leaves on the screen of a finished message (a tool's
    // captured output): the sequences taken out, and a line rewritten after
    // a carriage return (progress, "\r\x1b[K" before the last word) only in
    // its last form. Other control characters but tabs and line feeds go.
    static QString asShown(const QString &text);

private:
    enum class State { text, escape, escapeIntermediate, control, string, stringEscape };
    State state_ = State::text;
};
