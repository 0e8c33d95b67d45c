#pragma once

#include <QString>

// How a run's end is told when the program's process itself ended: the one
// place that words it for the worker process road.
namespace QuelboRunEndText {

// "Python exited with signal 11 (SIGSEGV)."
QString killedBySignal(int signal);
// "Python exited with code 3."
QString exitedWithCode(int code);

} // namespace QuelboRunEndText
