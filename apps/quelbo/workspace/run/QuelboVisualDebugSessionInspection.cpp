// What the visual debugger does while the program is stopped (stack,
// scopes, variables, evaluation, stepping) and how it keeps the adapter's
// breakpoints in step with the project's.
#include "QuelboVisualDebugSession.h"

#include "apps/quelbo/foundation/QuelboTextUtil.h"
#include "libs/utilities/QuelboJson.h"
#include "libs/utilities/QuelboPathContainment.h"
#include "libs/utilities/QuelboFuture.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QPointer>

#include <algorithm>

namespace {

// The objects of a list field of a reply; anything else counts as none.
QList<QJsonObject> objects(const QJsonObject &body, const char *key)
{
    QList<QJsonObject> list;
    const QJsonValue value = body.value(QLatin1String(key));
    // A missing field and a field of another type both give an empty list, so callers treat a
    // malformed reply as one that lists nothing.
    if (!value.isArray())
        return list;
    for (const QJsonValue &element : value.toArray())
        if (element.isObject())
            list.append(element.toObject());
    return list;
}

// Sent as the "count" of a "variables" request, for a scope as for an expanded variable. Requests
// start at 0 and no later page is asked for, so this bounds how much of a long list or a large
// scope is requested.
constexpr int variablesPerScope = 500;

// A variable of an adapter's "variables" answer; none without a name and value.
std::optional<QuelboDebugVariable> variableFrom(const QJsonObject &entry, const QString &scope)
{
    const QJsonValue name = entry.value(QLatin1String("name"));
    const QJsonValue value = entry.value(QLatin1String("value"));
    // An empty string passes as a value; what is refused is a field that is absent or not a
    // string.
    if (!name.isString() || !value.isString())
        return std::nullopt;
    QuelboDebugVariable variable;
    variable.scope = scope;
    variable.name = name.toString();
    variable.value = value.toString();
    if (const QJsonValue type = entry.value(QLatin1String("type")); type.isString())
        variable.type = type.toString();
    // A missing or non-integer reference becomes 0, which toggleVariable() takes to mean that
    // there is nothing to expand.
    variable.variablesReference = QuelboJson::integer<qint64>(entry.value(QLatin1String("variablesReference"))).value_or(0);
    return variable;
}

} // namespace

// ---- A stop --------------------------------------------------------------------------

