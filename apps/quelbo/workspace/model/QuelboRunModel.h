#pragma once

#include "QuelboDebugLocation.h"
#include "QuelboRunSegmentList.h"

#include "apps/quelbo/helper_client/QuelboHelperClient.h"
#include "apps/quelbo/project/QuelboRunConfiguration.h"
#include "libs/utilities/QuelboExitStatus.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

// The Run surface of a project window: the toolbar's run configurations,
// the transcript of the program that runs or ran last with its input
// prompt, how long it took, and where the debugger stands. It changes only
// through its operations: every change is followed by changed(), and text
// added to the end of the transcript by outputAppended() first, so a view
// can append instead of redrawing. The transcript is bounded like the
// Helper's own output. Where the debugger stopped is shown in its file,
// which the window opens through the hooks.
class QuelboRunModel : public QObject {
    Q_OBJECT
public:
    struct State {
        bool usesCurrentSelectedFileRunConfiguration = true;
        QList<QuelboRunConfiguration> toolbarRunConfigurations;
        QString output;
        bool isRunning = false;
        // What runs or ran last, as the run panel names it ("app.py").
        QString runName;
        QString runInput;
        std::optional<QString> runInputPrompt;
        QuelboRunSegmentList runSegments;
        // Where in `output` what the program wrote to standard error begins,
        // when a transcript kept as shown ends with it (an answered run).
        std::optional<qsizetype> standardErrorFrom;
        std::optional<double> lastRunDuration;
        // How the last run ended, when its road told (a finished run only).
        std::optional<QuelboExitStatus> lastRunExitStatus;
        QUuid runGeneration = QUuid::createUuid();
        bool softWrapOutput = true;
        qint64 scrollOutputToken = 0;
        std::optional<QuelboDebugLocation> debugLocation;
    };

    struct Hooks {
        // Opens the file at the line, once unsaved changes are settled.
        std::function<void(const QUrl &fileURL, qint64 line)> openFile;
    };

    explicit QuelboRunModel(Hooks hooks = {}, QObject *parent = nullptr);

    const State &state() const { return state_; }

    // ---- Run configurations ---------------------------------------------------
    void setUsesCurrentSelectedFile(bool uses);
    void setRunConfigurations(const QList<QuelboRunConfiguration> &configurations);

    // ---- The transcript --------------------------------------------------------
    // Text that stands for a run: the transcript is replaced and nothing
    // from an earlier program (its segments, its duration) is shown with it.
    void showMessage(const QString &text);
    void replaceOutput(const QString &text);
    void appendOutput(const QString &text);
    // A finished run's transcript is what the program printed, in its segments.
    void showFinishedTranscript(const QuelboRunSegmentList &segments, const QString &text);
    void setSegments(const QuelboRunSegmentList &segments);
    void markStandardErrorFrom(qsizetype from);
    void setDuration(const std::optional<double> &seconds);

    // ---- The program -------------------------------------------------------------
    // A new program starts: its first line alone in the transcript, no
    // input asked. Gives the token its answers must carry.
    QUuid beginRun(const QString &firstLine, const QString &name = {});
    bool isCurrent(const QUuid &token) const { return state_.runGeneration == token; }
    // Answers still on their way are dropped from now on.
    void abandonRun();
    void finishRun(const QUuid &token, double seconds, const std::optional<QuelboExitStatus> &status = std::nullopt);
    // Ended by a Stop: nothing runs and no input is asked.
    void markStopped();
    void askForInput(const QString &label);
    void setInput(const QString &text);
    // The typed answer while the program waits for one; the field empties.
    std::optional<QString> takeInput();

    // ---- How the surfaces show it ------------------------------------------------
    void toggleSoftWrap();
    void scrollToEnd();
    void setDebugLocation(const std::optional<QuelboDebugLocation> &location);
    // The debugger stopped there (or runs on, for none): the place is shown
    // and its file opens at the stopped line.
    void followDebugger(const std::optional<QuelboDebugLocation> &location);

Q_SIGNALS:
    // Anything shown beside the transcript: the run's state, its input,
    // its configurations, the debugger's place.
    void changed();
    // The transcript grew by text at its end.
    void outputAppended(const QString &text);
    // The transcript changed otherwise: replaced, cut at the front, or its
    // segments and standard-error mark moved.
    void outputReplaced();

private:
    // True when the text went to the end as it was (no cut at the front).
    bool appendBounded(const QString &text);

    Hooks hooks_;
    State state_;
    QuelboTrimmedOutput buffer_;
};
