#pragma once

class QObject;
class QString;

// A thread of its own running an event loop for the rest of the process,
// for work that must not wait on whoever started it (continuations, HTTP
// exchanges of threads that have no loop).
namespace QuelboLoopThread {

// An object living on a new such thread, named for debuggers; work is
// queued to it with QMetaObject::invokeMethod. It is never destroyed: work
// may still be pending at exit.
QObject *start(const QString &name);

} // namespace QuelboLoopThread
