#pragma once

#include <memory>

class QThreadPool;

// The pool of the application's long blocking work that belongs to no
// window: toolchain process runs, tool operations waiting on the
// interpreter or the Helper, one-off language requests. A program's main
// makes one right after its application object and keeps it to the end;
// while it lives it is the pool current() gives. When it goes it first
// stops handing itself out, then waits for the work queued and running
// (each such task carries its own time limit and holds only values, and
// its result reaches a caller only through a context object that may be
// gone by then).
class QuelboApplicationThreadPool final {
public:
    QuelboApplicationThreadPool();
    ~QuelboApplicationThreadPool();
    QuelboApplicationThreadPool(const QuelboApplicationThreadPool &) = delete;
    QuelboApplicationThreadPool &operator=(const QuelboApplicationThreadPool &) = delete;

    QThreadPool &pool() const { return *pool_; }

    // The pool of the program's living instance. Asking when the program
    // made none is a programming error.
    static QThreadPool *current();

private:
    std::unique_ptr<QThreadPool> pool_;
};