QFuture<void> QuelboVisualDebugSession::refreshPausedState()
{
    // Runs a chain of requests, "threads", then "stackTrace", then loadVariables(), with each step
    // started from the answer before it. The future carries no error: a failure is written to the
    // console output and the future finishes all the same, so a caller cannot tell from it whether
    // a stack was published.
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    const QFuture<void> future = done->future();
    const auto to = target();
    if (!to) {
        done->finish();
        return future;
    }
    // The process is settled once and passed to requestTo() for both requests. request() would
    // look up the target again, and could ask a different process for the stack of this one's
    // thread.
    const QString shown = *to;
    const auto fail = [this, done](const QuelboDebugSessionError &error) {
        appendConsoleOutput(QStringLiteral("Could not inspect the paused process: ") + quelboDebugSessionErrorMessage(error)
                            + u'\n');
        done->finish();
    };
    // Another process's stop may be shown by the time an answer comes: it
    // is then not published.
    QuelboFuture::then(requestTo(shown, QStringLiteral("threads"), {}, requestTimeout_), this,
                       [this, shown, done, fail](const Result<QJsonObject> &threads) {
        if (!threads) {
            fail(threads.error());
            return;
        }
        if (target() != shown) {
            done->finish();
            return;
        }
        // When the stop is known without its thread, the first thread listed stands in for it.
        // With no thread listed, or no integer id, the refresh ends here and leaves the frames as
        // they are.
        if (!stoppedThreadID()) {
            const QList<QJsonObject> list = objects(*threads, "threads");
            const auto first = list.isEmpty() ? std::nullopt : QuelboJson::integer<qint64>(list.first().value(QLatin1String("id")));
            if (!first) {
                done->finish();
                return;
            }
            setStoppedThreadID(first);
            // Kept with the process as well, because the model holds the thread of the shown stop
            // while every process has a stop of its own.
            if (Process *debugged = process(shown))
                debugged->stoppedThread = first;
        }
        // The thread is set by now: it was known before, or the branch above has just stored it.
        // JSON numbers travel as doubles, which hold integers exactly up to 2^53. At most 100
        // frames are asked for, from the top of the stack.
        const QJsonObject arguments{{QStringLiteral("threadId"), double(*stoppedThreadID())},
                                    {QStringLiteral("startFrame"), 0},
                                    {QStringLiteral("levels"), 100}};
        QuelboFuture::then(requestTo(shown, QStringLiteral("stackTrace"), arguments, requestTimeout_), this,
                           [this, shown, done, fail](const Result<QJsonObject> &trace) {
            if (!trace) {
                fail(trace.error());
                return;
            }
            if (target() != shown) {
                done->finish();
                return;
            }
            // With several processes alive, the stack says whose it is.
            const std::optional<QString> processShown =
                processes_.size() > 1 ? std::optional(processName(shown)) : std::nullopt;
            QList<QuelboDebugFrame> frames;
            for (const QJsonObject &stackFrame : objects(*trace, "stackFrames"))
                if (auto frame = QuelboDebugFrame::fromStackFrame(stackFrame)) {
                    frame->process = processShown;
                    frames.append(*frame);
                }
            setFrames(frames);
            if (frames.isEmpty()) {
                // With no frame to select, loadVariables() is not called, so the list is emptied
                // here; otherwise the variables of the previous stop would stay beside an empty
                // stack.
                setVariables({});
                done->finish();
                return;
            }
            // The frames and the selection must be in place before loadVariables() runs: it looks
            // the frame up in frames() to recognise module-level code, and loadScope() publishes
            // its result only for the selected frame.
            setSelectedFrame(frames.first().id);
            publishLocation(frames.first());
            // Finishing waits for the variables, so whoever awaits the refresh finds stack,
            // location and variables settled together.
            QuelboFuture::whenFinished(loadVariables(frames.first().id), this, [done](const QFuture<void> &) { done->finish(); });
        });
    });
    return future;
}

// ---- Variables --------------------------------------------------------------------------

QFuture<void> QuelboVisualDebugSession::loadVariables(qint64 frameID)
{
    // Asks for the frame's scopes and hands them to loadScope(), which fetches them one after
    // another. The shown variables are replaced in one go at the end, so a failure on the way
    // leaves the previous list standing and reports itself in the console output.
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    const QFuture<void> future = done->future();
    const auto to = target();
    if (!to) {
        done->finish();
        return future;
    }
    const QString shown = *to;
    QuelboFuture::then(requestTo(shown, QStringLiteral("scopes"), {{QStringLiteral("frameId"), double(frameID)}}, requestTimeout_),
                       this, [this, shown, frameID, done](const Result<QJsonObject> &scopes) {
        if (!scopes) {
            appendConsoleOutput(QStringLiteral("Could not load variables: ") + quelboDebugSessionErrorMessage(scopes.error())
                                + u'\n');
            done->finish();
            return;
        }
        QList<QJsonObject> listed = objects(*scopes, "scopes");
        // In a module's own code its locals are its globals: the adapter
        // lists every name twice, and the first listing is enough.
        const QList<QuelboDebugFrame> stack = frames();
        // The frame is looked up by id in the stack as it is when the answer arrives. If it is no
        // longer there, this is false and all scopes are kept.
        const bool moduleLevel = std::any_of(stack.cbegin(), stack.cend(), [frameID](const QuelboDebugFrame &frame) {
            return frame.id == frameID && frame.name == QLatin1String("<module>");
        });
        // For a "<module>" frame with the scopes Locals and Globals, Locals alone is left; in a
        // function both stay. A single scope is kept even if it is called Globals, since dropping
        // it would leave the frame with no variables at all.
        if (moduleLevel && listed.size() > 1)
            listed.removeIf([](const QJsonObject &scope) { return scope.value(QLatin1String("name")) == QLatin1String("Globals"); });
        loadScope(shown, frameID, std::make_shared<QList<QJsonObject>>(std::move(listed)), 0,
                  std::make_shared<QList<QuelboDebugVariable>>(), done);
    });
    return future;
}

