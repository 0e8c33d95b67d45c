#pragma once

#include <QString>

// What Evaluate Expression gave back: the value in the selected frame, the
// error the debugger answered with, or that the expression was typed into
// pdb, whose answer then appears in the debug surface's transcript.
struct QuelboDebugEvaluation {
    enum class Kind { value, error, typedIntoPdb };

    Kind kind = Kind::error;
    QString text; // the value, or the error's message

    static QuelboDebugEvaluation value(const QString &text) { return {Kind::value, text}; }
    static QuelboDebugEvaluation error(const QString &text) { return {Kind::error, text}; }
    static QuelboDebugEvaluation typedIntoPdb() { return {Kind::typedIntoPdb, {}}; }

    bool operator==(const QuelboDebugEvaluation &) const = default;
};
