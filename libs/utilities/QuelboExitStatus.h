#pragma once

#include <QString>
#include <QtGlobal>

// How a program ended, on every road a program takes (the embedded
// interpreter, a Helper run, the debugger, a test run), and the one place
// that words it. A run that ended in a traceback is not a success: it ended
// with exit code 1.
class QuelboExitStatus {
public:
    enum class Kind { success, exitCode, signal, stopped };

    // Where the words go.
    enum class Wording {
        finishLine,  // the run's last line: "Process finished with exit code 3"
        errorResult, // in place of an empty standard error: "Python exited with code 3."
        summary,     // a short label beside counts: "exit 3"
    };

    // Exit code 0 is success.
    static QuelboExitStatus exited(qint64 code);
    static QuelboExitStatus killedBySignal(int signal);
    static QuelboExitStatus stoppedByUser();
    // A code as this system's child processes report it: a negative code is
    // the number of the signal that ended the program.
    static QuelboExitStatus fromReportedCode(qint64 code);
    // A status as waitpid() gives it.
    static QuelboExitStatus fromWaitStatus(int status);

    Kind kind() const { return kind_; }
    // The exit code, or the signal's number.
    qint64 number() const { return number_; }
    bool isSuccess() const { return kind_ == Kind::success; }

    QString text(Wording wording) const;

    // "SIGSEGV" for 11; empty for a number no signal has.
    static QString signalName(int signal);

    bool operator==(const QuelboExitStatus &) const = default;

private:
    QuelboExitStatus(Kind kind, qint64 number) : kind_(kind), number_(number) {}

    Kind kind_ = Kind::success;
    qint64 number_ = 0;
};