// Handles one scope per call and calls itself with the next index from the reply, so requests go
// out one at a time and the variables are collected in the order of the scopes. With references 3,
// 0 and 4, index 0 is requested, index 1 is skipped, index 2 is requested, and index 3 equals the
// size, which publishes the list.
void QuelboVisualDebugSession::loadScope(const QString &sessionID, qint64 frameID, std::shared_ptr<QList<QJsonObject>> scopes,
                                         qsizetype index,
                                         std::shared_ptr<QList<QuelboDebugVariable>> collected,
                                         std::shared_ptr<QPromise<void>> done)
{
    // Scopes without a name or with nothing to list are passed over.
    while (index < scopes->size()) {
        const QJsonObject &scope = scopes->at(index);
        const auto reference = QuelboJson::integer<qint64>(scope.value(QLatin1String("variablesReference")));
        if (scope.value(QLatin1String("name")).isString() && reference && *reference > 0)
            break;
        ++index;
    }
    if (index == scopes->size()) {
        // Published only while that frame is still the one selected.
        if (selectedFrameID() == frameID && target() == sessionID)
            setVariables(*collected);
        done->finish();
        return;
    }
    const QJsonObject scope = scopes->at(index);
    const QString scopeName = scope.value(QLatin1String("name")).toString();
    const QJsonObject arguments{{QStringLiteral("variablesReference"), scope.value(QLatin1String("variablesReference"))},
                                {QStringLiteral("start"), 0},
                                {QStringLiteral("count"), variablesPerScope}};
    QuelboFuture::then(requestTo(sessionID, QStringLiteral("variables"), arguments, requestTimeout_), this,
                       [this, sessionID, frameID, scopes, index, collected, done, scopeName](const Result<QJsonObject> &reply) {
        // One failed scope ends the whole load: what the earlier scopes gave is dropped and
        // nothing is published, so a partial list does not pass for a complete one.
        if (!reply) {
            appendConsoleOutput(QStringLiteral("Could not load variables: ") + quelboDebugSessionErrorMessage(reply.error())
                                + u'\n');
            done->finish();
            return;
        }
        for (const QJsonObject &entry : objects(*reply, "variables"))
            if (auto variable = variableFrom(entry, scopeName))
                collected->append(*variable);
        loadScope(sessionID, frameID, scopes, index + 1, collected, done);
    });
}

