#pragma once

#include <QString>

// Takes the debugger's own frames (runpy, debugpy, pydevd) out of the
// tracebacks a debugged program prints: the program runs beneath them, and
// its traceback starts at its own first frame, as it does in a run. Text
// comes in pieces; a line is let through once it is whole.
class QuelboDebuggerFramesFilter {
public:
    // What of `text` may be shown now.
    QString take(const QString &text);
    // The rest of a line still held back, at the end of the output.
    QString flush();
    void reset();

    // A traceback entry's file that belongs to the debugger.
    static bool isDebuggerFile(const QString &path);

private:
    QString pending_;
    bool skipping_ = false; // inside an entry of the debugger's
};
