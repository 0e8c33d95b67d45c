#pragma once

class QThreadPool;

// The pool of the toolchain's blocking work (process runs, tool operations
// waiting on the interpreter or the Helper). Its own, so that long tool runs
// never starve the application's global pool.
QThreadPool *quelboToolThreadPool();