void QuelboVisualDebugSession::toggleVariable(const QString &id)
{
    // The variables form a tree kept as a flat list: the members of an expanded row follow it
    // directly, one level deeper. Collapsing relies on that order and on the depths, so code that
    // inserts or sorts rows has to keep both.
    QList<QuelboDebugVariable> list = variables();
    const auto at = [&list](const QString &wanted) -> qsizetype {
        for (qsizetype i = 0; i < list.size(); ++i)
            if (list[i].id() == wanted)
                return i;
        return -1;
    };
    const qsizetype row = at(id);
    // Nothing happens for an unknown id, for a variable without members, or while the program
    // runs, when there is no stop to ask about.
    if (row < 0 || list[row].variablesReference <= 0 || !isPaused())
        return;
    if (list[row].expanded) {
        // Its members go, and theirs.
        qsizetype end = row + 1;
        // The members end at the first row that is no deeper than this one. For depths 0, 1, 2, 1,
        // 0 and row 0, end stops at 4 and the three rows from 1 to 3 are removed.
        while (end < list.size() && list[end].depth > list[row].depth)
            ++end;
        list.remove(row + 1, end - row - 1);
        list[row].expanded = false;
        setVariables(list);
        return;
    }
    // The variable is copied and the frame noted because the answer arrives after this call has
    // returned, when the list may have been replaced.
    const QuelboDebugVariable parent = list[row];
    const std::optional<qint64> frame = selectedFrameID();
    const QJsonObject arguments{{QStringLiteral("variablesReference"), double(parent.variablesReference)},
                                {QStringLiteral("start"), 0},
                                {QStringLiteral("count"), variablesPerScope}};
    QuelboFuture::then(request(QStringLiteral("variables"), arguments, requestTimeout_), this,
                       [this, id, parent, frame](const Result<QJsonObject> &reply) {
        // The row has not been marked as expanded yet, so after a failure another toggle simply
        // asks again.
        if (!reply) {
            appendConsoleOutput(QStringLiteral("Could not load the members of ") + parent.name + QStringLiteral(": ")
                                + quelboDebugSessionErrorMessage(reply.error()) + u'\n');
            return;
        }
        // The stop may have moved on, or the frame changed, while they came.
        QList<QuelboDebugVariable> now = variables();
        qsizetype row = -1;
        for (qsizetype i = 0; i < now.size(); ++i)
            if (now[i].id() == id)
                row = i;
        // Two quick toggles of a collapsed row both send a request. The first answer expands the
        // row, and the second finds it expanded and is dropped; without this test the members
        // would be inserted twice.
        if (row < 0 || now[row].expanded || selectedFrameID() != frame)
            return;
        QList<QuelboDebugVariable> members;
        for (const QJsonObject &entry : objects(*reply, "variables")) {
            auto member = variableFrom(entry, parent.scope);
            if (!member)
                continue;
            // The depth is what lets a later collapse find these rows, and the parent's scope is
            // handed down because the adapter's entry for a member does not supply one here.
            member->parent = id;
            member->depth = parent.depth + 1;
            members.append(*member);
        }
        // An empty answer still marks the row as expanded, with no rows beneath it; the next
        // toggle then removes zero rows and collapses it.
        now[row].expanded = true;
        for (qsizetype i = 0; i < members.size(); ++i)
            now.insert(row + 1 + i, members[i]);
        setVariables(now);
    });
}

// ---- Evaluation and commands -----------------------------------------------------------------

QFuture<QuelboVisualDebugSession::Result<QString>> QuelboVisualDebugSession::evaluate(const QString &expression)
{
    // These two refusals go to the caller alone; nothing is sent and nothing is written to the
    // transcript.
    if (expression.isEmpty())
        return QtFuture::makeReadyFuture<Result<QString>>(std::unexpected(QuelboDebugSessionError::rejected(
            QStringLiteral("There is no expression to evaluate."))));
    if (!isPaused())
        return QtFuture::makeReadyFuture<Result<QString>>(std::unexpected(QuelboDebugSessionError::notPaused()));
    // An expression is evaluated as a watch, which answers every value, None
    // included; the adapter's console context answers None with nothing.
    // Text that does not compile as an expression (an assignment, an
    // import) then runs as a statement: its failed compile ran nothing.
    QJsonObject arguments{{QStringLiteral("expression"), expression}, {QStringLiteral("context"), QStringLiteral("watch")}};
    // Without a selected frame the field is left out rather than sent with a made-up id.
    if (const auto frame = selectedFrameID())
        arguments.insert(QStringLiteral("frameId"), double(*frame));
    auto evaluated = std::make_shared<QPromise<Result<QString>>>();
    evaluated->start();
    // Shared by both attempts below, and run for one of them: it writes the transcript entry
    // first, then completes the caller's future.
    const auto answer = [this, expression, evaluated](const Result<QJsonObject> &reply) {
        // A result has to hold something from the start, so for a successful reply it begins with
        // an empty error that is replaced just below.
        Result<QString> answer = std::unexpected(reply ? QuelboDebugSessionError{} : reply.error());
        if (reply) {
            const QJsonValue result = reply->value(QLatin1String("result"));
            // A successful reply without a text result counts as success with an empty answer.
            answer = result.isString() ? result.toString() : QString();
        }
        QString shown = QStringLiteral("> ") + expression + u'\n';
        const QString text = answer ? *answer : quelboDebugSessionErrorMessage(answer.error());
        // Evaluating x with the answer 5 shows "> x" and "5" on two lines. An answer that already
        // ends in a line break gets no second one, and an empty answer leaves the echoed
        // expression alone.
        if (!text.isEmpty())
            shown += text.endsWith(u'\n') ? text : text + u'\n';
        appendConsoleOutput(shown);
        evaluated->addResult(answer);
        evaluated->finish();
    };
    QuelboFuture::then(request(QStringLiteral("evaluate"), arguments, requestTimeout_), this,
                       [this, arguments, answer](const Result<QJsonObject> &reply) mutable {
        // A time-out or an error raised while running, such as a NameError, is not tried again:
        // the expression may already have had effects, and running it twice would repeat them.
        const bool statement = !reply && reply.error().code == QuelboDebugSessionErrorCode::rejected
                               && reply.error().text.startsWith(QLatin1String("SyntaxError"));
        if (!statement) {
            answer(reply);
            return;
        }
        // The other arguments, the frame among them, stay as they were, so the statement runs
        // where the expression was tried. The outcome of this second attempt is final, whether it
        // succeeds or fails.
        arguments.insert(QStringLiteral("context"), QStringLiteral("repl"));
        QuelboFuture::then(request(QStringLiteral("evaluate"), arguments, requestTimeout_), this, answer);
    });
    return evaluated->future();
}

