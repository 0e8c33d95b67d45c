#pragma once

#include <array>
#include <memory>

class QThreadPool;

// The program's pools of work off the main thread, one per feature, so that
// one feature's long work (a tool run, a project-wide search) never holds up
// another's (opening a file). A program's main makes one right after its
// application object and keeps it to the end; while it lives its pools are
// the ones current() gives. When it goes it first stops handing them out,
// then waits for the work queued and running (each such task carries its
// own time limit and holds only values, and its result reaches a caller
// only through a context object that may be gone by then).
class QuelboApplicationThreadPool final {
public:
    enum class Feature {
        // Long blocking work that belongs to no window: toolchain process
        // runs, tool operations waiting on the interpreter or the Helper,
        // one-off language requests, package-index refreshes.
        tools,
        // Reading, decoding and analysing the documents editors show.
        documents,
        // Project-wide text search, replace and file listings.
        search,
        // Project scans and snapshots, run configurations.
        project,
        // Assistant generations and their file tools.
        assistant,
        // Feedback attachments and reports.
        feedback,
        // Version-control operations started from a window.
        versionControl,
    };

    QuelboApplicationThreadPool();
    ~QuelboApplicationThreadPool();
    QuelboApplicationThreadPool(const QuelboApplicationThreadPool &) = delete;
    QuelboApplicationThreadPool &operator=(const QuelboApplicationThreadPool &) = delete;

    QThreadPool &pool(Feature feature = Feature::tools) const;

    // The feature's pool of the program's living instance. Asking when the
    // program made none is a programming error.
    static QThreadPool *current(Feature feature = Feature::tools);

    // Waits for the work queued and running on every pool of the living
    // instance (none without one), as a test does before it takes down what that work reaches;
    // true when all of it ended within msecs (-1: no limit).
    static bool waitForCurrentWork(int msecs = -1);

private:
    static constexpr std::size_t featureCount = std::size_t(Feature::versionControl) + 1;
    std::array<std::unique_ptr<QThreadPool>, featureCount> pools_;
};