void QuelboVisualDebugSession::sendExecutionCommand(const QString &command, const QJsonObject &arguments)
{
    const auto to = target();
    if (!to)
        return;
    // Noted before anything changes, because showAnotherStop() further down may move the target to
    // another process while this answer is still awaited.
    const QString moved = *to;
    const bool program = moved == sessionID_;
    QuelboFuture::then(requestTo(moved, command, arguments, requestTimeout_), this,
                       [this, moved, program](const Result<QJsonObject> &reply) {
        if (reply)
            return;
        // A session that already ended normally (the program ran to its end
        // before the answer came) is not turned into a failure, nor is a
        // child process that ended meanwhile.
        if (program && sessionID() == moved)
            failSession(quelboDebugSessionErrorMessage(reply.error()));
        else if (!program && processes_.contains(moved))
            appendConsoleOutput(processName(moved) + QStringLiteral(" did not go on: ") + quelboDebugSessionErrorMessage(reply.error())
                                + u'\n');
    });
    // It runs at once; another process still stopped is shown in its place.
    if (Process *debugged = process(moved)) {
        // The stop has to be cleared before showAnotherStop() is called: a process counts as
        // stopped while it has a reason, so this one could otherwise be picked and shown again.
        debugged->stopReason.reset();
        debugged->stoppedThread.reset();
    }
    // The model turns to running only when no process is left stopped; otherwise it stays paused
    // on the stop now shown.
    if (!showAnotherStop()) {
        setState(State::running(), QStringLiteral("Running"));
        clearPausedState();
    }
}

void QuelboVisualDebugSession::runToLine(const QUrl &fileURL, qint64 line)
{
    const auto thread = stoppedThreadID();
    // The project is required because relativePath() must give the temporary breakpoint the same
    // path that setBreakpoints() selects by.
    if (!isPaused() || !thread || !projectURL_)
        return;
    const auto to = target();
    if (!to)
        return;
    // The extra breakpoint goes into a copy. breakpoints_ keeps the project's own list, and
    // sending that list again is how restoreTemporaryBreakpoint() takes the extra one away.
    QList<QuelboBookmark> withTarget = breakpoints_;
    withTarget.append(QuelboBookmark{relativePath(fileURL), line, 1, QuelboBookmark::Kind::breakpoint, std::nullopt});
    // Recorded before the answer arrives, so that restoreTemporaryBreakpoint() knows the file and
    // the process however early it is called.
    temporaryBreakpointFile_ = fileURL;
    temporaryBreakpointProcess_ = to;
    QuelboFuture::then(setBreakpoints(*to, fileURL, withTarget), this, [this, thread](const Result<void> &sent) {
        // When the breakpoint could not be set the program stays paused: continuing would run past
        // the line it was meant to stop at.
        if (!sent) {
            temporaryBreakpointFile_.reset();
            temporaryBreakpointProcess_.reset();
            appendConsoleOutput(QStringLiteral("Could not update breakpoints: ") + quelboDebugSessionErrorMessage(sent.error())
                                + u'\n');
            return;
        }
        // A step or another command may have been given while the answer was on its way; the
        // program is continued only if it is still paused on the same thread.
        if (isPaused() && stoppedThreadID() == thread)
            sendExecutionCommand(QStringLiteral("continue"), {{QStringLiteral("threadId"), double(*thread)}});
    });
}

void QuelboVisualDebugSession::restoreTemporaryBreakpoint()
{
    // Taking both values out first makes a second call do nothing, and leaves the fields free for
    // the next Run to Cursor.
    const auto file = std::exchange(temporaryBreakpointFile_, std::nullopt);
    const auto where = std::exchange(temporaryBreakpointProcess_, std::nullopt);
    // A process that has ended took its breakpoints with it, so there is nothing to restore.
    if (!file || !where || !processes_.contains(*where))
        return;
    // A "setBreakpoints" request replaces all breakpoints of its file, so sending the project's
    // list removes the temporary one. A file with no breakpoints of its own gets an empty list,
    // which clears it.
    QuelboFuture::then(setBreakpoints(*where, *file, breakpoints_), this, [this](const Result<void> &sent) {
        if (!sent)
            appendConsoleOutput(QStringLiteral("Could not update breakpoints: ") + quelboDebugSessionErrorMessage(sent.error())
                                + u'\n');
    });
}

// ---- Breakpoints -------------------------------------------------------------------------------

QString QuelboVisualDebugSession::relativePath(const QUrl &fileURL) const
{
    // The file of a frame may not exist here, so the paths are compared as
    // written; a file outside the project is named by its file name.
    const QString projectPath = projectURL_ ? QuelboTextUtil::standardizedPath(*projectURL_) : QString();
    const QString filePath = QuelboTextUtil::standardizedPath(fileURL);
    const auto relative = QuelboPathContainment::relativePathAsWritten(filePath, projectPath);
    // In a project at /p, the file /p/a/b.py gives "a/b.py", while /q/c.py gives "c.py".
    // runToLine() and setBreakpoints() both name files through this method, which is what makes
    // their paths match.
    return relative && !relative->isEmpty() ? *relative : QFileInfo(filePath).fileName();
}

QFuture<QuelboVisualDebugSession::Result<void>> QuelboVisualDebugSession::sendAllBreakpoints(const QString &sessionID,
                                                                                             const QList<QuelboBookmark> &breakpoints)
{
    auto done = std::make_shared<QPromise<Result<void>>>();
    done->start();
    const auto future = done->future();
    // Without a project the bookmarks' relative paths lead nowhere, so there is nothing to send
    // and that counts as success.
    if (!projectURL_) {
        done->addResult(Result<void>());
        done->finish();
        return future;
    }
    QStringList paths;
    // Collects each file once, whatever kind of bookmark it has; setBreakpoints() filters by kind
    // later. Bookmarks in b.py, a.py and b.py give the two requests a.py and b.py.
    for (const QuelboBookmark &bookmark : breakpoints)
        if (!paths.contains(bookmark.relativePath))
            paths.append(bookmark.relativePath);
    // Sorting makes the order of the requests depend on the file names and not on the order of the
    // bookmarks.
    std::sort(paths.begin(), paths.end(), [](const QString &a, const QString &b) { return QString::compare(a, b) < 0; });
    setBreakpointFiles(sessionID, paths, breakpoints, done);
    return future;
}

// Sends the files one at a time, calling itself with the rest once the adapter has accepted the
// one before. The lists are taken by value because each step shortens its own copy and must
// outlast the caller.
void QuelboVisualDebugSession::setBreakpointFiles(QString sessionID, QStringList paths, QList<QuelboBookmark> breakpoints,
                                                  std::shared_ptr<QPromise<Result<void>>> done)
{
    // Reached after the last file, and also if the project was cleared while an answer was
    // awaited; both end as success.
    if (paths.isEmpty() || !projectURL_) {
        done->addResult(Result<void>());
        done->finish();
        return;
    }
    const QString relative = paths.takeFirst();
    const QUrl fileURL = QUrl::fromLocalFile(projectURL_->toLocalFile() + u'/' + relative);
    QuelboFuture::then(setBreakpoints(sessionID, fileURL, breakpoints), this,
                       [this, sessionID, paths, breakpoints, done](const Result<void> &sent) {
        // The first failure ends the sequence and becomes the result; files already sent keep
        // their new breakpoints.
        if (!sent) {
            done->addResult(sent);
            done->finish();
            return;
        }
        setBreakpointFiles(sessionID, paths, breakpoints, done);
    });
}

QFuture<QuelboVisualDebugSession::Result<void>> QuelboVisualDebugSession::setBreakpoints(const QString &sessionID, const QUrl &fileURL,
                                                                                         const QList<QuelboBookmark> &breakpoints)
{
    if (!projectURL_)
        return QtFuture::makeReadyFuture(Result<void>());
    const QString filePath = QuelboTextUtil::standardizedPath(fileURL);
    const QString fileName = QFileInfo(filePath).fileName();
    const QString relative = relativePath(fileURL);

    // Callers may pass the whole project's bookmarks: those of other files and other kinds are
    // left out here.
    QList<QuelboBookmark> selected;
    for (const QuelboBookmark &bookmark : breakpoints)
        if (bookmark.kind == QuelboBookmark::Kind::breakpoint && bookmark.relativePath == relative)
            selected.append(bookmark);
    // The stable sort keeps two breakpoints on the same line in the order they were given.
    std::stable_sort(selected.begin(), selected.end(),
                     [](const QuelboBookmark &a, const QuelboBookmark &b) { return a.line < b.line; });
    // An empty array is sent too, since that is how the adapter learns that the last breakpoint of
    // a file is gone.
    QJsonArray lines;
    for (const QuelboBookmark &bookmark : selected) {
        QJsonObject entry{{QStringLiteral("line"), double(bookmark.line)}};
        // An empty condition is left out, so the breakpoint is sent as an unconditional one.
        if (bookmark.condition && !bookmark.condition->isEmpty())
            entry.insert(QStringLiteral("condition"), *bookmark.condition);
        lines.append(entry);
    }
    const QJsonObject arguments{{QStringLiteral("source"), QJsonObject{{QStringLiteral("name"), fileName},
                                                                       {QStringLiteral("path"), filePath}}},
                                {QStringLiteral("breakpoints"), lines},
                                {QStringLiteral("sourceModified"), false}};
    // Success means that the adapter accepted the request; what the reply says about the single
    // breakpoints is not read.
    return QuelboFuture::then(requestTo(sessionID, QStringLiteral("setBreakpoints"), arguments, requestTimeout_), this,
                              [](const Result<QJsonObject> &reply) -> Result<void> {
        if (!reply)
            return std::unexpected(reply.error());
        return {};
    });
}

void QuelboVisualDebugSession::updateBreakpoints(const QList<QuelboBookmark> &breakpoints, const QUrl &fileURL)
{
    // Comes before the test for a session, so the model takes in the change even when nothing is
    // being debugged.
    QuelboDebugSessionModel::updateBreakpoints(breakpoints, fileURL);
    if (!sessionID_ || !isSessionActive())
        return;
    // Every process gets them: a child still in its handshake sends all
    // breakpoints once it is initialized.
    for (const QString &id : processSessionIDs()) {
        if (const Process *debugged = process(id); !debugged || !debugged->initialized)
            continue;
        // The requests do not wait for one another, so a process that refuses the change does not
        // keep it from the others.
        QuelboFuture::then(setBreakpoints(id, fileURL, breakpoints), this, [this](const Result<void> &sent) {
            if (!sent)
                appendConsoleOutput(QStringLiteral("Could not update breakpoints: ") + quelboDebugSessionErrorMessage(sent.error())
                                    + u'\n');
        });
    }
}
